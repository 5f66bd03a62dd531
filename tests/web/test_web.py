"""The web build in headless chromium: the start screen and a run, full screen from it, held
moments against the native shader backend's pictures, the sound's two paths (an AudioWorklet
where the page is cross-origin isolated, a ScriptProcessorNode elsewhere) and their clocks,
the download's progress, and a missing or cut datafile.dat.

Run by scripts/test.sh (the web part) as
    python3 tests/web/test_web.py SITE_DIR NATIVE_HEADLESS_PROGRAM
where SITE_DIR is build-web/sorven02-web and the program is the host build's
sorven02_headless. Pictures of each comparison go to build-web/test-output/.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SITE = None
NATIVE = None
OUTPUT = os.path.join(ROOT, "build-web", "test-output")

HELD = "document.title.indexOf('SORVEN 02 — held') === 0"
FAILED = "document.title.indexOf('error') >= 0"


class Server:
    """scripts/serve-web.sh on a free port over a folder."""

    def __init__(self, folder, isolated=True):
        env = dict(os.environ, BRIX_WEB_PORT="0", BRIX_WEB_ISOLATED="1" if isolated else "0")
        self.process = subprocess.Popen([os.path.join(ROOT, "scripts", "serve-web.sh"), folder],
                                        stdout=subprocess.PIPE, text=True, env=env)
        line = self.process.stdout.readline()
        if "http://" not in line:
            self.close()
            raise RuntimeError("serve-web.sh did not start: %r" % line)
        self.address = line.split()[1]

    def close(self):
        self.process.terminate()
        self.process.wait(10)
        self.process.stdout.close()


def rgb_of_png(png, width, height):
    out = subprocess.run(["convert", "png:-", "-depth", "8", "rgb:-"], input=png,
                         capture_output=True, check=True).stdout
    assert len(out) == width * height * 3, "the screenshot is not %dx%d" % (width, height)
    return out


def native_picture(seconds, width, height):
    """The native shader backend's picture of the held moment, as RGB rows."""
    ppm = tempfile.mktemp(prefix="me-web-native-", suffix=".ppm")
    env = dict(os.environ, BRIX_HEADLESS_DESKTOP="%dx%d" % (width, height),
               BRIX_HEADLESS_SHOT="60:" + ppm, BRIX_HEADLESS_CLOSE_AFTER="61")
    try:
        subprocess.run([NATIVE, "--no-dialog", "--windowed", "--mode", "%dx%d" % (width, height),
                        "--aspect", "4:3", "--no-fsaa", "--no-sound", "--renderer", "shader",
                        "--at", str(seconds)], env=env, check=True, capture_output=True,
                       timeout=120)
        with open(ppm, "rb") as f:
            data = f.read()
    finally:
        if os.path.exists(ppm):
            os.remove(ppm)
    # "P6\n<w> <h>\n255\n" and the rows.
    header = data.split(b"\n", 3)
    assert header[1] == b"%d %d" % (width, height), header[:3]
    return header[3]


def probe_means(rgb, width, height, grid=(8, 5), radius=4, margin=64, edges=False):
    """The mean colour of a (2r+1)^2 box at each point of a grid across the picture's inside.

    Each box's centre is that of its cell; with edges, the outer rows and columns of boxes
    instead lie `margin` pixels inside the picture's edges (its band between the letterbox
    bars), where a pass that zooms the picture outwards fades it into GL_CLAMP's border."""
    means = []
    bar = (height - width * 9 // 16) // 2  # the letterbox bar above and below the picture
    top = bar + margin
    if edges:
        top = bar + margin + radius
        left = margin + radius
    for gy in range(grid[1]):
        for gx in range(grid[0]):
            if edges:
                cx = left + gx * (width - 2 * left - 1) // (grid[0] - 1)
                cy = top + gy * (height - 2 * top - 1) // (grid[1] - 1)
            else:
                cx = margin + (2 * gx + 1) * (width - 2 * margin) // (2 * grid[0])
                cy = top + (2 * gy + 1) * (height - 2 * top) // (2 * grid[1])
            sums = [0, 0, 0]
            n = 0
            for y in range(cy - radius, cy + radius + 1):
                for x in range(cx - radius, cx + radius + 1):
                    i = (y * width + x) * 3
                    for c in range(3):
                        sums[c] += rgb[i + c]
                    n += 1
            means.append(((cx, cy), [s / n for s in sums]))
    return means


class WebShow(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = Server(SITE)

    @classmethod
    def tearDownClass(cls):
        cls.server.close()

    def setUp(self):
        self.browser = browser.Browser()

    def tearDown(self):
        self.browser.close()

    def test_start_screen_runs_the_show_and_escape_ends_it(self):
        b = self.browser
        b.open(self.server.address + "index.html?mode=640x480&nofsaa")
        b.wait_for("document.title === 'SORVEN 02 — start'", 60, "the start screen")
        # The start screen: the show's picture (not black) and its choices.
        lit = b.evaluate("(function(){var c=document.querySelector('#dialog canvas');"
                         "var d=c.getContext('2d').getImageData(0,0,c.width,c.height).data;"
                         "var n=0;for(var i=0;i<d.length;i+=4)if(d[i]+d[i+1]+d[i+2]>96)n++;"
                         "return n;})()")
        self.assertGreater(lit, 500, "the start screen's picture is black")
        self.assertEqual(b.evaluate("document.querySelectorAll('#dialog select').length"), 2)
        self.assertEqual(b.evaluate("document.querySelector('#dialog-1005').selectedOptions[0]"
                                    ".textContent.indexOf('640') >= 0"), True)
        b.click("#dialog-1001")
        b.wait_for("document.querySelector('#canvas').classList.contains('shown')", 30,
                   "the show's canvas")
        self.assertEqual(b.evaluate("document.title"), "SORVEN 02")
        self.assertTrue(b.evaluate("document.getElementById('dialog').hidden"))
        # Frames advance, and the audio clock with them.
        frame = b.wait_for("Browser.mainLoop.currentFrameNumber > 40 && "
                           "Browser.mainLoop.currentFrameNumber", 120, "forty frames")
        clock = b.evaluate("Module.brixAudioTime()")
        b.wait_for("Browser.mainLoop.currentFrameNumber > %d" % (frame + 5), 60, "more frames")
        b.wait_for("Module.brixAudioTime() > %f" % (clock + 0.5), 30, "the audio clock")
        b.call("Page.bringToFront")
        b.evaluate("document.getElementById('canvas').focus()")
        b.key("Escape", "Escape", 27)
        b.wait_for("document.title.indexOf('SORVEN 02 — ended') === 0", 30, "the end")
        self.assertIn("ended", b.evaluate("document.getElementById('loading-text').textContent"))
        self.assertFalse([line for line in b.console if "error" in line.lower()], b.console)

    def test_full_screen_and_escape(self):
        # Full screen from the dialog's click on Run; or, asked with ?fullscreen where no
        # gesture lets it, at the next key. Escape there: where the browser lets the page
        # lock it (chromium), it reaches the show, which ends, as natively; where not (other
        # browsers), the browser takes it to leave full screen, the show plays on on the
        # page, and the next Escape ends it.
        cases = [("from the start screen, keyboard locked", "dialog", False, ["ended"]),
                 ("asked without a gesture, no keyboard lock", "address", True,
                  ["playing on the page", "ended"])]
        for i, (name, start, unlock, after_each_escape) in enumerate(cases):
            with self.subTest(name):
                # Each case on a fresh browser, the first on the test's own.
                b = self.browser if i == 0 else browser.Browser()
                try:
                    self.run_full_screen(b, start, unlock, after_each_escape)
                finally:
                    if b is not self.browser:
                        b.close()

    def run_full_screen(self, b, start, unlock, after_each_escape):
        if start == "dialog":
            b.open(self.server.address + "index.html?mode=640x480&nofsaa")
            b.wait_for("document.title === 'SORVEN 02 — start'", 60, "the start screen")
            page = b.evaluate("[innerWidth, innerHeight]")
            # Real clicks: the browser grants full screen only to a gesture.
            b.click("#dialog-1003 input")
            self.assertTrue(b.evaluate("document.querySelector('#dialog-1003 input').checked"))
            b.click("#dialog-1001")
        else:
            b.open(self.server.address + "index.html?nodialog&fullscreen&mode=640x480&nofsaa")
            b.wait_for("document.querySelector('#canvas').classList.contains('shown')", 60,
                       "the show's canvas")
            b.wait_for("Browser.mainLoop.currentFrameNumber > 5", 60, "frames")
            self.assertIsNone(b.evaluate("document.fullscreenElement"))
            page = b.evaluate("[innerWidth, innerHeight]")
            b.key("PageDown", "PageDown", 34)
        b.wait_for("document.fullscreenElement === document.documentElement", 30, "full screen")
        b.wait_for("document.querySelector('#canvas').classList.contains('shown')", 30,
                   "the show's canvas")
        # The canvas keeps the mode's pixels and fills the screen one way, keeping its aspect.
        # (Headless chromium's full screen is its window less a strip, not the screen.)
        b.wait_for("innerWidth * innerHeight > %d" % (page[0] * page[1]), 10, "a larger page")
        b.wait_for("Math.abs(canvas.getBoundingClientRect().width - 640 * "
                   "Math.min(innerWidth / 640, innerHeight / 480)) < 1.5", 10,
                   "the canvas fitted to the screen")
        screen = b.evaluate("[innerWidth, innerHeight]")
        box = b.evaluate("(function(){var r=canvas.getBoundingClientRect();"
                         "return [r.left, r.top, r.width, r.height, canvas.width, canvas.height];})()")
        self.assertEqual(box[4:], [640, 480])
        scale = min(screen[0] / 640.0, screen[1] / 480.0)
        self.assertAlmostEqual(box[2], 640 * scale, delta=1.5, msg=box)
        self.assertAlmostEqual(box[3], 480 * scale, delta=1.5, msg=box)
        self.assertAlmostEqual(box[0] + box[2] / 2, screen[0] / 2.0, delta=1.0, msg=box)
        self.assertAlmostEqual(box[1] + box[3] / 2, screen[1] / 2.0, delta=1.0, msg=box)
        b.wait_for("Browser.mainLoop.currentFrameNumber > 5", 60, "frames in full screen")
        if unlock:
            b.evaluate("navigator.keyboard.unlock()")
        for state in after_each_escape:
            b.key("Escape", "Escape", 27)
            if state == "ended":
                b.wait_for("document.title.indexOf('SORVEN 02 — ended') === 0", 30, "the end")
            b.wait_for("document.fullscreenElement === null", 10, "full screen left")
            if state == "playing on the page":
                frame = b.evaluate("Browser.mainLoop.currentFrameNumber")
                b.wait_for("Browser.mainLoop.currentFrameNumber > %d" % (frame + 3), 30,
                           "frames on the page")
                self.assertEqual(b.evaluate("document.title"), "SORVEN 02")
                box = b.evaluate("(function(){var r=canvas.getBoundingClientRect();"
                                 "return [r.width, r.height, innerWidth, innerHeight];})()")
                self.assertLessEqual(box[1], box[3], box)
        self.assertFalse([line for line in b.console if "error" in line.lower()], b.console)

    def test_download_progress_shows_before_the_program_starts(self):
        b = self.browser
        size = os.path.getsize(os.path.join(SITE, "datafile.dat"))
        # The whole site at about 8 MB/s: a few seconds, in many steps.
        b.call("Network.enable")
        b.call("Network.emulateNetworkConditions", offline=False, latency=0,
               downloadThroughput=8 * 1024 * 1024, uploadThroughput=-1)
        b.open(self.server.address + "index.html?nodialog&nosound&mode=320x240&nofsaa")
        seen = []
        deadline = time.time() + 60
        while time.time() < deadline:
            state = b.evaluate("[document.getElementById('loading-text').textContent,"
                               "parseFloat(document.getElementById('loading-bar').style.width)"
                               " || 0, document.getElementById('loading').hidden]")
            if not seen or seen[-1] != state[:2]:
                seen.append(state[:2])
            if state[2] or state[1] >= 100.0:
                break
            time.sleep(0.05)
        b.call("Network.emulateNetworkConditions", offline=False, latency=0,
               downloadThroughput=-1, uploadThroughput=-1)
        shown = [(float(m.group(1)), float(m.group(2)), bar) for text, bar in seen
                 for m in [re.search(r"([\d.]+) MB of ([\d.]+) MB", text)] if m]
        self.assertGreaterEqual(len(shown), 4, seen)
        total_mb = round(size / 1048576.0, 1)
        self.assertTrue(all(total == total_mb for _, total, _ in shown), seen)
        got = [g for g, _, _ in shown]
        bars = [bar for _, _, bar in shown]
        self.assertEqual(got, sorted(got), seen)
        self.assertEqual(bars, sorted(bars), seen)
        self.assertLess(bars[0], 50.0, seen)
        self.assertEqual(bars[-1], 100.0, seen)
        self.assertEqual(got[-1], total_mb, seen)

    def test_held_moments_match_the_native_picture(self):
        os.makedirs(OUTPUT, exist_ok=True)
        width, height = 640, 480
        # Moments of different scenes, each with the analysis the show has there, probed
        # inside the picture; and one that zooms its picture outwards over GL_CLAMP's black
        # border, which WebGL lacks and the programs draw, probed up to its edges.
        for seconds, edges in ((12.0, False), (30.0, False), (95.0, False), (120.0, True)):
            with self.subTest(at=seconds):
                b = self.browser
                b.open(self.server.address +
                       "index.html?nodialog&mode=640x480&aspect=4:3&nofsaa&renderer=shader"
                       "&at=%g" % seconds)
                b.wait_for(HELD + " || " + FAILED, 120, "the held moment")
                self.assertTrue(b.evaluate(HELD), b.evaluate("document.title"))
                w, h, png = b.canvas_pixels()
                self.assertEqual((w, h), (width, height))
                web = rgb_of_png(png, width, height)
                native = native_picture(seconds, width, height)
                base = os.path.join(OUTPUT, "held-%g" % seconds)
                with open(base + "-web.png", "wb") as f:
                    f.write(png)
                subprocess.run(["convert", "-size", "%dx%d" % (width, height), "-depth", "8",
                                "rgb:-", base + "-native.png"], input=native, check=True)
                lit = sum(1 for v in native[0::3] if v > 8)
                self.assertGreater(lit, width * height // 20, "the native picture is black")
                probes = dict(margin=2, grid=(9, 7), edges=True) if edges else {}
                for ((x, y), wm), (_, nm) in zip(probe_means(web, width, height, **probes),
                                                 probe_means(native, width, height, **probes)):
                    worst = max(abs(a - b) for a, b in zip(wm, nm))
                    self.assertLessEqual(worst, 4.0, "at (%d, %d) the browser's %s, native %s"
                                         % (x, y, [round(v) for v in wm],
                                            [round(v) for v in nm]))
                b.open("about:blank")


class SoundPaths(unittest.TestCase):
    """The sound's path as the host's headers allow it, and the music clock on it."""

    MUSIC = "Module._brixWebMusicSeconds()"

    def sample(self, b, seconds):
        """(wall, audio context, music) times at the start and end of a stretch."""
        query = "[Module.brixAudioTime(), %s]" % self.MUSIC
        first = [time.time()] + b.evaluate(query)
        time.sleep(seconds)
        return first, [time.time()] + b.evaluate(query)

    def check_clock_runs(self, b, what):
        start, end = self.sample(b, 1.0)
        wall, audio, music = [e - s for s, e in zip(start, end)]
        # The context's clock at the wall's pace, and the music with it (a busy main thread
        # may starve the sound now and then, which holds the music back a little).
        self.assertGreater(audio / wall, 0.7, "%s: context %.2f s in %.2f s" % (what, audio, wall))
        self.assertLess(audio / wall, 1.3, "%s: context %.2f s in %.2f s" % (what, audio, wall))
        self.assertGreater(music / audio, 0.6, "%s: music %.2f s in %.2f s" % (what, music, audio))
        self.assertLess(music / audio, 1.1, "%s: music %.2f s in %.2f s" % (what, music, audio))

    def test_each_path_plays_with_a_running_clock_and_seeks(self):
        cases = [("isolated", True, "audioworklet"),
                 ("not isolated", False, "scriptprocessor")]
        # One browser for both: each page is a new origin, with its own headers.
        b = browser.Browser()
        try:
            self.run_paths(b, cases)
        finally:
            b.close()

    def run_paths(self, b, cases):
        for name, isolated, path in cases:
            with self.subTest(name):
                server = Server(SITE, isolated=isolated)
                try:
                    del b.console[:]
                    b.open(server.address + "index.html?nodialog&mode=320x240&nofsaa")
                    self.assertEqual(b.evaluate("crossOriginIsolated"), isolated)
                    b.wait_for("Module.brixAudioState && Module.brixAudioState().path", 60,
                               "the sound's path")
                    self.assertEqual(b.evaluate("Module.brixAudioState().path"), path)
                    self.assertIn("sound through", "\n".join(b.console))
                    b.wait_for("%s > 1.0" % self.MUSIC, 120, "a second of the music")
                    self.check_clock_runs(b, name)

                    # Home goes back to the start, Page Down on by a pattern: the music
                    # clock follows at once, and runs on from there.
                    flushes = b.evaluate("Module.brixAudioState().flushes")
                    b.key("Home", "Home", 36)
                    b.wait_for("%s < 0.5" % self.MUSIC, 10, "the music at the start")
                    b.key("PageDown", "PageDown", 34)
                    b.wait_for("%s > 3.0" % self.MUSIC, 10, "the music a pattern on")
                    self.check_clock_runs(b, name + ", after the seeks")
                    if path == "audioworklet":
                        # Each seek emptied the ring of the old position's sound.
                        self.assertGreaterEqual(
                            b.evaluate("Module.brixAudioState().flushes"), flushes + 2)
                        self.check_ring_fed_without_frames(b)
                    self.assertFalse([line for line in b.console if "error" in line.lower()],
                                     b.console)
                    b.open("about:blank")
                finally:
                    server.close()

    def check_ring_fed_without_frames(self, b):
        """With no frames at all (a hidden tab's), the ring is still topped up in time."""
        b.evaluate("Browser.mainLoop.pause()")
        try:
            before = b.evaluate("Module.brixAudioState()")
            start, end = self.sample(b, 1.0)
            after = b.evaluate("Module.brixAudioState()")
        finally:
            b.evaluate("Browser.mainLoop.resume()")
        played = (after["read"] - before["read"]) / 44100.0
        self.assertGreater(played / (end[0] - start[0]), 0.7, (before, after))
        # Silence for want of sound: at most a tenth of what played.
        short = (after["shortFrames"] - before["shortFrames"]) / 44100.0
        self.assertLess(short, 0.1 * played, (before, after))
        self.assertGreater(end[2] - start[2], 0.7 * played, (start, end))


class BrokenData(unittest.TestCase):
    """A folder without datafile.dat, or with a cut one: the page says so on an overlay."""

    def run_with(self, datafile_bytes):
        folder = tempfile.mkdtemp(prefix="me-web-site-")
        try:
            for name in os.listdir(SITE):
                if name != "datafile.dat":
                    os.symlink(os.path.join(os.path.abspath(SITE), name),
                               os.path.join(folder, name))
            if datafile_bytes is not None:
                with open(os.path.join(folder, "datafile.dat"), "wb") as f:
                    f.write(datafile_bytes)
            server = Server(folder)
            b = browser.Browser()
            try:
                b.open(server.address + "index.html?nodialog&mode=640x480&nofsaa")
                b.wait_for("!document.getElementById('message').hidden", 90, "the message")
                return (b.evaluate("document.getElementById('message-text').textContent"),
                        b.evaluate("document.title"))
            finally:
                b.close()
                server.close()
        finally:
            shutil.rmtree(folder)

    def test_missing_and_cut_datafile_show_a_message(self):
        with open(os.path.join(SITE, "datafile.dat"), "rb") as f:
            whole = f.read()
        cases = [("missing", None, "404"),
                 ("cut in half", whole[:len(whole) // 2], "datafile.dat"),
                 ("empty", b"", "datafile.dat")]
        for name, data, said in cases:
            with self.subTest(name):
                text, title = self.run_with(data)
                self.assertIn(said, text)
                self.assertEqual(title, "SORVEN 02 — error")


if __name__ == "__main__":
    SITE, NATIVE = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[3:])
