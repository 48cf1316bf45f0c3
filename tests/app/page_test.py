#!/usr/bin/env python3
"""The page in Chromium: the real selvane.html and the page of the program
built with faults (tests/support/selvane_faults.cpp), served from localhost by
this test, driven through chromedriver.

    page_test.py --pages DIR --faults DIR --native BUILD [unittest arguments]

DIR holds selvane.html, .js, .wasm (and selvane_faults.*); BUILD is a native
build of the same sources whose tools/selvane-render makes the frames the
canvas must equal. Every wait is for a condition, up to a deadline.
"""
import argparse
import base64
import functools
import http.server
import io
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from PIL import Image
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

OPTIONS = None
# Generous: CI runs on two busy cores.
DEADLINE_S = 60
SIZE = 400

# Loaded before any script of the page: the program's only clock,
# performance.now(), held at a value the test sets (null: the real clock),
# with every distinct value it gave and the number of times it was read.
CLOCK_SCRIPT = """
(() => {
  const real = performance.now.bind(performance);
  const clock = window.__selvaneClock = { held: %s, readings: [], reads: 0 };
  performance.now = function() {
    const value = clock.held === null ? real() : clock.held;
    clock.reads += 1;
    if (clock.readings.length === 0 || clock.readings[clock.readings.length - 1] !== value) clock.readings.push(value);
    return value;
  };
})();
"""

# The canvas's pixels compared in the page with the expected RGBA bytes:
# how many differ, and the first that does.
COMPARE_SCRIPT = """
const canvas = document.querySelector('canvas.selvane-window');
if (!canvas || canvas.hidden) return [-1, 'no canvas shown'];
const got = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
const want = window.__selvaneExpected;
let differ = 0, first = '';
for (let i = 0; i < want.length; i += 4) {
  if (got[i] !== want[i] || got[i + 1] !== want[i + 1] || got[i + 2] !== want[i + 2] || got[i + 3] !== want[i + 3]) {
    if (differ === 0) first = 'x=' + ((i / 4) % canvas.width) + ' y=' + Math.floor(i / 4 / canvas.width) +
        ' got ' + [got[i], got[i + 1], got[i + 2]] + ' want ' + [want[i], want[i + 1], want[i + 2]];
    differ += 1;
  }
}
return [differ, first];
"""

CANVAS_DIGEST_SCRIPT = """
const canvas = document.querySelector('canvas.selvane-window');
if (!canvas) return null;
const d = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
let h = 2166136261;
for (let i = 0; i < d.length; i += 1) h = Math.imul(h ^ d[i], 16777619);
return h >>> 0;
"""


class Server:
    """The pages, from a folder of links, on a port of 127.0.0.1 the system picks."""

    def __init__(self, leave_out=()):
        self.root = tempfile.mkdtemp(prefix="selvane-web.")
        for folder, stem in ((OPTIONS.pages, "selvane"), (OPTIONS.faults, "selvane_faults")):
            for suffix in (".html", ".js", ".wasm"):
                if stem + suffix in leave_out:
                    continue
                source = os.path.join(folder, stem + suffix)
                if not os.path.exists(source):
                    raise FileNotFoundError(f"{source} is missing: build the web targets first")
                os.symlink(os.path.abspath(source), os.path.join(self.root, stem + suffix))

        class Quiet(http.server.SimpleHTTPRequestHandler):
            def log_message(self, *args):
                pass

        handler = functools.partial(Quiet, directory=self.root)
        handler.func.extensions_map = dict(handler.func.extensions_map, **{".wasm": "application/wasm"})
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def url(self, page):
        return f"http://127.0.0.1:{self.httpd.server_address[1]}/{page}"

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()
        shutil.rmtree(self.root, ignore_errors=True)


def start_browser(scale=None, size=(1000, 800)):
    """Chromium, its window size in CSS pixels; with a scale, its display's device pixel ratio."""
    profile = tempfile.mkdtemp(prefix="selvane-chromium.")
    options = webdriver.ChromeOptions()
    options.binary_location = OPTIONS.chromium
    # A fresh profile, no network of its own, no sandbox (CI runs as root).
    for argument in ("--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     "--disable-dev-shm-usage", "--window-size=%d,%d" % size, "--user-data-dir=" + profile):
        options.add_argument(argument)
    if scale is not None:
        options.add_argument("--force-device-scale-factor=%s" % scale)
    driver = webdriver.Chrome(service=Service(OPTIONS.chromedriver), options=options)
    driver.set_script_timeout(DEADLINE_S)
    return driver, profile


def wait_for(what, condition, deadline_s=DEADLINE_S):
    """condition() until it gives something true; fails with what after the deadline."""
    end = time.monotonic() + deadline_s
    last = None
    while time.monotonic() < end:
        last = condition()
        if last:
            return last
        time.sleep(0.05)
    raise AssertionError(f"waited {deadline_s} s for {what}; last saw {last!r}")


def native_frame(start, offsets):
    """RGBA bytes of the native renderer's picture of the last of these clock readings."""
    folder = tempfile.mkdtemp(prefix="selvane-frames.")
    try:
        render = os.path.join(OPTIONS.native, "tools", "selvane-render")
        subprocess.run([render, "--start", str(start), "--at", ",".join(map(str, offsets)), "--png", folder],
                       check=True, stdout=subprocess.DEVNULL)
        last = sorted(n for n in os.listdir(folder) if n.endswith(".png"))[-1]
        with Image.open(os.path.join(folder, last)) as picture:
            return picture.convert("RGBA").tobytes()
    finally:
        shutil.rmtree(folder, ignore_errors=True)


class PageCase(unittest.TestCase):
    server = None

    @classmethod
    def setUpClass(cls):
        cls.server = Server()

    @classmethod
    def tearDownClass(cls):
        cls.server.close()

    def setUp(self):
        self.driver, self.profile = start_browser()

    def tearDown(self):
        self.driver.quit()
        shutil.rmtree(self.profile, ignore_errors=True)

    def restart(self, scale=None, size=(1000, 800)):
        """The browser again, on a display of that device pixel ratio, its viewport of that size
        in CSS pixels (set as such: the browser's window keeps a least width of its own)."""
        self.tearDown()
        self.driver, self.profile = start_browser(scale, size)
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": size[0], "height": size[1], "deviceScaleFactor": 0, "mobile": False})

    def open(self, page, held=None):
        self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                    {"source": CLOCK_SCRIPT % ("null" if held is None else str(held))})
        self.driver.get(self.server.url(page))

    def js(self, script, *arguments):
        return self.driver.execute_script(script, *arguments)

    def reads(self):
        return self.js("return window.__selvaneClock.reads")

    def closed(self):
        return self.js("return document.documentElement.dataset.selvane === 'closed'")

    def box(self):
        boxes = self.driver.find_elements(By.CSS_SELECTOR, "dialog.selvane-box[open]")
        return boxes[0] if boxes else None

    def canvas_digest(self):
        return self.js(CANVAS_DIGEST_SCRIPT)

    def wait_for_frames(self, count):
        """Until the program has read its clock count more times than now."""
        start = self.reads()
        wait_for(f"{count} more clock readings (frames)", lambda: self.reads() >= start + count)

    def display_frames_pass(self, count):
        """Until the browser has shown count more animation frames."""
        self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            let left = arguments[0];
            const step = () => (--left <= 0 ? done() : requestAnimationFrame(step));
            requestAnimationFrame(step);""", count)


class WindowTest(PageCase):
    def test_canvas_shows_the_frame_of_the_clock_readings(self):
        # The show reading, then readings that cross the arm period, a long
        # pause and the signed view of the clock: each held until a frame has
        # read it, so the page's frames are exactly these readings' frames.
        start = 2147480000
        offsets = [16, 5048, 65016, 3600016]
        self.open("selvane.html", held=start)
        self.assertEqual(self.driver.title, "Selvane")
        wait_for("the canvas shown", lambda: self.js(
            "const c = document.querySelector('canvas.selvane-window'); return c && !c.hidden"))
        self.wait_for_frames(3)
        for offset in offsets:
            reading = start + offset
            self.js("window.__selvaneClock.held = arguments[0]", reading)
            wait_for(f"a frame at {reading}", lambda: self.js(
                "const r = window.__selvaneClock.readings; return r[r.length - 1] === arguments[0]", reading))
            self.wait_for_frames(2)
        expected = native_frame(start, offsets)
        self.js("window.__selvaneExpected = Uint8Array.from(atob(arguments[0]), c => c.charCodeAt(0))",
                base64.b64encode(expected).decode())
        wait_for("the canvas to equal the native renderer's frame", lambda: self.js(COMPARE_SCRIPT)[0] == 0)
        # The window: 400 x 400, centred on a black page.
        rect = self.js("""const r = document.querySelector('canvas.selvane-window').getBoundingClientRect();
            return [r.left, r.top, r.width, r.height, innerWidth, innerHeight,
                    getComputedStyle(document.body).backgroundColor]""")
        left, top, width, height, view_w, view_h, background = rect
        self.assertEqual((width, height), (SIZE, SIZE))
        self.assertAlmostEqual(left + width / 2, view_w / 2, delta=1)
        self.assertAlmostEqual(top + height / 2, view_h / 2, delta=1)
        self.assertEqual(background, "rgb(0, 0, 0)")

    def test_esc_stops_the_animation_and_other_keys_do_nothing(self):
        self.open("selvane.html")
        self.wait_for_frames(20)
        body = self.driver.find_element(By.TAG_NAME, "body")
        for key in ("a", Keys.ENTER, Keys.SPACE, Keys.F4, Keys.TAB):
            body.send_keys(key)
        # Still running after every one of them: frames go on, nothing closed.
        self.wait_for_frames(20)
        self.assertFalse(self.closed())
        body.send_keys(Keys.SHIFT + Keys.ESCAPE)
        wait_for("the closed state", self.closed)
        note = self.driver.find_element(By.CSS_SELECTOR, ".selvane-closed")
        self.assertTrue(note.is_displayed())
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, "canvas.selvane-window"), [])
        # Stopped: no frame reads the clock while the display goes on.
        stopped_at = self.reads()
        self.display_frames_pass(30)
        self.assertEqual(self.reads(), stopped_at)

    def test_the_close_request_stops_the_animation(self):
        self.open("selvane.html")
        self.wait_for_frames(20)
        self.js("window.dispatchEvent(new Event('beforeunload'))")
        wait_for("the closed state", self.closed)
        stopped_at = self.reads()
        self.display_frames_pass(30)
        self.assertEqual(self.reads(), stopped_at)


def fitted(frame, width, height):
    """RGBA bytes of a canvas of width by height device pixels showing the frame (RGBA bytes,
    SIZE by SIZE) as the toolkit fits it, worked out here from the rules: at SIZE or more each
    way, scaled by the largest whole k that fits, centred; smaller, shrunk to the largest square
    that fits, centred, each pixel the average of the frame's pixels it covers, weighted by the
    area of each inside it, to the nearest level; black all round."""
    out = bytearray(b"\x00\x00\x00\xff" * (width * height))

    def put(x, y, rgb):
        out[4 * (y * width + x):4 * (y * width + x) + 3] = bytes(rgb)

    if width >= SIZE and height >= SIZE:
        k = min(width // SIZE, height // SIZE)
        left, top = (width - k * SIZE) // 2, (height - k * SIZE) // 2
        for y in range(k * SIZE):
            row = (y // k) * SIZE
            for x in range(k * SIZE):
                i = 4 * (row + x // k)
                put(left + x, top + y, frame[i:i + 3])
        return bytes(out)
    side = min(width, height)
    left, top = (width - side) // 2, (height - side) // 2
    # In units of 1 / SIZE of a canvas pixel, frame pixel i covers [i * side, (i + 1) * side) and
    # canvas pixel I covers [I * SIZE, (I + 1) * SIZE).
    spans = []
    for out_pixel in range(side):
        begin, end = out_pixel * SIZE, (out_pixel + 1) * SIZE
        spans.append([(i, min(end, (i + 1) * side) - max(begin, i * side))
                      for i in range(begin // side, min(SIZE, (end + side - 1) // side))
                      if min(end, (i + 1) * side) > max(begin, i * side)])
    whole = SIZE * SIZE
    for y in range(side):
        for x in range(side):
            sums = [0, 0, 0]
            for fy, wy in spans[y]:
                for fx, wx in spans[x]:
                    i = 4 * (fy * SIZE + fx)
                    for c in range(3):
                        sums[c] += frame[i + c] * wx * wy
            put(left + x, top + y, [(2 * v + whole) // (2 * whole) for v in sums])
    return bytes(out)


class ScaleTest(PageCase):
    """The page on displays of device pixel ratio 1, 1.5 and 2 and in a narrow viewport: the
    canvas has one pixel for each of the display's, its picture whole blocks of the frame's
    pixels (the ratio's whole scale: 1, 2, 2), or fitted into a viewport too small for it."""

    START = 2147480000
    OFFSETS = [16, 5048]

    def shown_frame(self):
        """The page's frame at held clock readings, and the native renderer's of the same."""
        self.open("selvane.html", held=self.START)
        wait_for("the canvas shown", lambda: self.js(
            "const c = document.querySelector('canvas.selvane-window'); return c && !c.hidden"))
        self.wait_for_frames(3)
        for offset in self.OFFSETS:
            reading = self.START + offset
            self.js("window.__selvaneClock.held = arguments[0]", reading)
            wait_for(f"a frame at {reading}", lambda: self.js(
                "const r = window.__selvaneClock.readings; return r[r.length - 1] === arguments[0]", reading))
            self.wait_for_frames(2)
        return native_frame(self.START, self.OFFSETS)

    def expect_canvas(self, width, height, expected):
        """The canvas is width by height and holds exactly the expected bytes."""
        self.assertEqual(self.js("const c = document.querySelector('canvas.selvane-window'); "
                                 "return [c.width, c.height]"), [width, height])
        self.js("window.__selvaneExpected = Uint8Array.from(atob(arguments[0]), c => c.charCodeAt(0))",
                base64.b64encode(expected).decode())
        wait_for("the canvas to hold the fitted frame", lambda: self.js(COMPARE_SCRIPT)[0] == 0)

    def expect_on_the_display(self, width, height, expected):
        """The display shows the canvas pixel for pixel: it lies on whole device pixels, one
        canvas pixel on each, and the screenshot holds the expected colours there; the page
        does not scroll."""
        left, top, css_width, css_height, ratio, scroll_w, scroll_h, view_w, view_h = self.js(
            """const r = document.querySelector('canvas.selvane-window').getBoundingClientRect();
            const e = document.documentElement;
            return [r.left, r.top, r.width, r.height, devicePixelRatio, e.scrollWidth, e.scrollHeight,
                    innerWidth, innerHeight]""")
        for value, device in ((left * ratio, None), (top * ratio, None), (css_width * ratio, width),
                              (css_height * ratio, height)):
            self.assertAlmostEqual(value, round(value), delta=0.02, msg="not on whole device pixels")
            if device is not None:
                self.assertEqual(round(value), device)
        self.assertGreaterEqual(left, 0)
        self.assertGreaterEqual(top, 0)
        self.assertLessEqual(left + css_width, view_w + 0.01)
        self.assertLessEqual(top + css_height, view_h + 0.01)
        self.assertLessEqual((scroll_w, scroll_h), (view_w, view_h), "the page scrolls")
        shot = self.driver.execute_cdp_cmd("Page.captureScreenshot", {"format": "png"})
        with Image.open(io.BytesIO(base64.b64decode(shot["data"]))) as picture:
            screen = picture.convert("RGB")
        x0, y0 = round(left * ratio), round(top * ratio)
        region = screen.crop((x0, y0, x0 + width, y0 + height)).tobytes()
        want = bytes(b for i, b in enumerate(expected) if i % 4 != 3)
        differ = sum(1 for i in range(0, len(want), 3) if region[i:i + 3] != want[i:i + 3])
        self.assertEqual(differ, 0, f"{differ} pixels of the display differ from the canvas's picture")

    def check(self, scale, size, width, height):
        self.restart(scale, size)
        frame = self.shown_frame()
        expected = fitted(frame, width, height)
        self.expect_canvas(width, height, expected)
        self.expect_on_the_display(width, height, expected)

    def test_ratio_1_draws_each_pixel_once(self):
        self.check(1, (1000, 800), 400, 400)

    def test_ratio_1_5_draws_whole_2_by_2_blocks(self):
        self.check(1.5, (1000, 800), 800, 800)

    def test_ratio_2_draws_whole_2_by_2_blocks(self):
        self.check(2, (1000, 800), 800, 800)

    def test_a_320_pixel_viewport_fits_the_picture_shrunk(self):
        # 320 of the 400 pixels across: the picture shrunk to 320, averaged.
        self.check(1, (320, 700), 320, 400)

    def test_a_320_pixel_viewport_at_ratio_2_fits_the_picture_in_whole_pixels(self):
        # 640 device pixels across: the largest whole scale that fits is 1.
        self.check(2, (320, 700), 640, 800)

    def test_the_canvas_follows_the_viewport_as_it_narrows_and_widens_again(self):
        self.check(2, (1000, 800), 800, 800)
        frame = native_frame(self.START, self.OFFSETS)
        for size, width, height in (((320, 700), 640, 800), ((1000, 800), 800, 800)):
            self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": size[0], "height": size[1], "deviceScaleFactor": 0, "mobile": False})
            wait_for(f"the canvas to become {width} x {height}", lambda: self.js(
                "const c = document.querySelector('canvas.selvane-window'); return [c.width, c.height]") ==
                [width, height])
            expected = fitted(frame, width, height)
            self.expect_canvas(width, height, expected)
            self.expect_on_the_display(width, height, expected)


class BoxTest(PageCase):
    def check_box(self, caption, text):
        box = wait_for("the message box", self.box)
        self.assertEqual(box.find_element(By.CSS_SELECTOR, ".selvane-box-caption").text, caption)
        self.assertEqual(box.find_element(By.CSS_SELECTOR, ".selvane-box-text").text, text)
        buttons = box.find_elements(By.TAG_NAME, "button")
        self.assertEqual([b.text for b in buttons], ["OK"])
        # The text in the form's font, then the system's Japanese sans-serif.
        family = self.js("return getComputedStyle(arguments[0].querySelector('.selvane-box-text')).fontFamily", box)
        self.assertEqual([f.strip().strip('"') for f in family.split(",")], ["ＭＳ Ｐゴシック", "sans-serif"])
        self.assertEqual(box.get_attribute("lang"), "ja")
        # The red error icon, as drawn.
        icon = Image.open(io.BytesIO(box.find_element(By.CSS_SELECTOR, ".selvane-box-icon").screenshot_as_png))
        red = sum(1 for r, g, b, *_ in icon.convert("RGBA").getdata() if r >= 180 and g < 80 and b < 80)
        self.assertGreater(red, 200)
        # In the colours the SDL backend's box paints it (platform/sdl/error_icon.cpp): its
        # face, and its darker rim where the rim covers a whole pixel (on the disc's edge
        # at the top, bottom, left and right, at least).
        pixels = [p[:3] for p in icon.convert("RGB").getdata()]
        self.assertGreater(pixels.count((224, 27, 36)), 200, "the icon's face is not the SDL icon's red")
        rim = sum(1 for p in pixels if all(abs(a - b) <= 12 for a, b in zip(p, (165, 29, 45))))
        self.assertGreaterEqual(rim, 4, "the icon has not the SDL icon's darker rim")
        return buttons[0]

    def test_at_ratio_1_5_the_box_is_twice_its_size_in_device_pixels(self):
        # The display's whole scale is 2: the box's text, icon and margins are twice their
        # size in device pixels, as the window is; its text is still its text.
        self.restart(1.5)
        self.open("selvane_faults.html?SELVANE_FAULT_RESOLUTION=1")
        self.check_box("エラー", "timeBeginPeriodでエラー発生")
        box = self.box()
        font, icon, padding = self.js("""const b = arguments[0];
            return [parseFloat(getComputedStyle(b.querySelector('.selvane-box-text')).fontSize) * devicePixelRatio,
                    b.querySelector('.selvane-box-icon').getBoundingClientRect().width * devicePixelRatio,
                    parseFloat(getComputedStyle(b.querySelector('.selvane-box-body')).paddingLeft) *
                        devicePixelRatio]""", box)
        self.assertAlmostEqual(font, 24, delta=0.1)
        self.assertAlmostEqual(icon, 64, delta=0.1)
        self.assertAlmostEqual(padding, 40, delta=0.1)

    def test_a_refused_timer_resolution_shows_its_box_then_the_program_ends(self):
        self.open("selvane_faults.html?SELVANE_FAULT_RESOLUTION=1")
        ok = self.check_box("エラー", "timeBeginPeriodでエラー発生")
        self.assertFalse(self.closed())
        ok.click()
        wait_for("the closed state", self.closed)
        self.assertIsNone(self.box())
        # No frame was ever drawn: the only reading... none at all.
        self.assertEqual(self.reads(), 0)

    def test_a_failed_frame_shows_its_box_and_the_animation_goes_on_behind_it(self):
        self.open("selvane_faults.html?SELVANE_FAULT_FILL_AT_MS=300")
        ok = self.check_box("Selvane", "ウィンドウに描画できません (テストによる障害)")
        # Behind the box the frames go on and the canvas changes.
        before = self.canvas_digest()
        self.wait_for_frames(30)
        wait_for("the canvas to change behind the box", lambda: self.canvas_digest() != before)
        self.assertIsNotNone(self.box())
        ok.click()
        wait_for("the box to go", lambda: self.box() is None)
        # The program goes on after the box (its clock stands still from the
        # dismissal on, so the picture does too): the window takes Esc again.
        self.assertFalse(self.closed())
        self.driver.find_element(By.TAG_NAME, "body").send_keys(Keys.ESCAPE)
        wait_for("the closed state", self.closed)


class LoadTest(unittest.TestCase):
    """A page that cannot start says on the page what went wrong and what to do,
    rather than staying black."""

    def setUp(self):
        self.driver, self.profile = start_browser()

    def tearDown(self):
        self.driver.quit()
        shutil.rmtree(self.profile, ignore_errors=True)

    def said(self):
        """The page's word on its failure, once it has said it."""
        return wait_for("the page to say why it cannot start", lambda: self.driver.execute_script(
            "return document.documentElement.dataset.selvane === 'failed' && "
            "document.querySelector('.selvane-failed').textContent"))

    def test_opened_as_a_file_it_says_to_serve_it_over_http(self):
        self.driver.get("file://" + os.path.abspath(os.path.join(OPTIONS.pages, "selvane.html")))
        text = self.said()
        self.assertIn("file://", text)
        self.assertIn("HTTP", text)
        self.assertIn("selvane.wasm", text)

    def test_served_without_one_of_its_files_it_names_that_file(self):
        for missing in ("selvane.wasm", "selvane.js"):
            with self.subTest(missing=missing):
                server = Server(leave_out=(missing,))
                try:
                    self.driver.get(server.url("selvane.html"))
                    text = self.said()
                    self.assertIn(missing, text)
                    self.assertIn("404" if missing.endswith(".wasm") else "HTTP", text)
                    self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, "canvas.selvane-window"), [])
                finally:
                    server.close()


def main():
    global OPTIONS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--pages", required=True)
    parser.add_argument("--faults", required=True)
    parser.add_argument("--native", required=True)
    parser.add_argument("--chromium", default="/usr/bin/chromium")
    parser.add_argument("--chromedriver", default="/usr/bin/chromedriver")
    OPTIONS, rest = parser.parse_known_args()
    render = os.path.join(OPTIONS.native, "tools", "selvane-render")
    if not os.access(render, os.X_OK):
        print(f"no native {render}: name a native build of these sources (SELVANE_HOST_BUILD) and build it")
        return 1
    program = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
    return 0 if program.result.wasSuccessful() and program.result.testsRun > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
