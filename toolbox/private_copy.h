// A private copy of a caller's text, held for the length of one call.
//
// A text the object handed out (a name, a tag, a value) may come back as an
// argument of the very call that frees the record it lives in.  A routine
// that reads such an argument after it may have freed records works on a
// copy instead.  Short texts, which names nearly always are, are copied onto
// the stack; longer ones go to the heap.
#pragma once

#include <cstring>

#include "memory.h"

namespace setwick::detail::toolbox {

class PrivateCopy {
  public:
    // A null text stays null.
    explicit PrivateCopy(const char *text) {
        if (!text)
            return;
        std::size_t length = std::strlen(text);
        if (length < sizeof small_) {
            std::memcpy(small_, text, length + 1);
            text_ = small_;
        } else {
            large_ = Owned<char>(CopyText(text, length));
            text_ = large_.get();
            outOfMemory_ = !text_;
        }
    }
    PrivateCopy(const PrivateCopy &) = delete;
    PrivateCopy &operator=(const PrivateCopy &) = delete;

    const char *Get() const { return text_; }
    // True when a text was given but no memory could be had for its copy.
    bool OutOfMemory() const { return outOfMemory_; }

  private:
    char small_[256];
    Owned<char> large_;
    const char *text_ = nullptr;
    bool outOfMemory_ = false;
};

} // namespace setwick::detail::toolbox
namespace toolbox = setwick::detail::toolbox;
