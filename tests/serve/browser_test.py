"""The workbench page in Debian's Chromium, headless, driven by Selenium
with chromium-driver: pick a cycle, type values and compare the block
shown with `torvix convert` of the same line byte for byte; a planted
mistake shows its rule id; any line converts in the line box; a changed
file brings the banner; a 10,000-cycle panel keeps its list small.  A
screenshot of the page is saved under the build folder."""

import json
import os
import shutil
import subprocess
import unittest

import serve_support as support


def extra_options(parser):
    parser.add_argument("--make-panel", required=True, help="writes a synthetic panel")
    parser.add_argument("--screenshot", required=True)


OPTIONS = support.parse_arguments(extra_options)

CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"
DRIVER = shutil.which("chromedriver") or "/usr/bin/chromedriver"
try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError:
    support.skip_or_fail("Python's selenium module (python3-selenium) is missing")
if not os.access(CHROMIUM, os.X_OK) or not os.access(DRIVER, os.X_OK):
    support.skip_or_fail("chromium or chromedriver (chromium-driver) is missing")

# The cycle given a mistake: a comment after its Mname, which the library
# takes into the block's header.
PLANTED_CYCLE = "DRL23"
PLANTED_FILE = os.path.join("oem", "cycdrill.ini")


def start_browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for argument in ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                     "--window-size=1280,800", f"--user-data-dir={profile}",
                     "--no-first-run", "--disable-extensions", "--disable-background-networking"]:
        options.add_argument(argument)
    return webdriver.Chrome(service=Service(DRIVER), options=options)


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.panel = support.fresh_panel(OPTIONS, "panel")
        path = os.path.join(cls.panel, PLANTED_FILE)
        with open(path, "rb") as handle:
            text = handle.read()
        with open(path, "wb") as handle:
            handle.write(text.replace(b"Mname=DEEPHOLE\n", b"Mname=DEEPHOLE ; deep drilling\n", 1))
        cls.server = support.Server(OPTIONS, cls.panel)
        cls.browser = start_browser(os.path.join(OPTIONS.work, "profile"))
        cls.wait = WebDriverWait(cls.browser, 20)

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        cls.server.stop()

    def by_id(self, name):
        return self.browser.find_element(By.ID, name)

    def open_page(self, url):
        self.browser.get(url)
        self.wait.until(lambda b: b.find_elements(By.CSS_SELECTOR, ".cycle-row"))

    def search(self, text):
        """Types text into the search box in place of what it holds."""
        search = self.by_id("search")
        search.send_keys(Keys.CONTROL, "a")
        search.send_keys(Keys.BACKSPACE)
        search.send_keys(text)

    def pick(self, name):
        self.search(name)
        row = self.wait.until(
            lambda b: b.find_element(By.CSS_SELECTOR, f".cycle-row[data-name='{name}']"))
        row.click()
        self.wait.until(lambda b: b.find_element(By.ID, "cycle-name").text == name)

    def shown_block(self, status_id, block_id, line):
        """The block shown once the conversion of line has come back."""
        self.wait.until(lambda b: b.find_element(By.ID, status_id).get_attribute("data-line") == line)
        return self.browser.execute_script(
            "return document.getElementById(arguments[0]).textContent", block_id)

    def convert(self, line):
        status, out, err = support.run_tool(OPTIONS, "convert", "--panel", self.panel, line)
        self.assertEqual(status, 0, err)
        return out.decode("cp1252")

    def test_1_typed_values_give_the_block_of_torvix_convert(self):
        self.open_page(self.server.url)
        self.pick("DRL21")
        inputs = self.browser.find_elements(By.CSS_SELECTOR, "#parameters input")
        self.assertEqual(len(inputs), 5)
        for field, value in zip(inputs, ["10", "0", "2", "-5", "0.5"]):
            field.send_keys(value)
        line = "DRL21(10,0,2,-5,0.5)"
        self.wait.until(lambda b: b.find_element(By.ID, "call-line").text == line)
        self.assertEqual(self.shown_block("block-status", "block", line), self.convert(line))
        self.assertTrue(self.browser.find_elements(By.CSS_SELECTOR, "#explain-steps li"))
        # Everything the page loaded came from the server itself.
        origins = self.browser.execute_script(
            "return performance.getEntriesByType('resource').map(e => new URL(e.name).origin)")
        self.assertEqual(set(origins) - {self.server.url.rstrip("/")}, set())
        # The whole list beside the cycle, for the guide's picture.
        self.search("")
        self.wait.until(lambda b: b.find_element(By.ID, "match-count").text == "8 cycles")
        self.browser.execute_script("document.getElementById('cycle-view').scrollTop = 0")
        os.makedirs(os.path.dirname(OPTIONS.screenshot), exist_ok=True)
        self.assertTrue(self.browser.save_screenshot(OPTIONS.screenshot))

    def test_2_planted_mistake_shows_its_rule_id(self):
        status, out, err = support.run_tool(OPTIONS, "check", "--panel", self.panel,
                                            "--format", "json")
        expected = {finding["rule"] for finding in json.loads(out)["findings"]
                    if finding["cycle"] == PLANTED_CYCLE}
        self.assertTrue(expected, "check names a rule for the planted mistake")
        self.open_page(self.server.url)
        row = self.wait.until(lambda b: b.find_element(
            By.CSS_SELECTOR, f".cycle-row[data-name='{PLANTED_CYCLE}'] .rules"))
        for rule in expected:
            self.assertIn(rule, row.text)
        self.pick(PLANTED_CYCLE)
        findings = self.by_id("cycle-findings").text
        for rule in expected:
            self.assertIn(rule, findings)

    def test_3_line_box_converts_any_line(self):
        self.open_page(self.server.url)
        line = "N20 DRL22(10,0,2,-15)"
        self.by_id("line-input").send_keys(line)
        self.assertEqual(self.shown_block("line-status", "line-block", line), self.convert(line))

    def test_4_changed_file_brings_the_banner(self):
        self.open_page(self.server.url)
        self.assertFalse(self.by_id("banner").is_displayed())
        path = os.path.join(self.panel, "user", "cycmill.ini")
        with open(path, "ab") as handle:
            handle.write(b"\n; edited while the workbench runs\n")
        self.wait.until(lambda b: b.find_element(By.ID, "banner").is_displayed())
        self.assertIn("user/cycmill.ini", self.by_id("banner-text").text)


class LargePanelTest(unittest.TestCase):
    def test_10000_cycles_are_listed_without_drawing_them_all(self):
        panel = os.path.join(OPTIONS.work, "large")
        subprocess.run([OPTIONS.make_panel, panel, "10000"], check=True)
        server = support.Server(OPTIONS, panel)
        browser = start_browser(os.path.join(OPTIONS.work, "profile-large"))
        try:
            wait = WebDriverWait(browser, 60)
            browser.get(server.url)
            wait.until(lambda b: b.find_element(By.ID, "match-count").text == "10000 cycles")
            self.assertLess(len(browser.find_elements(By.CSS_SELECTOR, ".cycle-row")), 200)
            search = browser.find_element(By.ID, "search")
            search.send_keys("CYC09999")
            wait.until(lambda b: b.find_element(By.ID, "match-count").text == "1 of 10000 cycles")
            browser.find_element(By.CSS_SELECTOR, ".cycle-row[data-name='CYC09999']").click()
            wait.until(lambda b: b.find_element(By.ID, "cycle-name").text == "CYC09999")
        finally:
            browser.quit()
            server.stop()


if __name__ == "__main__":
    unittest.main(verbosity=2)
