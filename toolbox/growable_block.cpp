/*
 * Keeps one heap block whose recorded size changes only after the reallocation has succeeded.
 */
#include "growable_block.h"

#include <cstring>

#include "memory.h"

namespace setwick::detail::toolbox {

GrowableBlock::~GrowableBlock() { Release(data_); }

bool GrowableBlock::Resize(std::size_t size) {
    // A fresh block resized to 0 stops here, so Data() stays null.
    if (size == size_)
        return true;
    void *moved = Reallocate(data_, size);
    if (!moved)
        return false;
    data_ = static_cast<char *>(moved);
    if (size > size_)
        std::memset(data_ + size_, 0, size - size_);
    size_ = size;
    return true;
}

} // namespace setwick::detail::toolbox
