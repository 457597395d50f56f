/*
 * Fates go straight to the callback until a comment line queues one; later fates queue behind it
 * until SettleComment drains them in order.
 */
#include "line_report.h"

namespace setwick::detail::ini {

int LineReporter::Report(const IniLineFate &fate) { return count_ > 0 ? Wait(fate) : report_(callbackData_, &fate); }

int LineReporter::Comment(int line, int changes) {
    return Wait({line, IniLineKind_Comment, IniLineOutcome_Taken, changes, nullptr, -1, 0, 0});
}

int LineReporter::SettleComment(int outcome) {
    std::size_t count = count_;
    // Emptied before the calls, so a negative code from the report drops the fates after it.
    count_ = 0;
    for (std::size_t i = 0; i < count; ++i) {
        IniLineFate &fate = waiting_.get()[i];
        if (fate.kind == IniLineKind_Comment)
            fate.outcome = outcome;
        if (int result = report_(callbackData_, &fate); result < 0)
            return result;
    }
    return 0;
}

int LineReporter::Wait(const IniLineFate &fate) {
    if (count_ == capacity_) {
        // Room grows 16, 32, 64 and is reused, since settling resets only count_.
        std::size_t capacity = capacity_ ? 2 * capacity_ : 16;
        if (!toolbox::ReallocateOwned(waiting_, capacity))
            return IniError_OutOfMemory;
        capacity_ = capacity;
    }
    waiting_.get()[count_++] = fate;
    return 0;
}

} // namespace setwick::detail::ini
