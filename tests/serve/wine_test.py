"""torvix.exe serve under wine: started on the example panel, it prints its
address and answers the page and one conversion over HTTP."""

import unittest

import serve_support as support

OPTIONS = support.parse_arguments()

# The line and the block the example panel gives it (as `torvix convert`).
LINE = "N10 DRL21(10,0,2,-5,0.5)"
BLOCK = (";NCG#CENTRE#\\drill\\drilling.com#CENTRE#*NCG;*RO*;*HD*\n"
         ";######*NCG;*RO*;*HD*\n"
         "N10 DRL21(10,0,2,-5,0.5)\n"
         ";#END#*NCG;*RO*;*HD*\n")


class WindowsToolTest(unittest.TestCase):
    def test_page_and_a_conversion_over_http(self):
        server = support.Server(OPTIONS, support.fresh_panel(OPTIONS, "panel"))
        try:
            status, headers, page = server.request("GET", "/")
            self.assertEqual(status, 200)
            self.assertIn(b"<title>torvix workbench</title>", page)
            status, answer = server.post_json("/api/convert", {"line": LINE})
            self.assertEqual(status, 200)
            self.assertEqual((answer["status"], answer["block"]), (0, BLOCK))
            self.assertRegex(answer["instance"], r"^[0-9a-f]{16}$")
            # The form's values checked with the library's rules, a file
            # by its id, two Host headers refused.
            status, answer = server.post_json("/api/call", {"cycle": "DRL21",
                                                            "values": ["10", "1,2"]})
            self.assertEqual([bool(field["problem"]) for field in answer["fields"]],
                             [False, True])
            self.assertFalse(answer["sent"])
            status, panel = server.get_json("/api/panel")
            files = {entry["path"]: entry["id"] for entry in panel["files"]}
            status, answer = server.get_json(f"/api/files/{files['data/drill/drilling.com']}")
            self.assertTrue(answer["file"]["lines"][7].startswith("//M(CENTRE"))
            answer = server.raw(f"GET /api/panel HTTP/1.1\r\nHost: 127.0.0.1:{server.port}\r\n"
                                "Host: evil\r\n\r\n".encode())
            self.assertTrue(answer.startswith(b"HTTP/1.1 400"), answer[:40])
        finally:
            server.stop()


if __name__ == "__main__":
    unittest.main(verbosity=2)
