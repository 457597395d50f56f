// Writing an INI object as text: line by line to a caller's function, or to
// a file that is replaced only once the whole new text is safely on disk.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "item_lines.h"
#include "layout.h"
#include "model.h"
#include "name_check.h"
#include "platform/streams.h"
#include "toolbox/file_replacement.h"
#include "toolbox/memory.h"
#include "toolbox/names.h"

namespace {

using ini::kMaxLineLength;
using ini::kPieceMarkLength;
constexpr std::size_t kMaxTagLength = ini::kMaxNameLength;

std::size_t DecimalDigits(std::size_t number) {
    std::size_t digits = 1;
    while (number >= 10) {
        number /= 10;
        ++digits;
    }
    return digits;
}

} // namespace

namespace setwick::detail::ini {

bool ItemLines::PutValue(const IniItem &item) {
    std::size_t tagLength = std::strlen(item.tag);
    std::size_t writtenLength = toolbox::WholeCharacters(item.tag, tagLength, kMaxTagLength);
    std::size_t valueLength = std::strlen(item.Value());
    std::size_t maximum = MaximumValueLine(ini_);
    std::size_t room = Room(writtenLength, item.quoted);
    if ((maximum > 0 && valueLength > maximum) || valueLength > room) {
        frame_.remark = {"", 0}; // a remark follows a value on one line only
        return PutPieces(item, tagLength, valueLength);
    }
    if (frame_.remark.length > room - valueLength)
        frame_.remark = {"", 0};
    return PutLine(item.tag, writtenLength, item.Value(), valueLength, item.quoted);
}

// Too long a value goes out in numbered pieces that the reader joins again.
// No byte is dropped: a value whose line would not fit is split too,
// whatever the maximum says.
bool ItemLines::PutPieces(const IniItem &item, std::size_t tagLength, std::size_t remaining) {
    std::size_t maximum = MaximumValueLine(ini_);
    const char *next = item.Value();
    for (std::size_t number = 1; remaining > 0; ++number) {
        std::size_t pieceTagLength = PieceTag(item.tag, tagLength, number, pieceTag_);
        std::size_t take = std::min(remaining, Room(pieceTagLength, item.quoted));
        if (maximum > 0)
            take = std::min(take, maximum);
        take = PieceLength(next, remaining, take);
        if (!PutLine(pieceTag_, pieceTagLength, next, take, item.quoted))
            return false;
        next += take;
        remaining -= take;
    }
    return true;
}

// A piece never ends inside a double-byte character: the reader would take
// the closing quote after a lead byte for that character's second byte.
// When not even one character fits the maximum, the piece is that one
// character.
std::size_t ItemLines::PieceLength(const char *next, std::size_t remaining, std::size_t take) {
    std::size_t whole = toolbox::WholeCharacters(next, remaining, take);
    return whole > 0 ? whole : toolbox::WholeCharacters(next, remaining, 2);
}

bool ItemLines::PutLine(const char *tag, std::size_t tagLength, const char *value, std::size_t valueLength,
                        int quoted) {
    char *end = line_;
    if (frame_.indent.length > 0) {
        std::memcpy(end, frame_.indent.begin, frame_.indent.length);
        end += frame_.indent.length;
    }
    std::memcpy(end, tag, tagLength);
    end += tagLength;
    std::memcpy(end, frame_.separator.begin, frame_.separator.length);
    end += frame_.separator.length;
    if (quoted)
        *end++ = '"';
    std::memcpy(end, value, valueLength);
    end += valueLength;
    if (quoted)
        *end++ = '"';
    if (frame_.remark.length > 0) {
        std::memcpy(end, frame_.remark.begin, frame_.remark.length);
        end += frame_.remark.length;
    }
    *end = '\0';
    return output_.Put(line_);
}

// The header line "[name]", the name cut as tags are; -12 when its memory
// cannot be had.
int PutSectionHeader(const IniFileRecord &ini, const IniSection &section, LineOutput &output) {
    std::size_t nameLength = toolbox::WholeCharacters(section.name, std::strlen(section.name), kMaxTagLength);
    toolbox::Owned<char> header = toolbox::AllocateOwned<char>(nameLength + 3);
    if (!header)
        return IniError_OutOfMemory;
    header.get()[0] = ini.sectionStartChar;
    std::memcpy(header.get() + 1, section.name, nameLength);
    header.get()[nameLength + 1] = ini.sectionEndChar;
    header.get()[nameLength + 2] = '\0';
    return output.Put(header.get()) ? 0 : output.Result();
}

} // namespace setwick::detail::ini

namespace {

using ini::ItemLines;
using ini::LineOutput;

// 0, or the first negative code met.
int PutObject(const IniFileRecord &ini, LineOutput &output) {
    if (ini.headComment && !(output.Put(ini.headComment) && output.Put("")))
        return output.Result();
    ItemLines items(ini, output);
    for (const IniSection *section : ini.sections) {
        if (section->comment && !output.Put(section->comment))
            return output.Result();
        if (int result = PutSectionHeader(ini, *section, output))
            return result;
        for (const IniItem *item : section->items)
            if (!items.Put(*item))
                return output.Result();
        if (!output.Put(""))
            return output.Result();
    }
    if (ini.tailComment && !output.Put(ini.tailComment))
        return output.Result();
    return 0;
}

// Every line of the object, names unchecked: the first negative code the
// function returns, -12, or what its last call returned.
int WriteLines(const IniFileRecord &ini, IniLineWriter writer, void *callbackData) {
    LineOutput output(writer, callbackData);
    int result = PutObject(ini, output);
    return result < 0 ? result : output.Result();
}

// A kept layout's lines for a caller's line function: each line alone,
// terminated in a buffer of the writer's.
class CallerLineSink {
  public:
    CallerLineSink(IniLineWriter writer, void *callbackData) : writer_(writer), callbackData_(callbackData) {}
    ini::LayoutSink Sink() { return {Put, this, false}; }

  private:
    static int Put(void *self, const char *text, std::size_t length, const char *, std::size_t) {
        auto lines = static_cast<CallerLineSink *>(self);
        if (length + 1 > lines->capacity_) {
            if (!toolbox::ReallocateOwned(lines->line_, length + 1))
                return IniError_OutOfMemory;
            lines->capacity_ = length + 1;
        }
        std::memcpy(lines->line_.get(), text, length);
        lines->line_.get()[length] = '\0';
        return lines->writer_(lines->callbackData_, lines->line_.get());
    }

    IniLineWriter writer_;
    void *callbackData_;
    toolbox::Owned<char> line_;
    std::size_t capacity_ = 0;
};

// The object's lines for a caller's function: through the kept layout when
// the object keeps one.
int WriteLinesOfObject(const IniFileRecord &ini, IniLineWriter writer, void *callbackData) {
    if (ini::KeptLayout(ini)) {
        CallerLineSink lines(writer, callbackData);
        return ini::WriteKeptLayout(ini, lines.Sink());
    }
    return WriteLines(ini, writer, callbackData);
}

// Writes the bytes to the stream; 0 or the code for errno.
int WriteToStream(FILE *file, const char *bytes, std::size_t length) {
    errno = 0;
    if (platform::WriteLocked(bytes, length, file) != length)
        return toolbox::WriteErrorCode(errno);
    return 0;
}

// A stream as a target of the text: standard output, locked by the caller.
class StreamText {
  public:
    explicit StreamText(FILE *file) : file_(file) {}
    int Write(const char *bytes, std::size_t length) { return WriteToStream(file_, bytes, length); }

  private:
    FILE *file_;
};

// A target, and the line end the lines of the library's layout take there.
template <typename Target> struct EndedLines {
    Target &target;
    toolbox::Span end;
};

// Writes the line and its line end into the target of the EndedLines given
// as callback value: a file's replacement, a text in memory or a stream.
template <typename Target> int WriteTargetLine(void *lines, const char *line) {
    auto ended = static_cast<EndedLines<Target> *>(lines);
    if (int result = ended->target.Write(line, std::strlen(line)))
        return result;
    return ended->target.Write(ended->end.begin, ended->end.length);
}

// A kept layout's line, with its own line end, into the target given.
template <typename Target>
int PutTargetLine(void *target, const char *text, std::size_t length, const char *end, std::size_t endLength) {
    auto bytes = static_cast<Target *>(target);
    if (int result = length > 0 ? bytes->Write(text, length) : 0)
        return result;
    return endLength > 0 ? bytes->Write(end, endLength) : 0;
}

// The object's text into the target, as a file holds it: through the kept
// layout when the object keeps one.
template <typename Target> int WriteText(const IniFileRecord &ini, Target &target) {
    if (ini::KeptLayout(ini))
        return ini::WriteKeptLayout(ini, {PutTargetLine<Target>, &target, true});
    EndedLines<Target> lines{target, ini::MadeLineEnd(ini)};
    return WriteLines(ini, WriteTargetLine<Target>, &lines);
}

int WriteToStandardOutput(IniFile ini) {
    // The lines go out unlocked, so other threads' output is held off.
    platform::UseBinaryStandardOutput();
    platform::LockStream(stdout);
    int result = ini::CheckBeforeWriting(ini);
    if (result == 0) {
        StreamText output(stdout);
        result = WriteText(*ini, output);
    }
    // What stays in the stream's buffer until now could still fail to go
    // out; a full disk must not be reported as success.
    errno = 0;
    if (result >= 0 && std::fflush(stdout) != 0)
        result = toolbox::WriteErrorCode(errno);
    platform::UnlockStream(stdout);
    return result;
}

// A text growing in a block of the library's heap, handed out whole with a
// NUL after it.
class MemoryText {
  public:
    // 0; -12 when the block cannot grow.  Room for the NUL is kept.
    int Write(const char *bytes, std::size_t length) {
        if (length >= SIZE_MAX - length_ || !toolbox::GrowOwned(block_, capacity_, length_ + length + 1))
            return IniError_OutOfMemory;
        std::memcpy(block_.get() + length_, bytes, length);
        length_ += length;
        return 0;
    }
    // The terminated text and its length; false, keeping it, when memory is
    // short or the length does not fit a long.
    bool HandOut(char **text, long *size) {
        if (length_ > static_cast<std::size_t>(LONG_MAX) || !toolbox::GrowOwned(block_, capacity_, length_ + 1))
            return false;
        block_.get()[length_] = '\0';
        *text = block_.release();
        if (size)
            *size = static_cast<long>(length_);
        return true;
    }

  private:
    toolbox::Owned<char> block_;
    std::size_t length_ = 0;
    std::size_t capacity_ = 0;
};

// A save, step by step.  Whatever step fails, the replacement deletes its
// temporary file and the target stays as it was.
int WriteToFile(IniFile ini, const char *path) {
    // Refused before anything exists on disk.
    if (int result = ini::CheckBeforeWriting(ini))
        return result;
    toolbox::FileReplacement file;
    if (int result = file.ResolveTarget(path))
        return result;
    if (int result = file.CheckWritable())
        return result;
    if (int result = file.CreateTemporaryFile("ini$$", "TMP"))
        return result;
    if (int result = WriteText(*ini, file); result < 0)
        return result;
    if (int result = file.Sync())
        return result;
    return file.MoveIntoPlace();
}

} // namespace

namespace setwick::detail::ini {

std::size_t PieceTag(const char *tag, std::size_t tagLength, std::size_t number, char *out) {
    // The piece tag must stay within what the reader holds: " Line" and at
    // least four digits fill the rest of it, and with more digits the base
    // tag gives way further.
    std::size_t digits = std::max<std::size_t>(DecimalDigits(number), 4);
    std::size_t baseRoom = kMaxTagLength - kPieceMarkLength - digits;
    int baseLength = static_cast<int>(toolbox::WholeCharacters(tag, tagLength, baseRoom));
    return static_cast<std::size_t>(
        std::snprintf(out, kMaxTagLength + 1, "%.*s%s%04zu", baseLength, tag, kPieceMark, number));
}

} // namespace setwick::detail::ini

int Ini_WriteGeneric(IniFile ini, IniLineWriter writer, void *callbackData) {
    if (!ini || !writer)
        return IniError_NullArgument;
    if (int result = ini::CheckBeforeWriting(ini))
        return result;
    return WriteLinesOfObject(*ini, writer, callbackData);
}

int Ini_WriteToFile(IniFile ini, const char *path) {
    if (!ini)
        return IniError_NullArgument;
    return path ? WriteToFile(ini, path) : WriteToStandardOutput(ini);
}

int Ini_WriteToMemory(IniFile ini, char **text, long *size) {
    if (text)
        *text = nullptr;
    if (size)
        *size = 0;
    if (!ini || !text)
        return IniError_NullArgument;
    if (int result = ini::CheckBeforeWriting(ini))
        return result;
    MemoryText memory;
    if (int result = WriteText(*ini, memory); result < 0)
        return result;
    return memory.HandOut(text, size) ? 0 : IniError_OutOfMemory;
}
