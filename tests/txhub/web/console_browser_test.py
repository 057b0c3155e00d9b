"""The console page in a real browser: headless Chromium driven through
Selenium (Debian's chromium-driver) against the real
`txhub --headless --web 127.0.0.1:0`, with signs on loopback sockets.

Opened once with its token, the page shows the job list and follows the
active job through the event stream without being loaded again; Remove asks
the window's question and removes only on Yes; a job sent to a closed port
shows in the Error Log, and Resubmit sends it once a sign listens there; the
options are changed from the page as in the Options dialog.

With VEXIL_CONSOLE_SHOTS=<folder> it keeps screenshots of the page at a
desktop's and a phone's width there. Skipped (exit 77) only when Chromium,
its driver or Selenium is missing.
"""

import json
import os
import shutil
import sys
import tempfile
import unittest
import urllib.request
from pathlib import Path

from console_hub import Hub, Sign, closed_port, text_packet, wait_until

CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"
CHROMEDRIVER = shutil.which("chromedriver") or "/usr/bin/chromedriver"
SKIP = 77

try:
    from selenium import webdriver
    from selenium.common.exceptions import NoAlertPresentException, StaleElementReferenceException
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
except ImportError as e:  # pragma: no cover - reported as a skip
    webdriver = None
    missing = f"python3-selenium is not installed ({e})"
else:
    missing = None
if missing is None:
    for path, package in ((CHROMIUM, "chromium"), (CHROMEDRIVER, "chromium-driver")):
        if not os.access(path, os.X_OK):
            missing = f"{path} is missing (Debian package {package})"

DESKTOP = (1280, 1000)
PHONE = (390, 844)


def browser(scratch):
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in (
        "--headless=new",
        f"--window-size={DESKTOP[0]},{DESKTOP[1]}",
        f"--user-data-dir={scratch / 'chromium'}",
        "--disable-gpu",
        "--disable-dev-shm-usage",
        "--no-first-run",
        "--no-default-browser-check",
        # Nothing leaves the machine: no updates, reports or look-ups.
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--disable-domain-reliability",
        "--disable-features=Translate,OptimizationHints,MediaRouter",
        "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
    ):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium's sandbox refuses to run as root
    service = Service(CHROMEDRIVER, log_path=str(scratch / "chromedriver.log"))
    return webdriver.Chrome(service=service, options=options)


class Page(unittest.TestCase):
    def setUp(self):
        self.scratch = Path(tempfile.mkdtemp(prefix="vx-web-"))
        self.addCleanup(shutil.rmtree, self.scratch, True)
        self.shots = os.environ.get("VEXIL_CONSOLE_SHOTS")

    def start(self, locbook=""):
        self.hub = Hub(self.scratch, locbook)
        self.addCleanup(self.hub.stop)
        self.hub.start()
        self.driver = browser(self.scratch)
        self.addCleanup(self.driver.quit)
        self.driver.get(self.hub.url)
        # The token left the address bar for the cookie.
        wait_until(lambda: self.driver.current_url == f"http://127.0.0.1:{self.hub.port}/", "the page's address")
        self.assertEqual(self.driver.title, "VexilNET Communications Manager")
        wait_until(lambda: self.js("return document.body.dataset.updates"), "the first state from the event stream")
        # A mark that a reload would lose: everything after is the page updating itself.
        self.js("window.loadedOnce = true")

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def rows(self, table):
        return self.js(
            "return Array.from(document.querySelectorAll(arguments[0] + ' tbody tr'), r => r.dataset.job)", table
        )

    def active(self, key):
        return self.js("return document.querySelector('#active dd[data-key=' + arguments[0] + ']').textContent", key)

    def click(self, label):
        """Clicks the button with that accessible label; the tables are drawn
        anew at each event, so a button that went stale is looked up again."""

        def clicked():
            try:
                self.driver.find_element(By.CSS_SELECTOR, f'button[aria-label="{label}"]').click()
                return True
            except StaleElementReferenceException:
                return False

        wait_until(clicked, f"the button {label!r}")

    def alert(self):
        def present():
            try:
                return self.driver.switch_to.alert
            except NoAlertPresentException:
                return None

        return wait_until(present, "the page asks its question")

    def api(self, path):
        request = urllib.request.Request(
            f"http://127.0.0.1:{self.hub.port}{path}", headers={"Authorization": f"Bearer {self.hub.token}"}
        )
        with urllib.request.urlopen(request, timeout=10) as reply:
            return json.load(reply)

    def look(self, label):
        """Screenshots at a desktop's and a phone's width, when asked for."""
        if not self.shots:
            return
        folder = Path(self.shots)
        folder.mkdir(parents=True, exist_ok=True)
        for name, (width, height) in (("desktop", DESKTOP), ("phone", PHONE)):
            self.driver.set_window_size(width, height)
            full = self.js("return document.documentElement.scrollHeight")
            self.driver.set_window_size(width, max(height, full + 140))
            self.driver.save_screenshot(str(folder / f"{label}-{name}.png"))
        self.driver.set_window_size(*DESKTOP)

    def test_the_page_follows_the_queue_removes_and_resubmits(self):
        sign = Sign(pace=65536)
        self.addCleanup(sign.close)
        dead = closed_port()
        self.start(f"[Net]\r\nTCPIP=1\r\nIPPort={sign.port}\r\n[Dead]\r\nTCPIP=1\r\nIPPort={dead}\r\n")
        self.hub.job(51, {"a.ezt": text_packet(b"F" * (3 << 20))})
        self.hub.job(52, {"a.ezt": text_packet(b"SECOND")})
        self.hub.job(53, {"a.ezt": text_packet(b"FOURTH")})
        self.hub.hand_over('51 "Harbour" "Net" "127.0.0.1" 0 0 0 0')
        self.hub.hand_over('52 "Quay" "Net" "127.0.0.1" 0 0 0 0')
        self.hub.hand_over('53 "Pier" "Dead" "127.0.0.1" 0 0 0 0')

        # The list as the window shows it, the active job first.
        wait_until(lambda: self.rows("#queue") == ["51", "52", "53"], lambda: f"the list shows {self.rows('#queue')}")
        cells = self.js(
            "return Array.from(document.querySelectorAll('#queue tbody tr:first-child td'), c => c.textContent)"
        )
        self.assertEqual(cells[:3], ["51", "Harbour", "127.0.0.1"])
        headers = self.js("return Array.from(document.querySelectorAll('#queue thead th'), c => c.textContent)")
        self.assertEqual(headers[:3], ["Job #", "Site", "Phone Number"])

        # The active job moves on the page while the sign reads.
        wait_until(lambda: self.active("job") == "51", lambda: f"the panel shows job {self.active('job')!r}")
        self.assertEqual(self.active("status"), "Sending . . .")
        self.assertEqual(self.active("file"), "a.ezt")
        seen = set()

        def moved():
            sent = self.active("bytesSent")
            if sent:
                seen.add(sent)
            return len(seen) >= 3

        wait_until(moved, lambda: f"Bytes Sent took only {sorted(seen)}")
        self.assertEqual(self.js("return document.getElementById('connection').textContent"), "Sending")
        self.look("console-sending")

        # Remove asks the window's question for a queued row: No keeps it, Yes removes it.
        self.click("Remove job 52")
        question = self.alert()
        self.assertEqual(question.text, "Are you sure you want to remove the selected jobs from the job list?")
        question.dismiss()
        self.assertIn("52", self.rows("#queue"))
        self.assertTrue((self.hub.home / "52").exists())
        self.click("Remove job 52")
        self.alert().accept()
        wait_until(lambda: "52" not in self.rows("#queue"), "job 52 left the list")
        wait_until(lambda: not (self.hub.home / "52").exists(), "job 52's folder went")

        # Job 51 goes through; job 53 finds the port closed and shows in the Error Log.
        wait_until(lambda: b"F" * 1000 + b"\x04" in sign.received, "the sign took job 51", timeout=120)
        wait_until(lambda: self.rows("#failed") == ["53"], lambda: f"the Error Log shows {self.rows('#failed')}", 120)
        wait_until(lambda: self.rows("#queue") == [], lambda: f"the list still shows {self.rows('#queue')}")
        self.assertNotIn(b"SECOND", sign.received)
        failed = self.js("return document.querySelector('#failed tbody tr').textContent")
        self.assertIn("Job #53", failed)
        self.assertIn("Pier", failed)
        self.look("console-failed")

        # A sign listens on the closed port now; Resubmit sends the job there.
        late = Sign(port=dead)
        self.addCleanup(late.close)
        self.click("Resubmit job 53")
        wait_until(lambda: b"FOURTH" in late.received, lambda: f"the sign on {dead} got nothing: {self.hub.err()}")
        wait_until(lambda: self.rows("#failed") == [], "the Error Log is empty again")
        wait_until(lambda: not (self.hub.home / "53").exists(), "job 53's folder went")
        self.assertEqual(self.message(), "")
        self.assertTrue(self.js("return window.loadedOnce === true"), "the page was loaded again")

    def test_the_options_are_changed_from_the_page(self):
        self.start()
        wait_until(lambda: self.js("return document.getElementById('opt-days').value") == "1", "the days shown")
        enabled = self.driver.find_element(By.ID, "opt-enabled")
        limited = self.driver.find_element(By.ID, "opt-limited")
        days = self.driver.find_element(By.ID, "opt-days")
        clock = self.driver.find_element(By.ID, "opt-clock24")
        self.assertTrue(enabled.is_selected() and limited.is_selected() and not clock.is_selected())
        # Log Enabled enables the limit and its days, as in the dialog.
        enabled.click()
        self.assertFalse(limited.is_enabled() or days.is_enabled())
        enabled.click()
        self.assertTrue(limited.is_enabled() and days.is_enabled())
        # The field takes 6 characters, as the dialog's does.
        days.clear()
        days.send_keys("30000000")
        self.assertEqual(days.get_attribute("value"), "300000")
        days.clear()
        days.send_keys("30")
        clock.click()
        links = self.driver.find_element(By.ID, "opt-parallel")
        self.assertEqual(links.get_attribute("value"), "1")
        links.clear()
        links.send_keys("4")
        self.driver.find_element(By.ID, "opt-save").click()
        wait_until(lambda: self.js("return document.getElementById('opt-state').textContent") == "Saved.", "saved")
        self.assertEqual(
            self.api("/api/options"), {"clock24": True, "daysToTrack": 30, "logEnabled": True, "logLimited": True, "parallelLinks": 4}
        )
        settings = self.hub.settings_file.read_text()
        self.assertIn("Days To Track=30", settings)
        self.assertIn("24HourClock=1", settings)
        self.assertIn("Parallel Links=4", settings)
        self.look("console-options")
        # The dialog's reading of the days: text that is no number is 0.
        days.clear()
        days.send_keys("ab")
        self.driver.find_element(By.ID, "opt-save").click()
        wait_until(lambda: self.js("return document.getElementById('opt-days').value") == "0", "the days read as 0")
        self.assertEqual(self.api("/api/options")["daysToTrack"], 0)
        # A file that cannot be written: the dialog's text, on the page.
        self.hub.settings_file.unlink()
        self.hub.settings_file.mkdir()
        clock.click()
        self.driver.find_element(By.ID, "opt-save").click()
        wait_until(
            lambda: self.message() == f"The options could not be saved in {self.hub.settings_file}.",
            lambda: f"the page says {self.message()!r}",
        )

    def tearDown(self):
        # The page's script ran without an error (network answers such as
        # the 500 above are the browser's own entries, not the script's).
        if hasattr(self, "driver"):
            errors = [e["message"] for e in self.driver.get_log("browser") if e.get("source") == "javascript"]
            self.assertEqual(errors, [])

    def message(self):
        return self.js("return document.getElementById('message').textContent")


if __name__ == "__main__":
    if missing:
        print(f"skipped: {missing}", file=sys.stderr)
        sys.exit(SKIP)
    result = unittest.main(verbosity=2, exit=False).result
    sys.exit(0 if result.wasSuccessful() else 1)
