// What the fuzz targets share: the input read as a stream of choices, a
// byte stream for the line reader, and the check that stops a run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// A failed check is a crash the fuzzer records with its input.
inline void Check(bool condition) {
    if (!condition)
        __builtin_trap();
}

// The input as choices.  Once it is used up every choice is 0, so that a
// decoder never reads past it and every input means something.
class FuzzInput {
  public:
    FuzzInput(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}

    bool Empty() const { return next_ == size_; }
    std::uint8_t Byte() { return next_ < size_ ? data_[next_++] : 0; }
    bool Flag() { return Byte() & 1; }
    // A number from 0 to n - 1 (n at most 65536).
    std::size_t Below(std::size_t n) {
        std::size_t value = Byte();
        if (n > 256)
            value = value << 8 | Byte();
        return n ? value % n : 0;
    }
    // A length from the input, then that many bytes: a text ends at a zero
    // byte, as a C text would.
    std::string Text(std::size_t maxLength) {
        std::size_t length = Below(maxLength + 1);
        std::string text;
        while (text.size() < length && !Empty()) {
            char c = static_cast<char>(Byte());
            if (c == '\0')
                break;
            text += c;
        }
        return text;
    }
    // The rest of the input.
    std::string Rest() {
        std::string rest(reinterpret_cast<const char *>(data_ + next_), size_ - next_);
        next_ = size_;
        return rest;
    }

  private:
    const std::uint8_t *data_;
    std::size_t size_;
    std::size_t next_ = 0;
};

// Bytes handed to a LineFile in pieces of at most `chunk` bytes.
struct ByteStream {
    const std::uint8_t *data;
    std::size_t size;
    std::size_t chunk;
    std::size_t next = 0;

    static int Deliver(void *self, int maxBytes, int *delivered, char *buffer) {
        auto stream = static_cast<ByteStream *>(self);
        std::size_t count = stream->size - stream->next;
        if (count > stream->chunk)
            count = stream->chunk;
        if (count > static_cast<std::size_t>(maxBytes))
            count = static_cast<std::size_t>(maxBytes);
        std::memcpy(buffer, stream->data + stream->next, count);
        stream->next += count;
        *delivered = static_cast<int>(count);
        return 0;
    }
};
