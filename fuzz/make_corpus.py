#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

The seeds are the fixture panel of the fuzz targets, the lines and texts of
the unit tests' tables, and a few hostile variants (CR-only line ends, no
final line end, NUL bytes, over-long lines).  Run it again after changing
the fixture; the files it writes are kept in the repository.
"""
import os

SEP = b"\n@@@@\n"  # the separator of fuzz_support.h
HERE = os.path.dirname(os.path.abspath(__file__))

WIZARD = b"[KOV_CycleWizard]\nINI_1=cycles.ini\n"
DH = b"[DHSTART]\nkovhome=..\\data\n"
CYCLES = (b"[CYC12]\nString=G17 G90\nMname=MASK12\nDir=masks\nDname=cyc.com\n"
          b"Output=OUT1\nVersion=0\nAnzp=4\nCode_typ=1\n\n"
          b"[POCKET3]\nMname=MASKP3\nDir=masks\nDname=cyc.com\nOutput=OUTP\n"
          b"Version=2\nAnzp=3\n")
MASK = (b"; mask definitions\n"
        b"//M(MASK12/Bohren/)\nDEF P1=(1,2), P2\nDEF P3,\n    P4\n//END\n"
        b"OUTPUT(OUT1)\n  CYC12(P1,P2,P3,P4)\nEND_OUTPUT\n"
        b"//M(MASKP3/Tasche/)\nDEF A(2)=(1), B, C\nDEF D(3)\n//END\n"
        b"OUTPUT(OUTP,2)\n  POCKET3(A,\"\"\"B\"\"\",C)\nEND_OUTPUT\n")
REF = (b"iEntry = 5\n;NCG#MASK12#\\masks\\cyc.com#OUT1#*NCG;*RO*;*HD*\n"
       b";#####*NCG;*RO*;*HD*\nG17 G90\nCYC12(,,,)\n;#END#*NCG;*RO*;*HD*\n\n"
       b"iEntry = 4\n;NCG#MASKP3#\\masks\\cyc.com#OUTP#2#*NCG;*RO*;*HD*\n"
       b";####*NCG;*RO*;*HD*\nPOCKET3(,\"\",)\n;#END#*NCG;*RO*;*HD*\n\n")
FAILED_REF = b"iEntry = 0\nCYC12()\n\n"

LINES = [
    b"N10 CYC12(10,0,2,-5)", b"N10 cyc12( 1, 2 ) ;depth", b"N20 MCALL CYC12(1,2)",
    b"N20MCALL CYC12(1)", b"N10 X5 CYC12(1)", b"/N30CYC12(1)", b":40 CYC12()",
    b"CYC12(", b"CYC12(1,2", b"N10 CYC12", b"; CYC12(1)", b"NUT3(1)", b"N10/1CYC12(1)",
    b"CYC12(1) X10", b"CYC12(1,\n2)", b"POCKET3(1,\"a\",3)", b"POCKET3()", b"CYC12(1,,3)",
    b"CYC12(1,2,3,4,5,6)", b"CYC12(1,SIN(30),2)", b"   ", b"",
    # Values as written: strings with blanks, commas, ";" and ")", nested
    # parentheses, an unterminated string and an unclosed nested call.
    b"N10 CYC12(\"A B\",1)", b"N10 CYC12(\"A,B\",1) ;x", b"N10 CYC12(\"A;B\",1) ;note",
    b"CYC12(ATAN2(1,2),1,2,3,4,5,6)", b"N20 CYC12(R1*(2+3),4)", b"CYC12(SIN(30)",
    b"N10 CYC12(1,(2),3)M3(4)", b"CYC12(\"x)\",\"a\tb\")", b"CYC12(\"A", b"POCKET3(\"a b\",(1))",
]


def crlf(text, end):
    return text.replace(b"\n", end)


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


def main():
    # Line readers: capacity selector byte, then the text.
    for i, (selector, text) in enumerate([
            (3, b"abcdef\nxy"), (0xFE, b"ab\r\ncd\n\nef"), (2, b"a1;b2"), (3, b"a1;b2"),
            (15, b" a b ; c\nd"), (0xFF, MASK), (0xFF, crlf(MASK, b"\r")), (7, b"\r\r\n\n\r"),
            (0xFE, b"x" * 600 + b"\ny"), (5, b"ab\x00cd\n")]):
        write("fuzz_line_reader", "seed_%02d" % i, bytes([selector]) + text)

    # INI values: section, key, text.
    ini = [(b"CYC12", b"Mname", CYCLES), (b"POCKET3", b"Anzp", CYCLES),
           (b"DHSTART", b"kovhome", DH), (b"KOV_CycleWizard", b"INI_1", WIZARD),
           (b"S", b"K", b"[ s ] ;c\n k = \"a b\" ;x\n"), (b"S", b"K", b"[S]\nK\nK=1\n"),
           (b"S", b"K", b"[S]\n[S]\nK=1\n"), (b"S", b"K", b"[S\nK=\"\"\n"),
           (b"S", b"K", b"[S]\nK=" + b"v" * 300 + b"\n"),
           (b"S", b"K", b"[S]\r\rK=a=b;c\r"), (b"CYC12", b"Anzp", crlf(CYCLES, b"\r\n"))]
    for i, (section, key, text) in enumerate(ini):
        write("fuzz_ini_value", "seed_%02d" % i, section + SEP + key + SEP + text)

    # DEF count: mask name, version, mask text.
    defs = [(b"MASK12", b"0", MASK), (b"MASKP3", b"2", MASK), (b"MASKP3", b"1", MASK),
            (b"A", b"2", b"//M(A/x)\nDEF A(2)=(1,2)\nDEF B(2),C=(1,2)\nDEF D(2) =(1,2), E\nx\n"),
            (b"A", b"0", b"//M(A)\nDEF A, ;comment\nB\nDEF A(2\n"),
            (b"MASK 12", b"0", b"//M(MASK12/x)\ndef v1,v2\n"),
            (b"A", b"2147483647", b"//M(A)\nDEF A(99999999999), B(-1)\n"),
            (b"A", b"0", b"//M(A)\nDEF " + b"V," * 300 + b"\n")]
    for i, (mname, version, text) in enumerate(defs):
        write("fuzz_def_count", "seed_%02d" % i, mname + SEP + version + SEP + text)

    # Reference search and merge: line, reference text.
    refs = [(b"N10 CYC12(1,2)", REF), (b"CYC12(1,SIN(30),2)", REF), (b"CYC12()", FAILED_REF),
            (b"CYC12(\"A,B\",ATAN2(1,2),3,4,5)", REF), (b"CYC12(1,2)M3(4)", REF),
            (b"POCKET3(7)", REF), (b"cyc12(1,,3)", crlf(REF, b"\r")),
            (b"CYC12(1)", b";NCG#X\ncyc12(10,0,2,-5)\n;#END#*NCG;*RO*;*HD*\n"),
            (b"CYC12(1)", b"iEntry = 99999999999\n;NCG#\n" + b"X" * 300 + b"\nCYC12(1)\n")]
    for i, (line, text) in enumerate(refs):
        write("fuzz_reference_block", "seed_%02d" % i, line + SEP + text)

    for i, line in enumerate(LINES + [b"X" * 127 + b" CYC12(1)", b"CYC12(" + b"1," * 300]):
        write("fuzz_line_analysis", "seed_%02d" % i, line)
        write("fuzz_cycle_input", "seed_%02d" % i, line)
        # The same line with the other trace setting (odd length: trace on).
        write("fuzz_cycle_input", "seed_%02d_t" % i, line + b" ")

    panels = [
        [WIZARD, CYCLES, DH, MASK, REF, b"N10 CYC12(1,2)"],
        [WIZARD, CYCLES, DH, MASK, REF, b"POCKET3(1,\"a\")"],
        [WIZARD, CYCLES, b"", MASK, FAILED_REF, b"CYC12()"],
        [crlf(WIZARD, b"\r"), crlf(CYCLES, b"\r"), crlf(DH, b"\r"), crlf(MASK, b"\r"),
         crlf(REF, b"\r"), b"N10 CYC12(1)"],
        [WIZARD.rstrip(), CYCLES.rstrip(), DH.rstrip(), MASK.rstrip(), REF.rstrip(),
         b"CYC12(1,2,3,4,5)"],
        [WIZARD, CYCLES.replace(b"Anzp=4", b"Anzp=99999999999"), DH, MASK, REF, b"CYC12(1)"],
        [WIZARD, CYCLES.replace(b"Dir=masks", b"Dir=masks\x00"), DH, MASK, REF, b"CYC12(1)"],
        [WIZARD, CYCLES, DH, MASK, REF, b"N10 CYC12(\"A, B;C\",SIN(1,2)) ;x"],
    ]
    # Larger panels for the accelerations: many sections (the section
    # index), names repeated in other cases and in both files (the name
    # hash), and many listed files (the direct slots).
    many = b"".join(b"[CYC%d]\nMname=MASK12\nDir=masks\nDname=cyc.com\nOutput=OUT1\n"
                    b"Version=0\nAnzp=4\n\n" % n for n in range(40))
    repeated = many + many.lower() + CYCLES + CYCLES.replace(b"[CYC12]", b"[cyc12]")
    listed = b"[KOV_CycleWizard]\n" + b"".join(
        b"INI_%d=%s\n" % (n, b"cycles.ini" if n % 3 == 0 else b"more%d.ini" % n)
        for n in range(1, 25))
    panels += [
        [WIZARD, repeated, DH, MASK, REF, b"N10 CYC12(1,2)"],
        [listed, repeated, DH, MASK, REF, b"CYC39(1)"],
    ]
    # Every file saved with a UTF-8 byte-order mark, and a file of the mark
    # alone.
    bom = b"\xef\xbb\xbf"
    panels += [
        [bom + WIZARD, bom + CYCLES, bom + DH, bom + MASK, bom + REF, b"N10 CYC12(1,2)"],
        [WIZARD, CYCLES, bom, MASK, bom + bom + REF, b"CYC12(\"A B\")"],
    ]
    for i, parts in enumerate(panels):
        data = SEP.join(parts)
        for target in ("fuzz_panel", "fuzz_acceleration"):
            write(target, "seed_%02d" % i, data)
            # One more byte flips the trace setting (odd length: trace on).
            write(target, "seed_%02d_t" % i, data + b" ")


if __name__ == "__main__":
    main()
