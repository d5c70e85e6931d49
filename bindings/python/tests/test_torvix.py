"""Tests of the Python binding against the built library and the example panel.

They test the torvix module that Python imports: the source tree's or the
package's when its folder is on PYTHONPATH, the installed copy after pip
install.  TORVIX_LIBRARY names the library (libtorvix.so.1 or torvix.dll);
TORVIX_PANEL the panel folder (default: examples/panel of the source tree or
of the package)."""

import ctypes
import os
import tempfile
import threading
import unittest

import torvix

HERE = os.path.dirname(os.path.abspath(__file__))
PANEL = os.environ.get("TORVIX_PANEL",
                       os.path.join(HERE, "..", "..", "..", "examples", "panel"))

DRL22_BLOCK = (";NCG#DRILL#\\drill\\drilling.com#DRILL#*NCG;*RO*;*HD*\n"
               ";#######*NCG;*RO*;*HD*\n"
               "G17 G90 G94 ;working plane XY, absolute, feed per minute\n"
               "N10 DRL22(10,0,2,-15,,)\n"
               ";#END#*NCG;*RO*;*HD*\n")


class BindingTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.library = torvix.Library()
        cls.previous_folder = os.getcwd()
        # The library reads the configuration relative to the run folder.
        os.chdir(os.path.join(PANEL, "run"))

    @classmethod
    def tearDownClass(cls):
        cls.library.cleanup()
        os.chdir(cls.previous_folder)

    def test_both_exports_give_the_block(self):
        for convert in (self.library.convert, self.library.convert_wide):
            with self.subTest(convert=convert.__name__):
                self.assertEqual(convert("N10 DRL22(10,0,2,-15)"),
                                 torvix.Block(DRL22_BLOCK, 4, 5))

    def test_non_ascii_text_survives_both_ways(self):
        # "€" is one byte (0x80) in the library's code page.
        line = 'N10 DRL22(10,0,2,-15,"€ä")'
        narrow = self.library.convert(line)
        self.assertIn('"€ä"', narrow.text)
        self.assertEqual(self.library.convert_wide(line), narrow)

    def test_failures_raise_with_their_status(self):
        cases = [
            ("unknown cycle", "N10 NOPE12(1)", 2001),
            ("empty line", "", 2000),
            ("no parenthesis", "N10 DRL22", 2000),
            ("faulty description", "N10 PKT33(1)", 789),
            ("line over 511 bytes", "N10 DRL22(" + "1," * 300 + "1)", 2003),
        ]
        for name, line, status in cases:
            for convert in (self.library.convert, self.library.convert_wide):
                with self.subTest(case=name, convert=convert.__name__):
                    with self.assertRaises(torvix.TorvixError) as raised:
                        convert(line)
                    self.assertEqual(raised.exception.status, status)

    def test_character_outside_the_code_page(self):
        # The 8-bit way cannot pass it and says so; the wide way passes it to
        # the library, which takes the fullwidth parenthesis for "(".
        with self.assertRaises(torvix.CodePageError) as raised:
            self.library.convert("N10 DRL22\uff0810,0,2,-15)")
        self.assertIsInstance(raised.exception, ValueError)
        self.assertIn("position 9", str(raised.exception))
        self.assertEqual(self.library.convert_wide("N10 DRL22\uff0810,0,2,-15)"),
                         torvix.Block(DRL22_BLOCK, 4, 5))

    def test_zero_byte_is_refused_before_the_call(self):
        # A zero byte would silently cut the line.
        for convert in (self.library.convert, self.library.convert_wide):
            with self.subTest(convert=convert.__name__):
                with self.assertRaises(ValueError):
                    convert("N10 DRL22(1)\0N20 MIL31(2)")

    def test_reference_file_round_trip(self):
        with tempfile.TemporaryDirectory() as folder:
            ref_file = os.path.join(folder, "ref.dat")
            self.library.genref(ref_file)
            self.assertEqual(self.library.convert("N10 DRL22(10,0,2,-15)", ref_file=ref_file),
                             torvix.Block(DRL22_BLOCK, 4, 5))
            with self.assertRaises(torvix.TorvixError) as raised:
                self.library.convert("N10 NOPE12(1)", ref_file=ref_file)
            self.assertEqual(raised.exception.status, 2002)
        with self.assertRaises(torvix.TorvixError) as raised:
            self.library.genref(os.path.join(PANEL, "no such folder", "ref.dat"))
        self.assertEqual(raised.exception.status, 2004)

    def test_every_result_is_given_back(self):
        """Each text the library hands out goes back through its own release function."""
        library = torvix.Library()
        released = []
        real_free, real_sys_free = library._mem_free, library._sys_free_string

        def mem_free(slot):
            pointer = ctypes.cast(slot, ctypes.POINTER(ctypes.c_void_p)).contents.value
            released.append(("8-bit", pointer))
            return real_free(slot)

        def sys_free(pointer):
            released.append(("wide", pointer))
            real_sys_free(pointer)

        library._mem_free, library._sys_free_string = mem_free, sys_free
        library.convert("N10 DRL22(10,0,2,-15)")
        library.convert_wide("N10 DRL22(10,0,2,-15)")
        self.assertEqual([kind for kind, _ in released], ["8-bit", "wide"])
        self.assertTrue(all(pointer for _, pointer in released), released)
        released.clear()
        with self.assertRaises(torvix.TorvixError):
            library.convert("N10 NOPE12(1)")
        # A failed call hands out no text: the slot given back is empty.
        self.assertEqual(released, [("8-bit", None)])

    def test_two_library_objects_from_eight_threads(self):
        """Objects hold no shared lock: the library itself keeps overlapping calls apart."""
        libraries = [torvix.Library(), torvix.Library()]
        failures = []

        def work(index):
            library = libraries[index % 2]
            for round_number in range(40):
                try:
                    expected = torvix.Block(DRL22_BLOCK, 4, 5)
                    got = (library.convert("N10 DRL22(10,0,2,-15)") if index % 3 else
                           library.convert_wide("N10 DRL22(10,0,2,-15)"))
                    if got != expected:
                        failures.append((index, round_number, got))
                    if round_number % 10 == 5:
                        library.cleanup()
                except torvix.TorvixError as error:
                    failures.append((index, round_number, error.status))

        threads = [threading.Thread(target=work, args=(index,)) for index in range(8)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        self.assertEqual(failures, [])


class LibraryPathTest(unittest.TestCase):
    def test_default_library_path(self):
        start = torvix._START_FOLDER
        cases = [
            # environment, Windows, the path to load
            ({"TORVIX_LIBRARY": "/opt/torvix/lib/libtorvix.so.1"}, False,
             "/opt/torvix/lib/libtorvix.so.1"),
            # A relative path is taken from the folder of the import, not
            # from a folder the program changed to later.
            ({"TORVIX_LIBRARY": os.path.join("lib", "libtorvix.so.1")}, False,
             os.path.join(start, "lib", "libtorvix.so.1")),
            # Without TORVIX_LIBRARY: the plain name, which the system
            # searches (no file lies beside the module in the source tree).
            ({}, False, "libtorvix.so.1"),
            ({}, True, "torvix.dll"),
        ]
        for environ, windows, expected in cases:
            with self.subTest(environ=environ, windows=windows):
                self.assertEqual(torvix.default_library_path(environ, windows), expected)

    def test_library_beside_the_module_comes_before_the_plain_name(self):
        with tempfile.TemporaryDirectory() as folder:
            beside = os.path.join(folder, "torvix.dll")
            open(beside, "wb").close()
            previous, torvix._HERE = torvix._HERE, folder
            try:
                self.assertEqual(torvix.default_library_path({}, True), beside)
            finally:
                torvix._HERE = previous


if __name__ == "__main__":
    unittest.main()
