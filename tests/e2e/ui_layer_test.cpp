// The GTK user-interface layer on a real (virtual) display: what LoadPanel
// accepts, which GTK changes become events, and how values pass in and out.

#include "platform/ui/panel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Event {
    int control;
    int event;
};
std::vector<Event> events;

int OnPanel(int, int event, void *, int, int) {
    events.push_back({0, event});
    return 0;
}
int OnControl(int, int control, int event, void *, int, int) {
    events.push_back({control, event});
    return 0;
}

const UiExpectedControl kControls[] = {
    {2, UiControl_Text, 9},     {3, UiControl_Switch, 0}, {4, UiControl_Indicator, 0},
    {5, UiControl_CheckBox, 0}, {6, UiControl_Number, 0},
};
const UiNamedCallback kCallbacks[] = {
    {"onPanel", OnPanel, nullptr},
    {"onControl", nullptr, OnControl},
};
const UiProgramResources kResources = {1, kControls, 5, kCallbacks, 2};

const char kPanel[] = R"(<interface>
  <object class="GtkAdjustment" id="range"><property name="upper">100</property>
    <property name="step-increment">1</property></object>
  <object class="GtkWindow" id="panel1">
    <signal name="delete-event" handler="onPanel"/>
    <child><object class="GtkBox" id="box"><property name="orientation">vertical</property>
      <child><object class="GtkEntry" id="control2"><signal name="activate" handler="onControl"/></object></child>
      <child><object class="GtkSwitch" id="control3"><signal name="notify::active" handler="onControl"/></object></child>
      <child><object class="GtkDrawingArea" id="control4"/></child>
      <child><object class="GtkCheckButton" id="control5"><signal name="toggled" handler="onControl"/></object></child>
      <child><object class="GtkSpinButton" id="control6"><property name="adjustment">range</property>
        <property name="digits">2</property><signal name="value-changed" handler="onControl"/></object></child>
    </object></child>
  </object>
</interface>
)";

std::string Replaced(std::string text, const std::string &from, const std::string &to) {
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

void Settle() {
    while (gtk_events_pending())
        gtk_main_iteration();
}

class UiLayer : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_EQ(InitRunTimeEngine(nullptr, nullptr, nullptr), 1) << "no display"; }
    void SetUp() override { events.clear(); }
    void TearDown() override {
        if (panel_ > 0) {
            EXPECT_EQ(DiscardPanel(panel_), 0);
        }
        std::remove(path_.c_str());
    }

    int Load(const std::string &text) {
        path_ = testing::TempDir() + "ui_layer_test.ui";
        std::ofstream(path_) << text;
        return LoadPanel(0, path_.c_str(), 1);
    }
    void LoadGood() {
        panel_ = Load(kPanel);
        ASSERT_GT(panel_, 0);
    }
    GtkWidget *Widget(int control) { return ui::FindControl(ui::FindPanel(panel_), control)->widget; }

    std::string path_;
    int panel_ = 0;
};

} // namespace

const UiProgramResources *Ui_ProgramResources(void) { return &kResources; }

TEST_F(UiLayer, LoadPanelChecksWhatTheResourceBuilt) {
    struct Case {
        const char *what;
        std::string text;
    };
    const std::string panel = kPanel;
    const Case cases[] = {
        {"not XML", "<interface><object class="},
        {"cut short", panel.substr(0, panel.find("<child><object class=\"GtkCheckButton\""))},
        {"a callback not in the table",
         Replaced(panel, "activate\" handler=\"onControl\"", "activate\" handler=\"system\"")},
        {"a panel callback on a control",
         Replaced(panel, "toggled\" handler=\"onControl\"", "toggled\" handler=\"onPanel\"")},
        {"a control of the wrong kind",
         Replaced(panel, "GtkSpinButton\" id=\"control6\"", "GtkEntry\" id=\"control6\"")},
        {"a missing control", Replaced(panel, "id=\"control4\"", "id=\"lamp\"")},
        {"no panel window", Replaced(panel, "GtkWindow\" id=\"panel1\"", "GtkWindow\" id=\"panel2\"")},
        {"a callback on the indicator",
         Replaced(panel, "id=\"control4\"/>",
                  "id=\"control4\"><signal name=\"draw\" handler=\"onControl\"/></object>")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_LT(Load(c.text), 0);
    }
    EXPECT_EQ(LoadPanel(0, "/nonexistent/folder/Setwick.ui", 1), UiError_ResourceNotFound);
    EXPECT_EQ(LoadPanel(0, "no-such-panel.ui", 1), UiError_ResourceNotFound);
    panel_ = Load(kPanel);
    EXPECT_GT(panel_, 0);
    EXPECT_EQ(LoadPanel(0, path_.c_str(), 2), UiError_ResourceMismatch) << "panel 2 is not in the resource";
    EXPECT_TRUE(events.empty());
}

TEST_F(UiLayer, TheProgramsOwnChangesRaiseNoEvent) {
    LoadGood();
    DisplayPanel(panel_);
    EXPECT_EQ(SetCtrlAttribute(panel_, 2, ATTR_CTRL_VAL, "abc"), 0);
    EXPECT_EQ(SetCtrlAttribute(panel_, 3, ATTR_CTRL_VAL, 1), 0);
    EXPECT_EQ(SetCtrlAttribute(panel_, 4, ATTR_CTRL_VAL, 1), 0);
    EXPECT_EQ(SetCtrlAttribute(panel_, 5, ATTR_CTRL_VAL, 1), 0);
    EXPECT_EQ(SetCtrlAttribute(panel_, 6, ATTR_CTRL_VAL, 12.5), 0);
    Settle();
    EXPECT_TRUE(events.empty());
    int power = 0, option = 0, lamp = 0;
    double number = 0;
    char text[10];
    GetCtrlAttribute(panel_, 2, ATTR_CTRL_VAL, text);
    GetCtrlAttribute(panel_, 3, ATTR_CTRL_VAL, &power);
    GetCtrlAttribute(panel_, 4, ATTR_CTRL_VAL, &lamp);
    GetCtrlAttribute(panel_, 5, ATTR_CTRL_VAL, &option);
    GetCtrlAttribute(panel_, 6, ATTR_CTRL_VAL, &number);
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(power, 1);
    EXPECT_EQ(lamp, 1);
    EXPECT_EQ(option, 1);
    EXPECT_EQ(number, 12.5);
    EXPECT_EQ(SetCtrlAttribute(panel_, 9, ATTR_CTRL_VAL, 1), UiError_InvalidControl);
    EXPECT_EQ(SetCtrlAttribute(panel_ + 100, 2, ATTR_CTRL_VAL, "x"), UiError_InvalidPanel);
    EXPECT_EQ(GetCtrlAttribute(panel_, 2, 631, text), UiError_InvalidAttribute);
}

TEST_F(UiLayer, UserChangesCommitOnceEach) {
    LoadGood();
    DisplayPanel(panel_);
    gtk_switch_set_active(GTK_SWITCH(Widget(3)), TRUE);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(Widget(5)), TRUE);
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(Widget(6)), 7.0);
    // Typing alone commits nothing; Return does.
    gtk_entry_set_text(GTK_ENTRY(Widget(2)), "typed");
    g_signal_emit_by_name(Widget(2), "activate");
    // Leaving the text commits only after an edit.
    GdkEvent *focusOut = gdk_event_new(GDK_FOCUS_CHANGE);
    gboolean handled = FALSE;
    g_signal_emit_by_name(Widget(2), "focus-out-event", focusOut, &handled);
    gtk_entry_set_text(GTK_ENTRY(Widget(2)), "edited");
    g_signal_emit_by_name(Widget(2), "focus-out-event", focusOut, &handled);
    gdk_event_free(focusOut);
    Settle();
    std::vector<int> committed;
    for (const Event &event : events) {
        EXPECT_EQ(event.event, EVENT_COMMIT);
        committed.push_back(event.control);
    }
    EXPECT_EQ(committed, (std::vector<int>{3, 5, 6, 2, 2}));
    double number = 0;
    GetCtrlAttribute(panel_, 6, ATTR_CTRL_VAL, &number);
    EXPECT_EQ(number, 7.0);
}

TEST_F(UiLayer, ClosingRaisesTheCloseEventAndKeepsTheWindow) {
    LoadGood();
    SetPanelPos(panel_, 40, 30);
    DisplayPanel(panel_);
    Settle();
    GdkEvent *close = gdk_event_new(GDK_DELETE);
    gboolean handled = FALSE;
    g_signal_emit_by_name(ui::FindPanel(panel_)->window, "delete-event", close, &handled);
    gdk_event_free(close);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event, EVENT_CLOSE);
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(ui::FindPanel(panel_)->window)));
    int top = 0, left = 0;
    EXPECT_EQ(GetPanelAttribute(panel_, ATTR_TOP, &top), 0);
    EXPECT_EQ(GetPanelAttribute(panel_, ATTR_LEFT, &left), 0);
    EXPECT_EQ(top, 40);
    EXPECT_EQ(left, 30);
    // QuitUserInterface before the loop runs makes the loop return at once.
    QuitUserInterface(0);
    EXPECT_EQ(RunUserInterface(), 0);
}

TEST_F(UiLayer, DiscardingRaisesNoEvent) {
    LoadGood();
    DisplayPanel(panel_);
    gtk_widget_grab_focus(Widget(2));
    gtk_entry_set_text(GTK_ENTRY(Widget(2)), "edited, never committed");
    Settle();
    events.clear();
    EXPECT_EQ(DiscardPanel(panel_), 0);
    Settle();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(DisplayPanel(panel_), UiError_InvalidPanel);
    panel_ = 0;
}

// A text control hands over at most its byte limit (9 here), cut between
// characters, whether the text came from the program or the user.
TEST_F(UiLayer, TextStaysWithinItsByteLimit) {
    LoadGood();
    char text[32];
    struct Case {
        const char *set;
        const char *read;
    };
    const Case cases[] = {
        {"123456789abc", "123456789"},
        {"12345678\xC3\xA9", "12345678"},
        {"1234567\xC3\xA9z", "1234567\xC3\xA9"},
        {"\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"},
        // Not UTF-8: shown as Windows Latin text.
        {"Gr\xFC\xDF"
         "e",
         "Gr\xC3\xBC\xC3\x9F"
         "e"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.set);
        memset(text, '#', sizeof text);
        SetCtrlAttribute(panel_, 2, ATTR_CTRL_VAL, c.set);
        GetCtrlAttribute(panel_, 2, ATTR_CTRL_VAL, text);
        EXPECT_STREQ(text, c.read);
        EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(Widget(2))), c.read);
    }
    SetCtrlAttribute(panel_, 2, ATTR_CTRL_VAL, "1234567");
    int position = 7;
    gtk_editable_insert_text(GTK_EDITABLE(Widget(2)), "\xC3\xA9\xC3\xA9", -1, &position);
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(Widget(2))), "1234567\xC3\xA9");
}

// The number shows two digits and runs from 0 to 100; a value the program
// sets stays exact until the user changes it.
TEST_F(UiLayer, NumberKeepsTheProgramsValueExactly) {
    LoadGood();
    DisplayPanel(panel_);
    for (double value : {3.14159265358979, 250.0, -1.5}) {
        SCOPED_TRACE(value);
        events.clear();
        SetCtrlAttribute(panel_, 6, ATTR_CTRL_VAL, value);
        // What leaving the field or pressing Return does: parse the shown text.
        gtk_spin_button_update(GTK_SPIN_BUTTON(Widget(6)));
        Settle();
        EXPECT_TRUE(events.empty());
        double read = 0;
        GetCtrlAttribute(panel_, 6, ATTR_CTRL_VAL, &read);
        EXPECT_EQ(read, value);
    }
    gtk_entry_set_text(GTK_ENTRY(Widget(6)), "42.25");
    gtk_spin_button_update(GTK_SPIN_BUTTON(Widget(6)));
    ASSERT_EQ(events.size(), 1u);
    double read = 0;
    GetCtrlAttribute(panel_, 6, ATTR_CTRL_VAL, &read);
    EXPECT_EQ(read, 42.25);
}
