// Reading and setting control values (ATTR_CTRL_VAL).  The value's type
// follows the control's kind: text as char *, a number as double, everything
// else as int.

#include "platform/ui/panel.h"
#include "platform/ui/utf8_cut.h"

#include <cstdarg>
#include <cstring>

namespace {

// GTK shows UTF-8 only.  Text in another encoding is shown as the Windows
// Latin code page would show it, and, where even that fails, with its bad
// bytes replaced.
std::string DisplayableText(const char *text) {
    if (g_utf8_validate(text, -1, nullptr))
        return text;
    // Windows-1252 leaves a few bytes undefined, such as 0x81, so this can fail and return null. A
    // lone byte 0xE9, which is no valid UTF-8, becomes é.
    gchar *converted = g_convert(text, -1, "UTF-8", "WINDOWS-1252", nullptr, nullptr, nullptr);
    if (converted == nullptr)
        converted = g_utf8_make_valid(text, -1);
    std::string result = converted;
    g_free(converted);
    return result;
}

// Takes one argument from the list, read as the type the control's kind implies. The caller must
// match it: a number control needs 2.0, not 2, because va_arg reads a double whatever was passed.
void SetValue(ui::Control &control, va_list arguments) {
    switch (control.kind) {
    case UiControl_Text:
        gtk_entry_set_text(GTK_ENTRY(control.widget), DisplayableText(va_arg(arguments, const char *)).c_str());
        // Cleared after the text is set, so a change signal raised by that call cannot leave the
        // field marked as edited by the user.
        control.edited = false;
        break;
    case UiControl_Switch: gtk_switch_set_active(GTK_SWITCH(control.widget), va_arg(arguments, int) != 0); break;
    case UiControl_CheckBox:
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(control.widget), va_arg(arguments, int) != 0);
        break;
    case UiControl_Indicator:
        control.indicatorValue = va_arg(arguments, int);
        gtk_widget_queue_draw(control.widget);
        ui::DescribeIndicator(control);
        break;
    case UiControl_Number: {
        double value = va_arg(arguments, double);
        gtk_spin_button_set_value(GTK_SPIN_BUTTON(control.widget), value);
        control.holdsProgramValue = true;
        control.programValue = value;
        // Read only after the spin button has taken the value, when its entry shows the formatted
        // text. With two decimals, 1.23456 shows as 1.23, while programValue keeps 1.23456 for
        // GetValue to return.
        control.programText = gtk_entry_get_text(GTK_ENTRY(control.widget));
        break;
    }
    }
}

void GetValue(const ui::Control &control, void *value) {
    switch (control.kind) {
    case UiControl_Text: {
        const char *text = gtk_entry_get_text(GTK_ENTRY(control.widget));
        // Leaves out a character that would not fit whole. With maxTextBytes 4, "abcé" is 5 bytes:
        // é starts at index 3 and ends past the cut, so the length is 3 and the zero goes to index
        // 3.
        size_t length = ui::Utf8CutLength(text, strlen(text), control.maxTextBytes);
        memcpy(value, text, length);
        static_cast<char *>(value)[length] = '\0';
        break;
    }
    case UiControl_Switch: *static_cast<int *>(value) = gtk_switch_get_active(GTK_SWITCH(control.widget)); break;
    case UiControl_CheckBox:
        *static_cast<int *>(value) = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(control.widget));
        break;
    case UiControl_Indicator: *static_cast<int *>(value) = control.indicatorValue; break;
    case UiControl_Number:
        *static_cast<double *>(value) = control.holdsProgramValue
                                            ? control.programValue
                                            : gtk_spin_button_get_value(GTK_SPIN_BUTTON(control.widget));
        break;
    }
}

} // namespace

namespace {

// The control an attribute call addresses, or the error code for the call.
int Address(int handle, int id, int attribute, ui::Control **control) {
    ui::Panel *panel = ui::FindPanel(handle);
    if (panel == nullptr)
        return UiError_InvalidPanel;
    *control = ui::FindControl(panel, id);
    if (*control == nullptr)
        return UiError_InvalidControl;
    // Checked last, so an unknown panel or control is reported ahead of a wrong attribute.
    return attribute == ATTR_CTRL_VAL ? 0 : UiError_InvalidAttribute;
}

} // namespace

int SetCtrlAttribute(int handle, int id, int attribute, ...) {
    ui::Control *control = nullptr;
    if (int error = Address(handle, id, attribute, &control))
        return error;
    va_list arguments;
    va_start(arguments, attribute);
    // GTK runs signal handlers inside the setter calls, so the count is raised before SetValue and
    // lowered after it. Unlike a flag, a count still covers the outer change when calls nest.
    ++control->panel->programChanges;
    SetValue(*control, arguments);
    --control->panel->programChanges;
    va_end(arguments);
    return 0;
}

int GetCtrlAttribute(int handle, int id, int attribute, void *value) {
    ui::Control *control = nullptr;
    if (int error = Address(handle, id, attribute, &control))
        return error;
    GetValue(*control, value);
    return 0;
}
