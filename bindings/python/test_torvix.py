"""Tests of the Python binding against the built library and the example panel.

TORVIX_LIBRARY names the library (libtorvix.so or torvix.dll); TORVIX_PANEL
the panel folder (default: examples/panel of the source tree)."""

import ctypes
import os
import tempfile
import unittest

import torvix

HERE = os.path.dirname(os.path.abspath(__file__))
PANEL = os.environ.get("TORVIX_PANEL", os.path.join(HERE, "..", "..", "examples", "panel"))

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


if __name__ == "__main__":
    unittest.main()
