// The GTK side of a loaded panel: its window, its controls and what each
// control needs to turn GTK's signals into the layer's events.
#ifndef SETWICK_PLATFORM_UI_PANEL_H
#define SETWICK_PLATFORM_UI_PANEL_H

#include "platform/ui/userinterface.h"

#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

namespace ui {

struct Panel;

struct Control {
    Panel *panel = nullptr;
    int id = 0;
    UiControlKind kind = UiControl_Text;
    GtkWidget *widget = nullptr;
    CtrlCallbackPtr callback = nullptr;
    int maxTextBytes = 0;
    // Text: the user changed the text since it was last set or committed.
    bool edited = false;
    // Number: the value the program set, kept exactly while the user leaves
    // it alone, and the text the control showed for it.
    bool holdsProgramValue = false;
    double programValue = 0.0;
    std::string programText;
    // Indicator: its value.
    int indicatorValue = 0;
};

struct Panel {
    int handle = 0;
    GtkBuilder *builder = nullptr;
    GtkWindow *window = nullptr;
    PanelCallbackPtr callback = nullptr;
    std::vector<std::unique_ptr<Control>> controls;
    // Above zero while the program itself changes a control: GTK signals
    // raised then are no user action.
    int programChanges = 0;
};

// Panels by handle; null for a handle that names no loaded panel.
Panel *FindPanel(int handle);
Control *FindControl(Panel *panel, int id);
int RegisterPanel(std::unique_ptr<Panel> panel);
void ForgetPanel(int handle);

// Whether GTK has been started by InitRunTimeEngine.
bool EngineReady();

// Connects the GTK signals through which a control and the window raise
// events, and the drawing of indicators.
void AttachControlSignals(Control &control);
void AttachWindowSignals(Panel &panel);

// The path of a panel resource: the current directory first, then the
// installed data folder, then the folder of the executable.  Empty when none
// exists.
std::string LocateResource(const char *fileName);

// The number of bytes of the longest start of a UTF-8 text of the given
// length that holds at most maxBytes bytes and ends on a character boundary.
size_t Utf8CutLength(const char *text, size_t length, size_t maxBytes);

} // namespace ui

#endif // SETWICK_PLATFORM_UI_PANEL_H
