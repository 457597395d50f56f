#!/usr/bin/python3
"""setwick's ConfigParser beside configparser, configobj and iniparse, in one
run: reading a typical settings file, 10,000 lookups in it, and reading it,
changing one value and writing it back.  Prints the best time of several
rounds per workload and the ratio to configparser; quote the ratios of one
run, since the machine is shared and its speed drifts between runs.

    cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DSETWICK_BUILD_PYTHON=ON \\
        -DSETWICK_BUILD_PROGRAM=OFF
    cmake --build build/release --target setwick_python_module
    PYTHONPATH=build/release/python bench/python_bench.py [ROUNDS]
"""

import configparser
import io
import os
import sys
import tempfile
import timeit

import configobj
import iniparse

import setwick

LOOKUPS = 10_000


def typical_text(marker):
    """About 60 lines: a head comment, eight sections of five to eight
    options, comments (starting with marker) above some of them."""
    lines = [f"{marker} settings of a desktop program", ""]
    for section in range(8):
        lines.append(f"[section{section}]")
        for option in range(5 + section % 4):
            if option % 3 == 0:
                lines.append(f"{marker} what option{option} does")
            lines.append(f"option{option} = value {section}.{option}")
        lines.append("")
    return "\n".join(lines) + "\n"


def lookup_keys():
    return [(f"section{n % 8}", f"option{n % 5}") for n in range(LOOKUPS)]


class ConfigParserPeer:
    name = "configparser"
    comment_marker = ";"
    make = staticmethod(configparser.ConfigParser)

    def read(self, path):
        parser = self.make()
        parser.read(path)
        return parser

    def lookups(self, parser, keys):
        for section, option in keys:
            parser[section][option]

    def change_and_write(self, path):
        parser = self.read(path)
        parser["section3"]["option1"] = "changed"
        with open(path, "w") as out:
            parser.write(out)


class SetwickPeer(ConfigParserPeer):
    name = "setwick"
    make = staticmethod(setwick.ConfigParser)

    def change_and_write(self, path):
        parser = self.read(path)
        parser["section3"]["option1"] = "changed"
        parser.save()


class ConfigObjPeer:
    name = "configobj"
    comment_marker = "#"  # the only one it knows

    def read(self, path):
        return configobj.ConfigObj(path, interpolation=False)

    def lookups(self, config, keys):
        for section, option in keys:
            config[section][option]

    def change_and_write(self, path):
        config = self.read(path)
        config["section3"]["option1"] = "changed"
        config.write()


class IniParsePeer:
    name = "iniparse"
    comment_marker = ";"

    def read(self, path):
        config = iniparse.INIConfig()
        with open(path) as text:
            config._readfp(text)
        return config

    def lookups(self, config, keys):
        for section, option in keys:
            config[section][option]

    def change_and_write(self, path):
        config = self.read(path)
        config["section3"]["option1"] = "changed"
        with open(path, "w") as out:
            out.write(str(config))


def best(action, rounds):
    return min(timeit.repeat(action, number=1, repeat=rounds))


def main():
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 20
    peers = [ConfigParserPeer(), SetwickPeer(), ConfigObjPeer(), IniParsePeer()]
    keys = lookup_keys()
    results = {}
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "settings.ini")
        for peer in peers:
            with open(path, "w") as out:
                out.write(typical_text(peer.comment_marker))
            loaded = peer.read(path)
            assert str(loaded["section2"]["option4"]) == "value 2.4", peer.name
            results[peer.name] = {
                "read": best(lambda: peer.read(path), rounds),
                f"{LOOKUPS:,} lookups": best(lambda: peer.lookups(loaded, keys), max(3, rounds // 4)),
                "read, change, write": best(lambda: peer.change_and_write(path), rounds),
            }
    workloads = list(results["configparser"])
    print(f"{'workload':<22}" + "".join(f"{peer.name:>22}" for peer in peers))
    for workload in workloads:
        base = results["configparser"][workload]
        cells = [f"{results[p.name][workload] * 1e6:>10.0f} us ({results[p.name][workload] / base:4.2f}x)"
                 for p in peers]
        print(f"{workload:<22}" + "".join(f"{cell:>22}" for cell in cells))


if __name__ == "__main__":
    main()
