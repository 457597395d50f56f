// The loaded panels, and the operations on a panel as a whole.

#include "platform/ui/panel.h"

#include <map>

namespace {

// Owns the registered panels. The map holds pointers, so a panel keeps its address while others
// come and go; the signal handlers and each control's panel pointer rely on that.
std::map<int, std::unique_ptr<ui::Panel>> &Panels() {
    static std::map<int, std::unique_ptr<ui::Panel>> panels;
    return panels;
}

// Only counts up, so a discarded panel's handle is not given out again; starting at 1 keeps
// handles apart from the negative error codes LoadPanel returns.
int nextHandle = 1;

} // namespace

ui::Panel *ui::FindPanel(int handle) {
    auto found = Panels().find(handle);
    return found == Panels().end() ? nullptr : found->second.get();
}

ui::Control *ui::FindControl(Panel *panel, int id) {
    if (panel == nullptr)
        return nullptr;
    for (auto &control : panel->controls)
        if (control->id == id)
            return control.get();
    return nullptr;
}

int ui::RegisterPanel(std::unique_ptr<Panel> panel) {
    int handle = nextHandle++;
    panel->handle = handle;
    Panels()[handle] = std::move(panel);
    return handle;
}

// Destroys the panel and its controls, so DiscardPanel calls it last, after disconnecting the
// signal handlers and releasing the window.
void ui::ForgetPanel(int handle) { Panels().erase(handle); }

int SetPanelPos(int handle, int top, int left) {
    ui::Panel *panel = ui::FindPanel(handle);
    if (panel == nullptr)
        return UiError_InvalidPanel;
    // GTK takes x before y, the reverse of this function's parameters.
    gtk_window_move(panel->window, left, top);
    return 0;
}

int DisplayPanel(int handle) {
    ui::Panel *panel = ui::FindPanel(handle);
    if (panel == nullptr)
        return UiError_InvalidPanel;
    gtk_widget_show_all(GTK_WIDGET(panel->window));
    return 0;
}

int GetPanelAttribute(int handle, int attribute, void *value) {
    ui::Panel *panel = ui::FindPanel(handle);
    if (panel == nullptr)
        return UiError_InvalidPanel;
    if (attribute != ATTR_TOP && attribute != ATTR_LEFT)
        return UiError_InvalidAttribute;
    int left = 0;
    int top = 0;
    gtk_window_get_position(panel->window, &left, &top);
    *static_cast<int *>(value) = attribute == ATTR_TOP ? top : left;
    return 0;
}
