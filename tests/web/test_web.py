"""The web build in headless chromium: the start screen and a run, held moments against the
native shader backend's pictures, and a missing or cut datafile.dat.

Run by scripts/test.sh (the web part) as
    python3 tests/web/test_web.py SITE_DIR NATIVE_HEADLESS_PROGRAM
where SITE_DIR is build-web/sorven02-web and the program is the host build's
sorven02_headless. Pictures of each comparison go to build-web/test-output/.
"""
import os
import shutil
import subprocess
import sys
import tempfile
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

    def __init__(self, folder):
        env = dict(os.environ, BRIX_WEB_PORT="0")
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
    top = (height - width * 3 // 4) // 2 + margin  # below the letterbox bar
    if edges:
        top = (height - width * 9 // 16) // 2 + margin + radius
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
                for (x, y), (wm, nm) in zip(
                        [p[0] for p in probe_means(web, width, height, **probes)],
                        zip([p[1] for p in probe_means(web, width, height, **probes)],
                            [p[1] for p in probe_means(native, width, height, **probes)])):
                    worst = max(abs(a - b) for a, b in zip(wm, nm))
                    self.assertLessEqual(worst, 4.0, "at (%d, %d) the browser's %s, native %s"
                                         % (x, y, [round(v) for v in wm],
                                            [round(v) for v in nm]))
                b.open("about:blank")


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
