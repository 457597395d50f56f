"""ConfigParser: the everyday interface of the standard library's
configparser.ConfigParser over a setwick IniFile.

Programs written for configparser run after changing their import; where
the two formats differ, docs/python.md lists what changes.  The section
views are configparser's own SectionProxy, and the exceptions are
configparser's own classes, so code that catches configparser.NoSectionError
keeps working."""

from __future__ import annotations

import codecs
import configparser
import itertools
import os
from collections.abc import Iterable, Iterator, Mapping, MutableMapping
from configparser import (
    DEFAULTSECT,
    BasicInterpolation,
    ConverterMapping,
    DuplicateOptionError,
    DuplicateSectionError,
    Interpolation,
    NoOptionError,
    NoSectionError,
    SectionProxy,
)
from typing import IO, Any, Callable, Dict, List, Optional, Tuple, TypeVar, Union

from ._setwick import IniFile

_UNSET: Any = object()
_T = TypeVar("_T")
_Path = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]


def _one_token(given: Iterable[str], default: Tuple[str, ...], chosen: str, what: str) -> str:
    """The one token the format takes for configparser's list of them."""
    tokens = tuple(given)
    if tokens == default:
        return chosen
    if len(tokens) == 1 and tokens[0]:
        return tokens[0]
    raise ValueError(f"setwick.ConfigParser takes one {what}, not {tokens!r}")


def _walk(ini: IniFile) -> Iterator[Tuple[str, int, List[Tuple[str, str, int, bool]]]]:
    """Each section of the object by position, namesakes too: its name, its
    line and its items (tag, stored value, line, quoted)."""
    for position in itertools.count(1):
        section = ini.section_at(position)
        if section is None:
            return
        items = []
        for index in itertools.count(1):
            item = ini.item_at(position, index)
            if item is None:
                break
            items.append(item)
        yield section[0], section[1], items


class _Values(Mapping):
    """The values an option of a section can see, looked up when asked:
    the caller's vars, then the section's own options, then the defaults.
    Interpolation reads it; a get without references never walks it."""

    def __init__(self, parser: "ConfigParser", section: str, vars: Optional[Mapping[str, Any]]) -> None:
        self._parser = parser
        self._section = section
        self._vars = {parser.optionxform(str(k)): str(v) for k, v in vars.items()} if vars else {}
        self.section_seen = False  # a value of the section's own was found

    def __getitem__(self, option: str) -> str:
        if option in self._vars:
            return self._vars[option]
        value = self._parser._own_value(self._section, option)
        self.section_seen = self.section_seen or value is not None
        if value is None and self._section != self._parser.default_section:
            value = self._parser._own_value(self._parser.default_section, option)
        if value is None:
            raise KeyError(option)
        return value

    def _keys(self) -> List[str]:
        keys = dict.fromkeys(self._vars)
        keys.update(self._parser._own_values(self._section))
        keys.update(self._parser.defaults())
        return list(keys)

    def __iter__(self) -> Iterator[str]:
        return iter(self._keys())

    def __len__(self) -> int:
        return len(self._keys())


class _SectionProxy(SectionProxy):
    """configparser's view of a section, with one lookup per item read where
    configparser's asks first whether the option is there."""

    def __getitem__(self, key: str) -> str:
        value = self.parser.get(self.name, key, fallback=_UNSET_ITEM)
        if value is _UNSET_ITEM:
            raise KeyError(key)
        return value


_UNSET_ITEM: Any = object()


class ConfigParser(MutableMapping):
    """configparser.ConfigParser's interface over a setwick IniFile.

    The file is read and written by the Setwick library: the text read
    into an empty parser keeps its layout, a change rewrites only its own
    line, and write_file() and save() replace the file safely.
    ``ini`` is the IniFile underneath, for typed access."""

    BOOLEAN_STATES = configparser.ConfigParser.BOOLEAN_STATES

    def __init__(
        self,
        defaults: Optional[Mapping[str, Any]] = None,
        dict_type: type = dict,
        allow_no_value: bool = False,
        *,
        delimiters: Iterable[str] = ("=", ":"),
        comment_prefixes: Iterable[str] = ("#", ";"),
        inline_comment_prefixes: Optional[Iterable[str]] = None,
        strict: bool = True,
        empty_lines_in_values: bool = True,
        default_section: str = DEFAULTSECT,
        interpolation: Optional[Interpolation] = _UNSET,
        converters: Mapping[str, Callable[[str], Any]] = _UNSET,
    ) -> None:
        if allow_no_value:
            raise ValueError("setwick.ConfigParser: the format keeps no option without a value")
        self._separator = _one_token(delimiters, ("=", ":"), "=", "delimiter")
        self._comment_prefixes = tuple(comment_prefixes)
        self._comment_marker = _one_token(self._comment_prefixes, ("#", ";"), ";", "comment prefix")
        self._inline_prefixes = tuple(inline_comment_prefixes or ())
        self._strict = strict
        self.default_section = default_section
        if interpolation is _UNSET:
            interpolation = BasicInterpolation()
        self._interpolation = interpolation if interpolation is not None else Interpolation()
        self._proxies: Dict[str, SectionProxy] = {}
        self._path: Optional[_Path] = None
        self._ini = self._new_object()
        # configparser's hints ask for its own parser; a ConverterMapping
        # needs no more than the getters, which this class has.
        self._converters = ConverterMapping(self)  # type: ignore[arg-type]
        if converters is not _UNSET:
            self._converters.update(converters)
        if defaults:
            self.read_dict({default_section: defaults})

    # ----- the object underneath -----

    def _new_object(self) -> IniFile:
        """An empty object set up as this parser reads and writes: the
        layout of the text it reads kept, its tokens, and values written
        without quotes as configparser writes them."""
        ini = IniFile(keep_layout=True)
        ini.set_tokens(separator=self._separator, comment_marker=self._comment_marker)
        ini.set_add_quotes(False)
        return ini

    @property
    def ini(self) -> IniFile:
        """The IniFile that holds the parser's sections, for typed access."""
        return self._ini

    def _hidden(self, tag: str) -> bool:
        """Whether an item is a commented-out line to configparser: a line
        like "# port = 80" reads as an item of the format, tagged "# port"."""
        return tag.startswith(self._comment_prefixes)

    def _own_value(self, section: str, option: str) -> Optional[str]:
        if self._hidden(option):
            return None
        value = self._ini.get_raw(section, option)
        return None if value is None else self._strip_inline(value)

    def _own_values(self, section: str) -> Dict[str, str]:
        values: Dict[str, str] = {}
        for tag in self._ini.tags(section):
            if not self._hidden(tag):
                values.setdefault(self.optionxform(tag), self._own_value(section, tag) or "")
        return values

    def _strip_inline(self, value: str) -> str:
        """The value without an inline comment, when the parser was given
        inline comment prefixes: as configparser, a prefix counts at the
        start or after white space."""
        if not self._inline_prefixes:
            return value
        for index, char in enumerate(value):
            if (index == 0 or value[index - 1].isspace()) and value.startswith(self._inline_prefixes, index):
                return value[:index].strip()
        return value

    def _is_default(self, section: str) -> bool:
        return section == self.default_section

    # ----- sections -----

    def defaults(self) -> Dict[str, str]:
        """The options of the default section and their raw values."""
        return self._own_values(self.default_section)

    def sections(self) -> List[str]:
        """The section names in file order, the default section left out."""
        names: Dict[str, str] = {}
        fold = self.default_section.casefold()
        for name in self._ini.sections():
            if name.casefold() != fold:
                names.setdefault(name.casefold(), name)
        return list(names.values())

    def add_section(self, section: str) -> None:
        """Makes an empty section; DuplicateSectionError when it exists."""
        if self._is_default(section):
            raise ValueError(f"Invalid section name: {section!r}")
        self._validate_value_types(section=section)
        if not self._ini.add_section(section):
            raise DuplicateSectionError(section)

    def has_section(self, section: str) -> bool:
        return not self._is_default(section) and self._ini.has_section(section)

    def remove_section(self, section: str) -> bool:
        """Removes the section with its options; False when there is none."""
        if self._is_default(section):
            return False
        existed = False
        while self._ini.remove_section(section):
            existed = True
        self._proxies.pop(section, None)
        return existed

    def options(self, section: str) -> List[str]:
        """The section's options, then those of the default section."""
        if not self.has_section(section):
            raise NoSectionError(section)
        options: Dict[str, None] = dict.fromkeys(self._own_values(section))
        options.update(dict.fromkeys(self.defaults()))
        return list(options)

    def has_option(self, section: Optional[str], option: str) -> bool:
        """Whether the section, or the default section, has the option."""
        option = self.optionxform(option)
        if not section or self._is_default(section):
            return self._own_value(self.default_section, option) is not None
        if self._own_value(section, option) is not None:
            return True
        return self.has_section(section) and self._own_value(self.default_section, option) is not None

    def remove_option(self, section: str, option: str) -> bool:
        """Removes the option; False when it was not there."""
        if not section or self._is_default(section):
            section = self.default_section
        elif not self.has_section(section):
            raise NoSectionError(section)
        option = self.optionxform(option)
        existed = self._own_value(section, option) is not None
        self._ini.remove_item(section, option)
        return existed

    # ----- values -----

    def optionxform(self, optionstr: str) -> str:
        return optionstr.lower()

    def get(  # type: ignore[override]
        self, section: str, option: str, *, raw: bool = False, vars: Optional[Mapping[str, Any]] = None,
        fallback: Any = _UNSET,
    ) -> Any:
        """The option's value, interpolated unless raw; fallback, when given,
        for a missing section or option, else NoSectionError or
        NoOptionError."""
        values = _Values(self, section, vars)
        option = self.optionxform(option)
        try:
            value = values[option]
        except KeyError:
            value = None
        # A value of the section's own proves that the section exists.
        if value is None or not (values.section_seen or self._is_default(section) or self._ini.has_section(section)):
            if fallback is not _UNSET:
                return fallback
            if not self._is_default(section) and not self.has_section(section):
                raise NoSectionError(section)
            raise NoOptionError(option, section)
        if raw:
            return value
        return self._interpolation.before_get(self, section, option, value, values)

    def _get_conv(
        self, section: str, option: str, conv: Callable[[str], _T], *, raw: bool = False,
        vars: Optional[Mapping[str, Any]] = None, fallback: Any = _UNSET, **kwargs: Any,
    ) -> Any:
        try:
            return conv(self.get(section, option, raw=raw, vars=vars, **kwargs))
        except (NoSectionError, NoOptionError):
            if fallback is _UNSET:
                raise
            return fallback

    def getint(self, section: str, option: str, *, raw: bool = False, vars: Optional[Mapping[str, Any]] = None,
               fallback: Any = _UNSET, **kwargs: Any) -> Any:
        return self._get_conv(section, option, int, raw=raw, vars=vars, fallback=fallback, **kwargs)

    def getfloat(self, section: str, option: str, *, raw: bool = False, vars: Optional[Mapping[str, Any]] = None,
                 fallback: Any = _UNSET, **kwargs: Any) -> Any:
        return self._get_conv(section, option, float, raw=raw, vars=vars, fallback=fallback, **kwargs)

    def getboolean(self, section: str, option: str, *, raw: bool = False,
                   vars: Optional[Mapping[str, Any]] = None, fallback: Any = _UNSET, **kwargs: Any) -> Any:
        return self._get_conv(section, option, self._convert_to_boolean, raw=raw, vars=vars, fallback=fallback,
                              **kwargs)

    def _convert_to_boolean(self, value: str) -> bool:
        if value.lower() not in self.BOOLEAN_STATES:
            raise ValueError(f"Not a boolean: {value}")
        return self.BOOLEAN_STATES[value.lower()]

    def items(  # type: ignore[override]
        self, section: str = _UNSET, raw: bool = False, vars: Optional[Mapping[str, Any]] = None
    ) -> Any:
        if section is _UNSET:
            return [(name, self[name]) for name in self]
        if not self._is_default(section) and not self.has_section(section):
            raise NoSectionError(section)
        # configparser's order: the defaults, then the section's own others;
        # vars only change values.
        options: Dict[str, None] = dict.fromkeys(self.defaults())
        options.update(dict.fromkeys(self._own_values(section)))
        values = _Values(self, section, vars)
        if raw:
            return [(option, values[option]) for option in options]
        return [
            (option, self._interpolation.before_get(self, section, option, values[option], values))
            for option in options
        ]

    def set(self, section: str, option: str, value: Optional[str] = None) -> None:
        """Sets the option to a text (one line) in an existing section."""
        self._validate_value_types(option=option, value=value)
        if value is None:
            raise ValueError("setwick.ConfigParser: the format keeps no option without a value")
        if value:
            value = self._interpolation.before_set(self, section, option, value)
        if "\n" in value or "\r" in value:
            raise ValueError("setwick.ConfigParser: a value cannot hold a line break in this format")
        if not section or self._is_default(section):
            section = self.default_section
        elif not self.has_section(section):
            raise NoSectionError(section)
        # An empty value is written between double quotes: an item line
        # without a value reads back as no item at all.
        self._ini.put_raw(section, self._stored_tag(section, option), value, quoted=not value)

    def _stored_tag(self, section: str, option: str) -> str:
        """The tag under which the option is stored, so that a change keeps
        the file's spelling of it; optionxform(option) for a new one."""
        option = self.optionxform(option)
        for tag in self._ini.tags(section):
            if self.optionxform(tag) == option:
                return tag
        return option

    def _validate_value_types(self, *, section: Any = "", option: Any = "", value: Any = "") -> None:
        if not isinstance(section, str):
            raise TypeError("section names must be strings")
        if not isinstance(option, str):
            raise TypeError("option keys must be strings")
        if not isinstance(value, str):
            raise TypeError("option values must be strings")

    @property
    def converters(self) -> ConverterMapping:
        return self._converters

    # ----- reading -----

    def read(self, filenames: Union[_Path, Iterable[_Path]], encoding: Optional[str] = None) -> List[Any]:
        """Reads each file that can be opened, skipping the others, and
        returns the names of those read."""
        if isinstance(filenames, (str, bytes, os.PathLike)):
            filenames = [filenames]
        read_ok = []
        for filename in filenames:
            try:
                self._read_path(filename, encoding)
            except OSError:
                continue
            read_ok.append(os.fspath(filename) if isinstance(filename, os.PathLike) else filename)
        return read_ok

    def _read_path(self, filename: _Path, encoding: Optional[str]) -> None:
        if encoding is None or encoding == "locale" or codecs.lookup(encoding).name == "utf-8":
            fresh = self._new_object()
            try:
                fresh.read_file(filename)
            except BaseException:
                fresh.close()
                raise
            self._take(fresh, os.fsdecode(filename), filename)
        else:
            with open(filename, encoding=encoding) as text:
                self.read_string(text.read(), os.fsdecode(filename))

    def read_file(self, f: Iterable[str], source: Optional[str] = None) -> None:
        """Reads the lines of an open text file (or any iterable of lines)."""
        if source is None:
            source = getattr(f, "name", "<???>")
        self.read_string("".join(f), source)

    def read_string(self, string: str, source: str = "<string>") -> None:
        """Reads an INI text."""
        fresh = self._new_object()
        try:
            fresh.read_string(string)
        except BaseException:
            fresh.close()
            raise
        self._take(fresh, source, None)

    def read_dict(self, dictionary: Mapping[str, Mapping[str, Any]], source: str = "<dict>") -> None:
        """Takes sections and options from a mapping of mappings."""
        added: set = set()
        for section, keys in dictionary.items():
            section = str(section)
            try:
                self.add_section(section)
            except (DuplicateSectionError, ValueError):
                if self._strict and section in added:
                    raise
            added.add(section)
            for key, value in keys.items():
                key = self.optionxform(str(key))
                if value is not None:
                    value = str(value)
                if self._strict and (section, key) in added:
                    raise DuplicateOptionError(section, key, source)
                added.add((section, key))
                self.set(section, key, value)

    def _take(self, fresh: IniFile, source: str, path: Optional[_Path]) -> None:
        """Makes a freshly read object part of the parser: the parser's own
        object when it is still empty, so that the text's layout stays, else
        merged into it, a later value replacing an earlier one as in
        configparser."""
        try:
            if self._strict:
                self._refuse_duplicates(fresh, source)
            if not self._ini.sections():
                self._ini = fresh
                self._path = path
                return
            for section, _, items in _walk(fresh):
                self._ini.add_section(section)
                for tag, value, _, quoted in items:
                    self._ini.put_raw(section, tag, value, quoted=quoted)
        except BaseException:
            fresh.close()
            raise
        fresh.close()

    def _refuse_duplicates(self, fresh: IniFile, source: str) -> None:
        seen_sections: set = set()
        for section, line, items in _walk(fresh):
            if section.casefold() in seen_sections:
                raise DuplicateSectionError(section, source, line)
            seen_sections.add(section.casefold())
            seen_options: set = set()
            for tag, _, item_line, _ in items:
                option = self.optionxform(tag)
                if self._hidden(tag):
                    continue
                if option in seen_options:
                    raise DuplicateOptionError(section, option, source, item_line)
                seen_options.add(option)

    # ----- writing -----

    def write(self, fp: IO[str], space_around_delimiters: bool = True) -> None:
        """Writes the text to a file object opened for text."""
        fp.write(self._ini.to_string())

    def write_file(self, path: _Path) -> None:
        """Replaces the file safely (temporary file, sync, rename; mode
        kept) with the parser's text."""
        self._ini.write_file(path)

    def save(self) -> None:
        """Writes the text back to the file it was read from (write_file)."""
        if self._path is None:
            raise ValueError("setwick.ConfigParser.save: no file was read into this parser; use write_file(path)")
        self._ini.write_file(self._path)

    # ----- the mapping of sections -----

    def __getitem__(self, key: str) -> SectionProxy:
        if not self._is_default(key) and not self.has_section(key):
            raise KeyError(key)
        if key not in self._proxies:
            self._proxies[key] = _SectionProxy(self, key)  # type: ignore[arg-type]
        return self._proxies[key]

    def __setitem__(self, key: str, value: Mapping[str, Any]) -> None:
        if key in self and self[key] is value:
            return
        if self._is_default(key) or self.has_section(key):
            for tag in self._ini.tags(key):
                if not self._hidden(tag):
                    self._ini.remove_item(key, tag)
        self.read_dict({key: value})

    def __delitem__(self, key: str) -> None:
        if self._is_default(key):
            raise ValueError("Cannot remove the default section.")
        if not self.has_section(key):
            raise KeyError(key)
        self.remove_section(key)

    def __contains__(self, key: object) -> bool:
        return isinstance(key, str) and (self._is_default(key) or self.has_section(key))

    def __len__(self) -> int:
        return len(self.sections()) + 1

    def __iter__(self) -> Iterator[str]:
        return itertools.chain((self.default_section,), self.sections())
