// Loading a panel from a GtkBuilder file and discarding it.
//
// The file is trusted for layout only.  The panel is the window with the id
// "panel<N>", control M is the object with the id "control<M>", and a
// <signal> element names the callback of the object it sits on; which GTK
// signals raise which events is decided here, by the kind of control.  Every
// name is resolved through the program's own table, and every control the
// program expects must be there with the right kind: GtkBuilder accepts a cut
// short file without complaint, so what it built is checked.

#include "platform/ui/panel.h"

#include <cstring>

namespace {

struct NamedCallback {
    GObject *object;
    const UiNamedCallback *callback;
};

struct Connections {
    const UiProgramResources *resources;
    std::vector<NamedCallback> named;
    bool unknownName = false;
};

const UiNamedCallback *FindCallback(const UiProgramResources &resources, const char *name) {
    for (size_t i = 0; i < resources.callbackCount; ++i)
        if (strcmp(resources.callbacks[i].name, name) == 0)
            return &resources.callbacks[i];
    return nullptr;
}

void CollectConnection(GtkBuilder *, GObject *object, const gchar *, const gchar *handlerName, GObject *, GConnectFlags,
                       gpointer data) {
    auto *connections = static_cast<Connections *>(data);
    const UiNamedCallback *callback = FindCallback(*connections->resources, handlerName);
    if (callback == nullptr)
        connections->unknownName = true;
    else
        connections->named.push_back({object, callback});
}

bool HasKind(GObject *object, UiControlKind kind) {
    switch (kind) {
    case UiControl_Text: return GTK_IS_ENTRY(object) && !GTK_IS_SPIN_BUTTON(object);
    case UiControl_Switch: return GTK_IS_SWITCH(object);
    case UiControl_Indicator: return GTK_IS_DRAWING_AREA(object);
    case UiControl_CheckBox: return GTK_IS_CHECK_BUTTON(object);
    case UiControl_Number: return GTK_IS_SPIN_BUTTON(object);
    }
    return false;
}

GObject *ObjectById(GtkBuilder *builder, const char *prefix, int number) {
    char id[32];
    snprintf(id, sizeof id, "%s%d", prefix, number);
    return gtk_builder_get_object(builder, id);
}

// Fills the panel from what the builder made; false when something the
// program expects is missing, of the wrong kind, or named wrongly.
bool TakeObjects(ui::Panel &panel, int resourceId, const Connections &connections) {
    const UiProgramResources &resources = *connections.resources;
    GObject *window = ObjectById(panel.builder, "panel", resourceId);
    if (window == nullptr || !GTK_IS_WINDOW(window) || resourceId != resources.panel)
        return false;
    panel.window = GTK_WINDOW(window);
    for (size_t i = 0; i < resources.controlCount; ++i) {
        const UiExpectedControl &expected = resources.controls[i];
        GObject *object = ObjectById(panel.builder, "control", expected.control);
        if (object == nullptr || !HasKind(object, expected.kind) ||
            !gtk_widget_is_ancestor(GTK_WIDGET(object), GTK_WIDGET(window)))
            return false;
        auto control = std::make_unique<ui::Control>();
        control->panel = &panel;
        control->id = expected.control;
        control->kind = expected.kind;
        control->widget = GTK_WIDGET(object);
        control->maxTextBytes = expected.maxTextBytes;
        panel.controls.push_back(std::move(control));
    }
    for (const NamedCallback &named : connections.named) {
        if (named.object == window && named.callback->panelCallback != nullptr) {
            panel.callback = named.callback->panelCallback;
            continue;
        }
        ui::Control *owner = nullptr;
        for (auto &control : panel.controls)
            if (G_OBJECT(control->widget) == named.object)
                owner = control.get();
        if (owner == nullptr || named.callback->controlCallback == nullptr || owner->kind == UiControl_Indicator)
            return false;
        owner->callback = named.callback->controlCallback;
    }
    return true;
}

// Windows belong to GTK, not to the builder that made them: each must be
// destroyed, or it lives on.
void DestroyBuiltWindows(GtkBuilder *builder) {
    GSList *objects = gtk_builder_get_objects(builder);
    for (GSList *object = objects; object != nullptr; object = object->next)
        if (GTK_IS_WINDOW(object->data))
            gtk_widget_destroy(GTK_WIDGET(object->data));
    g_slist_free(objects);
}

// Stops every event first: nothing reaches a callback while the panel goes.
void ReleasePanel(ui::Panel &panel) {
    for (auto &control : panel.controls)
        g_signal_handlers_disconnect_by_data(control->widget, control.get());
    if (panel.window != nullptr)
        g_signal_handlers_disconnect_by_data(panel.window, &panel);
    DestroyBuiltWindows(panel.builder);
    g_object_unref(panel.builder);
}

} // namespace

int LoadPanel(int, const char *fileName, int panelResourceId) {
    if (!ui::EngineReady())
        return UiError_NotInitialised;
    std::string path = ui::LocateResource(fileName);
    if (path.empty())
        return UiError_ResourceNotFound;

    auto panel = std::make_unique<ui::Panel>();
    panel->builder = gtk_builder_new();
    Connections connections{Ui_ProgramResources(), {}, false};
    GError *error = nullptr;
    if (gtk_builder_add_from_file(panel->builder, path.c_str(), &error) == 0) {
        g_error_free(error);
        ReleasePanel(*panel);
        return UiError_ResourceUnreadable;
    }
    gtk_builder_connect_signals_full(panel->builder, CollectConnection, &connections);
    if (connections.unknownName || !TakeObjects(*panel, panelResourceId, connections)) {
        ReleasePanel(*panel);
        return UiError_ResourceMismatch;
    }
    // The window outlives the builder until DiscardPanel destroys it.
    g_object_ref_sink(panel->window);
    gtk_window_set_gravity(panel->window, GDK_GRAVITY_STATIC);
    for (auto &control : panel->controls) {
        ui::AttachControlSignals(*control);
        ui::MakeAccessible(*control);
    }
    ui::PrepareWindow(*panel);
    return ui::RegisterPanel(std::move(panel));
}

int DiscardPanel(int handle) {
    ui::Panel *panel = ui::FindPanel(handle);
    if (panel == nullptr)
        return UiError_InvalidPanel;
    ReleasePanel(*panel);
    g_object_unref(panel->window);
    ui::ForgetPanel(handle);
    return 0;
}
