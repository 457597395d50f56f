// Starting GTK and running its main loop.

#include "platform/ui/panel.h"

namespace {

bool engineReady = false;
bool quitRequested = false;

} // namespace

bool ui::EngineReady() { return engineReady; }

int InitRunTimeEngine(void *, char *argv[], void *) {
    if (engineReady)
        return 1;
    // Windows are placed where the program asks, which Wayland does not allow.
    gdk_set_allowed_backends("x11");
    int argc = 0;
    while (argv != nullptr && argv[argc] != nullptr)
        ++argc;
    engineReady = gtk_init_check(&argc, &argv) != FALSE;
    return engineReady ? 1 : 0;
}

int RunUserInterface(void) {
    if (!engineReady)
        return UiError_NotInitialised;
    if (!quitRequested)
        gtk_main();
    quitRequested = false;
    return 0;
}

int QuitUserInterface(int) {
    if (!engineReady)
        return UiError_NotInitialised;
    quitRequested = true;
    if (gtk_main_level() > 0)
        gtk_main_quit();
    return 0;
}
