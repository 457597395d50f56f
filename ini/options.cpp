// Format options: the tokens that shape the text, duplicate checking, the
// section filter, quoting of strings, trailing remarks, the line end of the
// lines a kept layout makes, and the longest value line.
#include <cstring>

#include "model.h"
#include "platform/codepage.h"

namespace {

// Copies as much of the token as the field holds (7 bytes), one fewer when
// the last would be the first byte of a double-byte character; returns the
// length stored.
template <std::size_t N> int CopyToken(char (&field)[N], const char *token) {
    std::size_t length = 0;
    while (token[length]) {
        auto width = static_cast<std::size_t>(platform::CharacterLength(token + length));
        if (length + width > N - 1)
            break;
        length += width;
    }
    std::memcpy(field, token, length);
    field[length] = '\0';
    return static_cast<int>(length);
}

// A tag holding the first byte of a token is judged on its written line.
void MarkTokenBytes(IniFileRecord *ini) {
    std::memset(ini->tokenByte, 0, sizeof ini->tokenByte);
    for (char c : {'\r', '\n', ini->separator[0], ini->commentMarker[0], ini->sectionStartChar})
        ini->tokenByte[static_cast<unsigned char>(c)] = true;
    if (ini->secondCommentMarker[0])
        ini->tokenByte[static_cast<unsigned char>(ini->secondCommentMarker[0])] = true;
}

int StoreFlag(int &field, int flag) {
    int previous = field;
    field = flag ? 1 : 0;
    return previous;
}

} // namespace

int Ini_SetTokens(IniFile ini, int sectionStart, int sectionEnd, const char *separator, const char *commentMarker) {
    if (!ini)
        return IniError_NullArgument;
    if (static_cast<char>(sectionStart) != '\0')
        ini->sectionStartChar = static_cast<char>(sectionStart);
    if (static_cast<char>(sectionEnd) != '\0')
        ini->sectionEndChar = static_cast<char>(sectionEnd);
    if (separator && *separator) {
        int length = CopyToken(ini->separator, separator);
        ini->separatorLength = length;
        // " %s ", built by hand: formatting it cost a tenth of a small file's
        // whole load.
        ini->paddedSeparator[0] = ' ';
        std::memcpy(ini->paddedSeparator + 1, ini->separator, static_cast<std::size_t>(length));
        ini->paddedSeparator[length + 1] = ' ';
        ini->paddedSeparator[length + 2] = '\0';
        ini->paddedSeparatorLength = length + 2;
    }
    if (commentMarker && *commentMarker)
        CopyToken(ini->commentMarker, commentMarker);
    ini->namesChecked = false;
    MarkTokenBytes(ini);
    return 0;
}

int Ini_SetSecondCommentMarker(IniFile ini, const char *marker) {
    if (!ini)
        return IniError_NullArgument;
    CopyToken(ini->secondCommentMarker, marker ? marker : "");
    ini->namesChecked = false;
    MarkTokenBytes(ini);
    return 0;
}

int Ini_SetSectionFilter(IniFile ini, IniSectionFilter filter, void *callbackData) {
    if (!ini)
        return IniError_NullArgument;
    ini->sectionFilter = filter;
    ini->sectionFilterData = callbackData;
    return 0;
}

int Ini_SetLineReport(IniFile ini, IniLineReport report, void *callbackData) {
    if (!ini)
        return IniError_NullArgument;
    ini->lineReport = report;
    ini->lineReportData = callbackData;
    return 0;
}

int Ini_SetDuplicateChecking(IniFile ini, int check) {
    return ini ? StoreFlag(ini->checkDuplicates, check) : IniError_NullArgument;
}

int Ini_SetAddQuotesToStrings(IniFile ini, int addQuotes) {
    return ini ? StoreFlag(ini->addQuotes, addQuotes) : IniError_NullArgument;
}

int Ini_SetNewLineEnd(IniFile ini, int lf) { return ini ? StoreFlag(ini->newLinesEndLf, lf) : IniError_NullArgument; }

int Ini_SetTrailingRemarks(IniFile ini, int separate) {
    if (!ini)
        return IniError_NullArgument;
    ini->namesChecked = false; // values may now read back otherwise
    return StoreFlag(ini->trailingRemarks, separate);
}

int Ini_SetMaxValueLineLength(IniFile ini, int length) {
    if (!ini)
        return IniError_NullArgument;
    // A value line is no longer than any line.
    if (length < 0 || static_cast<std::size_t>(length) > ini::kMaxLineLength)
        return IniError_ValueOutOfRange;
    int previous = ini->maxValueLineLength;
    ini->maxValueLineLength = length;
    ini->namesChecked = false; // values may now be split
    return previous;
}
