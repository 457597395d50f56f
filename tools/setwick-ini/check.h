// Problems of an INI text: what reading it loses, or would surprise its
// author.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "command_line.h"
#include "document.h"

struct Problem {
    int line;
    std::string message;
    bool lost; // text the library does not read, which a rewrite loses
};

// The problems of the document's text, in line order.  With `lossOnly`, only
// those a rewrite loses.
std::vector<Problem> FindProblems(const Document &document, const Options &options, bool lossOnly);

// What writing the document back would lose of its file, as it was read: the
// first line the library does not read, or the part of one it cuts, as
// "FILE:LINE: message".  Nothing when there is none.
std::optional<std::string> FirstLoss(const Document &document, const Options &options);
