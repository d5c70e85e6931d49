"""What the tests of torvix serve share: the command line, a fresh copy of
a panel, the server started and stopped, HTTP requests and raw bytes."""

import argparse
import http.client
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import threading
import time

# Exit status that CTest counts as a skipped test.
SKIPPED = 77


def parse_arguments(extra=None):
    """The options every test takes (and the ones extra adds), with the
    rest left for unittest."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--panel", required=True, help="panel copied for each test")
    parser.add_argument("--work", required=True, help="the test's own folder")
    parser.add_argument("--emulator", nargs="*", default=[], help="runs the tool (wine)")
    if extra:
        extra(parser)
    options, rest = parser.parse_known_args()
    sys.argv[1:] = rest
    return options


def skip_or_fail(reason):
    """Leaves the test as skipped, or as failed under CI, which installs
    every tool a test needs."""
    if os.environ.get("CI") == "true":
        print(f"FAILED: {reason} (CI installs it; see scripts/install-deps.sh)")
        sys.exit(1)
    print(f"SKIPPED: {reason}")
    sys.exit(SKIPPED)


def fresh_panel(options, name, source=None):
    """A copy of the panel (or of source) in the work folder."""
    target = os.path.join(options.work, name)
    shutil.rmtree(target, ignore_errors=True)
    shutil.copytree(source or options.panel, target)
    return target


def run_tool(options, *arguments):
    """Runs the tool to its end; (exit status, stdout bytes, stderr text)."""
    done = subprocess.run(options.emulator + [options.tool, *arguments], capture_output=True,
                          timeout=120)
    return done.returncode, done.stdout, done.stderr.decode("utf-8", "replace")


class Server:
    """torvix serve on a panel, on a free port (or the port given), until
    stop()."""

    def __init__(self, options, panel, *extra, environment=None, port=0):
        self.process = subprocess.Popen(
            options.emulator + [options.tool, "serve", "--panel", panel, "--port", str(port),
                                *extra],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=environment)
        self.stderr = b""
        self._stderr_reader = threading.Thread(target=self._read_stderr, daemon=True)
        self._stderr_reader.start()
        line = self.process.stdout.readline().decode("utf-8", "replace")
        found = re.search(r"http://([0-9.]+):([0-9]+)/", line)
        if not found:
            self.process.kill()
            raise AssertionError(f"serve printed no address: {line!r} {self.stderr!r}")
        self.url = found.group(0)
        self.host = found.group(1)
        self.port = int(found.group(2))
        self.first_line = line

    def _read_stderr(self):
        self.stderr = self.process.stderr.read()

    def request(self, method, path, body=None, headers=None, timeout=30):
        """(status, headers, body bytes) of one request on a new connection."""
        connection = http.client.HTTPConnection(self.host, self.port, timeout=timeout)
        sent = dict(headers or {})
        if isinstance(body, (dict, list)):
            body = json.dumps(body).encode("utf-8")
            sent.setdefault("Content-Type", "application/json")
        connection.request(method, path, body=body, headers=sent)
        response = connection.getresponse()
        data = response.read()
        connection.close()
        return response.status, dict(response.getheaders()), data

    def get_json(self, path):
        status, _, data = self.request("GET", path)
        return status, json.loads(data)

    def post_json(self, path, body):
        status, _, data = self.request("POST", path, body)
        return status, json.loads(data)

    def raw(self, data, timeout=15):
        """Sends bytes on a new connection and returns all that comes back
        until the server closes it (or the time is up)."""
        with socket.create_connection((self.host, self.port), timeout=timeout) as connection:
            try:
                connection.sendall(data)
                connection.shutdown(socket.SHUT_WR)
            except OSError:
                pass  # the server closed first; its answer may still be there
            answer = b""
            try:
                while True:
                    chunk = connection.recv(65536)
                    if not chunk:
                        break
                    answer += chunk
            except (ConnectionResetError, socket.timeout):
                pass
        return answer

    def stop(self, sig=signal.SIGTERM, timeout=30):
        """Sends sig and returns the exit status."""
        if self.process.poll() is None:
            self.process.send_signal(sig)
        try:
            status = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            status = self.process.wait()
        self._stderr_reader.join(timeout=5)
        self.process.stdout.close()
        self.process.stderr.close()
        return status


def snapshot(folder):
    """Every file below folder: relative path to (bytes, modification
    time); every folder by its path alone."""
    files = {}
    for root, folders, names in os.walk(folder):
        for name in folders + names:
            path = os.path.join(root, name)
            relative = os.path.relpath(path, folder)
            if os.path.isdir(path):
                files[relative + "/"] = None
            else:
                with open(path, "rb") as handle:
                    files[relative] = (handle.read(), os.stat(path).st_mtime_ns)
    return files


def wait_until(condition, timeout=10.0, step=0.05):
    """True once condition() holds, False when the time is up."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(step)
    return condition()
