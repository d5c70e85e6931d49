"""Python binding of the torvix library (ctypes, no compiled part).

On Windows it loads the 32-bit torvix.dll with WinDLL (stdcall; a 32-bit
Python is needed); on Linux libtorvix.so with CDLL.  Every result text is
given back to the library before a call returns.

    import torvix
    block = torvix.convert("N10 DRL22(10,0,2,-15)")     # run in the panel's run folder
    print(block.text, block.entry, block.line_count)
    torvix.genref("ref.dat")
    block = torvix.convert("N10 DRL22(1)", ref_file="ref.dat")
    torvix.cleanup()

The library reads the panel's configuration relative to the current folder
(..\\user, ..\\oem, ...): change into the panel's run folder first.  The
library itself makes calls from several threads run one after another, so
a Library object (and the module's functions) may be used from any thread,
and several Library objects at once; the module keeps no lock around the
library's calls.

The library is found through TORVIX_LIBRARY (a path; a relative one is
taken from the folder that was current when this module was imported), else
beside this module, else by its plain name: on Windows torvix.dll in the
program's folder, the system folders or a folder added with
os.add_dll_directory (Python 3.8 and later search neither PATH nor the
current folder for it); on Linux libtorvix.so.1 on the loader's path (for
example LD_LIBRARY_PATH).

Texts: convert() and genref() pass 8-bit text in the library's code page
(the system ANSI code page on Windows, Windows-1252 on Linux); a character
that has no byte there raises CodePageError.  convert_wide() passes UTF-16,
which the library itself turns into the code page: such a character becomes
a look-alike ("（" becomes "(") or "?", as the library's wide export does.
"""

import collections
import ctypes
import os
import sys
import threading

__all__ = ["Library", "Block", "TorvixError", "CodePageError", "convert", "convert_wide",
           "genref", "cleanup", "default_library_path", "STATUS_NAMES"]

# The library's status codes (torvix.h, prefix TORVIX_STATUS_ left out).
STATUS_NAMES = {
    0: "OK",
    -1: "FILE_NOT_FOUND",
    1: "READ_FAILED",
    123: "OUTPUT_BLOCK_NOT_FOUND",
    456: "CALL_LINE_NOT_FOUND",
    789: "DEF_COUNT_MISMATCH",
    800: "MASK_NOT_FOUND",
    837: "NO_MEMORY",
    1003: "BAD_ARGUMENT",
    1111: "FILE_BUFFER_FAILED",
    2000: "NO_CYCLE_IN_INPUT",
    2001: "NOT_FOUND",
    2002: "DESCRIPTION_FAULTY",
    2003: "TEXT_TOO_LONG",
    2004: "WRITE_FAILED",
}

Block = collections.namedtuple("Block", ["text", "entry", "line_count"])
Block.__doc__ = "A cycle-support block: its text, its iEntry value and its number of lines."


class TorvixError(Exception):
    """A call of the library failed; status is its status code."""

    def __init__(self, function, status):
        self.function = function
        self.status = status
        name = STATUS_NAMES.get(status, "unknown status")
        super().__init__("%s: status %d %s" % (function, status, name))


class CodePageError(ValueError):
    """A character of a text has no byte in the library's code page (convert, genref)."""


_WINDOWS = sys.platform == "win32"
_HERE = os.path.dirname(os.path.abspath(__file__))
# A relative TORVIX_LIBRARY names a file from here, also after a chdir.
_START_FOLDER = os.getcwd()


def default_library_path(environ=os.environ, windows=_WINDOWS):
    """The library that Library() loads: TORVIX_LIBRARY, else the file beside
    this module, else the plain name for the system's own search."""
    name = "torvix.dll" if windows else "libtorvix.so.1"
    configured = environ.get("TORVIX_LIBRARY")
    if configured:
        return os.path.join(_START_FOLDER, configured)
    beside = os.path.join(_HERE, name)
    return beside if os.path.exists(beside) else name


class Library:
    """One loaded torvix library (path: its file; None: default_library_path())."""

    def __init__(self, path=None):
        if path is None:
            path = default_library_path()
        if _WINDOWS:
            if ctypes.sizeof(ctypes.c_void_p) != 4:
                raise OSError("torvix.dll is a 32-bit DLL: use a 32-bit Python")
            self._dll = ctypes.WinDLL(str(path))
            oleaut32 = ctypes.WinDLL("oleaut32")
            # 8-bit texts are in the system ANSI code page.
            self._encoding = "mbcs"
        else:
            self._dll = ctypes.CDLL(str(path))
            oleaut32 = self._dll  # libtorvix.so brings its own OLE string functions
            # The Linux library's ANSI code page is Windows-1252.
            self._encoding = "cp1252"
        dll = self._dll
        int32_p = ctypes.POINTER(ctypes.c_int32)
        wide_p = ctypes.POINTER(ctypes.c_uint16)
        self._set_cycle = self._declare(dll.SetCycleForWizard, ctypes.c_char_p, ctypes.c_char_p,
                                        ctypes.POINTER(ctypes.c_void_p), int32_p, int32_p)
        self._vb_cycle = self._declare(dll.VbCycleForWizard, wide_p,
                                       ctypes.POINTER(ctypes.c_void_p), int32_p, int32_p)
        self._mem_free = self._declare(dll.MemCycleForWizardFree, ctypes.POINTER(ctypes.c_void_p))
        self._gen_ref = self._declare(dll.GenRefDatForWizard, ctypes.c_char_p)
        self._cleanup = self._declare(dll.CleanupAllDllMemory)
        self._sys_string_len = oleaut32.SysStringLen
        self._sys_string_len.argtypes = [ctypes.c_void_p]
        self._sys_string_len.restype = ctypes.c_uint
        self._sys_free_string = oleaut32.SysFreeString
        self._sys_free_string.argtypes = [ctypes.c_void_p]
        self._sys_free_string.restype = None

    @staticmethod
    def _declare(function, *argtypes):
        function.argtypes = list(argtypes)
        function.restype = ctypes.c_int32
        return function

    def _text(self, value, what):
        """VALUE as the library's 8-bit text; a zero byte would cut it, so it is refused."""
        if isinstance(value, (bytes, bytearray)):
            data = bytes(value)
        else:
            data = self._encode(str(value), what)
        if b"\0" in data:
            raise ValueError("%s holds a zero byte" % what)
        return data

    def _encode(self, text, what):
        try:
            return text.encode(self._encoding)
        except UnicodeEncodeError as failure:
            raise CodePageError("%s holds %r (position %d), which the code page %s lacks; "
                                "convert_wide() takes it as a look-alike"
                                % (what, failure.object[failure.start], failure.start,
                                   self._encoding)) from failure

    def _path(self, path):
        """PATH as the library opens it (ANSI on Windows, the file system's bytes on Linux)."""
        if isinstance(path, (bytes, bytearray)):
            data = bytes(path)
        elif _WINDOWS:
            data = self._encode(os.fspath(path), "the file name")
        else:
            data = os.fsencode(path)
        if b"\0" in data:
            raise ValueError("the file name holds a zero byte")
        return data

    def convert(self, line, ref_file=None):
        """Converts LINE with SetCycleForWizard, from REF_FILE when given; returns a Block."""
        line_bytes = self._text(line, "the line")
        ref_bytes = None if ref_file is None else self._path(ref_file)
        result = ctypes.c_void_p()
        entry = ctypes.c_int32(0)
        lines = ctypes.c_int32(0)  # the reference path adds to it
        status = self._set_cycle(ref_bytes, line_bytes, ctypes.byref(result),
                                 ctypes.byref(entry), ctypes.byref(lines))
        try:
            if status != 0:
                raise TorvixError("SetCycleForWizard", status)
            text = ctypes.string_at(result.value).decode(self._encoding)
        finally:
            self._mem_free(ctypes.byref(result))
        return Block(text, entry.value, lines.value)

    def convert_wide(self, line):
        """Converts LINE with VbCycleForWizard (UTF-16 in, OLE Automation string out)."""
        if "\0" in line:
            raise ValueError("the line holds a zero character")
        units = line.encode("utf-16-le")
        buffer = (ctypes.c_uint16 * (len(units) // 2 + 1)).from_buffer_copy(units + b"\0\0")
        result = ctypes.c_void_p()
        entry = ctypes.c_int32(0)
        lines = ctypes.c_int32(0)
        status = self._vb_cycle(buffer, ctypes.byref(result), ctypes.byref(entry),
                                ctypes.byref(lines))
        try:
            if status != 0:
                raise TorvixError("VbCycleForWizard", status)
            if not result.value:
                text = ""
            else:
                length = self._sys_string_len(result.value)
                text = ctypes.string_at(result.value, 2 * length).decode("utf-16-le")
        finally:
            if result.value:
                self._sys_free_string(result.value)
        return Block(text, entry.value, lines.value)

    def genref(self, ref_file):
        """Writes the reference file REF_FILE with GenRefDatForWizard."""
        path = self._path(ref_file)
        status = self._gen_ref(path)
        if status != 0:
            raise TorvixError("GenRefDatForWizard", status)

    def cleanup(self):
        """Releases every table the library keeps between calls (CleanupAllDllMemory)."""
        self._cleanup()


_default = None
# The module's own state: the default Library is made once, by the first
# thread that needs it.
_default_lock = threading.Lock()


def _library():
    global _default
    with _default_lock:
        if _default is None:
            _default = Library()
        return _default


def convert(line, ref_file=None):
    """Converts LINE with the default library; see Library.convert."""
    return _library().convert(line, ref_file)


def convert_wide(line):
    """Converts LINE through the wide export with the default library."""
    return _library().convert_wide(line)


def genref(ref_file):
    """Writes a reference file with the default library."""
    _library().genref(ref_file)


def cleanup():
    """Empties the default library's tables."""
    _library().cleanup()
