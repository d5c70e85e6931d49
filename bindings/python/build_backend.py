"""Builds the wheel of the torvix binding (the module torvix.py) with the
standard library only, so that pip installs it offline and without build
tools:  pip install <this folder>.

It implements the two hooks pip needs (PEP 517): get_requires_for_build_wheel
and build_wheel; the name, version and description come from pyproject.toml.
"""

import base64
import hashlib
import os
import re
import zipfile

_HERE = os.path.dirname(os.path.abspath(__file__))
_MODULE = "torvix.py"


def _project():
    """Name, version and description from the [project] table of pyproject.toml."""
    with open(os.path.join(_HERE, "pyproject.toml"), encoding="utf-8") as source:
        text = source.read()
    values = {}
    for key in ("name", "version", "description", "requires-python"):
        found = re.search(r'^%s = "([^"]*)"' % re.escape(key), text, re.MULTILINE)
        if found is None:
            raise RuntimeError("pyproject.toml has no %s" % key)
        values[key] = found.group(1)
    return values


def _record_line(path, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return "%s,sha256=%s,%d\n" % (path, digest, len(data))


def get_requires_for_build_wheel(config_settings=None):
    return []


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    project = _project()
    name, version = project["name"], project["version"]
    dist_info = "%s-%s.dist-info" % (name, version)
    with open(os.path.join(_HERE, _MODULE), "rb") as source:
        module = source.read()
    files = [
        (_MODULE, module),
        (dist_info + "/METADATA",
         ("Metadata-Version: 2.1\nName: %s\nVersion: %s\nSummary: %s\nLicense: MIT\n"
          "Requires-Python: %s\n" % (name, version, project["description"],
                                     project["requires-python"])).encode()),
        (dist_info + "/WHEEL",
         b"Wheel-Version: 1.0\nGenerator: torvix build_backend\nRoot-Is-Purelib: true\n"
         b"Tag: py3-none-any\n"),
    ]
    record = "".join(_record_line(path, data) for path, data in files)
    record += dist_info + "/RECORD,,\n"
    wheel_name = "%s-%s-py3-none-any.whl" % (name, version)
    with zipfile.ZipFile(os.path.join(wheel_directory, wheel_name), "w",
                         zipfile.ZIP_DEFLATED) as wheel:
        for path, data in files:
            wheel.writestr(path, data)
        wheel.writestr(dist_info + "/RECORD", record)
    return wheel_name
