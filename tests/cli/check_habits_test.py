"""What a linter user counts on from `torvix check`, on copies of the example panel.

- a line "; torvix: ignore RULE" silences that rule on the next line only
  (never a comment at the end of a key line, which is part of the value);
- a baseline written with --write-baseline leaves out the known findings,
  also after lines were added above them, and only new findings fail the run;
- the SARIF log carries the invocation with the exit status and the same
  fingerprints as the baseline's, stable when lines move.

    check_habits_test.py WORK PANEL -- TOOL [EMULATOR...]
"""
import json
import os
import shutil
import subprocess
import sys

FAILURES = []


def expect(condition, what):
    if not condition:
        FAILURES.append(what)


def run(tool, arguments, cwd):
    result = subprocess.run(tool + arguments, cwd=cwd, capture_output=True)
    return result.returncode, result.stdout.decode("cp1252"), result.stderr.decode("cp1252")


def copy_panel(source, work, name):
    folder = os.path.join(work, name)
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(source, folder)
    return folder


def edit(folder, name, old, new):
    path = os.path.join(folder, name)
    with open(path, "rb") as file:
        data = file.read()
    assert old in data, (name, old)
    with open(path, "wb") as file:
        file.write(data.replace(old, new, 1))


def check_json(tool, work, name, *options):
    status, out, err = run(tool, ["check", "--panel", name, "--format", "json", *options], work)
    report = json.loads(out)
    return status, report, [finding["rule"] for finding in report["findings"]]


def suppressions(tool, work, panel):
    # The comment line before Anzp=7 silences T104 there; T402 stays.
    folder = copy_panel(panel, work, "ignore-one")
    edit(folder, "user/cycmill.ini", b"Anzp=7", b"; torvix: ignore T104\nAnzp=7")
    status, report, rules = check_json(tool, work, "ignore-one")
    expect(rules == ["T402"] and status == 1 and report["suppressed"] == 1,
           f"ignore T104: {rules} {status} {report['suppressed']}")
    # Both silenced (two ids on one line too): the run passes.
    edit(folder, "data/mill/milling.com", b"  PKT33(", b"; torvix: ignore T402, T999\n  PKT33(")
    status, report, rules = check_json(tool, work, "ignore-one")
    expect(rules == [] and status == 0 and report["suppressed"] == 2,
           f"ignore T104 and T402: {rules} {status} {report['suppressed']}")
    # Another rule's id, a comment two lines above, or one at the end of the
    # key line silence nothing.
    for name, old, new in [
            ("other-rule", b"Anzp=7", b"; torvix: ignore T402\nAnzp=7"),
            ("two-lines-above", b"Anzp=7", b"; torvix: ignore T104\n; mask CIRCPOCKET\nAnzp=7"),
            ("end-of-line", b"Anzp=7", b"Anzp=7 ; torvix: ignore T104")]:
        folder = copy_panel(panel, work, "ignore-" + name)
        edit(folder, "user/cycmill.ini", old, new)
        status, report, rules = check_json(tool, work, "ignore-" + name)
        expect("T104" in rules and report["suppressed"] == 0,
               f"ignore ({name}) silenced T104: {rules}")


def baseline(tool, work, panel):
    folder = copy_panel(panel, work, "baseline")
    file = os.path.join(work, "baseline.txt")
    if os.path.exists(file):
        os.remove(file)
    status, out, err = run(tool, ["check", "--panel", "baseline", "-q",
                                  "--write-baseline", file], work)
    expect(status == 0 and os.path.isfile(file), f"--write-baseline: {status} {err}")
    with open(file, encoding="cp1252") as text:
        written = [line.split()[0] for line in text if line.strip() and not line.startswith("#")]
    expect(len(written) == 2, f"baseline holds {len(written)} findings, expected 2")
    status, report, rules = check_json(tool, work, "baseline", "--baseline", file)
    expect(status == 0 and rules == [] and report["baselined"] == 2,
           f"--baseline on the same panel: {status} {rules} {report['baselined']}")
    # Lines added above the known findings, and one new mistake: only the
    # new one is reported, and the SARIF fingerprints are the baseline's.
    edit(folder, "user/cycmill.ini", b"[MIL31]", b"; milling cycles\n\n[MIL31]")
    edit(folder, "data/mill/milling.com", b"//M(CIRCPOCKET", b"; the circular pocket\n//M(CIRCPOCKET")
    edit(folder, "user/cycdrill.ini", b"String=", b"Sting=")
    status, report, rules = check_json(tool, work, "baseline", "--baseline", file)
    expect(status == 0 and rules == ["T305"] and report["baselined"] == 2,
           f"--baseline after moving lines: {status} {rules} {report['baselined']}")
    status, report, rules = check_json(tool, work, "baseline", "--baseline", file, "--strict")
    expect(status == 1, f"--baseline --strict with a new warning exits {status}")
    status, out, err = run(tool, ["check", "--panel", "baseline", "--format", "sarif"], work)
    sarif = json.loads(out)["runs"][0]
    invocation = sarif["invocations"][0]
    expect(invocation["exitCode"] == status == 1 and invocation["executionSuccessful"],
           f"SARIF invocation {invocation}, exit status {status}")
    prints = {result["ruleId"]: result["partialFingerprints"]["torvixFinding/v1"]
              for result in sarif["results"]}
    expect({prints.get("T104"), prints.get("T402")} <= set(written),
           f"SARIF fingerprints {prints} are not the baseline's {written}")
    # A missing baseline is a usage error.
    status, out, err = run(tool, ["check", "--panel", "baseline", "--baseline",
                                  os.path.join(work, "none.txt")], work)
    expect(status == 2 and "cannot read" in err, f"missing baseline: {status} {err}")


def config_file(tool, work, panel):
    # torvix-check.ini beside the panel: its ignore list and its baseline
    # (relative to the file) apply; --config names another file; an unknown
    # key is a usage error naming the nearest.
    folder = copy_panel(panel, work, "config")
    with open(os.path.join(folder, "torvix-check.ini"), "w") as file:
        file.write("; check's settings for this panel\n[check]\nignore = T402\n")
    status, report, rules = check_json(tool, work, "config")
    expect(rules == ["T104"], f"torvix-check.ini ignore = T402: {rules}")
    other = os.path.join(work, "other.ini")
    with open(other, "w") as file:
        file.write("[check]\nselect = T402\nbaseline = baseline.txt\n")
    status, report, rules = check_json(tool, work, "config", "--config", other)
    expect(status == 0 and rules == [] and report["baselined"] == 1,
           f"--config with select and baseline: {status} {rules} {report['baselined']}")
    with open(other, "w") as file:
        file.write("[check]\nignroe = T402\n")
    status, out, err = run(tool, ["check", "--panel", "config", "--config", other], work)
    expect(status == 2 and "unknown key ignroe (did you mean ignore?)" in err,
           f"unknown key in --config: {status} {err}")


def main():
    arguments = sys.argv[1:]
    split = arguments.index("--")
    work, panel = arguments[:split]
    tool = arguments[split + 1:]
    os.makedirs(work, exist_ok=True)
    suppressions(tool, work, panel)
    baseline(tool, work, panel)
    config_file(tool, work, panel)
    if FAILURES:
        sys.exit("\n".join(FAILURES))
    print("suppressions, baseline and SARIF fingerprints as documented")


main()
