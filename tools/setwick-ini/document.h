// The INI text a command works on: read from a file, standard input or a key
// of the key store, and put back only when the command changed it.
#pragma once

#include <setwick/ini.h>
#include <setwick/ini.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "command_line.h"

// The tool owns its objects through the C++ face, and calls the C
// operations on their handles (get()); a new one that memory cannot hold
// throws a setwick::error.
using IniPtr = setwick::IniFile;

// A new empty object, in file order, with the command line's tokens, line
// length and quoting.
IniPtr NewObject(const Options &options);

// Where a document is read from and written back to.
struct Place {
    enum Kind { kFile, kStandardStreams, kKeyStore };
    Kind kind = kFile;
    std::string name; // as the user gave it, for messages
    int root = 0;     // kKeyStore: the root tree and the key path below it
    std::string key;
};

// Where a value read from the place came from, as --show-origin tells it:
// "FILE:LINE", or a key's name (the key store has no lines).
std::string OriginOf(const Place &place, int line);

// FILE as the command line gives it: "-", a path, or in the key store a key
// ROOT\KEY\...  A key that a change is to be written to must lie below its
// root (a write replaces every subkey of the key).
Place PlaceOf(const std::string &operand, bool keyStore, bool forWriting);

struct Document {
    Place place;
    IniPtr ini;
    bool existed = false;    // false: a missing file or key, read as empty
    std::string bytes;       // what the file held (files and standard input)
    bool keptLayout = false; // read to be changed in place
};

enum class IfMissing { kFail, kReadAsEmpty };

// Reads the document, in file order.  Throws a Failure when it cannot.
Document Load(const Place &place, const Options &options, IfMissing ifMissing);

// Reads the document to change it in place: a write gives back every line
// a change leaves alone as it stood.  A file is read only under its
// FileLock; `fileExists` is what the lock found.
Document LoadKeepingLayout(const Place &place, const Options &options, bool fileExists);

// The object's text in the library's layout, every line ended by lineEnd.
// Throws a Failure naming what no text can hold (UnwritableName).
std::string TextOf(IniFile ini, std::string_view lineEnd = "\r\n");

// The line end of the text's first line; LF for a text without one.
std::string_view LineEndOf(std::string_view text);

// What a write of the object to text refuses first, as the library finds
// it: "[section] tag", "[section]" for a section's own name, or the tokens;
// nothing when a write refuses nothing.
std::optional<std::string> UnwritableName(IniFile ini);

// The text the document's write gives: the kept text, or the library's
// layout with CR LF line ends (on standard output, with the line ends of
// the text read: LineEndOf).
std::string WrittenText(const Document &document);

// The text to put the document back with, or nothing when that would leave
// its file or key as it is: a document changed in place changes when its
// text does; otherwise `before` is the object's text before the change (null
// when the change lies in the layout alone), and a file is also left alone
// when it holds the new text already.
std::optional<std::string> ChangedText(const Document &document, const std::string *before);

// Puts the document back: onto standard output, into its key, or into its
// file through the library's safe replacement.
void Write(const Document &document, const std::string &text);

// All bytes of a file, or of standard input for "-".  Throws a Failure.
std::string ReadBytes(const std::string &path);

void WriteOut(std::string_view text);
