"""Converts one NC line with the Python binding: python example.py LINE [RUN_FOLDER]."""
import os
import sys

import torvix  # bindings/python/torvix.py, on PYTHONPATH or beside this script

line = sys.argv[1] if len(sys.argv) > 1 else "N10 DRL22(10,0,2,-15)"
if len(sys.argv) > 2:
    os.chdir(sys.argv[2])  # the library reads ..\user, ..\oem, ... from here
try:
    block = torvix.convert(line)
except torvix.TorvixError as failure:
    sys.exit(str(failure))
print(block.text, end="")
print("; %d lines, entry %d" % (block.line_count, block.entry))
torvix.cleanup()
