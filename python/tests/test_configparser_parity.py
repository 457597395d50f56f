"""The configparser subset run against configparser and setwick on the same
texts: the same answers where the formats agree, the documented differences
where they do not (docs/python.md)."""

import configparser
import io

import pytest

import setwick

AGREEING_TEXTS = {
    "plain": "[server]\nhost = example.org\nport = 8080\n\n[client]\nretries = 3\n",
    "comments": "; head\n[a]\n; about x\nx = 1\n# a remark\ny = two words\n",
    "mixed case": "[Server]\nHost = h\nPORT = 80\n",
    "defaults": "[DEFAULT]\nuser = me\nport = 1\n[one]\nport = 2\n[two]\n",
    "interpolation": "[paths]\nhome = /home/me\nconf = %(home)s/conf\npercent = 100%%\n",
    "separators in values": "[s]\nurl = http://x/?a=b;c\nnote = 1 ; not a remark\n",
    "spaces": "[s]\n  padded   =   value with  inner  spaces   \n",
    "booleans": "[b]\na = yes\nb = off\nc = TRUE\nd = 0\n",
    "numbers": "[n]\ni = -42\nf = 2.5e3\nbig = 123456789012345678901234567890\n",
}


def both(text):
    ours = setwick.ConfigParser()
    ours.read_string(text)
    theirs = configparser.ConfigParser()
    theirs.read_string(text)
    return ours, theirs


def everything(parser):
    """What a program sees of a parser through the common interface."""
    seen = {"sections": parser.sections(), "len": len(parser), "iter": list(parser)}
    for name in parser:
        section = parser[name]
        seen[name] = {
            "options": list(section),
            "values": {key: section[key] for key in section},
            "items": parser.items(name) if name != parser.default_section else None,
        }
    return seen


@pytest.mark.parametrize("name", sorted(AGREEING_TEXTS))
def test_same_answers_where_the_formats_agree(name):
    ours, theirs = both(AGREEING_TEXTS[name])
    assert everything(ours) == everything(theirs)


def test_typed_getters_and_fallbacks_agree():
    ours, theirs = both(AGREEING_TEXTS["booleans"] + AGREEING_TEXTS["numbers"])
    for parser in (ours, theirs):
        assert [parser.getboolean("b", k) for k in "abcd"] == [True, False, True, False]
        assert parser.getint("n", "i") == -42 and parser.getfloat("n", "f") == 2500.0
        assert parser.getint("n", "big") == 123456789012345678901234567890
        assert parser.getint("n", "missing", fallback=7) == 7
        assert parser.getint("missing", "i", fallback=None) is None
        assert parser["n"].getint("i") == -42 and parser["n"].get("nothing") is None
        with pytest.raises(ValueError):
            parser.getint("b", "a")
        with pytest.raises(ValueError):
            parser.getboolean("n", "f")


@pytest.mark.parametrize("make", [setwick.ConfigParser, configparser.ConfigParser])
def test_the_same_errors(make):
    parser = make()
    parser.read_string(AGREEING_TEXTS["plain"])
    with pytest.raises(configparser.NoSectionError):
        parser.get("nowhere", "x")
    with pytest.raises(configparser.NoOptionError):
        parser.get("server", "nothing")
    with pytest.raises(configparser.DuplicateSectionError):
        parser.add_section("server")
    with pytest.raises(ValueError):
        parser.add_section("DEFAULT")
    with pytest.raises(KeyError):
        parser["nowhere"]
    with pytest.raises(TypeError):
        parser.set("server", "port", 8080)
    with pytest.raises(ValueError):
        del parser["DEFAULT"]
    with pytest.raises(configparser.InterpolationMissingOptionError):
        parser.set("server", "ref", "%(nothing)s")
        parser.get("server", "ref")
    with pytest.raises(configparser.DuplicateSectionError):
        make().read_string("[a]\nx = 1\n[a]\ny = 2\n")
    with pytest.raises(configparser.DuplicateOptionError):
        make().read_string("[a]\nx = 1\nX = 2\n")


@pytest.mark.parametrize("make", [setwick.ConfigParser, configparser.ConfigParser])
def test_changes_through_the_mapping(make):
    parser = make()
    parser.read_string(AGREEING_TEXTS["plain"])
    parser["server"]["port"] = "9090"
    parser["new"] = {"a": "1", "B": "2"}
    del parser["client"]
    del parser["server"]["host"]
    parser.set("new", "c", "")
    parser.remove_option("new", "a")
    assert parser.sections() == ["server", "new"]
    assert dict(parser["server"]) == {"port": "9090"}
    assert dict(parser["new"]) == {"b": "2", "c": ""}
    assert parser.remove_section("new") and not parser.remove_section("new")
    assert "server" in parser and "new" not in parser and "DEFAULT" in parser


def test_a_written_text_reads_back_the_same_in_both():
    ours, _ = both(AGREEING_TEXTS["defaults"] + AGREEING_TEXTS["plain"])
    ours["one"]["added"] = "a value"
    out = io.StringIO()
    ours.write(out)
    again, theirs = both(out.getvalue())
    assert everything(again) == everything(theirs) == everything(ours)


def test_an_empty_value_is_written_between_quotes():
    ours = setwick.ConfigParser()
    ours["s"] = {"empty": ""}
    out = io.StringIO()
    ours.write(out)
    assert out.getvalue() == '[s]\nempty = ""\n\n'
    again, theirs = both(out.getvalue())
    assert again["s"]["empty"] == "" and theirs["s"]["empty"] == '""'


def test_read_skips_missing_files_and_later_files_win(tmp_path):
    first, second = tmp_path / "first.ini", tmp_path / "second.ini"
    first.write_text("[s]\na = 1\nb = 1\n")
    second.write_text("[s]\nb = 2\n[t]\nc = 3\n")
    names = [str(first), str(tmp_path / "missing.ini"), second]
    for parser in (setwick.ConfigParser(), configparser.ConfigParser()):
        assert parser.read(names) == [str(first), str(second)]
        assert dict(parser["s"]) == {"a": "1", "b": "2"} and parser["t"]["c"] == "3"


def test_read_file_takes_an_open_text_file(tmp_path):
    path = tmp_path / "a.ini"
    path.write_text(AGREEING_TEXTS["plain"])
    ours, theirs = setwick.ConfigParser(), configparser.ConfigParser()
    for parser in (ours, theirs):
        with open(path) as f:
            parser.read_file(f)
    assert everything(ours) == everything(theirs)


# Texts on which the formats differ, with what each parser gives for
# (section, option): these are the differences docs/python.md lists.
DIFFERING = [
    # a continuation line is no part of the value to setwick
    ("[s]\nv = first\n  second\n", "s", "v", "first", "first\nsecond"),
    # ':' is no delimiter of the format by default
    ("[s]\nv: 1\nw = 2\n", "s", "v", None, "1"),
    # the surrounding double quotes are the format's, and are taken off
    ('[s]\nv = "quoted"\n', "s", "v", "quoted", '"quoted"'),
    # an item line without a value is no item to setwick
    ("[s]\nv =\n", "s", "v", None, ""),
    # section names compare without letter case in setwick
    ("[S]\nv = 1\n", "s", "v", "1", None),
]


@pytest.mark.parametrize("text,section,option,ours_value,theirs_value", DIFFERING)
def test_the_documented_differences(text, section, option, ours_value, theirs_value):
    ours, theirs = both(text)
    assert ours.get(section, option, fallback=None) == ours_value
    assert theirs.get(section, option, fallback=None) == theirs_value


def test_comments_survive_a_save(tmp_path):
    text = "; settings of the program\n\n[window]\n; where it was\nleft = 40\ntop = 30\n"
    path = tmp_path / "app.ini"
    path.write_text(text)
    parser = setwick.ConfigParser()
    parser.read(path)
    parser["window"]["left"] = "50"
    parser.save()
    written = path.read_text()
    assert "; settings of the program" in written and "; where it was" in written
    assert "left = 50" in written and "top = 30" in written


def test_inline_comment_prefixes_are_honoured():
    text = "[s]\nv = 1 ; one\nw = a;b\n"
    ours = setwick.ConfigParser(inline_comment_prefixes=(";",))
    ours.read_string(text)
    theirs = configparser.ConfigParser(inline_comment_prefixes=(";",))
    theirs.read_string(text)
    assert dict(ours["s"]) == dict(theirs["s"]) == {"v": "1", "w": "a;b"}


def test_other_tokens_and_unsupported_options():
    parser = setwick.ConfigParser(delimiters=(":",), comment_prefixes=("#",))
    parser.read_string("# note\n[s]\nv : 1\n; x : 2\n")
    assert dict(parser["s"]) == {"v": "1", "; x": "2"}
    with pytest.raises(ValueError):
        setwick.ConfigParser(allow_no_value=True)
    with pytest.raises(ValueError):
        setwick.ConfigParser(delimiters=("=", "-"))
    with pytest.raises(ValueError):
        setwick.ConfigParser().set("DEFAULT", "v", "two\nlines")


def test_files_in_another_encoding_and_saving(tmp_path):
    path = tmp_path / "latin.ini"
    path.write_bytes("[s]\nname = café\n".encode("latin-1"))
    parser = setwick.ConfigParser()
    assert parser.read(path, encoding="latin-1") == [str(path)]
    assert parser["s"]["name"] == "café"
    with pytest.raises(ValueError):
        parser.save()
    parser.write_file(tmp_path / "out.ini")
    # Text read through Python keeps its lines with their own line ends.
    assert (tmp_path / "out.ini").read_bytes() == "[s]\nname = café\n".encode("utf-8")
    assert parser.ini.get_raw("s", "name") == "café"
