"""Edits that keep the file: a parser (or an IniFile made with
keep_layout=True) writes an unchanged text back byte for byte, and a change
rewrites only the lines it touches."""

import io

import setwick

TEXT = (
    "# settings of the program, kept as they are\n"
    "[server]\n"
    "host=example.org   \n"
    "\n"
    "  port =   8080\n"
    "# port = 80\n"
    "\n"
    "[client]\n"
    "; retries before giving up\n"
    "retries = 3\n"
)


def test_an_unchanged_file_is_written_back_byte_for_byte(tmp_path):
    path = tmp_path / "app.ini"
    path.write_bytes(TEXT.encode())
    parser = setwick.ConfigParser()
    parser.read(path)
    parser.save()
    assert path.read_bytes() == TEXT.encode()
    out = io.StringIO()
    parser.write(out)
    assert out.getvalue() == TEXT


def test_a_change_rewrites_only_its_own_line(tmp_path):
    path = tmp_path / "app.ini"
    path.write_bytes(TEXT.encode())
    parser = setwick.ConfigParser()
    parser.read(path)
    parser["server"]["port"] = "9090"
    parser.save()
    before, after = TEXT.splitlines(), path.read_text().splitlines()
    assert len(before) == len(after)
    changed = [(old, new) for old, new in zip(before, after) if old != new]
    assert changed == [("  port =   8080", "  port =   9090")]


def test_a_changed_option_keeps_its_spelling(tmp_path):
    parser = setwick.ConfigParser()
    parser.read_string("[Server]\nPort=80\n")
    parser["server"]["port"] = "81"
    parser.set("Server", "PORT", "82")
    out = io.StringIO()
    parser.write(out)
    assert out.getvalue() == "[Server]\nPort=82\n"


def test_an_ini_file_keeps_the_layout_when_asked():
    kept, plain = setwick.IniFile(keep_layout=True), setwick.IniFile()
    for ini in (kept, plain):
        ini.read_string(TEXT)
        ini.put_int("client", "retries", 5)
    lines = kept.to_string().splitlines()
    assert lines[:-1] == TEXT.splitlines()[:-1] and lines[-1].replace(" ", "") == "retries=5"
    assert plain.to_string() != kept.to_string()
    assert kept.set_keep_layout(False) is True


def test_a_kept_text_read_from_a_string_comes_back_byte_for_byte(tmp_path):
    # A Linux file: LF line ends, "#" comments, key=value without blanks.
    text = "# app\n[server]\n# port=80\nport=8080\n\n[client]\nretries=3\n"
    for ini in (setwick.IniFile(keep_layout=True), setwick.BytesIniFile(keep_layout=True)):
        ini.read_string(text)
        assert ini.to_string() in (text, text.encode())
        ini.write_file(tmp_path / "app.ini")
        assert (tmp_path / "app.ini").read_bytes() == text.encode()
        ini.put_int("server", "port", 9090)
        ini.write_file(tmp_path / "app.ini")
        assert (tmp_path / "app.ini").read_bytes() == text.replace("8080", "9090").encode()
