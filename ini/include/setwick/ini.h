/*
 * setwick/ini.h: an in-memory model of INI configuration text.
 *
 * An IniFile holds named sections, each holding tag/value items, with the
 * comments and source line numbers of the text they were read from.  Values
 * are stored as text and read back typed.  Objects are read from and written
 * to files, caller-supplied line sources and sinks, and a registry key store.
 *
 * Conventions shared by every operation:
 *   - Results are ints.  Negative values are the error codes below; puts and
 *     token setters return 0 on success; lookups and gets return 1 when found
 *     (and parsed) and 0 when missing; flag and length setters return the
 *     previous setting.
 *   - A null object handle gives IniError_NullArgument, except that the
 *     existence queries and Ini_NumberOfItems give 0.
 *   - Section names and tags compare case-insensitively, ignoring white space
 *     before and after them.
 *   - Texts handed out by pointer are borrowed from the object; texts from the
 *     *Copy getters and Ini_GetData are the caller's, released with free().
 *   - An object belongs to one thread at a time: even lookups update it.
 */
#ifndef SETWICK_INI_H
#define SETWICK_INI_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct IniFileRecord *IniFile; /* opaque; NULL = no object */
typedef struct LineFileRecord *LineFile;

typedef int (*LineFileSource)(void *sourceValue, int maxBytes, int *bytesDelivered, char *buffer);
typedef int (*IniLineReader)(void *callbackData, char *line, int maxChars, int *endOfFile, int *lineNumber);
typedef int (*IniLineWriter)(void *callbackData, const char *line);
typedef int (*IniSectionFilter)(IniFile ini, void *callbackData, const char *sectionName);

/* Error codes of the library. */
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
    IniError_InvalidBooleanValue = -5024
};

/* The message of an error code; a generic text for codes it does not know.
   The text is static and never null. */
const char *Ini_GetErrorString(int errorCode);

/* Object, lookup, enumeration and removal. */
IniFile Ini_New(int automaticSorting);
void Ini_Dispose(IniFile ini);
int Ini_SectionExists(IniFile ini, const char *section);
int Ini_NumberOfSections(IniFile ini);
int Ini_NthSectionName(IniFile ini, int position, const char **sectionName);
int Ini_NumberOfItems(IniFile ini, const char *section);
int Ini_NthItemName(IniFile ini, const char *section, int position, const char **tag);
int Ini_ItemExists(IniFile ini, const char *section, const char *tag);
int Ini_ItemOrMultiLineItemExists(IniFile ini, const char *section, const char *tag);
int Ini_LineOfLastAccess(IniFile ini);
int Ini_RemoveSection(IniFile ini, const char *section);
int Ini_RemoveItem(IniFile ini, const char *section, const char *tag);

/* Positional access, for callers that walk an object as it stands: sections
   of the same name and items of the same tag are each reached at their own
   position, which lookups by name cannot do.  Positions count from 1 in
   output order (file order, or name order while sorting is on).  No lookup
   takes place: the last section found and Ini_LineOfLastAccess are left as
   they were.  Every output may be null; texts are the object's own, valid
   until that section or item is removed or replaced.  1 when the position
   exists; 0 when it does not (outputs untouched); IniError_NullArgument for
   a null object.
   Ini_NthSection: the section's name, the line of its header (0 for a
   section made by a put) and its number of items.
   Ini_NthItem: the item's tag, its value as stored (escapes not decoded, no
   surrounding quotes), its line (0 for an item made by a put) and whether
   it is written between double quotes. */
int Ini_NthSection(IniFile ini, int position, const char **name, int *line, int *numberOfItems);
int Ini_NthItem(IniFile ini, int sectionPosition, int itemPosition, const char **tag, const char **value, int *line,
                int *quoted);

/* Format options. */
int Ini_SetTokens(IniFile ini, int sectionStart, int sectionEnd, const char *separator, const char *commentMarker);
int Ini_SetSectionFilter(IniFile ini, IniSectionFilter filter, void *callbackData);
int Ini_SetDuplicateChecking(IniFile ini, int check);
int Ini_SetAddQuotesToStrings(IniFile ini, int addQuotes);
int Ini_SetMaxValueLineLength(IniFile ini, int length);

/* String values: escaped and raw. */
int Ini_PutString(IniFile ini, const char *section, const char *tag, const char *value);
int Ini_PutRawString(IniFile ini, const char *section, const char *tag, const char *value);
int Ini_GetPointerToString(IniFile ini, const char *section, const char *tag, const char **value);
int Ini_GetPointerToRawString(IniFile ini, const char *section, const char *tag, const char **value);
int Ini_GetStringCopy(IniFile ini, const char *section, const char *tag, char **value);
int Ini_GetRawStringCopy(IniFile ini, const char *section, const char *tag, char **value);
int Ini_GetStringIntoBuffer(IniFile ini, const char *section, const char *tag, char *buffer, int bufferSize);
int Ini_GetRawStringIntoBuffer(IniFile ini, const char *section, const char *tag, char *buffer, int bufferSize);
/* Decodes a stored value (as Ini_NthItem hands it out) the way the escaped
   getters do, into a fresh copy the caller releases with free().  *value is
   null first.  0; IniError_NullArgument for a null text or address;
   IniError_OutOfMemory. */
int Ini_UnescapeStringCopy(const char *stored, char **value);

/* Typed values and byte blocks. */
int Ini_PutInt(IniFile ini, const char *section, const char *tag, int value);
int Ini_PutUInt(IniFile ini, const char *section, const char *tag, unsigned int value);
int Ini_PutDouble(IniFile ini, const char *section, const char *tag, double value);
int Ini_PutBoolean(IniFile ini, const char *section, const char *tag, int value);
int Ini_PutData(IniFile ini, const char *section, const char *tag, const unsigned char *data, long size);
int Ini_GetInt(IniFile ini, const char *section, const char *tag, int *value);
int Ini_GetInt64(IniFile ini, const char *section, const char *tag, long long *value);
int Ini_GetUInt(IniFile ini, const char *section, const char *tag, unsigned int *value);
int Ini_GetUInt64(IniFile ini, const char *section, const char *tag, unsigned long long *value);
int Ini_GetDouble(IniFile ini, const char *section, const char *tag, double *value);
int Ini_GetBoolean(IniFile ini, const char *section, const char *tag, int *value);
int Ini_GetData(IniFile ini, const char *section, const char *tag, unsigned char **data, long *size);

/* Line reader. */
LineFile LineFile_New(LineFileSource source, void *sourceValue);
void LineFile_Dispose(LineFile lineFile);
int LineFile_Read(LineFile lineFile, char *buffer, unsigned int maxChars, int *charsRead, int *endOfFile);
int LineFile_ReadNonEmpty(LineFile lineFile, char *buffer, unsigned int maxChars, int *charsRead, int *endOfFile);
int LineFile_NumLinesRead(LineFile lineFile);
int LineFile_OffsetOfLastLine(LineFile lineFile);
int LineFile_NumExtraLineTermChars(LineFile lineFile);
int LineFile_NumCharsInEmptyLines(LineFile lineFile);
int LineFile_ReadFromFile(void *stream, int maxBytes, int *bytesDelivered, char *buffer); /* stream: FILE * */

/* Reading and writing text, files and the registry key store. */
int Ini_ReadGeneric(IniFile ini, IniLineReader reader, void *callbackData);
int Ini_ReadFromFile(IniFile ini, const char *path);
int Ini_WriteGeneric(IniFile ini, IniLineWriter writer, void *callbackData);
int Ini_WriteToFile(IniFile ini, const char *path);
int Ini_ReadFromRegistry(IniFile ini, int rootKey, const char *subkeyPath);
int Ini_WriteToRegistry(IniFile ini, int rootKey, const char *subkeyPath);

/* Sorting and section copy. */
void Ini_Sort(IniFile ini);
void Ini_DisableSorting(IniFile ini);
int Ini_SortInternally(IniFile ini);
void Ini_DisableInternalSorting(IniFile ini);
int Ini_CopySection(IniFile source, const char *section, IniFile destination, int overwrite);
int Ini_CopySectionEx(IniFile source, const char *section, IniFile destination, const char *newSection, int overwrite);

#ifdef __cplusplus
}
#endif

#endif /* SETWICK_INI_H */
