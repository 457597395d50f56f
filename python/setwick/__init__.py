"""setwick: INI files for Python, over the Setwick INI library.

Two faces over one compiled library:

- ``ConfigParser``: the interface of configparser.ConfigParser, so that a
  program written for it runs after changing its import.  It keeps the
  file it reads: a change rewrites only its own line, comments and layout
  stay, and ``save()`` / ``write_file(path)`` replace the file safely
  (temporary file, sync, rename, mode kept).
- ``IniFile``: the library's object itself, with typed values (64-bit
  integers, floats that read back exactly, booleans, byte blocks),
  positional walks over sections and items of the same name, line numbers,
  sorting, section copies and the key store.  ``BytesIniFile`` hands out
  bytes instead of str, for files in other encodings.

Every failure of the library raises ``Error`` (``code`` and ``message``) or
one of its subclasses, which are also the matching built-in exceptions:
``FileNotFoundError``, ``PermissionError``, ``ValueError``, ``MemoryError``.

    from setwick import ConfigParser

    config = ConfigParser()
    config.read("app.ini")
    port = config.getint("server", "port", fallback=8080)
    config["server"]["port"] = str(port + 1)
    config.save()

See docs/python.md for the differences from configparser.
"""

from configparser import (
    DEFAULTSECT,
    BasicInterpolation,
    DuplicateOptionError,
    DuplicateSectionError,
    ExtendedInterpolation,
    Interpolation,
    InterpolationError,
    NoOptionError,
    NoSectionError,
    SectionProxy,
)

from ._errors import (
    Error,
    FileError,
    FileNotFoundError,
    FormatError,
    InvalidNameError,
    OutOfMemoryError,
    PermissionError,
)
from ._parser import ConfigParser
from ._setwick import BytesIniFile, IniFile, error_message, unescape

# FileNotFoundError and PermissionError are left out, so that a star import
# does not shadow the built-in names (ours are subclasses of them).
__all__ = [
    "BasicInterpolation",
    "BytesIniFile",
    "ConfigParser",
    "DEFAULTSECT",
    "DuplicateOptionError",
    "DuplicateSectionError",
    "Error",
    "ExtendedInterpolation",
    "FileError",
    "FormatError",
    "IniFile",
    "Interpolation",
    "InterpolationError",
    "InvalidNameError",
    "NoOptionError",
    "NoSectionError",
    "OutOfMemoryError",
    "SectionProxy",
    "error_message",
    "unescape",
]
