// The change from one text to another as a unified diff, for --diff.
#pragma once

#include <string>
#include <string_view>

// The hunks that turn `before` into `after`, under "--- name" and "+++ name",
// with three lines of context; empty when the texts are equal.  Lines keep
// their own line ends; a last line without one is marked as diff marks it.
std::string UnifiedDiff(std::string_view before, std::string_view after, const std::string &name);
