// Controls as assistive technologies present them.  GTK relates a control to
// the label whose mnemonic leads to it, but leaves the control itself
// unnamed, so a screen reader announces "toggle button" with no word of what
// it switches.  Each control is therefore named after its label; a lamp,
// which no label names and which has no state of its own in the toolkit,
// carries its name in the panel resource and its state as its description.

#include "platform/ui/panel.h"

namespace {

bool HasName(AtkObject *accessible) {
    const char *name = atk_object_get_name(accessible);
    return name != nullptr && *name != '\0';
}

// The text of the first label whose mnemonic leads to the widget, or null.
const char *LabelText(GtkWidget *widget) {
    GList *labels = gtk_widget_list_mnemonic_labels(widget);
    const char *text = nullptr;
    for (GList *label = labels; label != nullptr && text == nullptr; label = label->next)
        if (GTK_IS_LABEL(label->data))
            text = gtk_label_get_text(GTK_LABEL(label->data));
    g_list_free(labels);
    return text;
}

} // namespace

void ui::MakeAccessible(Control &control) {
    AtkObject *accessible = gtk_widget_get_accessible(control.widget);
    if (!HasName(accessible))
        if (const char *label = LabelText(control.widget))
            atk_object_set_name(accessible, label);
    if (control.kind == UiControl_Indicator)
        DescribeIndicator(control);
}

void ui::DescribeIndicator(const Control &control) {
    atk_object_set_description(gtk_widget_get_accessible(control.widget), control.indicatorValue != 0 ? "On" : "Off");
}
