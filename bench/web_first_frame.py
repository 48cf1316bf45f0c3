#!/usr/bin/env python3
"""From loading the page to its first frame on the canvas, in headless
Chromium: the page of a web build served from localhost, opened ROUNDS times
in a fresh browser (nothing cached: a first visit) and reloaded ROUNDS times
in one browser (its compiled code cached: a later visit).

    bench/web_first_frame.py BUILD_WEB_DIR [ROUNDS]     (default 5 rounds)

The first frame is the first picture put on the canvas, timed in the page
(performance.now(), whose origin is the start of the navigation) by a script
that the browser runs before the page's own. Prints each time and the
medians.
"""
import functools
import http.server
import os
import shutil
import statistics
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

FIRST_FRAME_SCRIPT = """
(() => {
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function(...args) {
    if (window.__selvaneFirstFrame === undefined) window.__selvaneFirstFrame = performance.now();
    return put.apply(this, args);
  };
})();
"""


def browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ("--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--window-size=800,600",
                 f"--user-data-dir={profile}"):
        options.add_argument(flag)
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": FIRST_FRAME_SCRIPT})
    return driver


def first_frame(driver, url):
    driver.get(url)
    end = time.monotonic() + 30
    while time.monotonic() < end:
        value = driver.execute_script("return window.__selvaneFirstFrame;")
        if value is not None:
            return float(value)
        time.sleep(0.02)
    raise RuntimeError("no frame reached the canvas within 30 s")


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip().splitlines()[0])
        return 2
    pages = os.path.join(argv[1], "app")
    rounds = int(argv[2]) if len(argv) > 2 else 5
    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass

    handler = functools.partial(Quiet, directory=pages)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = f"http://127.0.0.1:{server.server_address[1]}/selvane.html"
    work = tempfile.mkdtemp(prefix="selvane-first-frame.")
    try:
        cold = []
        for k in range(rounds):
            driver = browser(os.path.join(work, f"cold{k}"))
            try:
                cold.append(first_frame(driver, url))
            finally:
                driver.quit()
        warm = []
        driver = browser(os.path.join(work, "warm"))
        try:
            first_frame(driver, url)
            for _ in range(rounds):
                warm.append(first_frame(driver, url))
        finally:
            driver.quit()
    finally:
        server.shutdown()
        shutil.rmtree(work, ignore_errors=True)
    print("first visit:  " + "  ".join(f"{t:.0f}" for t in cold) + f"  ms; median {statistics.median(cold):.0f} ms")
    print("later visits: " + "  ".join(f"{t:.0f}" for t in warm) + f"  ms; median {statistics.median(warm):.0f} ms")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
