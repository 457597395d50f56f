"""The configparser documentation's quick start, run unchanged apart from
its import, in a scratch folder: the file it writes and what it reads back
are those configparser gives."""

import configparser
import os
import textwrap

import pytest

import setwick

QUICK_START = textwrap.dedent(
    """
    config = ConfigParser()
    config['DEFAULT'] = {'ServerAliveInterval': '45',
                         'Compression': 'yes',
                         'CompressionLevel': '9'}
    config['forge.example'] = {}
    config['forge.example']['User'] = 'hg'
    config['topsecret.server.example'] = {}
    topsecret = config['topsecret.server.example']
    topsecret['Port'] = '50022'     # mutates the parser
    topsecret['ForwardX11'] = 'no'  # same here
    config['DEFAULT']['ForwardX11'] = 'yes'
    with open('example.ini', 'w') as configfile:
      config.write(configfile)

    config = ConfigParser()
    seen = [config.sections()]
    seen.append(config.read('example.ini'))
    seen.append(config.sections())
    seen.append(['forge.example' in config, 'python.org' in config])
    seen.append(config['forge.example']['User'])
    seen.append(config['DEFAULT']['Compression'])
    topsecret = config['topsecret.server.example']
    seen.append([topsecret['ForwardX11'], topsecret['Port']])
    seen.append([key for key in config['forge.example']])
    seen.append(config['forge.example']['ForwardX11'])
    seen.append([topsecret.getboolean('ForwardX11'), config['forge.example'].getboolean('ForwardX11'),
                 config.getboolean('forge.example', 'Compression')])
    seen.append([topsecret.get('Port'), topsecret.get('CompressionLevel'), topsecret.get('Cipher'),
                 topsecret.get('Cipher', '3des-cbc')])
    seen.append([config.get('forge.example', 'monster', fallback='No such things as monsters'),
                 'BatchMode' in topsecret, topsecret.getboolean('BatchMode', fallback=True)])
    config['DEFAULT']['BatchMode'] = 'no'
    seen.append([topsecret.getboolean('BatchMode', fallback=True),
                 config.getboolean('forge.example', 'BatchMode', fallback=False)])
    """
)


def run(parser_class, folder):
    os.chdir(folder)
    scope = {"ConfigParser": parser_class}
    exec(QUICK_START, scope)
    with open("example.ini") as written:
        return scope["seen"], written.read()


def test_the_quick_start_runs_unchanged(tmp_path):
    here = os.getcwd()
    try:
        (tmp_path / "theirs").mkdir()
        (tmp_path / "ours").mkdir()
        theirs = run(configparser.ConfigParser, tmp_path / "theirs")
        ours = run(setwick.ConfigParser, tmp_path / "ours")
    finally:
        os.chdir(here)
    assert ours == theirs


@pytest.mark.parametrize("make", [setwick.ConfigParser, configparser.ConfigParser])
def test_interpolation_and_converters_as_documented(make):
    parser = make(interpolation=configparser.ExtendedInterpolation(), converters={"list": str.split})
    parser.read_string("[Common]\nhome_dir: /Users\n[Frameworks]\npath: ${Common:home_dir}/lib\nnames: a b c\n"
                       if make is configparser.ConfigParser else
                       "[Common]\nhome_dir = /Users\n[Frameworks]\npath = ${Common:home_dir}/lib\nnames = a b c\n")
    assert parser.get("Frameworks", "path") == "/Users/lib"
    assert parser.getlist("Frameworks", "names") == ["a", "b", "c"]
    assert parser["Frameworks"].getlist("names") == ["a", "b", "c"]
    assert parser.items("Frameworks", raw=True)[0] == ("path", "${Common:home_dir}/lib")
