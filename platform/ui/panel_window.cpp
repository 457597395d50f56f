// The window of a panel: how it closes and how it may be resized.  The
// window manager's close button, Escape, Ctrl+W and Ctrl+Q all take one road,
// the delete event, so the program sees one close event whichever the user
// chose.

#include "platform/ui/panel.h"

namespace {

gboolean OnWindowDelete(GtkWidget *, GdkEvent *, gpointer data) {
    auto &panel = *static_cast<ui::Panel *>(data);
    // Closing counts as leaving the control that holds an edit: what the
    // user typed is committed before the program saves.
    for (auto &control : panel.controls)
        ui::FinishPendingEdit(*control);
    if (panel.callback != nullptr)
        panel.callback(panel.handle, EVENT_CLOSE, nullptr, 0, 0);
    // The window stays until the program discards the panel: its position is
    // read after the event loop ends.
    return TRUE;
}

gboolean OnCloseKey(GtkAccelGroup *, GObject *window, guint, GdkModifierType) {
    gtk_window_close(GTK_WINDOW(window));
    return TRUE;
}

void ConnectClosingKeys(GtkWindow *window) {
    struct Key {
        guint key;
        GdkModifierType modifiers;
    };
    const Key keys[] = {
        {GDK_KEY_Escape, GdkModifierType(0)}, {GDK_KEY_w, GDK_CONTROL_MASK}, {GDK_KEY_q, GDK_CONTROL_MASK}};
    GtkAccelGroup *group = gtk_accel_group_new();
    for (const Key &key : keys)
        gtk_accel_group_connect(group, key.key, key.modifiers, GtkAccelFlags(0),
                                g_cclosure_new(G_CALLBACK(OnCloseKey), nullptr, nullptr));
    gtk_window_add_accel_group(window, group);
    g_object_unref(group);
}

// A resizable window whose content has no use for more height keeps its
// natural height and grows in width only: GTK raises a maximum height below
// the minimum to the minimum.
void KeepHeightUnlessUsed(GtkWindow *window) {
    if (!gtk_window_get_resizable(window) || gtk_widget_compute_expand(GTK_WIDGET(window), GTK_ORIENTATION_VERTICAL))
        return;
    GdkGeometry limits = {};
    limits.max_width = G_MAXSHORT;
    limits.max_height = 0;
    gtk_window_set_geometry_hints(window, nullptr, &limits, GDK_HINT_MAX_SIZE);
}

} // namespace

void ui::PrepareWindow(Panel &panel) {
    g_signal_connect(panel.window, "delete-event", G_CALLBACK(OnWindowDelete), &panel);
    ConnectClosingKeys(panel.window);
    KeepHeightUnlessUsed(panel.window);
}
