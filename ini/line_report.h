// The report of what a read makes of each line (Ini_SetLineReport): one
// fate per line, handed to the caller's report in text order.  A comment
// line's fate is known only once the record it belongs to is (its item may
// be a piece whose comment the join drops, or an item before any section),
// so from a comment line on the fates wait, and are handed on together
// once the comment is settled.
#pragma once

#include <setwick/ini.h>

#include <cstddef>

#include "toolbox/memory.h"

namespace setwick::detail::ini {

class LineReporter {
  public:
    LineReporter(IniLineReport report, void *callbackData) : report_(report), callbackData_(callbackData) {}

    bool On() const { return report_ != nullptr; }

    // A line whose fate is known: reported now, or after the comment lines
    // that wait before it.  Only lines without a name wait (a header or an
    // item settles the comment before it is reported).  The report's
    // negative code, or IniError_OutOfMemory.
    int Report(const IniLineFate &fate);

    // A comment line: it waits until SettleComment gives its outcome.
    int Comment(int line, int changes);

    // The outcome of the comment lines that wait: they and the lines after
    // them are reported.  The first negative code of the report.
    int SettleComment(int outcome);

  private:
    int Wait(const IniLineFate &fate);

    const IniLineReport report_;
    void *const callbackData_;
    toolbox::Owned<IniLineFate> waiting_;
    std::size_t count_ = 0;
    std::size_t capacity_ = 0;
};

} // namespace setwick::detail::ini
namespace ini = setwick::detail::ini;
