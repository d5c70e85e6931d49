"""Validates `torvix check --format sarif` against the SARIF 2.1.0 schema.

For each panel given, the tool checks a copy of it as SARIF and as JSON;
the SARIF log must validate against the schema and carry one result per
finding of the JSON report, each with a known rule, its level and its
position.  Without the schema or the validator the test is skipped, except
under CI (CI=true), where it fails.

    validate_sarif.py SCHEMA WORK TOOL [EMULATOR...] -- PANEL...
"""
import json
import os
import shutil
import subprocess
import sys

SKIP = 77


def fail_or_skip(reason):
    print(reason)
    sys.exit(1 if os.environ.get("CI") == "true" else SKIP)


def run(command, cwd):
    result = subprocess.run(command, cwd=cwd, capture_output=True)
    if result.returncode not in (0, 1):
        sys.exit(f"{command}: exit status {result.returncode}\n{result.stderr.decode()}")
    return json.loads(result.stdout.decode("utf-8"))


def main():
    arguments = sys.argv[1:]
    split = arguments.index("--")
    schema_path, work, *tool = arguments[:split]
    panels = arguments[split + 1:]
    try:
        import jsonschema
    except ImportError:
        fail_or_skip("the Python module jsonschema is missing (Debian: python3-jsonschema)")
    if not os.path.isfile(schema_path):
        fail_or_skip(f"{schema_path} is missing (scripts/install-deps.sh fetches it)")
    with open(schema_path, encoding="utf-8") as schema_file:
        schema = json.load(schema_file)
    validator = jsonschema.Draft4Validator(schema)
    failures = []
    for panel in panels:
        name = os.path.basename(panel)
        copy = os.path.join(work, name)
        shutil.rmtree(copy, ignore_errors=True)
        shutil.copytree(panel, copy)
        sarif = run(tool + ["check", "--panel", name, "--format", "sarif"], work)
        report = run(tool + ["check", "--panel", name, "--format", "json"], work)
        for error in validator.iter_errors(sarif):
            failures.append(f"{name}: {'/'.join(map(str, error.path))}: {error.message}")
        results = sarif["runs"][0]["results"]
        rules = [rule["id"] for rule in sarif["runs"][0]["tool"]["driver"]["rules"]]
        if len(results) != len(report["findings"]):
            failures.append(f"{name}: {len(results)} results for {len(report['findings'])} findings")
        for result, finding in zip(results, report["findings"]):
            if result["ruleId"] != finding["rule"] or rules[result["ruleIndex"]] != finding["rule"]:
                failures.append(f"{name}: result {result['ruleId']} for finding {finding['rule']}")
            if result["level"] != finding["severity"]:
                failures.append(f"{name}: {result['ruleId']} level {result['level']}")
            if finding["file"] is None:
                continue
            location = result["locations"][0]["physicalLocation"]
            uri = location["artifactLocation"]["uri"]
            if uri != finding["file"].replace("\\", "/"):
                failures.append(f"{name}: uri {uri} for {finding['file']}")
            if finding["line"] is not None and location["region"]["startLine"] != finding["line"]:
                failures.append(f"{name}: {uri} line {location['region']['startLine']}")
    if failures:
        sys.exit("\n".join(failures))
    print(f"{len(panels)} SARIF logs valid")


main()
