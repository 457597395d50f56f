"""A PEP 517 build backend for `pip install .`: builds the Python module
with the project's CMake (the INI library folded in) and packs the package
folder of the build tree into a wheel, with Python's standard library alone.

pip calls build_wheel in the source tree's top folder; the CMake build goes
into a temporary folder that is removed afterwards."""

import base64
import hashlib
import os
import re
import subprocess
import sys
import sysconfig
import tempfile
import zipfile

_NAME = "setwick"


def _version():
    with open("CMakeLists.txt", encoding="utf-8") as cmake:
        return re.search(r"project\(setwick VERSION ([0-9.]+)", cmake.read()).group(1)


def _tag():
    interpreter = f"cp{sys.version_info.major}{sys.version_info.minor}"
    platform = re.sub(r"[-.]", "_", sysconfig.get_platform())
    return f"{interpreter}-{interpreter}-{platform}"


def _build(build_folder):
    """Builds the package folder (module and Python files); returns it."""
    configure = [
        "cmake", "-S", ".", "-B", build_folder, "-DCMAKE_BUILD_TYPE=Release",
        "-DSETWICK_BUILD_PYTHON=ON", "-DSETWICK_PYTHON_STATIC_LIBRARY=ON",
        "-DSETWICK_BUILD_TESTS=OFF", "-DSETWICK_BUILD_PROGRAM=OFF", "-DSETWICK_BUILD_TOOLS=OFF",
        "-DSETWICK_BUILD_EXAMPLES=OFF", f"-DPython_EXECUTABLE={sys.executable}",
    ]
    subprocess.run(configure, check=True, stdout=sys.stderr)
    jobs = str(os.cpu_count() or 1)
    subprocess.run(["cmake", "--build", build_folder, "--target", "setwick_python_module", "-j", jobs],
                   check=True, stdout=sys.stderr)
    return os.path.join(build_folder, "python", _NAME)


def _record_line(path, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return f"{path},sha256={digest},{len(data)}"


def get_requires_for_build_wheel(config_settings=None):
    return []


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    version = _version()
    wheel_name = f"{_NAME}-{version}-{_tag()}.whl"
    dist_info = f"{_NAME}-{version}.dist-info"
    with tempfile.TemporaryDirectory() as build_folder:
        package = _build(build_folder)
        files = {}
        for name in sorted(os.listdir(package)):
            with open(os.path.join(package, name), "rb") as source:
                files[f"{_NAME}/{name}"] = source.read()
    files[f"{dist_info}/METADATA"] = (
        f"Metadata-Version: 2.1\nName: {_NAME}\nVersion: {version}\n"
        "Summary: INI files for Python over the Setwick INI library\n"
    ).encode()
    files[f"{dist_info}/WHEEL"] = (
        f"Wheel-Version: 1.0\nGenerator: setwick wheel_backend\nRoot-Is-Purelib: false\nTag: {_tag()}\n"
    ).encode()
    record = [_record_line(path, data) for path, data in files.items()] + [f"{dist_info}/RECORD,,"]
    files[f"{dist_info}/RECORD"] = ("\n".join(record) + "\n").encode()
    with zipfile.ZipFile(os.path.join(wheel_directory, wheel_name), "w", zipfile.ZIP_DEFLATED) as wheel:
        for path, data in files.items():
            wheel.writestr(path, data)
    return wheel_name
