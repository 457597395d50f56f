"""The exceptions of setwick: one class, Error, carrying the library's code
and message, and subclasses that are also the built-in exceptions a Python
program catches for the same trouble (a missing file is a
FileNotFoundError, a refused one a PermissionError, a value that is no
number a ValueError)."""

from __future__ import annotations

import builtins
import errno
import os
from typing import Optional

# The library's codes, by name.
OUT_OF_MEMORY = -12
VALUE_OUT_OF_RANGE = -14
NULL_ARGUMENT = -65
ACCESS_DENIED = -95
NOT_FOUND = -94
FILE_NOT_OPENED_FOR_READING = -5001
INVALID_NAME = -5025
_FORMAT_ERRORS = (-5021, -5022, -5023, -5024)


class Error(Exception):
    """A failure the library reported: ``code`` is its negative error code,
    ``message`` its text."""

    code: int
    message: str

    def __init__(self, code: int, message: str, filename: Optional[str] = None) -> None:
        super().__init__(code, message)
        self.code = code
        self.message = message
        self.filename = filename

    def __str__(self) -> str:
        where = f": {self.filename!r}" if self.filename is not None else ""
        return f"{self.message} (code {self.code}){where}"


class FileError(Error, OSError):
    """A file could not be read or written."""

    def __init__(self, code: int, message: str, filename: Optional[str] = None, os_errno: int = 0) -> None:
        OSError.__init__(self, os_errno, message, filename)
        self.code = code
        self.message = message
        self.filename = filename

    def __str__(self) -> str:
        return Error.__str__(self)


class FileNotFoundError(FileError, builtins.FileNotFoundError):
    """The file, or the folder it should go in, does not exist."""


class PermissionError(FileError, builtins.PermissionError):
    """The file, or its folder, may not be read or written."""


class FormatError(Error, ValueError):
    """A stored text is no value of the type asked for."""


class InvalidNameError(Error, ValueError):
    """A section name or tag that INI text cannot give back (a line break,
    the separator in a tag, a comment marker at its start...)."""


class OutOfMemoryError(Error, MemoryError):
    """The library ran out of memory; the object is left as it was."""


def _os_errno(filename: str, writing: bool) -> int:
    """The errno a plain open of the file would meet, or 0."""
    target = filename
    if writing and not os.path.lexists(filename):
        target = os.path.dirname(filename) or "."
    try:
        if not os.path.lexists(target):
            return errno.ENOENT
        if not os.access(target, os.W_OK if writing else os.R_OK):
            return errno.EACCES
    except OSError as error:
        return error.errno or 0
    return 0


def error_for(code: int, message: str, filename: Optional[bytes] = None, writing: bool = False) -> Error:
    """The exception for a code of the library; filename names the file of a
    failed read or write."""
    if filename is not None:
        name = os.fsdecode(filename)
        number = _os_errno(name, writing)
        if number == errno.ENOENT:
            return FileNotFoundError(code, message, name, number)
        if number == errno.EACCES or code == ACCESS_DENIED:
            return PermissionError(code, message, name, number or errno.EACCES)
        return FileError(code, message, name, number)
    if code in _FORMAT_ERRORS:
        return FormatError(code, message)
    if code == INVALID_NAME:
        return InvalidNameError(code, message)
    if code == OUT_OF_MEMORY:
        return OutOfMemoryError(code, message)
    return Error(code, message)
