// A byte block that is resized on demand.  Bytes added at the end are zero;
// resizing may move the block.  A failed resize keeps the old block whole.
#pragma once

#include <cstddef>

namespace setwick::detail::toolbox {

class GrowableBlock {
  public:
    GrowableBlock() = default;
    GrowableBlock(const GrowableBlock &) = delete;
    GrowableBlock &operator=(const GrowableBlock &) = delete;
    ~GrowableBlock();

    char *Data() const { return data_; }
    std::size_t Size() const { return size_; }
    bool Resize(std::size_t size);

  private:
    char *data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace setwick::detail::toolbox
namespace toolbox = setwick::detail::toolbox;
