// The messages of the library's error codes.
#include <setwick/ini.h>

// Turns a result code into a string literal through one switch, so it needs no object, allocates
// nothing, and the pointer stays valid for the whole run and must not be freed.
const char *Ini_GetErrorString(int errorCode) {
    switch (errorCode) {
    case IniError_OutOfMemory: return "Out of memory";
    case IniError_ValueOutOfRange: return "Value out of range";
    case IniError_RegistryUpdateFailed: return "Registry update failed";
    case IniError_NullArgument: return "Null argument";
    case IniError_FileStatusUnavailable: return "File status unavailable";
    case IniError_FileIOError: return "File input/output error";
    case IniError_NotFound: return "Not found";
    case IniError_AccessDenied: return "Access denied";
    case IniError_DiskFull: return "Disk full";
    case IniError_RenameFailed: return "Rename failed";
    case IniError_FileNotOpenedForReading: return "Could Not Open File For Reading";
    case IniError_ErrorReadingFromFile: return "Error Reading From File";
    case IniError_NoFreeTempFileName: return "Could Not Find Unused Temporary File Name";
    case IniError_TempFileNotCreated: return "Could Not Create Temporary File";
    case IniError_InvalidIntegerNumber: return "Invalid Integer Number";
    case IniError_InvalidUnsignedIntegerNumber: return "Invalid Unsigned Integer Number";
    case IniError_InvalidFloatingPointNumber: return "Invalid Floating Point Number";
    case IniError_InvalidBooleanValue: return "Invalid Boolean Value";
    case IniError_InvalidName: return "Invalid Section Name or Tag";
    // Counts, found flags and previous settings are also results, so 1 gives "No error" just as 0
    // does, while -1, which has no case, gives "Unknown error". The switch is on a plain int, so a
    // code added to the enum without a case here falls through to this line.
    default: return errorCode >= 0 ? "No error" : "Unknown error";
    }
}
