"""torvix serve's HTTP API on the example panel: what it answers, what it
refuses, and that it writes nothing, follows changed files, serialises
requests that come at once and stops cleanly."""

import json
import os
import signal
import threading
import unittest

import serve_support as support

OPTIONS = support.parse_arguments()

# Lines of the example panel with the block `torvix convert` prints.
GOOD_LINES = ["N10 DRL21(10,0,2,-5,0.5)", "n20 drl22(10,0,2,-15)", "N60 PKT32(\"T7\",10,0,2,-8)",
              "N80 GRV34(,0,2,-5,30,8)", "N50 MIL31(10,0,2,-1,0,0,100,50,99)"]


def convert_output(panel, line):
    status, out, err = support.run_tool(OPTIONS, "convert", "--panel", panel, line)
    return status, out.decode("cp1252")


class ApiTest(unittest.TestCase):
    def setUp(self):
        self.panel = support.fresh_panel(OPTIONS, self.id().split(".")[-1])
        self.server = support.Server(OPTIONS, self.panel)

    def tearDown(self):
        self.server.stop()

    def test_address_is_printed_with_the_port_picked(self):
        self.assertRegex(self.server.first_line, r"^torvix serve: .* on http://127\.0\.0\.1:\d+/\n$")
        self.assertNotEqual(self.server.port, 0)

    def test_page_and_its_files_come_from_the_tool(self):
        for path, kind in [("/", "text/html"), ("/workbench.js", "text/javascript"),
                           ("/workbench.css", "text/css")]:
            status, headers, body = self.server.request("GET", path)
            self.assertEqual(status, 200, path)
            self.assertTrue(headers["Content-Type"].startswith(kind), path)
            self.assertIn("default-src 'self'", headers["Content-Security-Policy"])
            # Nothing is loaded from another site.
            self.assertNotRegex(body.decode("utf-8"), r"(src|href)=\"?(https?:)?//", path)

    def test_cycles_carry_status_severity_and_rule_ids(self):
        status, answer = self.server.get_json("/api/cycles")
        self.assertEqual(status, 200)
        self.assertEqual(answer["schema"], 1)
        cycles = {cycle["name"]: cycle for cycle in answer["cycles"]}
        self.assertEqual(len(cycles), 8)
        self.assertEqual(cycles["DRL21"]["status"], 0)
        self.assertEqual(cycles["PKT33"]["status"], 789)
        self.assertEqual(cycles["PKT33"]["severity"], "error")
        self.assertTrue(cycles["PKT33"]["rules"], "the faulty cycle names its rules")

    def test_one_cycle_has_keys_parameters_and_template_with_their_lines(self):
        status, answer = self.server.get_json("/api/cycles/drl21")
        self.assertEqual(status, 200)
        cycle = answer["cycle"]
        self.assertEqual(cycle["name"], "DRL21")
        keys = {key["key"]: key for key in cycle["keys"]}
        # In the order the library reads them.
        self.assertEqual(list(keys), ["String", "Mname", "Dir", "Dname", "Output", "Version",
                                      "Code_typ", "Anzp"])
        self.assertEqual(keys["Mname"]["value"], "CENTRE")
        self.assertEqual(keys["Mname"]["position"], "oem/cycdrill.ini:12")
        self.assertEqual(len(cycle["parameters"]), 5)
        for parameter in cycle["parameters"]:
            self.assertRegex(parameter["position"], r"^data/drill/drilling\.com:\d+$")
        self.assertRegex(cycle["title"]["text"], r"^//M\(CENTRE")
        self.assertRegex(cycle["template"]["text"], r"^DRL21\(")

    def test_convert_gives_the_block_of_torvix_convert(self):
        for line in GOOD_LINES + ["N70 PKT33(\"T1\",10,0,2,-8,20,0)", "N10 NOSUCH(1)", "G0 X1"]:
            with self.subTest(line=line):
                status, answer = self.server.post_json("/api/convert", {"line": line})
                self.assertEqual(status, 200)
                exit_status, block = convert_output(self.panel, line)
                if exit_status == 0:
                    self.assertEqual(answer["status"], 0)
                    self.assertEqual(answer["block"], block)
                else:
                    self.assertNotEqual(answer["status"], 0)
                    self.assertIsNone(answer["block"])
                    self.assertTrue(answer["fix"])

    def test_explain_gives_steps_and_the_same_block(self):
        line = GOOD_LINES[0]
        status, answer = self.server.post_json("/api/explain", {"line": line})
        self.assertEqual(status, 200)
        self.assertEqual(answer["block"], convert_output(self.panel, line)[1])
        steps = {step["step"]: step["lines"] for step in answer["steps"]}
        self.assertIn("Mname = CENTRE (oem\\cycdrill.ini line 12)", steps["description"])

    def test_findings_name_rule_severity_and_position(self):
        status, answer = self.server.get_json("/api/findings")
        self.assertEqual(status, 200)
        self.assertTrue(answer["findings"])
        for finding in answer["findings"]:
            self.assertRegex(finding["rule"], r"^[A-Z]+[0-9]+$")
            self.assertIn(finding["severity"], ["error", "warning"])
            self.assertIn("message", finding)

    def test_bad_requests_get_a_json_error_and_the_server_keeps_serving(self):
        host = f"Host: 127.0.0.1:{self.server.port}\r\n"
        huge_line = "N10 DRL21(" + "1," * 300 + "1)"
        # (what is wrong, raw request, expected status)
        cases = [
            ("garbage instead of a request", b"\x00\x01 not http at all\r\n\r\n", 400),
            ("a request line without a version", b"GET /\r\n\r\n", 400),
            ("a head over the limit", ("GET / HTTP/1.1\r\n" + host + "X-Pad: " + "a" * 20000
                                       + "\r\n\r\n").encode(), 431),
            ("a body over the limit", ("POST /api/convert HTTP/1.1\r\n" + host +
                                       "Content-Type: application/json\r\n"
                                       "Content-Length: 10000000\r\n\r\n").encode() + b"{" * 70000,
             413),
            ("no Host header", b"GET /api/cycles HTTP/1.1\r\n\r\n", 403),
            ("another site's name", b"GET /api/cycles HTTP/1.1\r\nHost: evil.example:"
             + str(self.server.port).encode() + b"\r\n\r\n", 403),
            ("another port", b"GET /api/cycles HTTP/1.1\r\nHost: 127.0.0.1:1\r\n\r\n", 403),
        ]
        posts = [
            ("malformed JSON", "application/json", b"{\"line\": ", 400),
            ("JSON without a line", "application/json", b"{\"text\": \"N10 DRL21(1)\"}", 400),
            ("a line that is no string", "application/json", b"{\"line\": 7}", 400),
            ("no JSON content type", "text/plain", b"{\"line\": \"N10 DRL21(1)\"}", 415),
            ("a line longer than the library takes", "application/json",
             json.dumps({"line": huge_line}).encode(), 400),
            ("two lines", "application/json", b"{\"line\": \"N10 DRL21(1)\\nN20 DRL21(2)\"}", 400),
            ("a character outside the code page", "application/json",
             json.dumps({"line": "N10 DRL21(\u4e00)"}).encode(), 400),
            ("bytes that are no UTF-8", "application/json", b"{\"line\": \"N10 \xff\"}", 400),
        ]
        for name, content_type, body, expected in posts:
            cases.append((name, ("POST /api/convert HTTP/1.1\r\n" + host + "Content-Type: "
                                 + content_type + "\r\nContent-Length: " + str(len(body))
                                 + "\r\nConnection: close\r\n\r\n").encode() + body, expected))
        for name, method, path, expected in [
                ("a wrong method for convert", "GET", "/api/convert", 405),
                ("a wrong method for the cycles", "DELETE", "/api/cycles", 405),
                ("a write to the page", "PUT", "/index.html", 405),
                ("an unknown cycle", "GET", "/api/cycles/NOSUCH", 404),
                ("a path instead of a cycle", "GET", "/api/cycles/..%2F..%2Foem%2Fdh.ini", 404),
                ("an unknown API", "GET", "/api/files", 404),
                ("a file of the panel", "GET", "/oem/dh.ini", 404),
                ("a broken escape", "GET", "/api/cycles/%zz", 400)]:
            cases.append((name, (method + " " + path + " HTTP/1.1\r\n" + host +
                                 "Connection: close\r\n\r\n").encode(), expected))
        for name, request, expected in cases:
            with self.subTest(name):
                answer = self.server.raw(request)
                head, _, body = answer.partition(b"\r\n\r\n")
                self.assertRegex(head, rb"^HTTP/1\.[01] " + str(expected).encode(), name)
                error = json.loads(body)["error"]
                self.assertEqual(error["status"], expected)
                self.assertTrue(error["message"])
        status, answer = self.server.post_json("/api/convert", {"line": GOOD_LINES[0]})
        self.assertEqual((status, answer["status"]), (200, 0))
        self.assertIsNone(self.server.process.poll())

    def test_requests_at_once_are_all_answered_each_with_its_own_block(self):
        expected = {line: convert_output(self.panel, line)[1] for line in GOOD_LINES}
        failures = []

        def client(index):
            for round_number in range(6):
                line = GOOD_LINES[(index + round_number) % len(GOOD_LINES)]
                try:
                    status, answer = self.server.post_json("/api/convert", {"line": line})
                    if status != 200 or answer["block"] != expected[line]:
                        failures.append((line, status, answer.get("block")))
                except OSError as error:
                    failures.append((line, "error", str(error)))

        threads = [threading.Thread(target=client, args=(i,)) for i in range(12)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        self.assertEqual(failures, [])

    def test_a_changed_file_shows_on_the_next_request_with_its_name(self):
        status, before = self.server.get_json("/api/cycles/PKT33")
        self.assertEqual(before["cycle"]["status"], 789)
        # The faulty cycle's Anzp made right, as a configurer would.
        path = os.path.join(self.panel, "user", "cycmill.ini")
        with open(path, "rb") as handle:
            text = handle.read()
        self.assertIn(b"Anzp=7", text)
        with open(path, "wb") as handle:
            handle.write(text.replace(b"Anzp=7", b"Anzp=8", 1))
        status, after = self.server.get_json("/api/cycles/PKT33")
        self.assertEqual(after["cycle"]["status"], 0)
        self.assertEqual(after["generation"], before["generation"] + 1)
        self.assertEqual(after["changes"], [{"file": "user/cycmill.ini", "change": "modified"}])
        status, answer = self.server.post_json("/api/convert",
                                               {"line": "N70 PKT33(\"T1\",10,0,2,-8,20,0,1)"})
        self.assertEqual(answer["status"], 0)


class ReadOnlyTest(unittest.TestCase):
    def test_no_request_writes_a_file_of_the_panel(self):
        panel = support.fresh_panel(OPTIONS, "read_only")
        # An old trace file: the library writes into one while it exists.
        os.makedirs(os.path.join(panel, "data", "clip.clp"))
        with open(os.path.join(panel, "data", "clip.clp", "ums_err.com"), "wb") as handle:
            handle.write(b"an old trace\r\n")
        before = support.snapshot(panel)
        server = support.Server(OPTIONS, panel)
        try:
            for path in ["/", "/api/panel", "/api/cycles", "/api/cycles/PKT33", "/api/findings"]:
                self.assertEqual(server.request("GET", path)[0], 200, path)
            for line in GOOD_LINES + ["N70 PKT33(1)", "N10 NOSUCH(1)"]:
                for path in ["/api/convert", "/api/explain"]:
                    self.assertEqual(server.post_json(path, {"line": line})[0], 200, line)
            self.assertEqual(server.request("PUT", "/api/cycles/DRL21", b"x")[0], 405)
        finally:
            self.assertEqual(server.stop(), 0)
        self.assertEqual(support.snapshot(panel), before)


class StopTest(unittest.TestCase):
    def test_sigint_and_sigterm_stop_with_exit_status_0(self):
        for sig in [signal.SIGINT, signal.SIGTERM]:
            with self.subTest(signal=sig.name):
                server = support.Server(OPTIONS, support.fresh_panel(OPTIONS, "stop"))
                self.assertEqual(server.request("GET", "/api/panel")[0], 200)
                self.assertEqual(server.stop(sig), 0)

    def test_host_other_than_loopback_is_warned_about(self):
        server = support.Server(OPTIONS, support.fresh_panel(OPTIONS, "host"), "--host", "0.0.0.0")
        try:
            status, _, _ = server.request("GET", "/api/panel", headers={"Host": f"127.0.0.1:{server.port}"})
            self.assertEqual(status, 200)
        finally:
            self.assertEqual(server.stop(), 0)
        self.assertIn(b"warning: --host 0.0.0.0", server.stderr)

    def test_open_hands_the_address_to_the_desktop(self):
        # A stand-in for xdg-open that notes what it was asked to open.
        bin_folder = os.path.join(OPTIONS.work, "bin")
        os.makedirs(bin_folder, exist_ok=True)
        opened = os.path.join(OPTIONS.work, "opened.txt")
        if os.path.exists(opened):
            os.remove(opened)
        script = os.path.join(bin_folder, "xdg-open")
        with open(script, "w") as handle:
            handle.write(f"#!/bin/sh\nprintf '%s' \"$*\" > {opened}\n")
        os.chmod(script, 0o755)
        environment = dict(os.environ, PATH=bin_folder + os.pathsep + os.environ["PATH"])
        server = support.Server(OPTIONS, support.fresh_panel(OPTIONS, "open"), "--open",
                                environment=environment)
        try:
            self.assertTrue(support.wait_until(
                lambda: os.path.exists(opened) and os.path.getsize(opened) > 0))
            with open(opened) as handle:
                self.assertEqual(handle.read(), server.url)
        finally:
            self.assertEqual(server.stop(), 0)

    def test_a_port_in_use_is_a_setup_error(self):
        panel = support.fresh_panel(OPTIONS, "port")
        server = support.Server(OPTIONS, panel)
        try:
            status, _, err = support.run_tool(OPTIONS, "serve", "--panel", panel, "--port",
                                              str(server.port))
            self.assertEqual(status, 2)
            self.assertIn("cannot listen on 127.0.0.1 port", err)
        finally:
            server.stop()


if __name__ == "__main__":
    unittest.main(verbosity=2)
