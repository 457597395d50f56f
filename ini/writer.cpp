// Writing an INI object as text: line by line to a caller's function, or to
// a file that is replaced only once the whole new text is safely on disk.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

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

// Hands lines to the caller's function and keeps what it said last.
class LineOutput {
  public:
    LineOutput(IniLineWriter writer, void *callbackData) : writer_(writer), callbackData_(callbackData) {}

    // False when the function failed; its code is then `Result()`.
    bool Put(const char *text) {
        result_ = writer_(callbackData_, text);
        return result_ >= 0;
    }
    int Result() const { return result_; }

  private:
    IniLineWriter writer_;
    void *callbackData_;
    int result_ = 0; // what the last call returned; 0 before the first
};

// Writes the item lines of one object, built in one fixed buffer.
class ItemLines {
  public:
    ItemLines(const IniFileRecord &ini, LineOutput &output) : ini_(ini), output_(output) {}

    bool Put(const IniItem &item) {
        if (item.comment && !output_.Put(item.comment))
            return false;
        std::size_t tagLength = std::strlen(item.tag);
        std::size_t writtenLength = toolbox::WholeCharacters(item.tag, tagLength, kMaxTagLength);
        std::size_t valueLength = std::strlen(item.value);
        if (ini::WritesInPieces(ini_, writtenLength, valueLength, item.quoted))
            return PutPieces(item, tagLength, valueLength);
        return PutLine(item.tag, writtenLength, item.value, valueLength, item.quoted);
    }

  private:
    // Too long a value goes out in numbered pieces that the reader joins
    // again.  No byte is dropped: a value whose line would not fit is split
    // too, whatever the maximum says.
    bool PutPieces(const IniItem &item, std::size_t tagLength, std::size_t remaining) {
        std::size_t maximum = ini::MaximumValueLine(ini_);
        const char *next = item.value;
        for (std::size_t number = 1; remaining > 0; ++number) {
            std::size_t pieceTagLength = ini::PieceTag(item.tag, tagLength, number, pieceTag_);
            std::size_t take = std::min(remaining, ini::ValueRoom(ini_, pieceTagLength, item.quoted));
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

    // A piece never ends inside a double-byte character: the reader would
    // take the closing quote after a lead byte for that character's second
    // byte.  When not even one character fits the maximum, the piece is that
    // one character.
    static std::size_t PieceLength(const char *next, std::size_t remaining, std::size_t take) {
        std::size_t whole = toolbox::WholeCharacters(next, remaining, take);
        return whole > 0 ? whole : toolbox::WholeCharacters(next, remaining, 2);
    }

    bool PutLine(const char *tag, std::size_t tagLength, const char *value, std::size_t valueLength, int quoted) {
        char *end = line_;
        end = Append(end, tag, tagLength);
        end = Append(end, ini_.paddedSeparator, ini_.paddedSeparatorLength);
        if (quoted)
            *end++ = '"';
        end = Append(end, value, valueLength);
        if (quoted)
            *end++ = '"';
        *end = '\0';
        return output_.Put(line_);
    }

    static char *Append(char *end, const char *text, std::size_t length) {
        std::memcpy(end, text, length);
        return end + length;
    }

    const IniFileRecord &ini_;
    LineOutput &output_;
    char line_[kMaxLineLength + 1];
    char pieceTag_[kMaxTagLength + 1];
};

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

// Writes the line and CR LF to standard output, the stream given as callback
// value.
int WriteStreamLine(void *stream, const char *line) {
    auto file = static_cast<FILE *>(stream);
    std::size_t length = std::strlen(line);
    errno = 0;
    if (platform::WriteLocked(line, length, file) != length || platform::WriteLocked("\r\n", 2, file) != 2)
        return toolbox::FileErrorCode(errno, IniError_FileIOError);
    return 0;
}

int WriteToStandardOutput(IniFile ini) {
    // The lines go out unlocked, so other threads' output is held off.
    platform::UseBinaryStandardOutput();
    platform::LockStream(stdout);
    int result = Ini_WriteGeneric(ini, WriteStreamLine, stdout);
    // What stays in the stream's buffer until now could still fail to go
    // out; a full disk must not be reported as success.
    errno = 0;
    if (result >= 0 && std::fflush(stdout) != 0)
        result = toolbox::FileErrorCode(errno, IniError_FileIOError);
    platform::UnlockStream(stdout);
    return result;
}

// Writes the line and CR LF into the replacement given as callback value.
int WriteReplacementLine(void *replacement, const char *line) {
    auto file = static_cast<toolbox::FileReplacement *>(replacement);
    if (int result = file->Write(line, std::strlen(line)))
        return result;
    return file->Write("\r\n", 2);
}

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
    if (int result = WriteLines(*ini, WriteReplacementLine, &file); result < 0)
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
    return WriteLines(*ini, writer, callbackData);
}

int Ini_WriteToFile(IniFile ini, const char *path) {
    if (!ini)
        return IniError_NullArgument;
    return path ? WriteToFile(ini, path) : WriteToStandardOutput(ini);
}
