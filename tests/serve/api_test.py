"""torvix serve's HTTP API on the example panel: what it answers, what it
refuses, and that it writes nothing, follows changed files, serialises
requests that come at once and stops cleanly."""

import json
import os
import select
import shutil
import signal
import socket
import threading
import time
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
        self.assertIn("Mname = CENTRE (oem\\cycdrill.ini:12)", steps["description"])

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
            ("two Host headers, the second foreign", ("GET /api/cycles HTTP/1.1\r\n" + host
                                                     + "Host: evil\r\n\r\n").encode(), 400),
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
        posts = [("/api/convert",) + post for post in posts] + [
            ("/api/call", "form values that are no list", "application/json",
             b"{\"cycle\": \"DRL21\", \"values\": \"1,2\"}", 400),
            ("/api/call", "a form value that is no string", "application/json",
             b"{\"cycle\": \"DRL21\", \"values\": [1]}", 400),
            ("/api/call", "a form without JSON", "text/plain", b"{}", 415),
        ]
        for path, name, content_type, body, expected in posts:
            cases.append((name, ("POST " + path + " HTTP/1.1\r\n" + host + "Content-Type: "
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
                ("a broken escape", "GET", "/api/cycles/%zz", 400),
                # Escapes whose bytes are no UTF-8 are refused, never passed on.
                ("an escaped byte that is no UTF-8", "GET", "/api/cycles/DRL%FF21", 400),
                ("a lone continuation byte", "GET", "/api/cycles/%80DRL21", 400),
                ("an overlong encoding of '/'", "GET", "/api/cycles/%C0%AF", 400),
                ("an encoded surrogate", "GET", "/api/cycles/DRL%ED%A0%8021", 400),
                ("a sequence cut short", "GET", "/api/cycles/DRL21%C3", 400),
                ("sound escaped UTF-8 of an unknown cycle", "GET", "/api/cycles/DRL%C3%A421", 404),
                ("a path instead of a file id", "GET", "/api/files/..%2Foem%2Fdh.ini", 400),
                ("a file id the panel did not give", "GET", "/api/files/999", 404),
                ("a wrong method for the form", "GET", "/api/call", 405)]:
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

    def test_media_types_are_matched_without_case(self):
        for content_type in ["Application/JSON", "application/json; charset=UTF-8",
                             "APPLICATION/JSON ;charset=utf-8"]:
            with self.subTest(content_type):
                status, _, data = self.server.request(
                    "POST", "/api/convert", json.dumps({"line": GOOD_LINES[0]}).encode(),
                    {"Content-Type": content_type})
                self.assertEqual((status, json.loads(data)["status"]), (200, 0))

    def test_every_answer_names_this_run_of_the_server(self):
        instances = {self.server.get_json(path)[1]["instance"]
                     for path in ["/api/panel", "/api/cycles", "/api/findings"]}
        self.assertEqual(len(instances), 1)
        self.assertRegex(instances.pop(), r"^[0-9a-f]{16}$")
        other = support.Server(OPTIONS, self.panel)
        try:
            self.assertNotEqual(other.get_json("/api/panel")[1]["instance"],
                                self.server.get_json("/api/panel")[1]["instance"])
        finally:
            other.stop()

    def test_form_values_are_checked_one_by_one_and_only_a_sound_call_is_sent(self):
        # (what the fields hold, the field marked or None, the call converted)
        cases = [
            (["10", "0", "2", "-5", "0.5"], None, "DRL21(10,0,2,-5,0.5)"),
            (["1,2", "0", "2"], 0, None),
            (["10", "1)", "2"], 1, None),
            (["10", "0", "1 ;x", "4"], 2, None),
            (["10", "\"open", "2"], 1, None),
            (["10", "(1", "2"], 1, None),
            (["SIN(30)", "\"A,B\"", "ATAN2(1,2)", "", ""], None, "DRL21(SIN(30),\"A,B\",ATAN2(1,2))"),
            (["1 0", "", "2"], None, "DRL21(1 0,,2)"),
        ]
        for values, marked, line in cases:
            with self.subTest(values=values):
                status, answer = self.server.post_json("/api/call",
                                                       {"cycle": "DRL21", "values": values})
                self.assertEqual(status, 200)
                problems = [i for i, field in enumerate(answer["fields"]) if field["problem"]]
                self.assertEqual(problems, [] if marked is None else [marked])
                self.assertEqual(answer["sent"], line is not None)
                if line is None:
                    self.assertIsNone(answer["status"])
                    self.assertIsNone(answer["block"])
                else:
                    self.assertEqual(answer["line"], line)
                    self.assertEqual(answer["status"], 0)
                    self.assertEqual(answer["block"], convert_output(self.panel, line)[1])
        status, answer = self.server.post_json("/api/call", {"cycle": "DRL21",
                                                             "values": ["1 0", "", "2"]})
        self.assertEqual(answer["fields"][0]["read"], "10")

    def test_what_a_block_drops_is_a_warning_as_convert_gives_it(self):
        for line in ["N10 DRL21(1,2,3,4,5,6,7)", "N10 DRL21(1) M8"]:
            with self.subTest(line=line):
                _, _, err = support.run_tool(OPTIONS, "convert", "--panel", self.panel, line)
                for path in ["/api/convert", "/api/explain"]:
                    status, answer = self.server.post_json(path, {"line": line})
                    self.assertEqual(answer["status"], 0)
                    self.assertEqual(len(answer["warnings"]), 1, path)
                    self.assertIn(f"warning: {line}: {answer['warnings'][0]}", err)
        status, answer = self.server.post_json("/api/convert", {"line": GOOD_LINES[0]})
        self.assertEqual(answer["warnings"], [])

    def test_source_view_gives_a_file_by_id_with_the_lines_the_cycle_used(self):
        status, panel = self.server.get_json("/api/panel")
        files = {entry["path"]: entry["id"] for entry in panel["files"]}
        self.assertIn("oem/cycdrill.ini", files)
        self.assertIn("data/drill/drilling.com", files)
        status, answer = self.server.get_json("/api/cycles/DRL21")
        cycle = answer["cycle"]
        mask = files["data/drill/drilling.com"]
        self.assertEqual(cycle["title_source"], {"file": mask, "line": 8})
        used = {(entry["file"], entry["line"]): entry["what"] for entry in cycle["used"]}
        self.assertEqual(used[(mask, 8)], "marker")
        self.assertEqual(used[(mask, 14)], "template")
        self.assertEqual(used[(files["oem/cycdrill.ini"], 12)], "key Mname")
        self.assertEqual([what for what in used.values()].count("DEF line"), 3)
        status, answer = self.server.get_json(f"/api/files/{mask}")
        self.assertEqual(status, 200)
        with open(os.path.join(self.panel, "data", "drill", "drilling.com"), "rb") as handle:
            lines = handle.read().decode("cp1252").splitlines()
        self.assertEqual(answer["file"]["lines"], lines)
        self.assertTrue(answer["file"]["lines"][7].startswith("//M(CENTRE"))
        # Every position of a cycle names a file the panel gave an id.
        for key in cycle["keys"]:
            if key["source"]:
                self.assertEqual(key["source"]["file"], files["oem/cycdrill.ini"])
        parameter = cycle["parameters"][0]
        self.assertEqual((parameter["type"], parameter["default"], parameter["help"]),
                         ("R", "10", "Retraction plane"))

    def test_a_file_keeps_its_id_when_the_panel_changes(self):
        status, panel = self.server.get_json("/api/panel")
        before = {entry["path"]: entry["id"] for entry in panel["files"]}
        # A description file listed anew comes before the mask files.
        with open(os.path.join(self.panel, "user", "cycextra.ini"), "wb") as handle:
            handle.write(b"; no cycles yet\n")
        with open(os.path.join(self.panel, "user", "wizard.ini"), "ab") as handle:
            handle.write(b"INI_2 = cycextra.ini\n")
        status, panel = self.server.get_json("/api/panel")
        after = {entry["path"]: entry["id"] for entry in panel["files"]}
        self.assertIn("user/cycextra.ini", after)
        self.assertEqual({path: after[path] for path in before}, before)
        mask = after["data/drill/drilling.com"]
        status, answer = self.server.get_json(f"/api/files/{mask}")
        self.assertEqual(answer["file"]["path"], "data/drill/drilling.com")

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
        # What the change did, per cycle: PKT33 converts now.
        changed = {change["cycle"]: change for change in after["cycle_changes"]}
        self.assertEqual(list(changed), ["PKT33"])
        self.assertEqual((changed["PKT33"]["before"]["status"], changed["PKT33"]["after"]["status"]),
                         (789, 0))
        self.assertIsNone(changed["PKT33"]["before"]["block"])
        self.assertIn("PKT33(", changed["PKT33"]["after"]["block"])


class WatchTest(unittest.TestCase):
    """The change watch looks at the files the panel uses, through links,
    and at those the library would read once they exist; nothing else."""

    def generation(self, server):
        return server.get_json("/api/panel")[1]["generation"]

    def test_an_edit_in_a_linked_folder_is_seen(self):
        # user is a link to a folder outside the panel.
        panel = support.fresh_panel(OPTIONS, "linked")
        real = os.path.join(OPTIONS.work, "linked-user")
        shutil.rmtree(real, ignore_errors=True)
        os.rename(os.path.join(panel, "user"), real)
        os.symlink(real, os.path.join(panel, "user"))
        server = support.Server(OPTIONS, panel)
        try:
            self.assertEqual(server.get_json("/api/cycles/PKT33")[1]["cycle"]["status"], 789)
            path = os.path.join(real, "cycmill.ini")
            with open(path, "rb") as handle:
                text = handle.read()
            with open(path, "wb") as handle:
                handle.write(text.replace(b"Anzp=7", b"Anzp=8", 1))
            status, answer = server.get_json("/api/cycles")
            cycles = {cycle["name"]: cycle for cycle in answer["cycles"]}
            self.assertEqual(cycles["PKT33"]["status"], 0)
            self.assertEqual(answer["changes"], [{"file": "user/cycmill.ini", "change": "modified"}])
        finally:
            server.stop()

    def test_an_edit_of_a_mask_file_named_in_another_case_is_seen(self):
        # The description names drilling.com; the folder holds DRILLING.COM,
        # which the library finds all the same.
        panel = support.fresh_panel(OPTIONS, "other-case")
        folder = os.path.join(panel, "data", "drill")
        os.rename(os.path.join(folder, "drilling.com"), os.path.join(folder, "DRILLING.COM"))
        server = support.Server(OPTIONS, panel)
        try:
            self.assertEqual(server.get_json("/api/cycles/DRL21")[1]["cycle"]["status"], 0)
            with open(os.path.join(folder, "DRILLING.COM"), "rb") as handle:
                text = handle.read()
            with open(os.path.join(folder, "DRILLING.COM"), "wb") as handle:
                handle.write(text.replace(b"DEF SDIS=(R//2/\"Safety distance\")\n", b"", 1))
            status, answer = server.get_json("/api/cycles/DRL21")
            self.assertEqual(answer["cycle"]["status"], 789)
            self.assertEqual(answer["changes"], [{"file": "data/drill/drilling.com",
                                                  "change": "modified"}])
        finally:
            server.stop()

    def test_a_file_written_while_the_panel_is_read_shows_as_changed(self):
        # A modification time after the server began to read the panel (in
        # the future here) stands for a write during that read.
        panel = support.fresh_panel(OPTIONS, "written-while-read")
        path = os.path.join(panel, "user", "cycmill.ini")
        later = time.time() + 3600
        os.utime(path, (later, later))
        server = support.Server(OPTIONS, panel)
        try:
            status, answer = server.get_json("/api/panel")
            self.assertEqual(answer["changes"], [{"file": "user/cycmill.ini", "change": "modified"}])
            self.assertEqual(server.get_json("/api/panel")[1]["generation"], answer["generation"])
        finally:
            server.stop()

    def test_files_the_panel_does_not_use_are_no_change(self):
        panel = support.fresh_panel(OPTIONS, "unused")
        server = support.Server(OPTIONS, panel)
        try:
            before = self.generation(server)
            for name in [os.path.join("user", "cycmill.ini.bak"), os.path.join("data", "notes.txt"),
                         os.path.join("data", "drill", "other.com")]:
                with open(os.path.join(panel, name), "wb") as handle:
                    handle.write(b"not read by the library\n")
            self.assertEqual(self.generation(server), before)
        finally:
            server.stop()

    def test_a_data_root_outside_the_panel_is_watched_at_its_used_files_only(self):
        panel = support.fresh_panel(OPTIONS, "outside")
        root = os.path.join(OPTIONS.work, "outside-data")
        shutil.rmtree(root, ignore_errors=True)
        shutil.move(os.path.join(panel, "data"), root)
        replace = os.path.join(panel, "oem", "dh.ini")
        with open(replace, "rb") as handle:
            text = handle.read()
        with open(replace, "wb") as handle:
            handle.write(text.replace(b"kovhome=..\\data", b"kovhome=" + root.encode(), 1))
        server = support.Server(OPTIONS, panel)
        try:
            status, answer = server.get_json("/api/cycles/DRL21")
            self.assertEqual(answer["cycle"]["status"], 0)
            before = answer["generation"]
            # Other files below the data root are not looked at.
            for index in range(50):
                with open(os.path.join(root, f"other{index}.txt"), "wb") as handle:
                    handle.write(b"x")
            self.assertEqual(server.get_json("/api/panel")[1]["generation"], before)
            mask = os.path.join(root, "drill", "drilling.com")
            with open(mask, "ab") as handle:
                handle.write(b"; edited\n")
            status, answer = server.get_json("/api/panel")
            self.assertEqual(answer["changes"], [{"file": mask, "change": "modified"}])
        finally:
            server.stop()

    def test_a_listed_file_that_comes_into_being_is_seen(self):
        panel = support.fresh_panel(OPTIONS, "coming")
        with open(os.path.join(panel, "user", "wizard.ini"), "ab") as handle:
            handle.write(b"INI_2 = cycnew.ini\n")
        server = support.Server(OPTIONS, panel)
        try:
            status, answer = server.get_json("/api/findings")
            self.assertIn("T201", [finding["rule"] for finding in answer["findings"]])
            before = answer["generation"]
            with open(os.path.join(panel, "add_on", "cycnew.ini"), "wb") as handle:
                handle.write(b"[NEW35]\nMname=CENTRE\nDir=drill\nDname=drilling.com\n"
                             b"Output=CENTRE\nAnzp=5\n")
            status, answer = server.get_json("/api/cycles")
            self.assertEqual(answer["generation"], before + 1)
            self.assertEqual(answer["changes"], [{"file": "add_on/cycnew.ini", "change": "added"}])
            self.assertIn("NEW35", [cycle["name"] for cycle in answer["cycles"]])
            self.assertEqual(answer["cycle_changes"][0]["cycle"], "NEW35")
            self.assertEqual(answer["cycle_changes"][0]["change"], "added")
        finally:
            server.stop()


class ConnectionBoundTest(unittest.TestCase):
    # As kConnectionLimit in tools/serve/http_server.h.
    LIMIT = 64
    FLOOD = 300

    def test_a_flood_of_idle_connections_keeps_a_bounded_number_open(self):
        server = support.Server(OPTIONS, support.fresh_panel(OPTIONS, "flood"))
        flood = []
        try:
            for _ in range(self.FLOOD):
                flood.append(socket.create_connection((server.host, server.port), timeout=10))
            # A normal request is answered while the flood holds on.
            status, answer = server.get_json("/api/panel")
            self.assertEqual(status, 200)
            # The server closed the oldest idle ones: count those it ended.
            def closed_by_server(connection):
                readable, _, _ = select.select([connection], [], [], 0)
                if not readable:
                    return False
                try:
                    return connection.recv(1) == b""
                except OSError:
                    return True
            closed = set()
            def enough():
                closed.update(i for i, c in enumerate(flood) if i not in closed and closed_by_server(c))
                return len(closed) >= self.FLOOD - self.LIMIT
            self.assertTrue(support.wait_until(enough, timeout=5))
            self.assertLessEqual(self.FLOOD - len(closed), self.LIMIT)
            # The oldest went first: the newest connection is still open.
            self.assertNotIn(self.FLOOD - 1, closed)
        finally:
            for connection in flood:
                connection.close()
            self.assertEqual(server.stop(), 0)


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
