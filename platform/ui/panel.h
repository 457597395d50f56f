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

// Connects the GTK signals through which a control raises events, and the
// drawing of indicators.
void AttachControlSignals(Control &control);

// Commits the edit the user left pending in a control, as leaving it would:
// nothing when there is none.
void FinishPendingEdit(Control &control);

// Makes the window raise the close event, on the window manager's request or
// the usual closing keys, after committing pending edits; and lets it grow
// only where its content can use the room.
void PrepareWindow(Panel &panel);

// Names a control after its label for assistive technologies, unless the
// resource named it; an indicator is described by its state, which
// DescribeIndicator renews.
void MakeAccessible(Control &control);
void DescribeIndicator(const Control &control);

// A number as the user typed it, read the way a number field shows numbers in
// the current locale: an optional sign, digits with at most one of the
// locale's decimal point, white space around them.  False for anything else
// (grouping, exponents, another locale's decimal point, no digit).
bool ReadTypedNumber(const char *text, double *value);

// The text a number field with that many decimals shows for a value.
std::string ShownNumber(double value, int digits);

// The path of a panel resource: the current directory first, then the
// installed data folder, then the folder of the executable.  Empty when none
// exists.
std::string LocateResource(const char *fileName);

} // namespace ui

#endif // SETWICK_PLATFORM_UI_PANEL_H
