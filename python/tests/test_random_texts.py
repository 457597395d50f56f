"""Generated texts: on the part of the format both agree on, setwick's
ConfigParser answers as configparser does, before and after a write; and no
text or call, however odd, does more than raise."""

import configparser
import io
import random

import pytest

import setwick

from test_configparser_parity import everything

NAME_CHARS = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJ0123456789_-. "
VALUE_CHARS = NAME_CHARS + "=;#[]/\\'!?,*&é€"


def word(rng, chars, length):
    return "".join(rng.choice(chars) for _ in range(rng.randint(1, length))).strip() or "x"


def agreeing_text(rng):
    """Sections and options with distinct names, values without quotes at
    both ends, comments, blank lines and padding around the delimiter."""
    lines, sections = [], set()
    for _ in range(rng.randint(0, 5)):
        name = word(rng, NAME_CHARS, 10)
        if name.casefold() in sections or name.casefold() == "default":
            continue
        sections.add(name.casefold())
        lines.append(f"[{name}]")
        options = set()
        for _ in range(rng.randint(0, 6)):
            if rng.random() < 0.2:
                lines.append(rng.choice(["; a comment", "# another one", ""]))
            option = word(rng, NAME_CHARS.replace(" ", ""), 8).lower()
            if option in options or option.startswith(("#", ";", "[")):
                continue
            options.add(option)
            value = word(rng, VALUE_CHARS, 20).replace("%", "")
            if value.startswith('"') and value.endswith('"'):
                value += "x"
            lines.append(f"{option}{rng.choice(['=', ' = ', '  =   '])}{value}")
    return rng.choice(["\n", "\r\n"]).join(lines) + "\n"


@pytest.mark.parametrize("seed", range(200))
def test_the_same_answers_on_generated_texts(seed):
    rng = random.Random(seed)
    text = agreeing_text(rng)
    ours = setwick.ConfigParser(interpolation=None)
    theirs = configparser.ConfigParser(interpolation=None)
    ours.read_string(text)
    theirs.read_string(text)
    assert everything(ours) == everything(theirs), text
    written = io.StringIO()
    ours.write(written)
    again = setwick.ConfigParser(interpolation=None)
    again.read_string(written.getvalue())
    assert everything(again) == everything(theirs), written.getvalue()


ODD = ["", "\0", "\r", "\n", "[", "]", "=", ";", '"', "\\", " Line0001", "\udcff", "é", "x" * 300, "[a]", "a = b"]


@pytest.mark.parametrize("seed", range(50))
def test_odd_texts_and_calls_only_raise(seed):
    rng = random.Random(seed)
    ini = setwick.IniFile(sorted=rng.random() < 0.3)
    parser = setwick.ConfigParser()
    text = "".join(rng.choice(ODD + ["\n"] * 4) for _ in range(40))
    calls = [
        lambda a, b, c: ini.read_string(a + b + c),
        lambda a, b, c: ini.put_raw(a, b, c),
        lambda a, b, c: ini.put_string(a, b, c),
        lambda a, b, c: ini.get_int(a, b),
        lambda a, b, c: ini.get_bytes(a, b),
        lambda a, b, c: ini.remove_item(a, b),
        lambda a, b, c: ini.copy_section(a, ini, new_section=b, overwrite=True),
        lambda a, b, c: ini.set_tokens(separator=a or None, comment_marker=b or None),
        lambda a, b, c: ini.item_at(len(a), len(b)),
        lambda a, b, c: ini.to_string(),
        lambda a, b, c: parser.read_string(a + "\n" + b + "\n" + c),
        lambda a, b, c: parser.set(a, b, c),
        lambda a, b, c: parser.get(a, b, fallback=None),
        lambda a, b, c: parser.add_section(a),
        lambda a, b, c: parser.items(a),
    ]
    for _ in range(200):
        args = [rng.choice(ODD + [text]) for _ in range(3)]
        try:
            rng.choice(calls)(*args)
        except (setwick.Error, ValueError, TypeError, KeyError, configparser.Error):
            pass
    # The objects stay usable: every name they list is found again.
    for name in ini.sections():
        assert ini.has_section(name)
    for name in parser.sections():
        assert name in parser and isinstance(parser.items(name), list)
