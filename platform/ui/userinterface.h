/*
 * The user-interface layer of the settings program: panels loaded from a
 * resource file, controls addressed by number, callbacks that receive events,
 * and one event loop.  The GTK 3 implementation lives beside this header; the
 * program's logic sees only these declarations, so that a test can stand in
 * for the whole layer.
 */
#ifndef SETWICK_PLATFORM_UI_USERINTERFACE_H
#define SETWICK_PLATFORM_UI_USERINTERFACE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Events handed to callbacks. */
enum { EVENT_COMMIT = 1, EVENT_CLOSE = 11 };

/* Attributes. */
enum { ATTR_LEFT = 531, ATTR_TOP = 532, ATTR_CTRL_VAL = 630 };

/* Negative results of the operations. */
enum UiError {
    UiError_NotInitialised = -1,
    UiError_ResourceNotFound = -2,
    UiError_ResourceUnreadable = -3,
    UiError_ResourceMismatch = -4,
    UiError_InvalidPanel = -5,
    UiError_InvalidControl = -6,
    UiError_InvalidAttribute = -7
};

typedef int (*PanelCallbackPtr)(int panel, int event, void *callbackData, int eventData1, int eventData2);
typedef int (*CtrlCallbackPtr)(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);

/* What a control is: it decides the value type of ATTR_CTRL_VAL
   (text: char *, number: double, the others: int) and which user actions
   commit a value.  A text is read into a buffer of at least maxTextBytes + 1
   bytes. */
typedef enum UiControlKind {
    UiControl_Text,
    UiControl_Switch,
    UiControl_Indicator,
    UiControl_CheckBox,
    UiControl_Number
} UiControlKind;

typedef struct UiExpectedControl {
    int control;
    UiControlKind kind;
    int maxTextBytes; /* text controls: the most bytes a value may hold, without the terminating zero */
} UiExpectedControl;

/* A callback that a panel resource may name: exactly one of the two
   function pointers is set. */
typedef struct UiNamedCallback {
    const char *name;
    PanelCallbackPtr panelCallback;
    CtrlCallbackPtr controlCallback;
} UiNamedCallback;

/* Everything a program expects of its panel resource: the panel's
   identifier, its controls and the callbacks the resource may name.  Names
   in a resource are resolved through this table alone. */
typedef struct UiProgramResources {
    int panel;
    const UiExpectedControl *controls;
    size_t controlCount;
    const UiNamedCallback *callbacks;
    size_t callbackCount;
} UiProgramResources;

/* Defined by the program that uses this layer. */
const UiProgramResources *Ui_ProgramResources(void);

int InitRunTimeEngine(void *instance, char *argv[], void *reserved);
int LoadPanel(int parentPanel, const char *fileName, int panelResourceId);
int SetPanelPos(int panel, int top, int left);
int SetCtrlAttribute(int panel, int control, int attribute, ...);
int GetCtrlAttribute(int panel, int control, int attribute, void *value);
int DisplayPanel(int panel);
int RunUserInterface(void);
int QuitUserInterface(int returnCode);
int GetPanelAttribute(int panel, int attribute, void *value);
int DiscardPanel(int panel);

#ifdef __cplusplus
}
#endif

#endif /* SETWICK_PLATFORM_UI_USERINTERFACE_H */
