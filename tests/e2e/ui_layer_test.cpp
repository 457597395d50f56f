// The GTK user-interface layer on a real (virtual) display: what LoadPanel
// accepts, which GTK changes become events, and how values pass in and out.

#include "platform/ui/panel.h"

#include <gtest/gtest.h>

#include "tests/comma_locale.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// One recorded callback. A control of 0 stands for the panel itself, which is how OnPanel files
// its events; the controls in the resource start at 2, so the two cannot be confused.
struct Event {
    int control;
    int event;
};
// Shared by the two callbacks and the tests, in order of arrival. It is a global because the
// callbacks are plain functions and ignore their data argument. SetUp empties it, and tests clear
// it again before a step whose events they count.
std::vector<Event> events;

int OnPanel(int, int event, void *, int, int) {
    events.push_back({0, event});
    return 0;
}
int OnControl(int, int control, int event, void *, int, int) {
    events.push_back({control, event});
    return 0;
}

// The numbers tie each entry to the ids "control2" to "control6" in kPanel, and the kind must suit
// the widget built there. The 9 is the text control's byte limit, terminator not counted.
const UiExpectedControl kControls[] = {
    {2, UiControl_Text, 9},     {3, UiControl_Switch, 0}, {4, UiControl_Indicator, 0},
    {5, UiControl_CheckBox, 0}, {6, UiControl_Number, 0},
};
// Each name fills only one of the two function slots, so a callback is either for panels or for
// controls. One of the load cases depends on this: "onPanel" connected to a control must be
// refused.
const UiNamedCallback kCallbacks[] = {
    {"onPanel", OnPanel, nullptr},
    {"onControl", nullptr, OnControl},
};
// The 5 and the 2 are the lengths of kControls and kCallbacks written out by hand; change them
// together with the tables.
const UiProgramResources kResources = {1, kControls, 5, kCallbacks, 2};

// The load cases edit this text by searching for exact fragments of it, so a change of spelling,
// quoting or spacing here can break them. The adjustment sets no lower bound, which leaves GTK's
// default of 0 and gives control 6 its range of 0 to 100.
const char kPanel[] = R"(<interface>
  <object class="GtkAdjustment" id="range"><property name="upper">100</property>
    <property name="step-increment">1</property></object>
  <object class="GtkWindow" id="panel1">
    <signal name="delete-event" handler="onPanel"/>
    <child><object class="GtkBox" id="box"><property name="orientation">vertical</property>
      <child><object class="GtkLabel" id="textLabel"><property name="label">_Name</property>
        <property name="use-underline">True</property><property name="mnemonic-widget">control2</property></object></child>
      <child><object class="GtkEntry" id="control2"><signal name="activate" handler="onControl"/></object></child>
      <child><object class="GtkSwitch" id="control3"><signal name="notify::active" handler="onControl"/></object></child>
      <child><object class="GtkDrawingArea" id="control4"><child internal-child="accessible">
        <object class="AtkObject" id="lamp"><property name="AtkObject::accessible-name">Lamp</property></object>
      </child></object></child>
      <child><object class="GtkCheckButton" id="control5"><signal name="toggled" handler="onControl"/></object></child>
      <child><object class="GtkSpinButton" id="control6"><property name="adjustment">range</property>
        <property name="digits">2</property><signal name="value-changed" handler="onControl"/></object></child>
    </object></child>
  </object>
</interface>
)";

// Changes the first occurrence only. A fragment that is not found fails the test, since the text
// would come back intact and the case would load a good panel without saying why.
std::string Replaced(std::string text, const std::string &from, const std::string &to) {
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// Runs the main loop until nothing is ready, idle callbacks included, so that a late signal has
// arrived before a test checks that there was none.
void Settle() {
    while (gtk_events_pending())
        gtk_main_iteration();
}

// Holds at most one loaded panel for each test. The usual order is LoadGood, then DisplayPanel
// where the window must exist on the display, then changes made either through the library's calls
// (the program) or on the GTK widgets directly (the user).
class UiLayer : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_EQ(InitRunTimeEngine(nullptr, nullptr, nullptr), 1) << "no display"; }
    void SetUp() override { events.clear(); }
    // Runs after a failed assertion too. A test that discards its panel itself must set panel_ to
    // 0, or the second discard would fail here.
    void TearDown() override {
        if (panel_ > 0) {
            EXPECT_EQ(DiscardPanel(panel_), 0);
        }
        std::remove(path_.c_str());
    }

    int Load(const std::string &text) {
        path_ = testing::TempDir() + "ui_layer_test.ui";
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before LoadPanel opens it.
        std::ofstream(path_) << text;
        return LoadPanel(0, path_.c_str(), 1);
    }
    // If the load fails, panel_ holds the error, which is not above 0, and TearDown discards
    // nothing.
    void LoadGood() {
        panel_ = Load(kPanel);
        ASSERT_GT(panel_, 0);
    }
    // The control must exist in the loaded panel: the results of both lookups are used unchecked.
    GtkWidget *Widget(int control) { return ui::FindControl(ui::FindPanel(panel_), control)->widget; }
    GtkWindow *Window() { return ui::FindPanel(panel_)->window; }
    // Emits the signal directly instead of asking a window manager. Emission is synchronous, so
    // the events it causes are recorded by the time this returns. The signal returns a gboolean,
    // which needs a place to go even though it is not looked at.
    void RequestClose() {
        GdkEvent *close = gdk_event_new(GDK_DELETE);
        gboolean handled = FALSE;
        g_signal_emit_by_name(Window(), "delete-event", close, &handled);
        gdk_event_free(close);
    }
    // A key press as the display delivers it to the window, with the key's
    // code from the keyboard map.
    void PressKey(guint keyval, GdkModifierType modifiers) {
        GdkKeymapKey *keys = nullptr;
        gint count = 0;
        GdkDisplay *display = gdk_display_get_default();
        ASSERT_TRUE(gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &count));
        GdkEvent *press = gdk_event_new(GDK_KEY_PRESS);
        // gdk_event_free releases the event's window, so the event needs a reference of its own.
        // The window exists only once the panel has been displayed, so DisplayPanel must come
        // first.
        press->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(Window()))));
        press->key.keyval = keyval;
        press->key.state = modifiers;
        // GTK's key bindings look a key up by hardware code and group, so the key value alone
        // would not be enough. The first entry of the keyboard map serves.
        press->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
        press->key.group = static_cast<guint8>(keys[0].group);
        press->key.time = GDK_CURRENT_TIME;
        // GTK 3 expects an input event to name its device, and a newly made event has none.
        gdk_event_set_device(press, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
        gtk_main_do_event(press);
        gdk_event_free(press);
        g_free(keys);
    }
    // Counts closes apart from other events, so a commit raised on the way does not disturb the
    // result.
    std::vector<Event> CloseEvents() {
        std::vector<Event> closes;
        for (const Event &event : events)
            if (event.event == EVENT_CLOSE)
                closes.push_back(event);
        return closes;
    }
    const char *AccessibleName(int control) { return atk_object_get_name(gtk_widget_get_accessible(Widget(control))); }
    const char *AccessibleDescription(int control) {
        return atk_object_get_description(gtk_widget_get_accessible(Widget(control)));
    }

    std::string path_;
    // Handles of loaded panels are above 0, so 0 means there is nothing to discard.
    int panel_ = 0;
};

} // namespace

// Stands outside the unnamed namespace because it needs external linkage to be called from another
// source file; the tables it hands out stay private to this one.
const UiProgramResources *Ui_ProgramResources(void) { return &kResources; }

TEST_F(UiLayer, LoadPanelChecksWhatTheResourceBuilt) {
    struct Case {
        const char *what;
        std::string text;
    };
    const std::string panel = kPanel;
    // Apart from the first, each case spoils the good panel in a single place, so a refusal can be
    // put down to that one change. The text cut short ends just before the check button, leaving
    // elements open.
    const Case cases[] = {
        {"not XML", "<interface><object class="},
        {"cut short", panel.substr(0, panel.find("<child><object class=\"GtkCheckButton\""))},
        {"a callback not in the table",
         Replaced(panel, "activate\" handler=\"onControl\"", "activate\" handler=\"system\"")},
        {"a panel callback on a control",
         Replaced(panel, "toggled\" handler=\"onControl\"", "toggled\" handler=\"onPanel\"")},
        {"a control of the wrong kind",
         Replaced(panel, "GtkSpinButton\" id=\"control6\"", "GtkEntry\" id=\"control6\"")},
        {"a missing control", Replaced(panel, "id=\"control4\"", "id=\"light\"")},
        {"no panel window", Replaced(panel, "GtkWindow\" id=\"panel1\"", "GtkWindow\" id=\"panel2\"")},
        {"a callback on the indicator",
         Replaced(panel, "id=\"control4\">", "id=\"control4\"><signal name=\"draw\" handler=\"onControl\"/>")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_LT(Load(c.text), 0);
    }
    EXPECT_EQ(LoadPanel(0, "/nonexistent/folder/Setwick.ui", 1), UiError_ResourceNotFound);
    EXPECT_EQ(LoadPanel(0, "no-such-panel.ui", 1), UiError_ResourceNotFound);
    // The intact text loads after all the failures, which shows that a refused resource does not
    // stand in the way of the next load.
    panel_ = Load(kPanel);
    EXPECT_GT(panel_, 0);
    // Same file, still on disk from the load above, but asked for a panel number it does not hold.
    EXPECT_EQ(LoadPanel(0, path_.c_str(), 2), UiError_ResourceMismatch) << "panel 2 is not in the resource";
    EXPECT_TRUE(events.empty());
}

TEST_F(UiLayer, TheProgramsOwnChangesRaiseNoEvent) {
    LoadGood();
    DisplayPanel(panel_);
    // The type of the value follows the kind of control: a string for text, an int for the switch,
    // the lamp and the check box, a double for the number. Reading takes a pointer to the same
    // type.
    EXPECT_EQ(SetCtrlAttribute(panel_, 2, ATTR_CTRL_VAL, "abc"), 0);
    EXPECT_EQ(SetCtrlAttribute(panel_, 3, ATTR_CTRL_VAL, 1), 0);
    EXPECT_EQ(SetCtrlAttribute(panel_, 4, ATTR_CTRL_VAL, 1), 0);
    EXPECT_EQ(SetCtrlAttribute(panel_, 5, ATTR_CTRL_VAL, 1), 0);
    EXPECT_EQ(SetCtrlAttribute(panel_, 6, ATTR_CTRL_VAL, 12.5), 0);
    // Without this a signal delivered late would escape the check below.
    Settle();
    EXPECT_TRUE(events.empty());
    int power = 0, option = 0, lamp = 0;
    double number = 0;
    // Nine bytes of text, the control's limit, and the terminator.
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
    // Setting the widget behind the library's back stands in for the user: the same change made
    // through SetCtrlAttribute would raise no event.
    gtk_switch_set_active(GTK_SWITCH(Widget(3)), TRUE);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(Widget(5)), TRUE);
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(Widget(6)), 7.0);
    // Typing alone commits nothing; Return does.
    gtk_entry_set_text(GTK_ENTRY(Widget(2)), "typed");
    g_signal_emit_by_name(Widget(2), "activate");
    // Leaving the text commits only after an edit.
    GdkEvent *focusOut = gdk_event_new(GDK_FOCUS_CHANGE);
    gboolean handled = FALSE;
    // Return has just committed "typed" and nothing was edited since, so this first focus-out must
    // add no event. The second one follows "edited" and must.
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
    // Switch, check box and number commit as they change; then the text commits twice, once for
    // Return and once for leaving after the edit. A third 2 would mean that leaving without an
    // edit commits.
    EXPECT_EQ(committed, (std::vector<int>{3, 5, 6, 2, 2}));
    double number = 0;
    GetCtrlAttribute(panel_, 6, ATTR_CTRL_VAL, &number);
    EXPECT_EQ(number, 7.0);
}

TEST_F(UiLayer, ClosingRaisesTheCloseEventAndKeepsTheWindow) {
    LoadGood();
    // The top comes before the left, as the two attributes read back below confirm.
    SetPanelPos(panel_, 40, 30);
    DisplayPanel(panel_);
    Settle();
    RequestClose();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event, EVENT_CLOSE);
    // GTK destroys a window whose delete-event goes unhandled, so a visible window shows that the
    // layer handled it and left the decision to the program.
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(Window())));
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
    // Leaves an edit pending on the focused control, the state in which tearing down the widgets
    // could most easily raise a commit.
    gtk_entry_set_text(GTK_ENTRY(Widget(2)), "edited, never committed");
    Settle();
    events.clear();
    EXPECT_EQ(DiscardPanel(panel_), 0);
    Settle();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(DisplayPanel(panel_), UiError_InvalidPanel);
    // The handle is already invalid, so TearDown must not discard it again.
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
    // "12345678" and a two-byte character make 10 bytes; the character would straddle the limit of
    // 9, so it goes whole and 8 bytes remain. With one digit fewer it ends exactly at 9 and stays,
    // while the z is dropped. Three of the three-byte characters also fill the 9 bytes. The last
    // literals are split before "e" because a hexadecimal escape would otherwise take the e as a
    // further digit.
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
        // Filler without a zero byte, so that a missing terminator shows in the comparison.
        memset(text, '#', sizeof text);
        SetCtrlAttribute(panel_, 2, ATTR_CTRL_VAL, c.set);
        GetCtrlAttribute(panel_, 2, ATTR_CTRL_VAL, text);
        EXPECT_STREQ(text, c.read);
        // The field itself is cut too, not only the copy handed to the program.
        EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(Widget(2))), c.read);
    }
    SetCtrlAttribute(panel_, 2, ATTR_CTRL_VAL, "1234567");
    int position = 7;
    // The field holds 7 bytes, and the two inserted characters need 4. The first brings it to 9
    // and the second is dropped.
    gtk_editable_insert_text(GTK_EDITABLE(Widget(2)), "\xC3\xA9\xC3\xA9", -1, &position);
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(Widget(2))), "1234567\xC3\xA9");
}

// The number shows two digits and runs from 0 to 100; a value the program
// sets stays exact until the user changes it.
TEST_F(UiLayer, NumberKeepsTheProgramsValueExactly) {
    LoadGood();
    DisplayPanel(panel_);
    // One value with more decimals than are shown, one above the range and one below it. A bare
    // spin button would round or clamp them when it parses its own text.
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
    // Text that differs from what the program's value showed counts as an edit, so the exact value
    // gives way to the typed one and a single commit follows.
    gtk_entry_set_text(GTK_ENTRY(Widget(6)), "42.25");
    gtk_spin_button_update(GTK_SPIN_BUTTON(Widget(6)));
    ASSERT_EQ(events.size(), 1u);
    double read = 0;
    GetCtrlAttribute(panel_, 6, ATTR_CTRL_VAL, &read);
    EXPECT_EQ(read, 42.25);
}

// Closing counts as leaving the control that holds an edit: the typed text
// and number are committed before the close event, values never edited are
// not touched.
TEST_F(UiLayer, ClosingCommitsPendingEditsFirst) {
    LoadGood();
    DisplayPanel(panel_);
    // Shown with two decimals, so a close that parsed the field regardless would turn the value
    // into 3.14.
    SetCtrlAttribute(panel_, 6, ATTR_CTRL_VAL, 3.14159265358979);
    Settle();
    RequestClose();
    ASSERT_EQ(events.size(), 1u) << "nothing was edited";
    EXPECT_EQ(events[0].event, EVENT_CLOSE);
    double number = 0;
    GetCtrlAttribute(panel_, 6, ATTR_CTRL_VAL, &number);
    EXPECT_EQ(number, 3.14159265358979);

    events.clear();
    gtk_widget_grab_focus(Widget(2));
    gtk_entry_set_text(GTK_ENTRY(Widget(2)), "typed");
    // Both fields now hold an edit, though only control 2 was given the focus. Closing must commit
    // each of them, not just the focused one.
    gtk_entry_set_text(GTK_ENTRY(Widget(6)), "42.5");
    RequestClose();
    // Fatal on a wrong count, because the lines below index three entries.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].control, 2);
    EXPECT_EQ(events[0].event, EVENT_COMMIT);
    EXPECT_EQ(events[1].control, 6);
    EXPECT_EQ(events[1].event, EVENT_COMMIT);
    EXPECT_EQ(events[2].event, EVENT_CLOSE);
    GetCtrlAttribute(panel_, 6, ATTR_CTRL_VAL, &number);
    EXPECT_EQ(number, 42.5);

    // Committed once: closing again commits nothing more.
    events.clear();
    RequestClose();
    EXPECT_EQ(events.size(), 1u);
}

// Escape, Ctrl+W and Ctrl+Q close the panel as the close button does;
// other keys do not.
TEST_F(UiLayer, ClosingKeysCloseLikeTheCloseButton) {
    LoadGood();
    DisplayPanel(panel_);
    Settle();
    struct Case {
        const char *name;
        guint keyval;
        GdkModifierType modifiers;
        bool closes;
    };
    // Caps Lock must not hide a shortcut, while Alt must: Alt+Escape is a different key
    // combination. W without Ctrl is ordinary typing.
    const Case cases[] = {
        {"Escape", GDK_KEY_Escape, GdkModifierType(0), true},
        {"Ctrl+W", GDK_KEY_w, GDK_CONTROL_MASK, true},
        {"Ctrl+Q", GDK_KEY_q, GDK_CONTROL_MASK, true},
        {"Ctrl+Q with Caps Lock", GDK_KEY_q, GdkModifierType(GDK_CONTROL_MASK | GDK_LOCK_MASK), true},
        {"W", GDK_KEY_w, GdkModifierType(0), false},
        {"Ctrl+E", GDK_KEY_e, GDK_CONTROL_MASK, false},
        {"Alt+Escape", GDK_KEY_Escape, GDK_MOD1_MASK, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The close event leaves the window in place, so one panel serves all the cases and only
        // the record needs emptying.
        events.clear();
        PressKey(c.keyval, c.modifiers);
        // The window closes from an idle callback, as GTK does.
        Settle();
        EXPECT_EQ(CloseEvents().size(), c.closes ? 1u : 0u);
    }
}

// Each control is named after the label that leads to it; a control the
// resource named keeps its name; the lamp tells its state.
TEST_F(UiLayer, ControlsCarryNamesForAssistiveTechnologies) {
    LoadGood();
    // The label reads "_Name"; the underscore only marks its mnemonic and is no part of the name.
    // The label leads to the control through its mnemonic-widget property.
    EXPECT_STREQ(AccessibleName(2), "Name");
    EXPECT_STREQ(AccessibleName(4), "Lamp");
    // The description is there before the program has set the lamp for the first time.
    EXPECT_STREQ(AccessibleDescription(4), "Off");
    SetCtrlAttribute(panel_, 4, ATTR_CTRL_VAL, 1);
    EXPECT_STREQ(AccessibleDescription(4), "On");
    SetCtrlAttribute(panel_, 4, ATTR_CTRL_VAL, 0);
    EXPECT_STREQ(AccessibleDescription(4), "Off");
}

namespace {

struct TypedNumber {
    const char *text;
    bool taken;
    double value; // when taken
};

// Types each text into the number field (0 to 100, two decimals) over a
// value of 50 and reads it as leaving the field does: a number the field can
// take whole becomes its value and commits, anything else is refused and the
// field shows 50 again.
void ExpectTypedNumbers(int panel, GtkWidget *field, const std::vector<TypedNumber> &cases, const char *fifty) {
    for (const TypedNumber &c : cases) {
        SCOPED_TRACE(c.text);
        // A known starting value lets a refusal be told from a wrong reading. Setting it raises no
        // event, and the record is cleared afterwards, so the count below covers the typed text
        // alone.
        SetCtrlAttribute(panel, 6, ATTR_CTRL_VAL, 50.0);
        events.clear();
        gtk_entry_set_text(GTK_ENTRY(field), c.text);
        gtk_spin_button_update(GTK_SPIN_BUTTON(field));
        double value = 0;
        GetCtrlAttribute(panel, 6, ATTR_CTRL_VAL, &value);
        if (c.taken) {
            EXPECT_EQ(value, c.value);
            EXPECT_EQ(events.size(), 1u);
        } else {
            EXPECT_EQ(value, 50.0);
            EXPECT_TRUE(events.empty());
            // The text is compared as well as the value, since a refused entry left on display
            // would no longer match the number the program reads.
            EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(field)), fifty);
        }
    }
}

} // namespace

TEST_F(UiLayer, NumbersAreTypedAsTheFieldShowsThem) {
    LoadGood();
    DisplayPanel(panel_);
    // Blanks around a number, a leading plus and a missing zero before the point are accepted.
    // "12.340" passes because its third decimal is zero and 12.34 holds it whole; "12.345" would
    // need rounding and is refused.
    ExpectTypedNumbers(panel_, Widget(6),
                       {
                           {"42.25", true, 42.25},
                           {" 7 ", true, 7.0},
                           {".5", true, 0.5},
                           {"+3", true, 3.0},
                           {"12.340", true, 12.34},
                           {"100", true, 100.0},
                           {"1,5", false, 0},
                           {"12.345", false, 0}, // more decimals than the field shows
                           {"150", false, 0},    // above the range
                           {"-1", false, 0},     // below it
                           {"1e1", false, 0},
                           {"0x10", false, 0},
                           {"1.2.3", false, 0},
                           {"", false, 0},
                           {"-", false, 0},
                           {"abc", false, 0},
                           {"4 2", false, 0},
                       },
                       "50.00");
}

TEST_F(UiLayer, NumbersAreTypedWithTheLocalesDecimalComma) {
    // Comes before LoadGood so that the panel is built and shown with the comma already in force.
    CommaLocale locale;
    REQUIRE_COMMA_LOCALE(locale);
    LoadGood();
    DisplayPanel(panel_);
    SetCtrlAttribute(panel_, 6, ATTR_CTRL_VAL, 2.5);
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(Widget(6))), "2,50");
    // A point is refused here in every position, even in "1.000", where it could be meant to group
    // thousands: guessing between 1 and 1000 could change the value unnoticed. "12,345" fails for
    // its third decimal, as with the point.
    ExpectTypedNumbers(panel_, Widget(6),
                       {
                           {"42,25", true, 42.25},
                           {",5", true, 0.5},
                           {"7", true, 7.0},
                           {"1.5", false, 0},
                           {"1.000", false, 0},
                           {"1.000,5", false, 0},
                           {"12,345", false, 0},
                       },
                       "50,00");
}
