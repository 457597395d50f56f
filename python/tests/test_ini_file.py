"""setwick.IniFile: typed values, walks, line numbers, sorting, copies,
files, errors, texts the C API cannot carry, closed objects and threads."""

import math
import os
import stat
import subprocess
import threading
import time

import pytest

import setwick


@pytest.fixture
def ini():
    with setwick.IniFile() as made:
        yield made


def test_typed_values_read_back_exactly(ini):
    integers = [0, -1, 2**31, -(2**63), 2**63 - 1, 2**63, 2**64 - 1]
    floats = [0.1, 0.1 + 0.2, 1e20, -5e-324, 1.7976931348623157e308, math.inf, -math.inf]
    for index, value in enumerate(integers):
        ini.put_int("i", f"v{index}", value)
    for index, value in enumerate(floats):
        ini.put_float("f", f"v{index}", value)
    ini.put_bool("b", "yes", True)
    ini.put_bytes("d", "block", bytes(range(256)))
    ini.put_bytes("d", "empty", b"")
    ini.put_string("s", "text", 'tab\tquote" back\\ line\n é')
    again = setwick.IniFile()
    again.read_string(ini.to_string())
    assert [again.get_int("i", f"v{i}") for i in range(len(integers))] == integers
    assert [again.get_float("f", f"v{i}") for i in range(len(floats))] == floats
    assert math.isnan(_float_round_trip(math.nan))
    assert again.get_bool("b", "yes") is True
    assert again.get_bytes("d", "block") == bytes(range(256)) and again.get_bytes("d", "empty") == b""
    assert again.get_string("s", "text") == 'tab\tquote" back\\ line\n é'


def _float_round_trip(value):
    ini = setwick.IniFile()
    ini.put_float("s", "v", value)
    return ini.get_float("s", "v")


@pytest.mark.parametrize(
    "text,getter,error",
    [
        ("abc", "get_int", setwick.FormatError),
        ("18446744073709551616", "get_int", setwick.FormatError),
        ("1.5", "get_int", setwick.FormatError),
        ("2.5 ", "get_float", setwick.FormatError),
        ("yes", "get_bool", setwick.FormatError),
    ],
)
def test_a_text_of_another_type_raises_a_value_error(ini, text, getter, error):
    ini.put_raw("s", "v", text)
    with pytest.raises(error) as raised:
        getattr(ini, getter)("s", "v")
    assert isinstance(raised.value, ValueError) and raised.value.code in (-5021, -5023, -5024)
    assert raised.value.message == setwick.error_message(raised.value.code)


def test_missing_and_blank_items_give_the_default(ini):
    ini.put_raw("s", "blank", "  ")
    for getter in ("get_int", "get_float", "get_bool", "get_string", "get_raw"):
        assert getattr(ini, getter)("s", "missing") is None
        assert getattr(ini, getter)("nowhere", "v", 5) == 5
    assert ini.get_int("s", "blank", -1) == -1


def test_the_positional_walk_reaches_every_namesake_with_its_line(ini):
    ini.read_string('[a]\nx = 1\nx = "2"\n\n[A]\ny = 3\n[b]\n')
    assert ini.sections() == ["a", "A", "b"]
    assert [ini.section_at(p) for p in (1, 2, 3, 4)] == [("a", 1, 2), ("A", 5, 1), ("b", 7, 0), None]
    assert [ini.item_at(1, p) for p in (1, 2, 3)] == [("x", "1", 2, False), ("x", "2", 3, True), None]
    assert ini.item_at(0, 1) is None and ini.section_at(-5) is None
    assert ini.get_raw("A", "x") == "1" and ini.line_of("a", "x") == 2 and ini.line_of("a", "z") is None
    assert ini.line_of_last_access() == 2
    ini.put_int("b", "new", 1)
    assert ini.line_of("b", "new") == 0


def test_sorting_and_section_copies(ini):
    ini.read_string("[b]\nz = 1\ny = 2\n[a]\nk = v\n")
    other = setwick.IniFile(sorted=True)
    ini.copy_section("b", other)
    ini.copy_section("b", other, new_section="c")
    ini.copy_section(None, other)
    assert other.sections() == ["a", "b", "c"] and other.tags("c") == ["y", "z"]
    ini.copy_section("a", ini, new_section="a2")
    assert ini.get_raw("a2", "k") == "v"
    ini.sort()
    assert ini.sections() == ["a", "a2", "b"] and ini.tags("b") == ["y", "z"]
    with pytest.raises(ValueError):
        ini.copy_section(None, other, new_section="x")


def test_options_of_the_format(ini):
    assert ini.set_add_quotes(False) is True and ini.set_add_quotes(True) is False
    assert ini.set_duplicate_checking(False) is True
    ini.put_raw("s", "x", "1")
    ini.put_raw("s", "x", "2")
    assert ini.tags("s") == ["x", "x"]
    assert ini.set_max_value_line_length(10) == 80
    ini.put_raw("s", "long", "x" * 25, quoted=False)
    assert "long Line0003 = xxxxx" in ini.to_string()
    with pytest.raises(setwick.Error) as raised:
        ini.set_max_value_line_length(2000)
    assert raised.value.code == -14
    ini.set_tokens("<", ">", ":", "#")
    ini.read_string("# note\n<t>\nk : v\n")
    assert ini.get_raw("t", "k") == "v"
    with pytest.raises(ValueError):
        ini.set_tokens(section_start="<<")


def test_files_are_replaced_keeping_their_mode(ini, tmp_path):
    path = tmp_path / "a.ini"
    path.write_text("[s]\nv = 1\n")
    os.chmod(path, 0o640)
    ini.read_file(path)
    ini.put_int("s", "v", 2)
    ini.write_file(str(path))
    assert path.read_bytes() == b"[s]\r\nv = 2\r\n\r\n"
    assert stat.S_IMODE(os.stat(path).st_mode) == 0o640
    assert sorted(os.listdir(tmp_path)) == ["a.ini"]


def test_file_errors_are_the_built_in_ones(ini, tmp_path):
    with pytest.raises(FileNotFoundError) as raised:
        ini.read_file(tmp_path / "missing.ini")
    assert isinstance(raised.value, setwick.Error) and raised.value.code == -5001
    assert raised.value.filename == str(tmp_path / "missing.ini")
    with pytest.raises(FileNotFoundError):
        ini.write_file(tmp_path / "no folder" / "a.ini")
    with pytest.raises(setwick.FileError):
        ini.write_file(tmp_path)
    if os.geteuid() != 0:
        locked = tmp_path / "locked.ini"
        locked.write_text("[s]\n")
        os.chmod(locked, 0)
        with pytest.raises(PermissionError):
            ini.read_file(locked)


def test_texts_the_library_cannot_carry_are_refused(ini):
    for call in (
        lambda: ini.put_raw("s", "t", "a\0b"),
        lambda: ini.put_string("s\0", "t", "v"),
        lambda: ini.read_string("[s]\nv = 1\0"),
        lambda: ini.read_file("a\0b"),
    ):
        with pytest.raises(ValueError):
            call()
    # Puts take every name; the write is what refuses one no text can hold.
    ini.put_raw("s", "a = b", "v")
    with pytest.raises(setwick.InvalidNameError):
        ini.to_string()
    assert ini.remove_section("s")
    with pytest.raises(TypeError):
        ini.put_raw("s", 5, "v")
    with pytest.raises(setwick.Error):
        ini.write_file("/")
    assert ini.sections() == []


def test_bytes_in_and_out():
    latin = "[sé]\nnamé = café\n".encode("latin-1")
    text = setwick.IniFile()
    text.read_string(latin)
    name = text.sections()[0]
    assert name == "s\udce9"
    assert text.get_raw(name, "nam\udce9") == "caf\udce9"
    assert text.to_string().encode("utf-8", "surrogateescape") == b"[s\xe9]\nnam\xe9 = caf\xe9\n\n"
    raw = setwick.BytesIniFile()
    raw.read_string(latin)
    assert raw.sections() == [b"s\xe9"] and raw.get_raw(b"s\xe9", "nam\udce9") == b"caf\xe9"
    assert raw.item_at(1, 1) == (b"nam\xe9", b"caf\xe9", 2, False)
    assert isinstance(raw.to_string(), bytes)


def test_a_closed_object_refuses_every_call(ini):
    ini.put_int("s", "v", 1)
    ini.close()
    ini.close()
    assert ini.closed
    for call in (ini.sections, lambda: ini.get_int("s", "v"), ini.to_string, lambda: ini.copy_section(None, ini)):
        with pytest.raises(ValueError):
            call()


def test_threads_sharing_one_object_take_turns(tmp_path):
    shared = setwick.IniFile()
    path = tmp_path / "shared.ini"
    errors = []

    def work(number):
        try:
            for round in range(200):
                shared.put_int(f"s{number}", f"v{round % 7}", round)
                shared.get_int(f"s{(number + 1) % 4}", "v1")
                shared.sections()
                if round % 50 == 0:
                    shared.write_file(path)
                    shared.read_file(path)
                    shared.remove_section(f"s{number}")
        except Exception as error:  # pragma: no cover - reported below
            errors.append(error)

    threads = [threading.Thread(target=work, args=(n,)) for n in range(4)]
    closer = threading.Thread(target=lambda: [shared.to_string() for _ in range(50)])
    for thread in threads + [closer]:
        thread.start()
    for thread in threads + [closer]:
        thread.join()
    assert errors == []
    assert all(shared.get_int(f"s{n}", "v3") == 199 - (199 - 3) % 7 for n in range(4))
    shared.close()


def test_the_key_store_round_trip(key_store):
    ini = setwick.IniFile()
    ini.put_int("Panel", "width", 640)
    ini.put_string("Panel", "title", "a\ttab")
    ini.write_to_registry(1, "Software\\Setwick")
    assert key_store.exists()
    back = setwick.IniFile()
    back.read_from_registry(1, "Software\\Setwick")
    assert back.get_int("Panel", "width") == 640 and back.get_string("Panel", "title") == "a\ttab"
    with pytest.raises(setwick.Error) as raised:
        back.read_from_registry(1, "Software\\Nothing")
    assert raised.value.code == -94
    with pytest.raises(setwick.Error):
        back.read_from_registry(7, "Software")


def test_unescape_decodes_stored_texts():
    assert setwick.unescape("a\\tb\\x41") == "a\tbA"
    assert setwick.unescape(b"\\xff", as_bytes=True) == b"\xff"


def test_a_file_read_lets_other_threads_run(tmp_path):
    # The read waits on a pipe that another process fills after 0.3 s: a
    # read that kept the interpreter's lock would stop the loop below from
    # ticking meanwhile.
    pipe = tmp_path / "pipe.ini"
    os.mkfifo(pipe)
    writer = subprocess.Popen(["sh", "-c", f"sleep 0.3; printf '[s]\\nk = 1\\n' > '{pipe}'"])
    ini = setwick.IniFile()
    span = []

    def read():
        start = time.perf_counter()
        ini.read_file(pipe)
        span.extend((start, time.perf_counter()))

    reader = threading.Thread(target=read)
    reader.start()
    ticks = []
    while reader.is_alive():
        ticks.append(time.perf_counter())
    reader.join()
    writer.wait()
    assert ini.get_int("s", "k") == 1
    start, end = span
    assert any(start + 0.05 < tick < end - 0.05 for tick in ticks)
