// The settings program's logic, run against a scripted stand-in for its user
// interface: what it shows, in which order, and what reaches the settings file.

#include "Setwick.h"
#include "Setwick_mod_INI.h"
#include "platform/ui/userinterface.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "allocation_failure.h"
#include "ini_fixture.h"
#include "scratch_directory.h"

namespace {

// One control's value; which member counts follows the control's kind.
struct Value {
    // Used for text controls; number serves the integer kinds and real the numeric kind, while the
    // other two keep their defaults.
    std::string text;
    int number = 0;
    double real = 0.0;
};

// The stand-in: it records every call, holds the controls' values and the
// panel's position, and plays a script of user actions inside the event loop.
struct StandIn {
    bool engineStarts = true;
    // Also the panel handle: every stub that takes a panel expects this value back. An error code
    // put here makes the load fail.
    int loadResult = 7;
    std::vector<std::string> calls;
    std::map<int, Value> controls;
    // Set by SetPanelPos and read back by GetPanelAttribute. A test changes top and left directly
    // to act as a user who drags the panel.
    int top = 0;
    int left = 0;
    bool quitRequested = false;
    // Run once by RunUserInterface before it closes the panel; may be left unset.
    std::function<void()> userActions;
};

// The stubs below are free functions with fixed signatures, so they reach the current test's
// record through this pointer. It is set only between SetUp and TearDown, and the stubs use it
// without a check.
StandIn *standIn = nullptr;

// Searches the program's own resource table, so the stubs treat a control as the kind the program
// declares. Null means the table has no such control.
const UiExpectedControl *ExpectedControl(int control) {
    const UiProgramResources *resources = Ui_ProgramResources();
    for (size_t i = 0; i < resources->controlCount; ++i)
        if (resources->controls[i].control == control)
            return &resources->controls[i];
    return nullptr;
}

// Finds a callback by the name the program registers it under, so a test goes through the
// program's table instead of calling the function directly.
const UiNamedCallback *Callback(const char *name) {
    const UiProgramResources *resources = Ui_ProgramResources();
    for (size_t i = 0; i < resources->callbackCount; ++i)
        if (strcmp(resources->callbacks[i].name, name) == 0)
            return &resources->callbacks[i];
    return nullptr;
}

// Default stream formatting drops trailing zeros: 2.5 gives "2.5" and 0.0 gives "0", which is how
// the expected call lists spell numbers.
std::string Format(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

} // namespace

// This and the following stubs stand outside the unnamed namespace because they need external
// linkage for the program's calls to reach them.
int InitRunTimeEngine(void *, char *[], void *) {
    standIn->calls.push_back("InitRunTimeEngine");
    return standIn->engineStarts ? 1 : 0;
}

int LoadPanel(int parent, const char *fileName, int panelResourceId) {
    standIn->calls.push_back("LoadPanel " + std::to_string(parent) + " " + fileName + " " +
                             std::to_string(panelResourceId));
    return standIn->loadResult;
}

int SetPanelPos(int panel, int top, int left) {
    EXPECT_EQ(panel, standIn->loadResult);
    standIn->calls.push_back("SetPanelPos " + std::to_string(top) + " " + std::to_string(left));
    standIn->top = top;
    standIn->left = left;
    return 0;
}

// The variable argument has no type of its own, so the control's kind decides how it is read: a
// string pointer, a double or an int. The value is stored for later reads and logged, for example
// as "Set 6 2.5".
int SetCtrlAttribute(int panel, int control, int attribute, ...) {
    EXPECT_EQ(panel, standIn->loadResult);
    EXPECT_EQ(attribute, ATTR_CTRL_VAL);
    const UiExpectedControl *expected = ExpectedControl(control);
    // Leaves before va_start, so no va_end is owed, and the refused call is not recorded.
    if (expected == nullptr)
        return UiError_InvalidControl;
    va_list arguments;
    va_start(arguments, attribute);
    Value &value = standIn->controls[control];
    std::string shown;
    switch (expected->kind) {
    case UiControl_Text: shown = value.text = va_arg(arguments, const char *); break;
    case UiControl_Number: value.real = va_arg(arguments, double), shown = Format(value.real); break;
    default: value.number = va_arg(arguments, int), shown = std::to_string(value.number); break;
    }
    va_end(arguments);
    standIn->calls.push_back("Set " + std::to_string(control) + " " + shown);
    return 0;
}

// The caller's buffer must fit the control's kind: an int, a double, or for text maxTextBytes plus
// one byte for the terminator.
int GetCtrlAttribute(int panel, int control, int attribute, void *out) {
    EXPECT_EQ(panel, standIn->loadResult);
    EXPECT_EQ(attribute, ATTR_CTRL_VAL);
    const UiExpectedControl *expected = ExpectedControl(control);
    if (expected == nullptr)
        return UiError_InvalidControl;
    // A control nobody has set is created here with default values, so reading it is no error.
    const Value &value = standIn->controls[control];
    switch (expected->kind) {
    case UiControl_Text: {
        // As the real layer: never more than the control's byte limit.
        size_t length = std::min(value.text.size(), static_cast<size_t>(expected->maxTextBytes));
        memcpy(out, value.text.data(), length);
        static_cast<char *>(out)[length] = '\0';
        break;
    }
    case UiControl_Number: *static_cast<double *>(out) = value.real; break;
    default: *static_cast<int *>(out) = value.number; break;
    }
    standIn->calls.push_back("Get " + std::to_string(control));
    return 0;
}

int DisplayPanel(int panel) {
    EXPECT_EQ(panel, standIn->loadResult);
    standIn->calls.push_back("DisplayPanel");
    return 0;
}

// There is no real loop: the script runs, then a close event goes to the panel's callback. The
// callback must have called QuitUserInterface by the time it returns, because a real loop would
// otherwise go on.
int RunUserInterface(void) {
    standIn->calls.push_back("RunUserInterface");
    if (standIn->userActions)
        standIn->userActions();
    // The user closes the panel.
    Callback("PanelCB")->panelCallback(standIn->loadResult, EVENT_CLOSE, nullptr, 0, 0);
    EXPECT_TRUE(standIn->quitRequested) << "the close event must end the loop";
    standIn->calls.push_back("loop ended");
    return 0;
}

int QuitUserInterface(int) {
    standIn->calls.push_back("QuitUserInterface");
    // Only a flag; RunUserInterface checks it after sending the close event.
    standIn->quitRequested = true;
    return 0;
}

// Every attribute other than ATTR_TOP is answered with the left position. The result is written as
// an int.
int GetPanelAttribute(int panel, int attribute, void *value) {
    EXPECT_EQ(panel, standIn->loadResult);
    standIn->calls.push_back("GetPanelAttribute " + std::to_string(attribute));
    *static_cast<int *>(value) = attribute == ATTR_TOP ? standIn->top : standIn->left;
    return 0;
}

int DiscardPanel(int panel) {
    EXPECT_EQ(panel, standIn->loadResult);
    standIn->calls.push_back("DiscardPanel");
    return 0;
}

namespace {

// What a run saves when no value was read or changed. Sections and items stand in name order with
// CRLF line ends, whatever the order or line ends of the file that was read.
const char kDefaultFile[] = "[General]\r\n"
                            "bsPower = 0\r\n"
                            "chkOpt1 = 0\r\n"
                            "numSettingTime = 0\r\n"
                            "strSTRING = \"\"\r\n"
                            "\r\n"
                            "[Panel]\r\n"
                            "panel_left = 5\r\n"
                            "panel_top = 29\r\n"
                            "\r\n";

// Each test runs the program in a folder of its own, with a fresh record.
class SetwickProgram : public ::testing::Test {
  protected:
    // The program's record is a global that outlives each test, so it is zeroed here. The old
    // working directory is remembered before the change, because settings are read and written by
    // a relative name.
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::is_directory(scratch_.Path()));
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(scratch_.Path());
        memset(&glovar, 0, sizeof glovar);
        standIn = &ui_;
    }
    void TearDown() override {
        standIn = nullptr;
        std::filesystem::current_path(previous_);
    }

    static void WriteSettings(const std::string &text) { WriteWholeFile("Setwick.ini", text); }
    static std::string ReadSettings() { return ReadWholeFile("Setwick.ini"); }
    // Calls the program's entry point as a main would be called, with a writable name and a null
    // after the last argument, and hands back its exit status.
    int Run() {
        char name[] = "Setwick";
        char *argv[] = {name, nullptr};
        return Setwick_Main(1, argv);
    }
    // The user changes a control and commits it, as the real layer reports it.
    void UserCommits(int control, const char *callback, const Value &value) {
        // The value must be in place before the callback runs, since the callback asks the control
        // for it.
        ui_.controls[control] = value;
        Callback(callback)->controlCallback(ui_.loadResult, control, EVENT_COMMIT, nullptr, 0, 0);
    }

    ScratchDirectory scratch_; // removed after TearDown has left it
    StandIn ui_;
    std::filesystem::path previous_;
};

TEST_F(SetwickProgram, FirstRunShowsDefaultsInOrderAndWritesTheDefaultFile) {
    EXPECT_EQ(Run(), 0);
    // Controls 2, 3, 5 and 6 get their values first; then 3 is read back and its value goes to 4,
    // the indicator. The position is asked for after the loop but before DiscardPanel, while the
    // panel still exists.
    const std::vector<std::string> expected = {"InitRunTimeEngine",
                                               "LoadPanel 0 Setwick.ui 1",
                                               "SetPanelPos 29 5",
                                               "Set 2 ",
                                               "Set 3 0",
                                               "Set 5 0",
                                               "Set 6 0",
                                               "Get 3",
                                               "Set 4 0",
                                               "DisplayPanel",
                                               "RunUserInterface",
                                               "QuitUserInterface",
                                               "loop ended",
                                               "GetPanelAttribute 532",
                                               "GetPanelAttribute 531",
                                               "DiscardPanel"};
    EXPECT_EQ(ui_.calls, expected);
    EXPECT_EQ(ReadSettings(), kDefaultFile);
}

TEST_F(SetwickProgram, RestoresEveryValueAndLightsTheIndicatorBeforeShowing) {
    WriteSettings("[Panel]\npanel_top = 120\npanel_left = 340\n"
                  "[General]\nstrSTRING = \"hello \\\"world\\\"\"\nbsPower = 1\nchkOpt1 = 1\n"
                  "numSettingTime = 2.5\n");
    EXPECT_EQ(Run(), 0);
    // Skips the engine start and the panel load and takes the next eight calls, up to and
    // including DisplayPanel.
    const std::vector<std::string> beforeDisplay(ui_.calls.begin() + 2, ui_.calls.begin() + 10);
    const std::vector<std::string> expected = {
        "SetPanelPos 120 340", "Set 2 hello \"world\"", "Set 3 1", "Set 5 1", "Set 6 2.5", "Get 3", "Set 4 1",
        "DisplayPanel"};
    EXPECT_EQ(beforeDisplay, expected);
    // The escaped quotes were decoded for the control and must be escaped again on saving. The
    // input had bare LF line ends and Panel first; the rewrite has neither.
    EXPECT_EQ(ReadSettings(), "[General]\r\nbsPower = 1\r\nchkOpt1 = 1\r\nnumSettingTime = 2.5\r\n"
                              "strSTRING = \"hello \\\"world\\\"\"\r\n\r\n"
                              "[Panel]\r\npanel_left = 340\r\npanel_top = 120\r\n\r\n");
}

// Files that hold less, or other, than a saved file: the record keeps its
// defaults where the file has nothing usable, and the rewrite is in name order.
TEST_F(SetwickProgram, PartialOrMalformedFilesKeepDefaults) {
    // The file to start from and the whole text expected after one run without user actions.
    struct Case {
        const char *name;
        const char *file;
        const char *saved;
    };
    // In the second row only the unusable top falls back to 29, while left still becomes 40. The
    // fourth row has lower-case section names and an unquoted z, which is saved under the usual
    // names and in quotes.
    const Case cases[] = {
        {"only the panel section", "[Panel]\r\npanel_top = 200\r\npanel_left = 300\r\n",
         "[General]\r\nbsPower = 0\r\nchkOpt1 = 0\r\nnumSettingTime = 0\r\nstrSTRING = \"\"\r\n\r\n"
         "[Panel]\r\npanel_left = 300\r\npanel_top = 200\r\n\r\n"},
        {"a top that is no number", "[Panel]\r\npanel_top = high\r\npanel_left = 40\r\n",
         "[General]\r\nbsPower = 0\r\nchkOpt1 = 0\r\nnumSettingTime = 0\r\nstrSTRING = \"\"\r\n\r\n"
         "[Panel]\r\npanel_left = 40\r\npanel_top = 29\r\n\r\n"},
        {"blank values", "[General]\r\nbsPower =   \r\nnumSettingTime = \r\n", kDefaultFile},
        {"another order",
         "[panel]\r\npanel_top = 1\r\npanel_left = 2\r\n[general]\r\nstrSTRING = z\r\nnumSettingTime = 0.25\r\n"
         "chkOpt1 = 1\r\nbsPower = 0\r\n",
         "[General]\r\nbsPower = 0\r\nchkOpt1 = 1\r\nnumSettingTime = 0.25\r\nstrSTRING = \"z\"\r\n\r\n"
         "[Panel]\r\npanel_left = 2\r\npanel_top = 1\r\n\r\n"},
        {"no settings at all", "just some text\r\n", kDefaultFile},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        memset(&glovar, 0, sizeof glovar);
        ui_ = StandIn();
        WriteSettings(c.file);
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(ReadSettings(), c.saved);
    }
}

TEST_F(SetwickProgram, CommittedValuesAndTheMovedPositionAreSaved) {
    ui_.userActions = [this] {
        // The braces fill text, number and real in that order; only the one that fits the
        // control's kind is read.
        UserCommits(PANEL_STRSTRING, "strSTRING", {"typed text", 0, 0.0});
        UserCommits(PANEL_BSPOWER, "bsPower", {"", 1, 0.0});
        // Checked inside the script, because the indicator must change at the commit and not only
        // at the next start.
        EXPECT_EQ(ui_.controls[PANEL_POWERINDICATOR].number, 1) << "the indicator follows the switch";
        UserCommits(PANEL_CHKOPT1, "chkOpt1", {"", 1, 0.0});
        UserCommits(PANEL_NUMSETTINGTIME, "numSettingTime", {"", 0, 12.75});
        // Changed but never committed: not saved.
        ui_.controls[PANEL_STRSTRING].text = "not committed";
        // Moves the panel without telling the program, which learns the new position only by
        // asking after the loop.
        ui_.top = 300;
        ui_.left = 410;
    };
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(ReadSettings(), "[General]\r\nbsPower = 1\r\nchkOpt1 = 1\r\nnumSettingTime = 12.75\r\n"
                              "strSTRING = \"typed text\"\r\n\r\n"
                              "[Panel]\r\npanel_left = 410\r\npanel_top = 300\r\n\r\n");
}

TEST_F(SetwickProgram, CallbacksIgnoreEveryEventButTheirOwn) {
    // The controls hold values that differ from the zeroed record, so a callback that wrongly read
    // its control would show both in the record and in the call list.
    glovar.panel = ui_.loadResult;
    ui_.controls[PANEL_STRSTRING].text = "x";
    ui_.controls[PANEL_BSPOWER].number = 1;
    ui_.controls[PANEL_NUMSETTINGTIME].real = 3.0;
    for (int event : {0, 2, static_cast<int>(EVENT_CLOSE)}) {
        EXPECT_EQ(strSTRING(0, 0, event, nullptr, 0, 0), 0);
        EXPECT_EQ(bsPower(0, 0, event, nullptr, 0, 0), 0);
        EXPECT_EQ(chkOpt1(0, 0, event, nullptr, 0, 0), 0);
        EXPECT_EQ(numSettingTime(0, 0, event, nullptr, 0, 0), 0);
    }
    // The reverse case: a commit event sent to the panel must not ask the loop to quit.
    EXPECT_EQ(PanelCB(ui_.loadResult, EVENT_COMMIT, nullptr, 0, 0), 0);
    EXPECT_TRUE(ui_.calls.empty());
    EXPECT_STREQ(glovar.text, "");
    EXPECT_EQ(glovar.power, 0);
    EXPECT_EQ(glovar.settingTime, 0.0);
}

// A run that cannot start its engine or load its panel ends with -1 and
// leaves the settings file alone.
TEST_F(SetwickProgram, FailedStartLeavesTheFileUntouched) {
    // The bare LF ends and the comment line would not survive a normal rewrite in this form, so
    // even a save of unchanged values would be noticed.
    const std::string settings = "[Panel]\npanel_top = 77\n; kept as it is\n";
    WriteSettings(settings);

    ui_.engineStarts = false;
    EXPECT_EQ(Run(), -1);
    // After a failed engine start nothing else may be called, not even LoadPanel.
    EXPECT_EQ(ui_.calls, std::vector<std::string>{"InitRunTimeEngine"});

    ui_ = StandIn();
    ui_.loadResult = UiError_ResourceNotFound;
    EXPECT_EQ(Run(), -1);
    // The record keeps the code that LoadPanel returned, while the run itself ends with -1.
    EXPECT_EQ(glovar.panel, UiError_ResourceNotFound);
    // The file says 77, so a 0 here proves that reading waits for a loaded panel.
    EXPECT_EQ(glovar.top, 0) << "the file is not read";
    EXPECT_EQ(ui_.calls, (std::vector<std::string>{"InitRunTimeEngine", "LoadPanel 0 Setwick.ui 1"}));
    EXPECT_EQ(ReadSettings(), settings);
}

TEST_F(SetwickProgram, OpenReportsAMissingFileAndKeepsTheRecord) {
    glovar.top = 29;
    strcpy(glovar.text, "kept");
    // A result of 0 means nothing was opened. The values set above must survive, since they serve
    // as the defaults.
    EXPECT_EQ(Proc_OpenINI("missing.ini"), 0);
    EXPECT_EQ(glovar.top, 29);
    EXPECT_STREQ(glovar.text, "kept");
    EXPECT_EQ(Proc_OpenINI(scratch_.Path().c_str()), 0) << "a folder is no settings file";
}

// Text longer than the field is cut at 99 bytes, but never inside a UTF-8
// character; bytes that are no UTF-8 arrive unchanged.
TEST_F(SetwickProgram, LongTextIsCutAtACharacterBoundary) {
    struct Case {
        std::string value;
        size_t kept;
    };
    const std::string euro = "\xE2\x82\xAC";
    // The limit of 99 bytes falls in a different place each time. With 98 letters and a two-byte
    // character the text has 100 bytes; a plain cut would leave half the character, so 98 are
    // kept. With 97 letters the same character ends exactly at 99 and stays, and only the b is
    // lost.
    const Case cases[] = {
        {std::string(150, 'a'), 99},
        {std::string(99, 'a'), 99},
        {std::string(98, 'a') + "\xC3\xA9", 98},
        {std::string(97, 'a') + "\xC3\xA9" + "b", 99},
        {std::string(97, 'a') + euro, 97},
        {std::string(96, 'a') + euro + "b", 99},
        {std::string(96, 'a') + "\xF0\x9F\x99\x82", 96},
        {std::string(95, 'a') + "\xF0\x9F\x99\x82" + "b", 99},
        {std::string(98, 'a') + "\xE9\xE9", 99},         // Latin-1 bytes are cut by count
        {std::string(97, 'a') + "\xB0\xB0\xB0\xB0", 99}, // stray continuation bytes too
        {"caf\xE9 cr\xE8me", 10},                        // and otherwise kept as they are
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        IniPtr ini = NewIni(1);
        ASSERT_NE(ini, nullptr);
        ASSERT_EQ(Ini_PutString(ini.get(), "General", "strSTRING", c.value.c_str()), 0);
        // Eight bytes longer than the real field and filled with a marker, so a write past the end
        // lands in the array and can be seen.
        char field[SETWICK_TEXT_SIZE + 8];
        memset(field, '#', sizeof field);
        Tam_Ini_GetStringCopy(ini.get(), "General", "strSTRING", field);
        EXPECT_EQ(std::string(field), c.value.substr(0, c.kept));
        EXPECT_EQ(field[SETWICK_TEXT_SIZE], '#') << "nothing written past the field";
        // The field still holds the text from the first read, which makes any change by a failed
        // lookup visible.
        Tam_Ini_GetStringCopy(ini.get(), "General", "missing", field);
        EXPECT_EQ(std::string(field), c.value.substr(0, c.kept)) << "a missing item leaves the field alone";
    }
}

TEST_F(SetwickProgram, TextInAnotherEncodingIsSavedUnchanged) {
    // FC and DF are Latin-1 letters and not valid UTF-8. The literal is split because a hex escape
    // takes in every hex digit that follows, and the e would become part of it.
    WriteSettings("[General]\r\nstrSTRING = \"Gr\xFC\xDF"
                  "e\"\r\n");
    EXPECT_EQ(Run(), 0);
    EXPECT_NE(ReadSettings().find("strSTRING = \"Gr\xFC\xDF"
                                  "e\"\r\n"),
              std::string::npos);
}

// Whichever allocation fails, saving never crashes or leaks, and says whether
// it saved: the whole new file, or the old file untouched and the
// out-of-memory code.  A row left out would be a value lost without a word.
TEST_F(SetwickProgram, SavingSurvivesEveryFailingAllocation) {
    // SetUp left the position at zero, so these give the record the values that kDefaultFile
    // shows.
    glovar.top = 29;
    glovar.left = 5;
    const std::string old = "old\r\n";
    WriteSettings(old);
    ForEachFailingAllocation(
        [&] {
            // Returns 1 for a completed save and a negative library code otherwise, so the result
            // must be compared with 1 and not just tested for being non-zero.
            int result = Proc_SaveINI("Setwick.ini");
            if (result == 1) {
                EXPECT_EQ(ReadSettings(), kDefaultFile);
            } else {
                EXPECT_EQ(result, IniError_OutOfMemory);
                EXPECT_EQ(ReadSettings(), old);
            }
        },
        [&] { WriteSettings(old); });
    // With allocations working again the same record saves normally, so the failures left nothing
    // behind that blocks it.
    EXPECT_EQ(Proc_SaveINI("Setwick.ini"), 1);
    EXPECT_EQ(ReadSettings(), kDefaultFile);
}

// A save that fails says so on standard error, in one line naming the file
// and the library's reason, and the run ends with status 1; the rest of the
// shut-down happens as usual.  A good run writes nothing there.
TEST_F(SetwickProgram, AFailedSaveIsReportedAndEndsWithStatusOne) {
    // Capturing has to start before the run. This run also writes Setwick.ini, which must be
    // removed before a folder can take its name.
    testing::internal::CaptureStderr();
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    // A folder where the file should be cannot be replaced, even by root.
    std::filesystem::remove("Setwick.ini");
    std::filesystem::create_directory("Setwick.ini");
    // A fresh record, because quitRequested would still be true from the first run and hide a
    // missing quit.
    ui_ = StandIn();
    ui_.userActions = [this] { UserCommits(PANEL_STRSTRING, "strSTRING", {"lost?", 0, 0.0}); };
    testing::internal::CaptureStderr();
    EXPECT_EQ(Run(), 1);
    // The message gives the full path although the program works with a relative name.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Setwick: cannot save " + scratch_.At("Setwick.ini") + ": " +
                                                          Ini_GetErrorString(IniError_AccessDenied) + "\n");
    EXPECT_EQ(ui_.calls.back(), "DiscardPanel");
    EXPECT_TRUE(std::filesystem::is_directory("Setwick.ini"));
}

// Proc_SaveINI hands on the library's own code for each way a write fails.
TEST_F(SetwickProgram, SaveReturnsTheReasonItFailed) {
    std::filesystem::create_directory("folder.ini");
    // A link that points to itself, so a path through it can never be resolved.
    std::filesystem::create_directory_symlink("loop", "loop");
    // In turn: a folder in the file's place, a parent that does not exist, an empty path, the
    // endless link, and a name of 304 bytes, beyond the common limit of 255.
    const std::string failing[] = {"folder.ini", "no/such/folder/Setwick.ini", "", "loop/Setwick.ini",
                                   std::string(300, 'n') + ".ini"};
    IniPtr empty = NewIni(1);
    for (const std::string &path : failing) {
        SCOPED_TRACE(path);
        // The expected code comes from the library itself writing an empty object to the same
        // path, so the test does not depend on which code a system gives.
        int expected = Ini_WriteToFile(empty.get(), path.c_str());
        // Makes sure the path really fails; otherwise two successes could be compared and prove
        // nothing.
        ASSERT_LT(expected, 0);
        EXPECT_EQ(Proc_SaveINI(path.c_str()), expected);
    }
    glovar.top = 29;
    glovar.left = 5;
    // A good save after all the failed ones must still return 1 and write the complete file.
    EXPECT_EQ(Proc_SaveINI("Setwick.ini"), 1);
    EXPECT_EQ(ReadSettings(), kDefaultFile);
}

} // namespace
