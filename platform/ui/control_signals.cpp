// Turning GTK's signals into events.  A control commits when the user is done
// with a value: the text on Return or when it loses focus after an edit, the
// switch and the check box on every change, the number when its value
// changes.  Closing the panel counts as leaving the control that holds an
// edit.  Changes the program makes raise no event, and neither does anything
// while a panel is being discarded.

#include "platform/ui/panel.h"
#include "platform/ui/utf8_cut.h"

#include <cstring>

namespace {

bool UserAction(const ui::Panel &panel) { return panel.programChanges == 0; }

void Commit(ui::Control &control) {
    if (!UserAction(*control.panel) || control.callback == nullptr)
        return;
    control.callback(control.panel->handle, control.id, EVENT_COMMIT, nullptr, 0, 0);
}

void OnTextActivate(GtkEntry *, gpointer data) {
    auto &control = *static_cast<ui::Control *>(data);
    control.edited = false;
    Commit(control);
}

gboolean OnTextFocusOut(GtkWidget *, GdkEvent *, gpointer data) {
    ui::FinishPendingEdit(*static_cast<ui::Control *>(data));
    return FALSE;
}

void OnTextChanged(GtkEditable *, gpointer data) {
    auto &control = *static_cast<ui::Control *>(data);
    if (UserAction(*control.panel))
        control.edited = true;
}

// Keeps the text within its byte limit: an insertion that does not fit is
// cut at a character boundary.
void OnTextInsert(GtkEditable *editable, gchar *text, gint length, gint *position, gpointer data) {
    auto &control = *static_cast<ui::Control *>(data);
    size_t used = strlen(gtk_entry_get_text(GTK_ENTRY(editable)));
    size_t room = used >= static_cast<size_t>(control.maxTextBytes) ? 0 : control.maxTextBytes - used;
    size_t inserted = length < 0 ? strlen(text) : static_cast<size_t>(length);
    if (inserted <= room)
        return;
    g_signal_stop_emission_by_name(editable, "insert-text");
    size_t keep = ui::Utf8CutLength(text, inserted, room);
    if (keep == 0)
        return;
    g_signal_handlers_block_by_func(editable, reinterpret_cast<gpointer>(OnTextInsert), data);
    gtk_editable_insert_text(editable, text, static_cast<gint>(keep), position);
    g_signal_handlers_unblock_by_func(editable, reinterpret_cast<gpointer>(OnTextInsert), data);
}

void OnSwitchChanged(GObject *, GParamSpec *, gpointer data) { Commit(*static_cast<ui::Control *>(data)); }

void OnCheckToggled(GtkToggleButton *, gpointer data) { Commit(*static_cast<ui::Control *>(data)); }

void OnNumberChanged(GtkSpinButton *, gpointer data) {
    auto &control = *static_cast<ui::Control *>(data);
    if (!UserAction(*control.panel))
        return;
    control.holdsProgramValue = false;
    Commit(control);
}

// Whether the field can hold the value as it is: within its range, and shown
// exactly with its number of decimals, so that reading the field back later
// gives the same value.
bool FieldTakesWhole(GtkSpinButton *spin, double value) {
    GtkAdjustment *range = gtk_spin_button_get_adjustment(spin);
    double highest = gtk_adjustment_get_upper(range) - gtk_adjustment_get_page_size(range);
    if (!(value >= gtk_adjustment_get_lower(range) && value <= highest))
        return false;
    double shown = 0.0;
    return ui::ReadTypedNumber(ui::ShownNumber(value, gtk_spin_button_get_digits(spin)).c_str(), &shown) &&
           shown == value;
}

// Reads the field's text into its value.  While the text still shows the
// program's value, that value stands exactly: the shown digits and the range
// must not round or clamp it into a change.  A typed number the field cannot
// take whole is refused rather than mangled (GTK's own reading drops
// characters it does not expect and clamps): the field goes back to the
// value it held.
gint OnNumberInput(GtkSpinButton *spin, gdouble *value, gpointer data) {
    auto &control = *static_cast<ui::Control *>(data);
    const char *text = gtk_entry_get_text(GTK_ENTRY(spin));
    if (control.holdsProgramValue && control.programText == text) {
        *value = control.programValue;
        return TRUE;
    }
    double typed = 0.0;
    if (ui::ReadTypedNumber(text, &typed) && FieldTakesWhole(spin, typed)) {
        *value = typed;
        return TRUE;
    }
    gtk_widget_error_bell(GTK_WIDGET(spin));
    *value = gtk_spin_button_get_value(spin);
    return TRUE;
}

// An indicator is a lamp: grey when its value is 0, lit otherwise.
gboolean OnIndicatorDraw(GtkWidget *widget, cairo_t *cr, gpointer data) {
    const auto &control = *static_cast<ui::Control *>(data);
    double width = gtk_widget_get_allocated_width(widget);
    double height = gtk_widget_get_allocated_height(widget);
    double radius = (width < height ? width : height) / 2.0 - 2.0;
    if (radius < 1.0)
        return FALSE;
    cairo_arc(cr, width / 2.0, height / 2.0, radius, 0.0, 2.0 * G_PI);
    if (control.indicatorValue != 0)
        cairo_set_source_rgb(cr, 46 / 255.0, 204 / 255.0, 64 / 255.0);
    else
        cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    return FALSE;
}

template <typename Handler> void Connect(ui::Control &control, const char *signal, Handler handler) {
    g_signal_connect(control.widget, signal, G_CALLBACK(handler), &control);
}

} // namespace

void ui::AttachControlSignals(Control &control) {
    switch (control.kind) {
    case UiControl_Text:
        gtk_entry_set_max_length(GTK_ENTRY(control.widget), control.maxTextBytes);
        Connect(control, "activate", OnTextActivate);
        Connect(control, "focus-out-event", OnTextFocusOut);
        Connect(control, "changed", OnTextChanged);
        Connect(control, "insert-text", OnTextInsert);
        break;
    case UiControl_Switch: Connect(control, "notify::active", OnSwitchChanged); break;
    case UiControl_CheckBox: Connect(control, "toggled", OnCheckToggled); break;
    case UiControl_Number:
        // GTK's filter for numeric fields drops every character it does not
        // expect, which turns 1,5 into 15; the input handler judges the whole text.
        gtk_spin_button_set_numeric(GTK_SPIN_BUTTON(control.widget), FALSE);
        Connect(control, "value-changed", OnNumberChanged);
        Connect(control, "input", OnNumberInput);
        break;
    case UiControl_Indicator: {
        int width = 0;
        int height = 0;
        gtk_widget_get_size_request(control.widget, &width, &height);
        if (width <= 0 || height <= 0)
            gtk_widget_set_size_request(control.widget, 20, 20);
        Connect(control, "draw", OnIndicatorDraw);
        break;
    }
    }
}

void ui::FinishPendingEdit(Control &control) {
    switch (control.kind) {
    case UiControl_Text:
        if (control.edited) {
            control.edited = false;
            Commit(control);
        }
        break;
    // Reading the text commits through value-changed, and only a change.
    case UiControl_Number: gtk_spin_button_update(GTK_SPIN_BUTTON(control.widget)); break;
    case UiControl_Switch:
    case UiControl_CheckBox:
    case UiControl_Indicator: break;
    }
}
