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
        finally:
            server.stop()


if __name__ == "__main__":
    unittest.main(verbosity=2)
