"""The workbench page in Debian's Chromium, headless, driven by Selenium
with chromium-driver: typed values give the block of `torvix convert` byte
for byte; the whole flow works by keyboard alone with a visible focus; the
page fits a phone's width; a field that would split the call is marked and
not sent; what a block drops shows as a warning; the panel's findings are
listed, and a finding opens its file with the lines the library used
marked; the case is kept in the address; a changed file lists what it
changed per cycle; a stopped and restarted server is told; the
accessibility tree names every control; a 10,000-cycle panel keeps its
list small.  A screenshot of the page is saved under the build folder."""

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
# A description file listed but found in no folder: a finding of the panel
# as a whole.
MISSING_LISTED = b"INI_2 = cycmissing.ini\n"


def start_browser(profile, width=1280, height=800):
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for argument in ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                     f"--window-size={width},{height}", f"--user-data-dir={profile}",
                     "--no-first-run", "--disable-extensions", "--disable-background-networking",
                     "--force-prefers-reduced-motion"]:
        options.add_argument(argument)
    return webdriver.Chrome(service=Service(DRIVER), options=options)


def replace_in_file(path, old, new):
    with open(path, "rb") as handle:
        text = handle.read()
    assert old in text, (path, old)
    with open(path, "wb") as handle:
        handle.write(text.replace(old, new, 1))


class Page:
    """What the tests do with the page in one browser."""

    def __init__(self, browser, timeout=20):
        self.browser = browser
        self.wait = WebDriverWait(browser, timeout)

    def by_id(self, name):
        return self.browser.find_element(By.ID, name)

    def text_of(self, name):
        return self.browser.execute_script(
            "return document.getElementById(arguments[0]).textContent", name)

    def open(self, url):
        self.browser.get(url)
        self.wait.until(lambda b: b.find_elements(By.CSS_SELECTOR, ".cycle-row"))

    def search(self, text):
        """Types text into the search box in place of what it holds."""
        search = self.by_id("search")
        search.send_keys(Keys.CONTROL, "a")
        search.send_keys(Keys.BACKSPACE)
        search.send_keys(text)

    def click_row(self, name):
        """Clicks the list's row of cycle name once it is drawn (found and
        clicked in one step: the rows are drawn anew as the list changes)."""
        self.wait.until(lambda b: b.execute_script(
            "const row = [...document.querySelectorAll('.cycle-row')]"
            ".find((r) => r.dataset.name === arguments[0]);"
            "if (row) row.click(); return !!row;", name))

    def pick(self, name):
        self.search(name)
        self.click_row(name)
        self.wait.until(lambda b: b.find_element(By.ID, "cycle-name").text == name)

    def severity(self, name):
        """The state the list shows for cycle name (read in one step: the
        rows are drawn anew as the list changes), or None."""
        return self.browser.execute_script(
            "const row = [...document.querySelectorAll('.cycle-row')]"
            ".find((r) => r.dataset.name === arguments[0]);"
            "return row ? row.dataset.severity : null;", name)

    def fields(self):
        return self.browser.find_elements(By.CSS_SELECTOR, "#parameters input")

    def shown_block(self, status_id, block_id, line):
        """The block shown once the conversion of line has come back."""
        self.wait.until(lambda b: b.find_element(By.ID, status_id).get_attribute("data-line") == line)
        return self.text_of(block_id)

    def focused(self):
        return self.browser.switch_to.active_element

    def outline(self, element):
        """The focus outline drawn around element: (style, width in px)."""
        return self.browser.execute_script(
            "const s = getComputedStyle(arguments[0]);"
            "return [s.outlineStyle, parseFloat(s.outlineWidth)];", element)

    def tab_to(self, condition, limit=80):
        """Presses Tab until the focused element meets condition (at most
        limit times); the element."""
        for _ in range(limit):
            element = self.focused()
            if condition(element):
                return element
            element.send_keys(Keys.TAB)
        raise AssertionError("Tab never reached the element")


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.panel = support.fresh_panel(OPTIONS, "panel")
        replace_in_file(os.path.join(cls.panel, PLANTED_FILE), b"Mname=DEEPHOLE\n",
                        b"Mname=DEEPHOLE ; deep drilling\n")
        with open(os.path.join(cls.panel, "user", "wizard.ini"), "ab") as handle:
            handle.write(MISSING_LISTED)
        cls.server = support.Server(OPTIONS, cls.panel)
        cls.browser = start_browser(os.path.join(OPTIONS.work, "profile"))
        cls.page = Page(cls.browser)

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        cls.server.stop()

    def setUp(self):
        self.browser.set_window_size(1280, 800)

    def convert(self, line):
        status, out, err = support.run_tool(OPTIONS, "convert", "--panel", self.panel, line)
        self.assertEqual(status, 0, err)
        return out.decode("cp1252")

    def test_1_typed_values_give_the_block_of_torvix_convert(self):
        page = self.page
        page.open(self.server.url)
        page.pick("DRL21")
        inputs = page.fields()
        self.assertEqual(len(inputs), 5)
        for field, value in zip(inputs, ["10", "0", "2", "-5", "0.5"]):
            field.send_keys(value)
        line = "DRL21(10,0,2,-5,0.5)"
        self.assertEqual(page.shown_block("block-status", "block", line), self.convert(line))
        self.assertEqual(page.by_id("call-line").text, line)
        self.assertTrue(self.browser.find_elements(By.CSS_SELECTOR, "#explain-steps li"))
        # The label is the declaration's help text, not its initialiser.
        label = self.browser.find_element(By.CSS_SELECTOR, "label[for='parameter-0']").text
        self.assertEqual(label, "RTP Retraction plane")
        self.assertIn("default 10", page.text_of("parameter-0-details"))
        self.assertEqual(inputs[0].get_attribute("placeholder"), "")
        # Everything the page loaded came from the server itself.
        origins = self.browser.execute_script(
            "return performance.getEntriesByType('resource').map(e => new URL(e.name).origin)")
        self.assertEqual(set(origins) - {self.server.url.rstrip("/")}, set())
        # The whole list beside the cycle, for the guide's picture.
        page.search("")
        page.wait.until(lambda b: b.find_element(By.ID, "match-count").text == "8 cycles")
        self.browser.execute_script("document.getElementById('cycle-view').scrollTop = 0")
        os.makedirs(os.path.dirname(OPTIONS.screenshot), exist_ok=True)
        self.assertTrue(self.browser.save_screenshot(OPTIONS.screenshot))

    def test_2_planted_mistake_shows_its_rule_id(self):
        status, out, err = support.run_tool(OPTIONS, "check", "--panel", self.panel,
                                            "--format", "json")
        expected = {finding["rule"] for finding in json.loads(out)["findings"]
                    if finding["cycle"] == PLANTED_CYCLE}
        self.assertTrue(expected, "check names a rule for the planted mistake")
        self.page.open(self.server.url)
        row = self.page.wait.until(lambda b: b.find_element(
            By.CSS_SELECTOR, f".cycle-row[data-name='{PLANTED_CYCLE}'] .rules"))
        for rule in expected:
            self.assertIn(rule, row.text)
        self.page.pick(PLANTED_CYCLE)
        findings = self.page.by_id("cycle-findings").text
        for rule in expected:
            self.assertIn(rule, findings)

    def test_3_line_box_converts_any_line_and_shows_a_drop_as_a_warning(self):
        page = self.page
        page.open(self.server.url)
        box = page.by_id("line-input")
        line = "N20 DRL22(10,0,2,-15)"
        box.send_keys(line)
        self.assertEqual(page.shown_block("line-status", "line-block", line), self.convert(line))
        self.assertEqual(page.by_id("line-status").get_attribute("class"), "badge ok")
        # 7 values for a template of 5: converted, but the drop is a warning.
        box.send_keys(Keys.CONTROL, "a")
        line = "N10 DRL21(1,2,3,4,5,6,7)"
        box.send_keys(line)
        page.shown_block("line-status", "line-block", line)
        self.assertEqual(page.by_id("line-status").get_attribute("class"), "badge warning")
        self.assertIn("1 warning", page.by_id("line-status").text)
        self.assertIn('"6,7"', page.by_id("line-warnings").text)
        # A cleared box clears the result.
        box.send_keys(Keys.CONTROL, "a")
        box.send_keys(Keys.BACKSPACE)
        page.wait.until(lambda b: page.text_of("line-block") == "")
        self.assertEqual(page.by_id("line-status").text, "")

    def test_4_whole_flow_by_keyboard_alone_with_a_visible_focus(self):
        page = self.page
        self.browser.get(self.server.url)
        page.wait.until(lambda b: b.find_elements(By.CSS_SELECTOR, ".cycle-row"))
        self.browser.find_element(By.TAG_NAME, "body").send_keys(Keys.TAB)
        search = page.tab_to(lambda e: e.get_attribute("id") == "search")
        self.assertNotEqual(page.outline(search)[0], "none")
        # Enter in the search box opens the first match.
        search.send_keys("drl2")
        page.wait.until(lambda b: b.find_element(By.ID, "match-count").text.startswith("3 of"))
        search.send_keys(Keys.ENTER)
        page.wait.until(lambda b: b.find_element(By.ID, "cycle-name").text == "DRL22")
        # Down goes into the list; End, Home and Up move; Enter opens.
        search.send_keys(Keys.ARROW_DOWN)
        listbox = page.focused()
        self.assertEqual(listbox.get_attribute("id"), "cycle-list")
        style, width = page.outline(listbox)
        self.assertNotEqual(style, "none")
        self.assertGreaterEqual(width, 2)
        listbox.send_keys(Keys.END)
        self.assertEqual(listbox.get_attribute("aria-activedescendant"), "cycle-option-2")
        listbox.send_keys(Keys.HOME, Keys.ARROW_DOWN, Keys.ARROW_DOWN, Keys.ARROW_UP)
        active = self.browser.find_element(By.ID, listbox.get_attribute("aria-activedescendant"))
        self.assertEqual(active.get_attribute("data-name"), "DRL21")
        listbox.send_keys(Keys.ENTER)
        page.wait.until(lambda b: b.find_element(By.ID, "cycle-name").text == "DRL21")
        selected = self.browser.find_elements(By.CSS_SELECTOR, "[role=option][aria-selected=true]")
        self.assertEqual([row.get_attribute("data-name") for row in selected], ["DRL21"])
        # Tab reaches the form; each value is typed and Tab goes on.
        field = page.tab_to(lambda e: e.get_attribute("id") == "parameter-0")
        self.assertNotEqual(page.outline(field)[0], "none")
        for value in ["10", "0", "2", "-5"]:
            page.focused().send_keys(value)
            page.tab_to(lambda e: (e.get_attribute("id") or "").startswith("parameter-")
                        and e.get_attribute("value") == "")
        line = "DRL21(10,0,2,-5)"
        self.assertEqual(page.shown_block("block-status", "block", line), self.convert(line))

    def test_5_layouts_at_1280_and_390_pixels(self):
        page = self.page
        page.open(self.server.url)
        page.pick("PKT32")
        for width, height in [(1280, 800), (390, 844)]:
            with self.subTest(width=width):
                self.browser.set_window_size(width, height)
                page.wait.until(lambda b: b.execute_script("return window.innerWidth") == width)
                scroll, inner = self.browser.execute_script(
                    "return [document.documentElement.scrollWidth, window.innerWidth]")
                self.assertLessEqual(scroll, inner, "no horizontal scroll of the page")
                pane = page.by_id("cycle-pane").rect
                view = page.by_id("cycle-view").rect
                if width == 1280:
                    self.assertLessEqual(pane["x"] + pane["width"], view["x"] + 1)
                else:
                    self.assertGreaterEqual(view["width"], width - 20)
                    self.assertGreaterEqual(view["y"], pane["y"] + pane["height"] - 1)
                block = page.by_id("block").rect
                self.assertLessEqual(block["x"] + block["width"], inner)

    def test_6_field_with_a_comma_is_marked_and_not_sent(self):
        page = self.page
        page.open(self.server.url)
        page.pick("DRL21")
        fields = page.fields()
        fields[0].send_keys("10")
        fields[1].send_keys("1,2")
        fields[2].send_keys("2")
        page.wait.until(lambda b: fields[1].get_attribute("aria-invalid") == "true")
        status = page.by_id("block-status")
        page.wait.until(lambda b: status.text == "not converted")
        self.assertIn("comma", page.text_of("parameter-1-details"))
        self.assertIsNone(fields[0].get_attribute("aria-invalid"))
        self.assertEqual(page.text_of("block"), "")
        self.assertNotIn("STATUS_OK", page.text_of("block-result"))
        # Made right, the call goes to the library.
        fields[1].send_keys(Keys.BACKSPACE, Keys.BACKSPACE)
        line = "DRL21(10,1,2)"
        self.assertEqual(page.shown_block("block-status", "block", line), self.convert(line))
        self.assertIsNone(fields[1].get_attribute("aria-invalid"))

    def test_7_panel_findings_listed_and_a_finding_opens_its_source(self):
        page = self.page
        page.open(self.server.url)
        findings = page.by_id("all-findings")
        page.wait.until(lambda b: "T201" in findings.text)
        panel_wide = [item for item in findings.find_elements(By.TAG_NAME, "li")
                      if "T201" in item.text]
        self.assertIn("panel", panel_wide[0].text)
        self.assertIn("cycmissing.ini", panel_wide[0].text)
        severities = [item.get_attribute("class") for item in findings.find_elements(By.TAG_NAME, "li")]
        self.assertEqual(severities, sorted(severities, key=lambda s: s != "error"), "errors first")
        # The faulty cycle's finding at its Anzp line, in the source view.
        page.pick("PKT33")
        position = next(button for button in
                        self.browser.find_elements(By.CSS_SELECTOR, "#cycle-findings button.where")
                        if "cycmill.ini" in button.text)
        file_line = int(position.text.split(":")[1])
        position.click()
        dialog = page.by_id("source-view")
        page.wait.until(lambda b: dialog.get_attribute("open") is not None)
        self.assertEqual(page.by_id("source-title").text, "user/cycmill.ini")
        lines = dialog.find_elements(By.CSS_SELECTOR, "#source-lines li")
        with open(os.path.join(self.panel, "user", "cycmill.ini"), "rb") as handle:
            self.assertEqual(len(lines), len(handle.read().splitlines()))
        target = dialog.find_elements(By.CSS_SELECTOR, "li.target")
        self.assertEqual(len(target), 1)
        self.assertEqual(lines.index(target[0]) + 1, file_line)
        used = {lines.index(item) + 1: item.get_attribute("data-what")
                for item in dialog.find_elements(By.CSS_SELECTOR, "li.used")}
        self.assertEqual(used[file_line], "key Anzp")
        self.assertIn("section", used.values())
        page.focused().send_keys(Keys.ESCAPE)
        page.wait.until(lambda b: dialog.get_attribute("open") is None)
        # A position in the explanation's steps opens the mask file at the
        # template line, marked as such.
        page.pick("DRL21")
        page.fields()[0].send_keys("1")
        page.shown_block("block-status", "block", "DRL21(1)")
        step = next(button for button in
                    self.browser.find_elements(By.CSS_SELECTOR, "#explain-steps button.where")
                    if button.text == "data/drill/drilling.com:14")
        step.click()
        page.wait.until(lambda b: dialog.get_attribute("open") is not None)
        target = dialog.find_element(By.CSS_SELECTOR, "li.target")
        self.assertEqual(target.get_attribute("data-what"), "template")
        self.assertTrue(target.text.strip().startswith("DRL21("))
        page.by_id("source-close").click()

    def test_8_the_case_survives_a_reload(self):
        page = self.page
        page.open(self.server.url)
        page.pick("DRL22")
        fields = page.fields()
        fields[0].send_keys("10")
        fields[2].send_keys("2")
        line = "DRL22(10,,2)"
        block = page.shown_block("block-status", "block", line)
        self.browser.refresh()
        page.wait.until(lambda b: b.find_element(By.ID, "cycle-name").text == "DRL22")
        self.assertEqual(page.by_id("search").get_attribute("value"), "DRL22")
        self.assertEqual([f.get_attribute("value") for f in page.fields()][:3], ["10", "", "2"])
        self.assertEqual(page.shown_block("block-status", "block", line), block)

    def test_9_accessibility_tree_names_every_control(self):
        page = self.page
        page.open(self.server.url)
        page.pick("DRL21")
        page.wait.until(lambda b: b.find_element(By.ID, "block-status").get_attribute("data-done"))
        nodes = self.browser.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
        def value(node, key):
            return (node.get(key) or {}).get("value")
        shown = [node for node in nodes if not node.get("ignored")]
        controls = [node for node in shown
                    if value(node, "role") in ("button", "textbox", "searchbox", "listbox", "option")]
        unnamed = [(value(node, "role"), node.get("nodeId")) for node in controls
                   if not (value(node, "name") or "").strip()]
        self.assertEqual(unnamed, [])
        listboxes = [node for node in shown if value(node, "role") == "listbox"]
        self.assertEqual(len(listboxes), 1)
        self.assertEqual(value(listboxes[0], "name"), "Cycles of the panel")
        options = [node for node in shown if value(node, "role") == "option"]
        self.assertTrue(options)
        selected = [value(node, "name") for node in options
                    if any(p["name"] == "selected" and p["value"]["value"]
                           for p in node.get("properties", []))]
        self.assertEqual(len(selected), 1)
        self.assertTrue(selected[0].startswith("DRL21"))
        # A field's name carries its help text; the search box has a label.
        names = {value(node, "name") for node in shown if value(node, "role") == "textbox"}
        self.assertIn("RTP Retraction plane", names)
        self.assertIn("Search cycles",
                      {value(node, "name") for node in shown if value(node, "role") == "searchbox"})
        # Only the results are live regions, not the whole cycle view.
        self.assertIsNone(page.by_id("cycle-view").get_attribute("aria-live"))
        # The selected row stands out: text against its background at least
        # 4.5:1; the states differ by their mark, not by colour alone.
        contrast = self.browser.execute_script("""
            const luminance = (colour) => {
              const [r, g, b] = colour.match(/[\\d.]+/g).slice(0, 3).map((v) => {
                const c = Number(v) / 255;
                return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
              });
              return 0.2126 * r + 0.7152 * g + 0.0722 * b;
            };
            const row = document.querySelector('.cycle-row.selected .name');
            const style = getComputedStyle(row);
            const back = getComputedStyle(row.parentNode).backgroundColor;
            const [a, b] = [luminance(style.color), luminance(back)].sort((x, y) => y - x);
            return (a + 0.05) / (b + 0.05);""")
        self.assertGreaterEqual(contrast, 4.5)
        page.search("")
        page.wait.until(lambda b: b.find_element(By.ID, "match-count").text == "8 cycles")
        marks = self.browser.execute_script(
            "const marks = {};"
            "for (const row of document.querySelectorAll('.cycle-row'))"
            "  marks[row.dataset.severity] = row.querySelector('.mark').textContent;"
            "return marks;")
        self.assertGreaterEqual(len(marks), 2)
        self.assertEqual(len(set(marks.values())), len(marks))

    def test_z_changed_file_lists_what_it_changed_per_cycle(self):
        page = self.page
        page.open(self.server.url)
        self.assertFalse(page.by_id("banner").is_displayed())
        # A list shorter than its rows, scrolled down a little.
        self.browser.execute_script("const list = document.getElementById('cycle-list');"
                                    "list.style.flex = 'none'; list.style.height = '100px';"
                                    "list.scrollTop = 60;")
        replace_in_file(os.path.join(self.panel, "user", "cycmill.ini"), b"Anzp=7", b"Anzp=8")
        page.wait.until(lambda b: b.find_element(By.ID, "banner").is_displayed())
        self.assertIn("user/cycmill.ini", page.by_id("banner-text").text)
        changes = page.by_id("banner-cycles")
        page.wait.until(lambda b: "PKT33: 789 -> 0" in changes.text)
        blocks = changes.find_elements(By.TAG_NAME, "pre")
        self.assertEqual(len(blocks), 2)
        self.assertEqual(page.text_of("banner-cycles").count("(no block)"), 1)
        page.wait.until(lambda b: page.severity("PKT33") not in (None, "error"))
        # The list kept its place.
        self.assertEqual(self.browser.execute_script(
            "return document.getElementById('cycle-list').scrollTop"), 60)

    def test_zz_a_cycle_removed_on_disk_is_no_longer_shown_as_editable(self):
        page = self.page
        page.open(self.server.url)
        page.pick("DRL21")
        replace_in_file(os.path.join(self.panel, "oem", "cycdrill.ini"), b"[DRL21]", b"[DRL29]")
        page.wait.until(lambda b: b.find_element(By.ID, "cycle-missing").is_displayed())
        self.assertIn("DRL21 is no longer in the panel", page.by_id("cycle-missing").text)
        self.assertFalse(page.by_id("cycle-detail").is_displayed())
        self.assertFalse(any(field.is_displayed() for field in page.fields()))


class RestartTest(unittest.TestCase):
    def test_a_stopped_server_is_told_and_a_restart_shows_the_new_state(self):
        panel = support.fresh_panel(OPTIONS, "restart")
        server = support.Server(OPTIONS, panel)
        browser = start_browser(os.path.join(OPTIONS.work, "profile-restart"))
        page = Page(browser, timeout=30)
        try:
            page.open(server.url)
            page.pick("DRL23")
            self.assertEqual(page.severity("DRL23"), "ok")
            port = server.port
            self.assertEqual(server.stop(), 0)
            # Stopped: the page says so, and a cycle picked now is not
            # shown with the old one's detail.
            page.wait.until(lambda b: b.find_element(By.ID, "offline").is_displayed())
            self.assertIn("not answering", page.by_id("offline").text)
            page.search("DRL22")
            page.click_row("DRL22")
            page.wait.until(lambda b: b.find_element(By.ID, "cycle-missing").is_displayed())
            self.assertIn("not answering", page.by_id("cycle-missing").text)
            self.assertFalse(page.by_id("cycle-detail").is_displayed())
            # Anzp of DRL23 made wrong on disk, the server started again on
            # the same port: the page shows the new state.
            replace_in_file(os.path.join(panel, "oem", "cycdrill.ini"), b"Anzp=7", b"Anzp=8")
            server = support.Server(OPTIONS, panel, port=port)
            page.search("DRL23")
            page.wait.until(lambda b: page.severity("DRL23") == "error")
            self.assertFalse(page.by_id("offline").is_displayed())
            self.assertIn("2 failing", page.by_id("counts").text)
        finally:
            browser.quit()
            server.stop()

    def test_a_restart_between_two_looks_is_noticed(self):
        panel = support.fresh_panel(OPTIONS, "quick-restart")
        server = support.Server(OPTIONS, panel)
        browser = start_browser(os.path.join(OPTIONS.work, "profile-quick"))
        page = Page(browser, timeout=30)
        try:
            page.open(server.url)
            port = server.port
            server.stop()
            replace_in_file(os.path.join(panel, "oem", "cycdrill.ini"), b"Anzp=7", b"Anzp=8")
            server = support.Server(OPTIONS, panel, port=port)
            page.wait.until(lambda b: page.severity("DRL23") == "error")
            page.wait.until(lambda b: b.find_element(By.ID, "banner").is_displayed()
                            or b.find_element(By.ID, "offline").is_displayed())
        finally:
            browser.quit()
            server.stop()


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
            Page(browser, 60).click_row("CYC09999")
            wait.until(lambda b: b.find_element(By.ID, "cycle-name").text == "CYC09999")
        finally:
            browser.quit()
            server.stop()


if __name__ == "__main__":
    unittest.main(verbosity=2)
