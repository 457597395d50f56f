/*
 * Setwick's panel: the identifiers of the panel resource "Setwick.ui" and the
 * callbacks it names.
 */
#ifndef SETWICK_SETWICK_H
#define SETWICK_SETWICK_H

#ifdef __cplusplus
extern "C" {
#endif

enum {
    PANEL = 1,
    PANEL_STRSTRING = 2,
    PANEL_BSPOWER = 3,
    PANEL_POWERINDICATOR = 4,
    PANEL_CHKOPT1 = 5,
    PANEL_NUMSETTINGTIME = 6
};

int PanelCB(int panel, int event, void *callbackData, int eventData1, int eventData2);
int strSTRING(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int bsPower(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int chkOpt1(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int numSettingTime(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);

/* The whole run of the program: start-up, event loop, shut-down.  Returns the
   exit code: 0 after a normal run, -1 when the user interface or the panel
   cannot be loaded, 1 when the settings could not be saved (one line on
   standard error says why). */
int Setwick_Main(int argc, char *argv[]);

#ifdef __cplusplus
}
#endif

#endif /* SETWICK_SETWICK_H */
