// Setwick: one panel whose committed values live in the settings record and
// survive in "Setwick.ini" from one run to the next.

#include "Setwick.h"

#include "Setwick_mod_INI.h"
#include "platform/ui/userinterface.h"

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <system_error>

namespace {

const char kSettingsFile[] = "Setwick.ini";
const char kPanelResource[] = "Setwick.ui";
const int kDefaultTop = 29;
const int kDefaultLeft = 5;
const int kSaveFailedStatus = 1;

const UiExpectedControl kControls[] = {
    {PANEL_STRSTRING, UiControl_Text, SETWICK_TEXT_SIZE - 1},
    {PANEL_BSPOWER, UiControl_Switch, 0},
    {PANEL_POWERINDICATOR, UiControl_Indicator, 0},
    {PANEL_CHKOPT1, UiControl_CheckBox, 0},
    {PANEL_NUMSETTINGTIME, UiControl_Number, 0},
};

// The only functions a panel resource can name.
const UiNamedCallback kCallbacks[] = {
    {"PanelCB", PanelCB, nullptr}, {"strSTRING", nullptr, strSTRING},           {"bsPower", nullptr, bsPower},
    {"chkOpt1", nullptr, chkOpt1}, {"numSettingTime", nullptr, numSettingTime},
};

const UiProgramResources kResources = {PANEL, kControls, std::size(kControls), kCallbacks, std::size(kCallbacks)};

// A failed save loses the user's changes: say which file and why, with the
// full path, since a program started from a desktop menu has no visible
// current folder.
void ReportFailedSave(const char *path, int code) {
    std::error_code error;
    std::filesystem::path full = std::filesystem::absolute(path, error);
    fprintf(stderr, "Setwick: cannot save %s: %s\n", error ? path : full.c_str(), Ini_GetErrorString(code));
}

} // namespace

const UiProgramResources *Ui_ProgramResources(void) { return &kResources; }

int PanelCB(int, int event, void *, int, int) {
    if (event == EVENT_CLOSE)
        QuitUserInterface(0);
    return 0;
}

int strSTRING(int, int, int event, void *, int, int) {
    if (event == EVENT_COMMIT)
        GetCtrlAttribute(glovar.panel, PANEL_STRSTRING, ATTR_CTRL_VAL, glovar.text);
    return 0;
}

int bsPower(int, int, int event, void *, int, int) {
    if (event == EVENT_COMMIT) {
        GetCtrlAttribute(glovar.panel, PANEL_BSPOWER, ATTR_CTRL_VAL, &glovar.power);
        SetCtrlAttribute(glovar.panel, PANEL_POWERINDICATOR, ATTR_CTRL_VAL, glovar.power);
    }
    return 0;
}

int chkOpt1(int, int, int event, void *, int, int) {
    if (event == EVENT_COMMIT)
        GetCtrlAttribute(glovar.panel, PANEL_CHKOPT1, ATTR_CTRL_VAL, &glovar.option1);
    return 0;
}

int numSettingTime(int, int, int event, void *, int, int) {
    if (event == EVENT_COMMIT)
        GetCtrlAttribute(glovar.panel, PANEL_NUMSETTINGTIME, ATTR_CTRL_VAL, &glovar.settingTime);
    return 0;
}

int Setwick_Main(int, char *argv[]) {
    if (InitRunTimeEngine(nullptr, argv, nullptr) == 0)
        return -1;
    glovar.panel = LoadPanel(0, kPanelResource, PANEL);
    if (glovar.panel < 0)
        return -1;
    glovar.top = kDefaultTop;
    glovar.left = kDefaultLeft;
    Proc_OpenINI(kSettingsFile);
    SetPanelPos(glovar.panel, glovar.top, glovar.left);

    SetCtrlAttribute(glovar.panel, PANEL_STRSTRING, ATTR_CTRL_VAL, glovar.text);
    SetCtrlAttribute(glovar.panel, PANEL_BSPOWER, ATTR_CTRL_VAL, glovar.power);
    SetCtrlAttribute(glovar.panel, PANEL_CHKOPT1, ATTR_CTRL_VAL, glovar.option1);
    SetCtrlAttribute(glovar.panel, PANEL_NUMSETTINGTIME, ATTR_CTRL_VAL, glovar.settingTime);
    // Reading the switch back also lights the indicator before the panel shows.
    bsPower(0, 0, EVENT_COMMIT, nullptr, 0, 0);

    DisplayPanel(glovar.panel);
    RunUserInterface();

    GetPanelAttribute(glovar.panel, ATTR_TOP, &glovar.top);
    GetPanelAttribute(glovar.panel, ATTR_LEFT, &glovar.left);
    int saved = Proc_SaveINI(kSettingsFile);
    DiscardPanel(glovar.panel);
    if (saved < 0) {
        ReportFailedSave(kSettingsFile, saved);
        return kSaveFailedStatus;
    }
    return 0;
}
