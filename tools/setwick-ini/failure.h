// How a command ends when it cannot do what it was asked: the exit status
// scripts rely on and the one line said on standard error.
#pragma once

#include <setwick/ini.h>
#include <setwick/ini.hpp>

#include <string>

enum ExitStatus {
    kExitDone = 0,
    kExitNothingFound = 1, // get, del or tags found nothing
    kExitProblems = 1,     // check found problems
    kExitUsage = 2,        // the command line asks for something impossible; nothing was changed
    kExitFailure = 3,      // a file, key-store or format error
};

// Thrown to end the command; main says "setwick-ini: " and the message.
struct Failure {
    int status;
    std::string message;
    std::string hint = {}; // a usage error's pointer to the help; main's own when empty
};

inline Failure UsageError(std::string message) { return {kExitUsage, std::move(message)}; }

// A library code met while working on a file or key: "NAME: message".
inline Failure LibraryError(const std::string &name, int code) {
    return {kExitFailure, name + ": " + Ini_GetErrorString(code)};
}

// A library code met while reading or writing the file at path: "PATH:
// message", and the system's reason when the path shows one, as in
// "/x/app.ini: Access denied (no such folder: /x)".
inline Failure FileError(const std::string &path, int code) {
    Failure failure = LibraryError(path, code);
    if (std::string reason = setwick::file_failure_reason(path, code); !reason.empty())
        failure.message += " (" + reason + ")";
    return failure;
}
