"""Colour and progress only on a terminal: runs `torvix check` on a copy of
a panel with its output on a pseudo-terminal and on a pipe.

    terminal_test.py WORK TOOL PANEL
"""
import os
import pty
import shutil
import subprocess
import sys

ESCAPE = b"\x1b["
PROGRESS = b"torvix check: 1 of "


def on_terminal(command, cwd, environment):
    """The bytes a command writes to a pseudo-terminal (both streams)."""
    leader, follower = pty.openpty()
    process = subprocess.Popen(command, cwd=cwd, env=environment, stdin=subprocess.DEVNULL,
                               stdout=follower, stderr=follower)
    os.close(follower)
    output = b""
    while True:
        try:
            chunk = os.read(leader, 65536)
        except OSError:
            break
        if not chunk:
            break
        output += chunk
    process.wait()
    os.close(leader)
    return output


def on_pipe(command, cwd, environment):
    """The bytes a command writes to pipes (both streams)."""
    result = subprocess.run(command, cwd=cwd, env=environment, stdin=subprocess.DEVNULL,
                            capture_output=True)
    return result.stdout + result.stderr


def main():
    work, tool, panel = sys.argv[1:]
    shutil.rmtree(work, ignore_errors=True)
    shutil.copytree(panel, os.path.join(work, "panel"))
    plain = {key: value for key, value in os.environ.items() if key != "NO_COLOR"}
    plain["TORVIX_PROGRESS_DELAY_MS"] = "0"
    check = [tool, "check", "--panel", "panel"]
    cases = [
        # name, runner, arguments, extra environment, wanted, unwanted
        ("colour and progress on a terminal", on_terminal, [], {}, [ESCAPE + b"1;31merror",
                                                                      PROGRESS], []),
        ("NO_COLOR on a terminal", on_terminal, [], {"NO_COLOR": "1"}, [PROGRESS],
         [ESCAPE + b"1;31m"]),
        ("--color=never on a terminal", on_terminal, ["--color=never"], {}, [], [ESCAPE + b"1"]),
        ("neither on a pipe", on_pipe, [], {}, [], [ESCAPE, PROGRESS]),
        ("--color=always on a pipe", on_pipe, ["--color=always"], {}, [ESCAPE + b"1;31merror"],
         [PROGRESS]),
        ("JSON on a terminal", on_terminal, ["--format", "json"], {}, [PROGRESS], [ESCAPE + b"1"]),
    ]
    failures = []
    for name, runner, arguments, extra, wanted, unwanted in cases:
        output = runner(check + arguments, work, {**plain, **extra})
        for piece in wanted:
            if piece not in output:
                failures.append(f"{name}: {piece!r} missing")
        for piece in unwanted:
            if piece in output:
                failures.append(f"{name}: {piece!r} present")
    if failures:
        sys.exit("\n".join(failures))
    print(f"{len(cases)} cases")


main()
