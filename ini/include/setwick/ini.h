/*
 * setwick/ini.h: an in-memory model of INI configuration text.
 *
 * An IniFile holds named sections, each holding tag/value items, with the
 * comments and source line numbers of the text they were read from.  Values
 * are stored as text and read back typed.  Objects are read from and written
 * to files, caller-supplied line sources and sinks, and a registry key store.
 * Each operation's contract stands above its prototype; the guide, which
 * setwick-ini(3) says where to find, explains the text format and the typed
 * values at length.
 *
 * Conventions shared by every operation:
 *   - Results are ints.  Negative values are the error codes below; puts and
 *     token setters return 0 on success; lookups and gets return 1 when found
 *     (and parsed) and 0 when missing; flag and length setters return the
 *     previous setting.
 *   - A null object handle gives IniError_NullArgument, except where a
 *     contract says 0.
 *   - Section names and tags compare case-insensitively (ASCII letters),
 *     ignoring white space before and after them, and are stored without it.
 *     A null name in a lookup finds nothing.  Positions count from 1.
 *   - The object copies every text it is given.  Texts handed out by pointer
 *     are borrowed from the object: never freed or changed by the caller.
 *     Texts from the *Copy getters and blocks from Ini_GetData are the
 *     caller's, released with free().
 *   - A borrowed text may be passed straight back into any call on the same
 *     object, even one that frees or replaces the record it lives in: every
 *     call behaves as if it had been given a private copy.
 *   - A successful item lookup (Ini_ItemExists and every get that finds its
 *     item) sets the line reported by Ini_LineOfLastAccess.
 *   - An object belongs to one thread at a time: even lookups update it.
 */
#ifndef SETWICK_INI_H
#define SETWICK_INI_H

/* ===== Version =====
   The version of this header, that of the library it comes with.  A new
   minor version adds to the API and keeps the ABI; a new major version may
   change either. */
#define SETWICK_INI_VERSION_MAJOR 0
#define SETWICK_INI_VERSION_MINOR 1
#define SETWICK_INI_VERSION_PATCH 0
#define SETWICK_INI_VERSION "0.1.0"

#ifdef __cplusplus
extern "C" {
#endif

/* The version of the library linked at run time, "MAJOR.MINOR.PATCH" as
   SETWICK_INI_VERSION gives that of the header compiled against: a static
   text, never null. */
const char *Ini_GetVersion(void);

/* ===== Handles and caller functions ===== */

typedef struct IniFileRecord *IniFile; /* opaque; NULL = no object */
typedef struct LineFileRecord *LineFile;

/* A byte source for a LineFile: delivers up to maxBytes bytes (always 2048)
   into buffer and their number through *bytesDelivered, 0 at the end of the
   stream.  sourceValue is the one given to LineFile_New.  0 or more goes on;
   a negative code stops the read that asked, which returns it. */
typedef int (*LineFileSource)(void *sourceValue, int maxBytes, int *bytesDelivered, char *buffer);

/* A line source for Ini_ReadGeneric: copies the next line, without its line
   end and at most maxChars (1024) characters, into line (which holds
   maxChars + 1 bytes) with a terminating NUL, and stores its number through
   *lineNumber (the reader counts nothing itself; a line stored without a
   number takes the previous one's).  With no line left it sets *endOfFile
   to nonzero instead.  A negative code stops the read, which returns it. */
typedef int (*IniLineReader)(void *callbackData, char *line, int maxChars, int *endOfFile, int *lineNumber);

/* A line sink for Ini_WriteGeneric: takes one line of text, without a line
   end (a stored comment of several lines comes in one call, its lines
   joined by CR LF).  line is valid only during the call.  A negative code
   stops the writing, which returns it. */
typedef int (*IniLineWriter)(void *callbackData, const char *line);

/* Decides while text is read whether a section is taken in: called with the
   object being read into, the callbackData given to Ini_SetSectionFilter and
   the section's name without surrounding white space (valid during the
   call).  Nonzero keeps the section; 0 drops it with its comment and items. */
typedef int (*IniSectionFilter)(IniFile ini, void *callbackData, const char *sectionName);

/* What a read made of one line of its text, handed to an IniLineReport.
   kind, outcome and changes hold values of the enums below. */
typedef struct IniLineFate {
    int line;          /* the line's number, as the line source gave it */
    int kind;          /* enum IniLineKind */
    int outcome;       /* enum IniLineOutcome */
    int changes;       /* enum IniLineChange flags, or 0 */
    const char *name;  /* a header or item taken: the section name or tag
                          as stored (a piece's whole tag); else null.
                          Valid during the call only */
    int pieceNumber;   /* IniLineKind_Piece: the number after " Line";
                          else -1 */
    int baseTagLength; /* IniLineKind_Piece taken: the bytes of name before
                          " Line", the long value's tag; else 0 */
    int runLine;       /* IniLineOutcome_Joined: the line of the run's first
                          piece, whose item holds the joined value; else 0 */
} IniLineFate;

/* Told by a read what it made of each line (Ini_SetLineReport): called
   with the callbackData given there and the line's fate (valid during the
   call).  A negative code stops the read, which returns it. */
typedef int (*IniLineReport)(void *callbackData, const IniLineFate *fate);

/* ===== Line report: what a read made of each line ===== */

/* The kind of a line, by the first rule that fits after leading white
   space. */
enum IniLineKind {
    IniLineKind_Comment = 1, /* begins with the comment marker */
    IniLineKind_Header = 2,  /* a valid section header */
    IniLineKind_Item = 3,    /* tag, separator and value, both not blank */
    IniLineKind_Piece = 4,   /* an item whose tag (as stored) ends in " Line"
                                and a number: a piece of a long value */
    IniLineKind_Other = 5    /* anything else */
};

/* What became of a line.  Taken and Joined lines are held by the object;
   the others are dropped, for the reason named. */
enum IniLineOutcome {
    IniLineOutcome_Taken = 0,          /* a section, an item, or comment text
                                          held for the record after it or as
                                          the head or tail comment */
    IniLineOutcome_Joined = 1,         /* a piece whose value the join at the
                                          end of the read appends to that of
                                          the run's first piece (runLine) */
    IniLineOutcome_Blank = 2,          /* other: white space only */
    IniLineOutcome_Unrecognised = 3,   /* other: neither comment, header nor
                                          item (no separator) */
    IniLineOutcome_InvalidHeader = 4,  /* other: opens a header, but no end
                                          character closes it, text follows
                                          the last one, or the name is blank */
    IniLineOutcome_EmptyTag = 5,       /* other: nothing before the
                                          separator */
    IniLineOutcome_EmptyValue = 6,     /* other: nothing after it */
    IniLineOutcome_BeforeSection = 7,  /* item, or the comment before it, with
                                          no section read yet */
    IniLineOutcome_Filtered = 8,       /* header the section filter refused, an
                                          item of that section, or a comment
                                          before them */
    IniLineOutcome_CommentOfPiece = 9, /* comment before a joined piece: the
                                          long value keeps the first piece's
                                          comment only */
    IniLineOutcome_CommentAtEnd = 10   /* comment at the end of the text, the
                                          object holding a tail comment */
};

/* Flags: what a read altered of a line it took or dropped. */
enum IniLineChange {
    IniLineChange_Cut = 1,           /* over 1024 characters: the rest is
                                        lost (file reads only; a line
                                        function cannot tell) */
    IniLineChange_NameCut = 2,       /* the section name or tag was cut to
                                        255 bytes */
    IniLineChange_ByteOrderMark = 4, /* first line: a UTF-8 byte-order mark
                                        before it was skipped */
    IniLineChange_NoLineEnd = 8      /* the last line of a file, with no line
                                        end after it (file reads only) */
};

/* ===== Errors ===== */

/* Error codes of the library; Ini_GetErrorString gives their messages. */
enum IniError {
    IniError_OutOfMemory = -12,
    IniError_ValueOutOfRange = -14,
    IniError_RegistryUpdateFailed = -21,
    IniError_NullArgument = -65,
    IniError_FileStatusUnavailable = -91,
    IniError_FileIOError = -93,
    IniError_NotFound = -94,
    IniError_AccessDenied = -95,
    IniError_DiskFull = -97,
    IniError_RenameFailed = -100,
    IniError_FileNotOpenedForReading = -5001,
    IniError_ErrorReadingFromFile = -5002,
    IniError_NoFreeTempFileName = -5003,
    IniError_TempFileNotCreated = -5004,
    IniError_InvalidIntegerNumber = -5021,
    IniError_InvalidUnsignedIntegerNumber = -5022,
    IniError_InvalidFloatingPointNumber = -5023,
    IniError_InvalidBooleanValue = -5024,
    IniError_InvalidName = -5025
};

/* Names the text must give back.  INI text cannot hold every name: a line
   break ends the line, a tag holding the separator or starting with the
   comment marker or the section-start character reads back as something
   else, and so on, depending on the object's tokens.  A section name or tag
   is valid when the line the writer makes of it (the header "[name]", or
   "tag = value") reads back, under the object's current tokens, as that
   header or item with that same name.  A name is judged as it will be
   written: surrounding white space goes, and a name over 255 bytes is cut
   to 255 bytes between two characters, both when written and when read.
     - Puts, section copies and reads take every name (a key store holds
       names that no text can, such as the empty tag of a key's default
       value, or "a=b"), so that what is read from one place can be put
       into another object and written to a place that holds it.
     - Ini_WriteGeneric and Ini_WriteToFile check the whole object first,
       and return IniError_InvalidName before a single line is written or a
       temporary file exists when: a token holds a CR or LF byte; a section
       name or tag is not valid (the empty tag included); a value is long
       enough to be split into numbered pieces whose tags would not read
       back as those pieces ("Command Line" gives "Command Line Line0001",
       read back as an item of its own); or a raw value holds a CR or LF
       byte.  Ini_FindUnwritableName tells which.  A tag ending in " Line"
       and digits whose value is not split is written: it reads back as the
       piece of a long value ("Step Line1" comes back as "Step"). */

/* The message of an error code: a static text, never null.  "No error" for
   0 and positive values, "Unknown error" for a negative code not listed. */
const char *Ini_GetErrorString(int errorCode);

/* ===== Object, lookup, enumeration and removal ===== */

/* An empty object: tokens "[", "]", "=", ";", duplicate checking and quoting
   of strings on, values up to 80 bytes on one line, no section filter.
   automaticSorting nonzero (only its low 8 bits count) keeps sections and
   items in name order; 0 keeps them in the order read or put.  Null when
   memory is short.  Release it with Ini_Dispose. */
IniFile Ini_New(int automaticSorting);

/* Frees the object with everything it holds; every text it handed out by
   pointer becomes invalid.  Nothing for null. */
void Ini_Dispose(IniFile ini);

/* 1 when a section of that name exists, else 0 (also for a null object). */
int Ini_SectionExists(IniFile ini, const char *section);

/* The number of sections; IniError_NullArgument for a null object. */
int Ini_NumberOfSections(IniFile ini);

/* 1 and the name of the section at that position (the object's own text,
   valid until that section is removed or the object disposed of) through
   *sectionName; 0 when the position is outside 1 to the count (*sectionName
   untouched); IniError_NullArgument for a null object or address. */
int Ini_NthSectionName(IniFile ini, int position, const char **sectionName);

/* The number of items of the section a lookup of that name finds; 0 when
   there is none (also for a null object). */
int Ini_NumberOfItems(IniFile ini, const char *section);

/* 1 and the tag of the item at that position, in the section a lookup of
   that name finds, through *tag (the object's own text, valid until that
   item is removed or replaced or the object disposed of); 0 when there is
   no such section or position, or for a null object (*tag untouched);
   IniError_NullArgument for a null address. */
int Ini_NthItemName(IniFile ini, const char *section, int position, const char **tag);

/* 1 when the item exists, setting the line of last access; 0 when it does
   not; IniError_NullArgument for a null object. */
int Ini_ItemExists(IniFile ini, const char *section, const char *tag);

/* As Ini_ItemExists: a value read over numbered continuation lines is held as
   one item under its plain tag. */
int Ini_ItemOrMultiLineItemExists(IniFile ini, const char *section, const char *tag);

/* The line the item found by the last successful item lookup was read from:
   -1 before any, 0 for an item made by a put.  IniError_NullArgument for a
   null object. */
int Ini_LineOfLastAccess(IniFile ini);

/* Removes one section of that name with its items (the first in the
   object's order; any one of them while sorting is on); its texts become
   invalid.  1 when a section was removed, else 0 (also for a null
   object). */
int Ini_RemoveSection(IniFile ini, const char *section);

/* Removes every item of the tag from the section a lookup finds; their texts
   become invalid.  1 when any was removed, else 0 (also for a null
   object).  The tag may be one the object handed out, even that of an item
   removed; the removal needs no memory. */
int Ini_RemoveItem(IniFile ini, const char *section, const char *tag);

/* The section at a position of the object, without a lookup by name, so that
   each of several sections of one name is reached; the last section found
   and the line of last access stay as they were.  Through each output that
   is not null: the name (the object's own text, valid until the section is
   removed or the object disposed of), the line of its header (0 for a
   section made by a put) and its number of items.  1; 0 when the position
   is outside 1 to the count (outputs untouched); IniError_NullArgument for a
   null object. */
int Ini_NthSection(IniFile ini, int position, const char **name, int *line, int *numberOfItems);

/* Item itemPosition of the section at sectionPosition, both by position as
   Ini_NthSection.  Through each output that is not null: the tag and the
   value as stored (escapes not decoded, no surrounding quotes; both the
   object's own texts, valid until the item is removed or replaced or the
   object disposed of), the line it was read from (0 for an item made by a
   put) and whether it is written between double quotes (1 or 0).  1; 0 when
   either position is out of range (outputs untouched);
   IniError_NullArgument for a null object. */
int Ini_NthItem(IniFile ini, int sectionPosition, int itemPosition, const char **tag, const char **value, int *line,
                int *quoted);

/* ===== Format options =====
   Each applies from the next operation that uses it; nothing stored is
   rewritten.  A null object gives IniError_NullArgument and changes
   nothing. */

/* Sets the characters that open and close a section header, the separator
   between tag and value (written with a blank on each side) and the text
   that starts a comment line.  A character whose low byte is 0, or a null or
   empty text, keeps that token.  Texts are copied, cut to 7 bytes (6 when
   the seventh would open a double-byte character).  Nothing checks that the
   tokens differ, and any byte is taken, CR and LF too, though a write to
   text then refuses the object (no line holds a line break).  0. */
int Ini_SetTokens(IniFile ini, int sectionStart, int sectionEnd, const char *separator, const char *commentMarker);

/* Sets a second text that starts a comment line, besides the comment marker
   of Ini_SetTokens, for files that use two, such as ";" and "#": reading
   takes a line that starts with either, after white space, as a comment
   (kept, and written, with its own marker), and a write refuses a name
   whose line would read as one.  A null or empty text removes it (the
   default: one marker).  Copied and cut as Ini_SetTokens cuts its texts.
   0. */
int Ini_SetSecondCommentMarker(IniFile ini, const char *marker);

/* Installs the filter that reading text (not the key store) consults for each
   section header; a null filter removes it.  callbackData is handed to the
   filter unchanged.  0. */
int Ini_SetSectionFilter(IniFile ini, IniSectionFilter filter, void *callbackData);

/* Installs the report that Ini_ReadGeneric and Ini_ReadFromFile call for
   every line they take in, once, in text order, with its number, kind and
   outcome; a null report removes it (a read then costs nothing more).  A
   comment line is reported once the record it belongs to is known, so the
   lines after it wait with it; a piece's outcome is what the join at the
   end of a successful read does with it (a read that fails or is stopped
   joins nothing).  The report is called before the join and before
   sorting; a negative code from it stops the read with that code, what was
   read kept (as when the line source fails).  A read that stops or fails
   leaves the lines that waited with a comment untold.  The line the reader
   swallows (an empty first line ended by a lone LF or CR) is no line and
   is not reported.  callbackData is handed to the report unchanged.  0. */
int Ini_SetLineReport(IniFile ini, IniLineReport report, void *callbackData);

/* check nonzero: a put onto a tag the section holds replaces the first item
   of the tag in its place, keeping the comment above it, and removes the
   others (the default).  0: each put adds an item beside the existing ones.
   Reading never checks.  The previous setting, 0 or 1. */
int Ini_SetDuplicateChecking(IniFile ini, int check);

/* addQuotes nonzero: string, raw string and data puts, section copies into
   this object and key store reads mark their items to be written between
   double quotes (the default).  Typed puts never do.  The previous setting,
   0 or 1. */
int Ini_SetAddQuotesToStrings(IniFile ini, int addQuotes);

/* separate nonzero: in an item line's value, a blank (space or tab)
   followed by the comment marker or the second comment marker starts a
   trailing remark, as in "port = 8080 ; default port", and reading stores
   the value without it and the blanks before it ("8080"); in a value that
   opens with a double quote, only after the quote that closes it (a quote
   escaped by a backslash does not).  An object keeping its layout writes a
   changed item's remark back after its new value when the value fits on
   its one line.  0: the remark is part of the value (the default), so no
   value is ever cut.  Reading applies the setting in force; nothing stored
   changes.  The previous setting, 0 or 1. */
int Ini_SetTrailingRemarks(IniFile ini, int separate);

/* The longest value, in bytes, written on one line (80 by default); a longer
   one is written as pieces tagged "tag Line0001", "tag Line0002"... that
   reading joins again.  0: only values whose line would pass 1024
   characters are split.  The previous length; IniError_ValueOutOfRange,
   changing nothing, for a length outside 0 to 1024. */
int Ini_SetMaxValueLineLength(IniFile ini, int length);

/* keep nonzero: the object keeps the layout of the text it reads, so that a
   write changes only what changed.  Set it on a new object, before it reads:
   the next read into an object that holds no section keeps that text, every
   line as it stood with its own line end (the bytes of a file exactly as
   they were, a byte-order mark, lines the reader does not take, over-long
   lines and line ends the line reader swallows included; a caller's lines
   each with CR LF).  Written unchanged, such an object gives that text back
   byte for byte, and Ini_WriteGeneric hands over the same lines without
   their line ends.  After changes, the lines of unchanged records still go
   out as they stood, in their order: a changed item rewrites its own line
   (all its pieces, for a long value), keeping the line's indentation, the
   blanks around its separator and its line end, its value written as the
   put stored it; a new item goes after the last item of its section, laid
   out like the item line before it, with the text's line end; a new section
   goes at the end, after a blank line when the text sets its sections apart
   so; a removed item takes its lines and the comment lines above it that it
   holds; a removed section takes its comment lines, its header and every
   line up to the next section's.  Only the records a write makes are judged
   by the name check.  Lines read before the flag was set are not kept, and
   neither are the lines of a later read: its sections and items are written
   as new ones.  Ini_Sort gives the kept text up: the object is written in
   the library's layout from then on, as it is after keep 0.  The sorting
   flag of Ini_New, Ini_SortInternally, duplicate checking, section copies
   and key store reads (whose items are new items) and token changes (kept
   lines stay as they stood, made lines use the new tokens) leave the kept
   text in place.  The previous setting, 0 or 1; IniError_OutOfMemory,
   changing nothing; IniError_NullArgument for a null object. */
int Ini_SetKeepLayout(IniFile ini, int keep);

/* lf nonzero: while the object keeps its layout (Ini_SetKeepLayout), the
   lines that Ini_WriteToFile (to a file or standard output) and
   Ini_WriteToMemory make end with LF where no kept text lends a line end:
   when the kept text holds none (an empty text, or one line without an
   end, which then takes LF before the next line), and when the object
   keeps no text (none read yet, or given up by Ini_Sort), so that every
   line is made in the library's layout.  A kept text that holds a line end
   still lends its first one to every line made.  0: such lines end with
   CR LF (the default).  An object that does not keep its layout ends every
   line it writes with CR LF whatever the setting, and Ini_WriteGeneric
   hands over lines without their ends.  Set at any time; it applies from
   the next write.  The previous setting, 0 or 1; IniError_NullArgument for
   a null object. */
int Ini_SetNewLineEnd(IniFile ini, int lf);

/* ===== String values: escaped and raw =====
   The puts store a copy of value (null stores the empty text) under the
   section and tag, making the section when it is missing; with duplicate
   checking on, a tag the section holds is replaced in its place, keeping
   the comment above it (texts handed out for the old item become
   invalid), and in a sorted section a
   new item goes in name order.  The item is marked quoted while add-quotes
   is on.  0; IniError_NullArgument for a null object, section or tag;
   IniError_OutOfMemory, the object unchanged (a replaced value whole).
   The getters set their output to null, or the buffer to the empty text,
   before anything else.  1 when found; 0 when not. */

/* Stores value with backslash escapes (\" \\ \t \n \r, \xNN for the other
   control characters; bytes 0x80-0xFF and double-byte characters as they
   are), so that any text survives a file. */
int Ini_PutString(IniFile ini, const char *section, const char *tag, const char *value);

/* Stores value byte for byte. */
int Ini_PutRawString(IniFile ini, const char *section, const char *tag, const char *value);

/* The stored value decoded, through *value: a text in the object's buffer,
   valid until the next escaped get on this object (this one,
   Ini_GetStringCopy, Ini_GetStringIntoBuffer) or Ini_Dispose.
   IniError_NullArgument for a null object or address; IniError_OutOfMemory
   when the buffer cannot grow. */
int Ini_GetPointerToString(IniFile ini, const char *section, const char *tag, const char **value);

/* The stored value, through *value: the item's own text, valid until the
   item is replaced or removed or the object disposed of.  With a null
   address only says whether the item exists.  IniError_NullArgument for a
   null object (*value then untouched). */
int Ini_GetPointerToRawString(IniFile ini, const char *section, const char *tag, const char **value);

/* A copy of the decoded value through *value, allocated with malloc: the
   caller frees it.  IniError_NullArgument for a null object or address;
   IniError_OutOfMemory. */
int Ini_GetStringCopy(IniFile ini, const char *section, const char *tag, char **value);

/* As Ini_GetStringCopy, with the value as stored. */
int Ini_GetRawStringCopy(IniFile ini, const char *section, const char *tag, char **value);

/* The decoded value copied into buffer, which holds bufferSize bytes: cut to
   bufferSize - 1 bytes and a NUL (one byte fewer where the cut would split a
   double-byte character).  Still 1 when cut.  IniError_NullArgument for a
   null object, or for a null buffer or a bufferSize below 1 (buffer then
   untouched); IniError_OutOfMemory. */
int Ini_GetStringIntoBuffer(IniFile ini, const char *section, const char *tag, char *buffer, int bufferSize);

/* As Ini_GetStringIntoBuffer, with the value as stored. */
int Ini_GetRawStringIntoBuffer(IniFile ini, const char *section, const char *tag, char *buffer, int bufferSize);

/* Decodes a stored text (as Ini_NthItem hands it out) the way the escaped
   getters do, into a copy through *value, allocated with malloc: the caller
   frees it.  *value is null first.  0; IniError_NullArgument for a null text
   or address; IniError_OutOfMemory. */
int Ini_UnescapeStringCopy(const char *stored, char **value);

/* ===== Typed values and byte blocks =====
   The typed puts store the value's text unquoted and unescaped, by the rules
   of the string puts above.  The gets parse the stored text: 1 and the value
   through the output; 0 when the item is missing or its text empty or only
   white space; the type's error code when the text is no value of the type;
   IniError_NullArgument for a null object or output.  The output changes
   only on 1, except in Ini_GetDouble.  The accepted texts are tabled in
   the guide. */

/* Decimal text: "-2147483648" to "2147483647". */
int Ini_PutInt(IniFile ini, const char *section, const char *tag, int value);

/* Decimal text: "0" to "4294967295". */
int Ini_PutUInt(IniFile ini, const char *section, const char *tag, unsigned int value);

/* Decimal text: "-9223372036854775808" to "9223372036854775807", which
   Ini_GetInt64 reads back exactly (and Ini_GetInt when it fits). */
int Ini_PutInt64(IniFile ini, const char *section, const char *tag, long long value);

/* Decimal text: "0" to "18446744073709551615", which Ini_GetUInt64 reads
   back exactly (and Ini_GetUInt when it fits). */
int Ini_PutUInt64(IniFile ini, const char *section, const char *tag, unsigned long long value);

/* 16 significant digits as printf's "%.16g" writes them in the C locale
   ("0.1", "1e+20"); "Inf", "-Inf" and "NaN" for those values. */
int Ini_PutDouble(IniFile ini, const char *section, const char *tag, double value);

/* "True" for a nonzero value, "False" for 0. */
int Ini_PutBoolean(IniFile ini, const char *section, const char *tag, int value);

/* Stores size bytes as printable text (4 characters per 3 bytes) the way
   Ini_PutRawString does.  data may be null when size is 0.
   IniError_NullArgument also for a negative size, or null data with a size
   above 0. */
int Ini_PutData(IniFile ini, const char *section, const char *tag, const unsigned char *data, long size);

/* White space, at most one sign directly before decimal digits, white
   space; -2147483648 to 2147483647.  IniError_InvalidIntegerNumber. */
int Ini_GetInt(IniFile ini, const char *section, const char *tag, int *value);

/* As Ini_GetInt, for -9223372036854775808 to 9223372036854775807.
   IniError_InvalidIntegerNumber. */
int Ini_GetInt64(IniFile ini, const char *section, const char *tag, long long *value);

/* As Ini_GetInt, for 0 to 4294967295; a minus sign is refused, even on 0.
   IniError_InvalidUnsignedIntegerNumber. */
int Ini_GetUInt(IniFile ini, const char *section, const char *tag, unsigned int *value);

/* As Ini_GetUInt, for 0 to 18446744073709551615, but the error is
   IniError_InvalidIntegerNumber.  A null value is allowed: then 1 for any
   present, non-blank text, which is not parsed. */
int Ini_GetUInt64(IniFile ini, const char *section, const char *tag, unsigned long long *value);

/* A decimal or hexadecimal floating-point number, Inf or NaN (any case), as
   strtod reads it in the C locale: white space may come before it, nothing
   after it.  IniError_InvalidFloatingPointNumber also on overflow or an
   underflow to 0; *value then holds what the conversion made of the text
   (the value of its longest number-like start, 0 when none, an infinity on
   overflow). */
int Ini_GetDouble(IniFile ini, const char *section, const char *tag, double *value);

/* The whole text "True" or "False", in any ASCII letter case: *value 1 or 0.
   IniError_InvalidBooleanValue for any other text. */
int Ini_GetBoolean(IniFile ini, const char *section, const char *tag, int *value);

/* Decodes the text of Ini_PutData: *data and *size (size may be null) are
   null and 0 first; on 1, *data is a block of exactly *size bytes,
   allocated with malloc for the caller to free, or null for 0 bytes.  Any
   text decodes (it is not validated).  IniError_NullArgument for a null
   object or data address; IniError_OutOfMemory (*data null). */
int Ini_GetData(IniFile ini, const char *section, const char *tag, unsigned char **data, long *size);

/* ===== Line reader =====
   Cuts a byte stream into lines ended by LF, CR or NUL; two different ones
   in a row (CR LF, LF CR) end one line.  Counters run from the creation of
   the reader. */

/* A reader over source, handed sourceValue on each call; with a null source,
   LineFile_ReadFromFile, and sourceValue an open FILE *.  The source value
   is borrowed: it must outlive the reader, which never closes it.  Null when
   memory is short.  Release with LineFile_Dispose. */
LineFile LineFile_New(LineFileSource source, void *sourceValue);

/* Frees the reader, leaving its source alone.  Nothing for null. */
void LineFile_Dispose(LineFile lineFile);

/* Reads the next line into buffer, which holds maxChars + 1 bytes: at most
   maxChars characters and a NUL (the rest of a longer line is skipped), the
   number of characters through *charsRead when charsRead is not null.
   *endOfFile becomes 1 only when no character was left; a last line without
   a line end is a line.  0; IniError_NullArgument for a null reader, buffer
   or endOfFile; the source's negative code (what was read of the line is in
   buffer, and it is not counted). */
int LineFile_Read(LineFile lineFile, char *buffer, unsigned int maxChars, int *charsRead, int *endOfFile);

/* As LineFile_Read, for the next line that holds anything but white space;
   blank lines on the way are skipped and counted. */
int LineFile_ReadNonEmpty(LineFile lineFile, char *buffer, unsigned int maxChars, int *charsRead, int *endOfFile);

/* The number of lines read, blank ones included; 0 for null. */
int LineFile_NumLinesRead(LineFile lineFile);

/* The offset in bytes, from the start of the stream, of the first character
   of the line last read (-1 before any read); 0 for null. */
int LineFile_OffsetOfLastLine(LineFile lineFile);

/* 1 when the last read began by skipping the second half of a two-character
   line end, else 0; 0 for null. */
int LineFile_NumExtraLineTermChars(LineFile lineFile);

/* The bytes of the blank lines the last LineFile_ReadNonEmpty skipped, their
   line ends included; 0 for null. */
int LineFile_NumCharsInEmptyLines(LineFile lineFile);

/* The source for a FILE * opened for reading (binary mode keeps line ends
   as they are): reads up to maxBytes bytes.  0; IniError_ErrorReadingFromFile
   when the stream's error indicator is set (it is not cleared) or the stream
   is null.  The stream must come from the C runtime the library uses: on
   Windows a program and a DLL built against different runtimes (msvcrt.dll,
   the Universal CRT, a debug runtime) cannot share a FILE *. */
int LineFile_ReadFromFile(void *stream, int maxBytes, int *bytesDelivered, char *buffer);

/* ===== Reading and writing text, files and the registry key store ===== */

/* Adds the text of the reader's lines to the object: sections and items
   appended in text order with their line numbers and comments (duplicates
   kept, duplicate checking not consulted), values between double quotes
   marked quoted, numbered continuation lines joined, then everything sorted
   when sorting is on.  Items before the first section are dropped.  0;
   IniError_NullArgument for a null object or reader, the object unchanged;
   the reader's negative code or IniError_OutOfMemory, with what was read
   kept (continuation lines not joined). */
int Ini_ReadGeneric(IniFile ini, IniLineReader reader, void *callbackData);

/* As Ini_ReadGeneric, from a file opened in binary mode; lines longer than
   1024 characters are cut.  IniError_FileNotOpenedForReading, the object
   unchanged, when the file cannot be opened (or path is null);
   IniError_ErrorReadingFromFile on a read error. */
int Ini_ReadFromFile(IniFile ini, const char *path);

/* As Ini_ReadFromFile, from the size bytes at text (any bytes, NUL
   included; text may be null when size is 0), which the object copies what
   it keeps of: an object keeping its layout keeps them exactly, as it keeps
   a file's.  IniError_NullArgument for a null object, a negative size or a
   null text of a positive size, the object unchanged. */
int Ini_ReadFromMemory(IniFile ini, const char *text, long size);

/* Writes the object line by line to writer: the head comment and an empty
   line, each section's comment, header and items (comment, then "tag =
   value", quoted values between double quotes, long ones in numbered
   pieces) and an empty line, then the tail comment.  The object is not
   changed.  What the last call of writer returned (0 when nothing was
   written); the first negative code of writer, which stops the writing;
   IniError_OutOfMemory; IniError_NullArgument for a null object or
   writer. */
int Ini_WriteGeneric(IniFile ini, IniLineWriter writer, void *callbackData);

/* What Ini_WriteGeneric and Ini_WriteToFile would refuse first, in the
   object's order (see "Names the text must give back" above).  Clears each
   output that is not null, then: 1 and, through them, the name of the
   section and the tag of its item that the write refuses (the object's own
   texts, valid until they are removed or the object disposed of), the tag
   null when the section's own name is refused, both null when a token
   holds a CR or LF byte; 0 when a write refuses nothing;
   IniError_OutOfMemory when memory is short (an object keeping its layout
   judges only the lines a write makes anew, see Ini_SetKeepLayout);
   IniError_NullArgument for a null object. */
int Ini_FindUnwritableName(IniFile ini, const char **section, const char **tag);

/* Writes the object's text, each line ended by CR LF, to a temporary file
   "ini$$N.TMP" in the target's folder, flushes and syncs it, then renames it
   over the target (a symbolic link is kept, mode and owner too).  With a
   null path the text goes to standard output.  0; on failure the target is
   untouched and no temporary file is left: IniError_NullArgument for a null
   object; IniError_AccessDenied when the target may not be written, its
   folder is missing or it is no regular file; IniError_NoFreeTempFileName;
   IniError_TempFileNotCreated; IniError_FileStatusUnavailable;
   IniError_DiskFull; IniError_OutOfMemory; IniError_FileIOError; the
   rename's IniError_RenameFailed, IniError_NotFound and others. */
int Ini_WriteToFile(IniFile ini, const char *path);

/* The object's text exactly as Ini_WriteToFile would write it to a file
   (each line ended by CR LF, or an object's kept layout with its own line
   ends), in a block allocated with malloc for the caller to free: *text the
   bytes and a NUL after them, *size their number, the NUL not counted (size
   may be null; a kept text may hold NUL bytes of its own).  *text and *size
   are null and 0 first.  The object is not changed.  0;
   IniError_NullArgument for a null object or text address; IniError_InvalidName
   as Ini_WriteToFile; IniError_OutOfMemory, also for a text longer than a
   long can count. */
int Ini_WriteToMemory(IniFile ini, char **text, long *size);

/* Adds to the object, as Ini_PutRawString does, the string values of each
   direct subkey of the key at subkeyPath (backslash-separated, below root
   0 to 3; null or empty: the root itself) in the key store: one section per
   subkey, one item per value.  The section filter is not consulted.  0;
   IniError_NullArgument for a null object; IniError_NotFound for a root
   outside 0 to 3 or a missing key, the object unchanged;
   IniError_AccessDenied; IniError_FileNotOpenedForReading;
   IniError_ErrorReadingFromFile; IniError_OutOfMemory.  After a failure
   past the opening of the key, what was read stays. */
int Ini_ReadFromRegistry(IniFile ini, int rootKey, const char *subkeyPath);

/* Replaces every subkey of the key at subkeyPath (made when missing) by one
   subkey per section holding one string value per item, the stored text.
   The key's own values stay.  One transaction: on failure the store is
   unchanged.  0; IniError_NullArgument for a null object or a path that
   names no key below the root; IniError_NotFound for a root outside 0 to 3;
   IniError_AccessDenied; IniError_FileNotOpenedForReading (also when
   another writer holds the store for more than 5 seconds);
   IniError_ErrorReadingFromFile; IniError_RegistryUpdateFailed;
   IniError_OutOfMemory. */
int Ini_WriteToRegistry(IniFile ini, int rootKey, const char *subkeyPath);

/* ===== Sorting and section copy ===== */

/* Sorts the sections, and the items of each, by name (ASCII letters folded
   to upper case; equal names in no defined order) and keeps them so: later
   puts insert in order.  Nothing for null. */
void Ini_Sort(IniFile ini);

/* Keeps the present order; later sections and items go at the end.  Nothing
   for null. */
void Ini_DisableSorting(IniFile ini);

/* Builds name-ordered indexes for lookups, leaving the order of sections and
   items (and so the written text) alone; puts, removals and reading keep
   them up to date.  0; IniError_OutOfMemory, with no index left (lookups
   still work); IniError_NullArgument for a null object. */
int Ini_SortInternally(IniFile ini);

/* Drops the indexes of Ini_SortInternally.  Nothing for null. */
void Ini_DisableInternalSorting(IniFile ini);

/* Copies the items of each section of the source whose name is section
   (every section when section is null) into the destination's section of
   that name, as stored text through Ini_PutRawString: the destination's
   duplicate checking, sorting and add-quotes apply; comments and lines are
   not copied (an item that replaces one of its tag keeps that item's
   comment, as every replacing put does); a section without items makes
   nothing.  With overwrite
   nonzero, the destination's section of that name is removed first.  0,
   also when source and destination are the same object (nothing changes);
   IniError_NullArgument when one of them is null; the first negative code
   of a put, with what was copied kept. */
int Ini_CopySection(IniFile source, const char *section, IniFile destination, int overwrite);

/* As Ini_CopySection, for the section of the source named section that a
   lookup finds (of several namesakes, the one the previous lookup found
   while it matches, else the first; in a sorted or indexed object, the one
   a binary search lands on), into the destination's section newSection;
   source and destination may be the same object.  0, changing nothing, when the source has no such
   section, or when overwriting a section with itself.  IniError_NullArgument
   for a null object or name. */
int Ini_CopySectionEx(IniFile source, const char *section, IniFile destination, const char *newSection, int overwrite);

#ifdef __cplusplus
}
#endif

#endif /* SETWICK_INI_H */
