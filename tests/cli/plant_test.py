"""Mistakes planted one at a time in the example panel, as configurers make them.

The example panel with PKT33 mended (Anzp=8) checks clean.  Each row below
plants one mistake in a copy of it; `torvix check --format json` must report
the expected rule with its severity and position, and exit with the
expected status.  Then the row's literal fix (what the finding tells to do)
is applied to the planted copy: check must find nothing, and every cycle's
block, with and without values, must be the block of the panel the
configurer meant (the mended panel, or the mended panel with the row's
intended change made correctly).

    plant_test.py WORK PANEL -- TOOL [EMULATOR...]
"""
import concurrent.futures
import json
import os
import shutil
import subprocess
import sys

# The lines converted after a fix: every cycle of the example panel, as
# reference generation calls it and with values.
LINES = [
    "MIL31()", "PKT32()", "PKT33()", "GRV34()", "DRL22()", "DRL21()", "DRL23()", "TAP24()",
    "N10 DRL21(10,0,2,-5,0.5)", "N20 DRL22(10,0,2,-15)", "N30 DRL23(10,0,2,-60,-10,5,1)",
    "N40 TAP24(10,0,2,-12,1.5,3,1)", "N50 MIL31(10,0,2,-1,0,0,100,50,99)",
    "N60 PKT32(\"T7\",10,0,2,-8)", "N70 PKT33(\"T1\",10,0,2,-8,20,0,0)", "N80 GRV34(,0,2,-5,30,8)",
]

LONG_TEXT = "G17 ;" + "x" * 300

# A copy of DRL21's section under the name of DRL23, which oem\cycdrill.ini
# describes: listed first, it is the one the library takes.
STRAY_DRL23 = (b"[DRL23]\nMname=CENTRE\nDir=drill\nDname=drilling.com\nOutput=CENTRE\n"
               b"Anzp=5\n\n")


def replace(old, new, count=1):
    """An edit that replaces the first count occurrences of old (bytes)."""
    def edit(data):
        if old not in data:
            raise AssertionError(f"{old!r} not in the file")
        return data.replace(old, new, count)
    return edit


def insert_before(marker, new):
    return replace(marker, new + marker)


def to_utf16(data):
    return b"\xff\xfe" + data.decode("cp1252").encode("utf-16-le")


def from_utf16(data):
    return data.decode("utf-16").encode("cp1252")


def utf8_to_1252(data):
    return data.decode("utf-8").encode("cp1252")


# Each row: name (what it proves), the file and edit of the plant, the
# expected finding (rule, severity, file, line, column; None where the
# finding has none), the exit status, a phrase of the finding's fix, the
# fix as an edit of the planted copy, and the configurer's intended change
# made correctly (applied to the mended panel), if any.
PLANTS = [
    dict(name="description_file_saved_as_utf16_loses_its_four_cycles",
         file="user/cycmill.ini", edit=to_utf16,
         expect=("T209", "error", "user/cycmill.ini", 1, 1), exit=1,
         phrase="save it in the ANSI code page (Windows-1252)",
         fix=[("user/cycmill.ini", from_utf16)]),
    dict(name="wizard_ini_saved_as_utf16_lists_nothing",
         file="oem/wizard.ini", edit=to_utf16,
         expect=("T209", "error", "oem/wizard.ini", 1, 1), exit=1,
         phrase="save it in the ANSI code page (Windows-1252)",
         fix=[("oem/wizard.ini", from_utf16)]),
    dict(name="zero_byte_hides_the_sections_after_it",
         file="user/cycmill.ini", edit=insert_before(b"[PKT33]", b"\0"),
         expect=("T210", "error", "user/cycmill.ini", 22, 1), exit=1,
         phrase="remove the zero byte", fix=[("user/cycmill.ini", replace(b"\0", b""))]),
    dict(name="section_header_without_its_bracket_loses_the_cycle",
         file="oem/cycdrill.ini", edit=replace(b"[DRL23]", b"DRL23]"),
         expect=("T304", "error", "oem/cycdrill.ini", 28, 1), exit=1,
         phrase="write [DRL23] at the start of the line",
         fix=[("oem/cycdrill.ini", replace(b"DRL23]", b"[DRL23]"))]),
    dict(name="a_byte_before_the_bracket_hides_the_section",
         file="oem/cycdrill.ini", edit=replace(b"[DRL23]", b"\xa0[DRL23]"),
         expect=("T304", "error", "oem/cycdrill.ini", 28, 1), exit=1,
         phrase="write [DRL23] at the start of the line",
         fix=[("oem/cycdrill.ini", replace(b"\xa0[DRL23]", b"[DRL23]"))]),
    dict(name="a_byte_order_mark_inside_the_file_hides_the_section",
         file="oem/cycdrill.ini", edit=replace(b"[DRL23]", b"\xef\xbb\xbf[DRL23]"),
         expect=("T304", "error", "oem/cycdrill.ini", 28, 1), exit=1,
         phrase="write [DRL23] at the start of the line",
         fix=[("oem/cycdrill.ini", replace(b"\xef\xbb\xbf[DRL23]", b"[DRL23]"))]),
    dict(name="misspelt_list_section_loses_the_files_it_lists",
         file="oem/wizard.ini", edit=replace(b"[KOV_CycleWizard]", b"[KOV_CycleWizzard]"),
         expect=("T211", "error", "oem/wizard.ini", 4, 1), exit=1,
         phrase="write [KOV_CycleWizard]",
         fix=[("oem/wizard.ini", replace(b"[KOV_CycleWizzard]", b"[KOV_CycleWizard]"))]),
    dict(name="list_key_in_lower_case_loses_the_file",
         file="user/wizard.ini", edit=replace(b"INI_1 = cycmill", b"ini_1 = cycmill"),
         expect=("T204", "error", "user/wizard.ini", 4, 1), exit=1,
         phrase="write INI_1 for ini_1",
         fix=[("user/wizard.ini", replace(b"ini_1 = cycmill", b"INI_1 = cycmill"))]),
    dict(name="list_line_without_equals_loses_the_file",
         file="user/wizard.ini", edit=replace(b"INI_1 = cycmill", b"INI_1 cycmill"),
         expect=("T204", "error", "user/wizard.ini", 4, 1), exit=1,
         phrase="write INI_1=cycmill.ini",
         fix=[("user/wizard.ini", replace(b"INI_1 cycmill", b"INI_1=cycmill"))]),
    dict(name="misspelt_string_key_loses_the_text_line",
         file="user/cycdrill.ini", edit=replace(b"String=", b"Sting="),
         expect=("T305", "warning", "user/cycdrill.ini", 5, 1), exit=0,
         phrase="write String for Sting",
         fix=[("user/cycdrill.ini", replace(b"Sting=", b"String="))]),
    dict(name="misspelt_code_typ_changes_the_entry_value",
         file="user/cycmill.ini", edit=replace(b"Code_typ=1", b"Code_type=1"),
         expect=("T305", "warning", "user/cycmill.ini", 20, 1), exit=0,
         phrase="write Code_typ for Code_type",
         fix=[("user/cycmill.ini", replace(b"Code_type=1", b"Code_typ=1"))]),
    dict(name="misspelt_version_points_at_its_line_not_at_anzp",
         file="user/cycmill.ini", edit=replace(b"Version=1", b"Versoin=1"),
         expect=("T104", "error", "user/cycmill.ini", 18, 1), exit=1,
         phrase="write Version for Versoin",
         fix=[("user/cycmill.ini", replace(b"Versoin=1", b"Version=1"))]),
    dict(name="misspelt_required_key_points_at_its_line",
         file="oem/cycdrill.ini", edit=replace(b"Mname=CENTRE", b"Mnam=CENTRE"),
         expect=("T102", "error", "oem/cycdrill.ini", 12, 1), exit=1,
         phrase="write Mname for Mnam",
         fix=[("oem/cycdrill.ini", replace(b"Mnam=CENTRE", b"Mname=CENTRE"))]),
    dict(name="empty_first_key_line_decides_over_a_later_one",
         file="oem/cycdrill.ini", edit=replace(b"Anzp=5", b"Anzp=\nAnzp=5"),
         expect=("T102", "error", "oem/cycdrill.ini", 16, 1), exit=1,
         phrase="give line 16 the value, or remove it",
         fix=[("oem/cycdrill.ini", replace(b"Anzp=\n", b""))]),
    dict(name="key_line_without_equals_points_at_it",
         file="oem/cycdrill.ini", edit=replace(b"Output=CENTRE", b"Output CENTRE"),
         expect=("T102", "error", "oem/cycdrill.ini", 15, 1), exit=1,
         phrase="write Output=CENTRE",
         fix=[("oem/cycdrill.ini", replace(b"Output CENTRE", b"Output=CENTRE"))]),
    dict(name="second_line_of_a_key_is_never_read",
         file="oem/cycdrill.ini", edit=replace(b"Anzp=5\n", b"Anzp=5\nAnzp=6\n"),
         expect=("T307", "warning", "oem/cycdrill.ini", 17, 1), exit=0,
         phrase="remove one of the two Anzp lines",
         fix=[("oem/cycdrill.ini", replace(b"Anzp=5\nAnzp=6\n", b"Anzp=5\n"))]),
    dict(name="code_typ_in_words_is_read_as_zero",
         file="user/cycmill.ini", edit=replace(b"Version=1\nAnzp=9\nCode_typ=1", b"Version=1\nAnzp=9\nCode_typ=yes"),
         expect=("T308", "warning", "user/cycmill.ini", 20, 1), exit=0,
         phrase="write the number in digits",
         fix=[("user/cycmill.ini", replace(b"Code_typ=yes", b"Code_typ=1"))]),
    dict(name="string_longer_than_the_library_stores_is_cut",
         file="user/cycdrill.ini",
         edit=replace(b"String=G17 G90 G94 ;working plane XY, absolute, feed per minute",
                      b"String=" + LONG_TEXT.encode()),
         expect=("T306", "warning", "user/cycdrill.ini", 5, 1), exit=0,
         phrase="shorten the value to 255 characters",
         fix=[("user/cycdrill.ini", replace(LONG_TEXT.encode(), LONG_TEXT[:255].encode()))],
         meant=[("user/cycdrill.ini",
                 replace(b"String=G17 G90 G94 ;working plane XY, absolute, feed per minute",
                         b"String=" + LONG_TEXT[:255].encode()))]),
    dict(name="header_written_with_blanks_is_pointed_at",
         file="data/drill/drilling.com", edit=replace(b"OUTPUT(CENTRE)", b"OUTPUT( CENTRE )"),
         expect=("T105", "error", "data/drill/drilling.com", 13, 1), exit=1,
         phrase="write OUTPUT(CENTRE)",
         fix=[("data/drill/drilling.com", replace(b"OUTPUT( CENTRE )", b"OUTPUT(CENTRE)"))]),
    dict(name="header_right_after_the_def_lines_is_used_up",
         file="data/drill/drilling.com", edit=replace(b"//END\nOUTPUT(CENTRE)", b"OUTPUT(CENTRE)"),
         expect=("T105", "error", "data/drill/drilling.com", 12, 1), exit=1,
         phrase="put the line //END between the DEF lines and it",
         fix=[("data/drill/drilling.com", replace(b"OUTPUT(CENTRE)", b"//END\nOUTPUT(CENTRE)"))]),
    dict(name="def_line_without_its_continuation_comma_points_at_it",
         file="data/drill/drilling.com",
         edit=replace(b'RFP=(R//0/"Reference plane"),\n    SDIS', b'RFP=(R//0/"Reference plane")\n    SDIS'),
         expect=("T104", "error", "data/drill/drilling.com", 18, 1), exit=1,
         phrase="end line 18 with a comma",
         fix=[("data/drill/drilling.com",
               replace(b'RFP=(R//0/"Reference plane")\n    SDIS', b'RFP=(R//0/"Reference plane"),\n    SDIS'))]),
    dict(name="def_line_with_a_comma_before_end_points_at_it",
         file="data/drill/drilling.com",
         edit=replace(b'DTB=(R//0/"Dwell time at depth")\n//END\nOUTPUT(CENTRE)',
                      b'DTB=(R//0/"Dwell time at depth"),\n//END\nOUTPUT(CENTRE)'),
         expect=("T104", "error", "data/drill/drilling.com", 11, 1), exit=1,
         phrase="remove the comma at the end of line 11",
         fix=[("data/drill/drilling.com",
               replace(b'"Dwell time at depth"),\n//END\nOUTPUT(CENTRE)',
                       b'"Dwell time at depth")\n//END\nOUTPUT(CENTRE)'))]),
    dict(name="def_line_longer_than_the_library_reads_points_at_it",
         file="data/drill/drilling.com",
         edit=replace(b'DEF SDIS=(R//2/"Safety distance")\nDEF DP=(R//-3/"Final depth"), DTB',
                      b'DEF SDIS=(R//2/"Safety distance' + b" " * 500 +
                      b'"), DP=(R//-3/"Final depth")\nDEF DTB'),
         expect=("T104", "error", "data/drill/drilling.com", 10, 1), exit=1,
         phrase="end the line with a comma after a declaration and go on in the next line",
         fix=[("data/drill/drilling.com",
               replace(b'"Safety distance' + b" " * 500 + b'"), DP', b'"Safety distance"),\n  DP'))]),
    dict(name="parenthesis_inside_a_string_of_a_def_line_points_at_it",
         file="data/drill/drilling.com",
         edit=replace(b'DEF SDIS=(R//2/"Safety distance")\nDEF DP=(R//-3/"Final depth"), DTB',
                      b'DEF SDIS=(R//2/"Safety distance :)"), DP=(R//-3/"Final depth")\nDEF DTB'),
         expect=("T104", "error", "data/drill/drilling.com", 10, 1), exit=1,
         phrase='write the string without ")"',
         fix=[("data/drill/drilling.com", replace(b'"Safety distance :)")', b'"Safety distance")'))]),
    dict(name="marker_a_letter_off_points_at_the_marker",
         file="data/drill/drilling.com", edit=replace(b"//M(DRILL/", b"//M(DRIL/"),
         expect=("T103", "error", "data/drill/drilling.com", 17, 1), exit=1,
         phrase="write //M(DRILL there",
         fix=[("data/drill/drilling.com", replace(b"//M(DRIL/", b"//M(DRILL/"))]),
    dict(name="header_a_letter_off_points_at_the_header",
         file="data/drill/drilling.com", edit=replace(b"OUTPUT(DRILL)", b"OUTPUT(DRIL)"),
         expect=("T105", "error", "data/drill/drilling.com", 23, 1), exit=1,
         phrase="write OUTPUT(DRILL there",
         fix=[("data/drill/drilling.com", replace(b"OUTPUT(DRIL)", b"OUTPUT(DRILL)"))]),
    dict(name="template_call_a_letter_off_points_at_it",
         file="data/drill/drilling.com", edit=replace(b"  DRL22(RTP", b"  DRL2(RTP"),
         expect=("T106", "error", "data/drill/drilling.com", 24, 3), exit=1,
         phrase="write DRL22(",
         fix=[("data/drill/drilling.com", replace(b"  DRL2(RTP", b"  DRL22(RTP"))]),
    dict(name="no_break_space_in_mname_is_named",
         file="oem/cycdrill.ini", edit=replace(b"Mname=CENTRE\n", b"Mname=CENTRE\xa0\n"),
         expect=("T103", "error", "oem/cycdrill.ini", 12, 1), exit=1,
         phrase="write Mname in plain letters",
         fix=[("oem/cycdrill.ini", replace(b"Mname=CENTRE\xa0\n", b"Mname=CENTRE\n"))]),
    dict(name="missing_version_is_named_by_the_def_variable_it_leaves_out",
         file="user/cycmill.ini", edit=replace(b"Output=POCKET\nVersion=1\n", b"Output=POCKET\n"),
         expect=("T104", "error", "user/cycmill.ini", 18, 1), exit=1,
         phrase="add Version=1 to [PKT32]",
         fix=[("user/cycmill.ini", replace(b"Output=POCKET\n", b"Output=POCKET\nVersion=1\n"))]),
    dict(name="listed_name_with_a_folder_never_matches",
         file="user/wizard.ini", edit=replace(b"INI_1 = cycmill.ini", b"INI_1 = user\\cycmill.ini"),
         expect=("T201", "error", "user/wizard.ini", 4, 9), exit=1,
         phrase="write cycmill.ini",
         fix=[("user/wizard.ini", replace(b"INI_1 = user\\cycmill.ini", b"INI_1 = cycmill.ini"))]),
    dict(name="text_saved_as_utf8_is_a_warning_with_a_fix_that_works",
         file="user/cycdrill.ini",
         edit=replace(b"feed per minute", "feed per mínute".encode("utf-8")),
         expect=("T207", "warning", "user/cycdrill.ini", 5, 59), exit=0,
         phrase="save the file in the ANSI code page (Windows-1252)",
         fix=[("user/cycdrill.ini", utf8_to_1252)],
         meant=[("user/cycdrill.ini", replace(b"feed per minute", "feed per mínute".encode("cp1252")))]),
    dict(name="utf8_character_outside_the_code_page_is_named",
         file="user/cycdrill.ini",
         edit=replace(b"feed per minute", "feed per minute \u0444".encode("utf-8")),
         expect=("T207", "warning", "user/cycdrill.ini", 5, 65), exit=0,
         phrase="replace U+0444",
         fix=[("user/cycdrill.ini", replace(" \u0444".encode("utf-8"), b""))]),
    dict(name="mask_file_saved_as_utf8_is_a_warning_with_a_fix_that_works",
         file="data/mill/milling.com",
         edit=replace(b"(example panel)", "(example panel, Maß)".encode("utf-8")),
         expect=("T207", "warning", "data/mill/milling.com", 1, 60), exit=0,
         phrase="save the file in the ANSI code page (Windows-1252)",
         fix=[("data/mill/milling.com", utf8_to_1252)],
         meant=[("data/mill/milling.com",
                 replace(b"(example panel)", "(example panel, Maß)".encode("cp1252")))]),
    dict(name="empty_copy_of_a_listed_file_changes_no_block",
         file="oem/cycmill.ini", edit=lambda data: b"",
         expect=("T202", "warning", "oem/cycmill.ini", None, None), exit=0,
         phrase="remove it", fix=[("oem/cycmill.ini", None)]),
    dict(name="a_section_in_two_files_names_the_copy_the_library_takes",
         file="user/cycmill.ini", edit=insert_before(b"[PKT33]", STRAY_DRL23),
         expect=("T106", "error", "user/cycmill.ini", 22, 1), exit=1,
         phrase="the library takes the one in user\\cycmill.ini line 22",
         fix=[("user/cycmill.ini", replace(STRAY_DRL23, b""))]),
]


def run(tool, arguments, cwd):
    result = subprocess.run(tool + arguments, cwd=cwd, capture_output=True)
    return result.returncode, result.stdout.decode("cp1252"), result.stderr.decode("cp1252")


def apply(folder, edits):
    for name, edit in edits:
        path = os.path.join(folder, name)
        if edit is None:
            os.remove(path)
            continue
        data = b""
        if os.path.exists(path):
            with open(path, "rb") as file:
                data = file.read()
        with open(path, "wb") as file:
            file.write(edit(data))


def copy_panel(source, work, name):
    folder = os.path.join(work, name)
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(source, folder)
    return folder


def blocks(tool, work, name):
    status, out, err = run(tool, ["convert", "--panel", name] + LINES, work)
    return status, out


def check_plant(tool, work, mended, plant, expected_blocks):
    failures = []
    name = plant["name"]
    planted = copy_panel(mended, work, name)
    apply(planted, [(plant["file"], plant["edit"])])
    status, out, err = run(tool, ["check", "--panel", name, "--format", "json"], work)
    if status != plant["exit"]:
        failures.append(f"exit status {status}, expected {plant['exit']}\n{err}")
    try:
        findings = json.loads(out)["findings"]
    except ValueError:
        return [f"{name}: no JSON report:\n{out}\n{err}"]
    rule, severity, file, line, column = plant["expect"]
    found = None
    for finding in findings:
        where = (finding["file"] or "").replace("\\", "/")
        if finding["rule"] == rule and where.endswith(name + "/" + file) \
                and finding["line"] == line and finding["column"] == column:
            found = finding
            break
    if found is None:
        failures.append(f"no {rule} at {file}:{line}:{column}; findings:\n" + "\n".join(
            f"  {f['rule']} {f['severity']} {f['file']}:{f['line']}:{f['column']} {f['message']}"
            for f in findings))
    else:
        if found["severity"] != severity:
            failures.append(f"{rule} is a {found['severity']}, expected {severity}")
        text = found["message"] + " " + (found.get("fix") or "")
        if plant["phrase"] not in text:
            failures.append(f"the fix \"{plant['phrase']}\" is not in: {found['message']}")
    # The literal fix gives the panel that was meant.
    fixed_name = name + "-fixed"
    fixed = copy_panel(planted, work, fixed_name)
    apply(fixed, plant["fix"])
    status, out, err = run(tool, ["check", "--panel", fixed_name, "-q", "--format", "json"], work)
    left = json.loads(out)["findings"] if out.strip() else []
    if status != 0 or left:
        failures.append(f"after the fix: exit status {status}, findings:\n" + "\n".join(
            f"  {f['rule']} {f['file']}:{f['line']} {f['message']}" for f in left))
    if blocks(tool, work, fixed_name) != expected_blocks:
        failures.append("after the fix the blocks differ from those meant")
    return [f"{name}: {failure}" for failure in failures]


def main():
    arguments = sys.argv[1:]
    split = arguments.index("--")
    work, panel = arguments[:split]
    tool = arguments[split + 1:]
    os.makedirs(work, exist_ok=True)
    mended = copy_panel(panel, work, "mended")
    apply(mended, [("user/cycmill.ini", replace(b"Anzp=7", b"Anzp=8"))])
    status, out, err = run(tool, ["check", "--panel", "mended", "-q"], work)
    if status != 0 or out.strip():
        sys.exit(f"the mended example panel does not check clean ({status}):\n{out}{err}")
    expected = {None: blocks(tool, work, "mended")}
    for plant in PLANTS:
        if "meant" in plant:
            meant = copy_panel(mended, work, plant["name"] + "-meant")
            apply(meant, plant["meant"])
            expected[plant["name"]] = blocks(tool, work, plant["name"] + "-meant")
    failures = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        jobs = [pool.submit(check_plant, tool, work, mended, plant,
                            expected.get(plant["name"] if "meant" in plant else None))
                for plant in PLANTS]
        for job in jobs:
            failures += job.result()
    if failures:
        sys.exit("\n".join(failures))
    print(f"{len(PLANTS)} planted mistakes found, graded and fixed")


main()
