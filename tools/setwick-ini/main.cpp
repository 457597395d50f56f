// setwick-ini: reads and changes INI files and keys of the key store from the
// command line, through the library's public operations.
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <new>

#include "command_line.h"
#include "commands.h"
#include "failure.h"
#include "system.h"

namespace {

void Say(const Failure &failure) {
    std::fprintf(stderr, "setwick-ini: %s\n", failure.message.c_str());
    if (failure.status == kExitUsage)
        std::fprintf(stderr, "%s\n", failure.hint.c_str());
}

// What is still buffered must reach standard output: a full disk or a closed
// pipe is a failure, not success.
int Flushed(int status) {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return status;
    Say({kExitFailure, std::string("standard output: ") + std::strerror(errno)});
    return kExitFailure;
}

} // namespace

int main(int argc, char **argv) {
    // The locale's character set decides, as for any program using the
    // library, whether text is read in a double-byte code page.  Numbers
    // keep the C locale's decimal point.
    std::setlocale(LC_CTYPE, "");
    UseBinaryStandardStreams();
    std::optional<Options> options;
    try {
        Request request = ParseCommandLine(argc, argv);
        if (!request.options) {
            std::fputs(request.text.c_str(), stdout);
            return Flushed(kExitDone);
        }
        options = std::move(request.options);
        return Flushed(RunCommand(*options));
    } catch (Failure &failure) {
        std::fflush(stdout);
        if (failure.hint.empty())
            failure.hint = HelpHint(options ? std::optional(options->command) : std::nullopt);
        Say(failure);
        return failure.status;
    } catch (const std::bad_alloc &) {
        std::fflush(stdout);
        Say({kExitFailure, Ini_GetErrorString(IniError_OutOfMemory)});
        return kExitFailure;
    } catch (const setwick::error &) {
        // The C++ face's one failure here: no memory for a new object.
        std::fflush(stdout);
        Say({kExitFailure, Ini_GetErrorString(IniError_OutOfMemory)});
        return kExitFailure;
    }
}
