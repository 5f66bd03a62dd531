"""Headless chromium driven through the DevTools protocol, for the web build's tests.

One Browser is one chromium process with a profile of its own (removed at the end) and
one page. SwiftShader draws WebGL without a GPU; sound may start without a click.
"""
import base64
import json
import os
import re
import shutil
import signal
import subprocess
import tempfile
import threading
import time

import websocket

CHROMIUM_FLAGS = [
    "--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
    "--autoplay-policy=no-user-gesture-required", "--no-first-run", "--no-default-browser-check",
    "--disable-gpu-sandbox", "--disable-background-timer-throttling",
    "--disable-renderer-backgrounding", "--disable-backgrounding-occluded-windows",
    "--remote-debugging-port=0", "--window-size=800,600",
]


class Browser:
    def __init__(self, chromium="chromium"):
        self.profile = tempfile.mkdtemp(prefix="me-web-chromium-")
        flags = CHROMIUM_FLAGS + ["--user-data-dir=" + self.profile]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")
        self.process = subprocess.Popen([chromium] + flags + ["about:blank"],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                        text=True, start_new_session=True)
        self.console = []
        self.socket = None
        self.next_id = 0
        try:
            self._connect()
        except Exception:
            self.close()
            raise

    def _connect(self):
        browser_url = None
        deadline = time.time() + 30
        while time.time() < deadline:
            line = self.process.stderr.readline()
            if not line:
                raise RuntimeError("chromium ended before it listened")
            m = re.search(r"DevTools listening on (ws://\S+)", line)
            if m:
                browser_url = m.group(1)
                break
        if not browser_url:
            raise RuntimeError("chromium did not start its DevTools server")
        # What chromium says from here on is drained, so that a full pipe never stops it.
        threading.Thread(target=self.process.stderr.read, daemon=True).start()
        port = re.search(r":(\d+)/", browser_url).group(1)
        # The page chromium opened.
        import urllib.request
        with urllib.request.urlopen("http://127.0.0.1:%s/json" % port) as answer:
            targets = json.load(answer)
        page = next(t for t in targets if t.get("type") == "page")
        self.socket = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=60)
        self.call("Runtime.enable")
        self.call("Page.enable")

    def call(self, method, **params):
        self.next_id += 1
        wanted = self.next_id
        self.socket.send(json.dumps({"id": wanted, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == wanted:
                if "error" in message:
                    raise RuntimeError("%s: %s" % (method, message["error"]))
                return message.get("result", {})
            self._event(message)

    def _event(self, message):
        if message.get("method") == "Runtime.consoleAPICalled":
            args = message["params"].get("args", [])
            self.console.append(" ".join(str(a.get("value", a.get("description", ""))) for a in args))
        elif message.get("method") == "Runtime.exceptionThrown":
            details = message["params"]["exceptionDetails"]
            self.console.append("exception: " + str(details.get("exception", {}).get(
                "description", details.get("text"))))

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True)
        if "exceptionDetails" in result:
            raise RuntimeError("%s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def wait_for(self, expression, timeout, what):
        """Polls the expression until it is truthy; its value, or an error naming what."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            try:
                value = self.evaluate(expression)
            except RuntimeError:
                value = None  # the page is still loading
            if value:
                return value
            time.sleep(0.2)
        raise AssertionError("timed out after %ds waiting for %s; title %r; console:\n%s" % (
            timeout, what, self.evaluate("document.title"), "\n".join(self.console[-20:])))

    def open(self, url):
        """Navigates and waits until the new page's scripts run."""
        self.call("Page.navigate", url=url)
        self.wait_for("document.readyState !== 'loading' && location.href === %s" % json.dumps(url),
                      30, "the page " + url)

    def key(self, key, code, vk):
        for kind in ("rawKeyDown", "keyUp"):
            self.call("Input.dispatchKeyEvent", type=kind, key=key, code=code,
                      windowsVirtualKeyCode=vk, nativeVirtualKeyCode=vk)

    def click(self, selector):
        box = self.evaluate(
            "(function(){var r=document.querySelector(%s).getBoundingClientRect();"
            "return [r.left+r.width/2, r.top+r.height/2];})()" % json.dumps(selector))
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", type=kind, x=box[0], y=box[1], button="left",
                      clickCount=1)

    def canvas_pixels(self):
        """The canvas as RGBA rows, top row first, from a screenshot of its box at its own size."""
        w, h = self.evaluate("[canvas.width, canvas.height]")
        self.evaluate("canvas.style.transform='none';canvas.style.left='0';canvas.style.top='0';"
                      "canvas.style.width='%dpx';canvas.style.height='%dpx'" % (w, h))
        self.call("Emulation.setDeviceMetricsOverride", width=max(w, 800), height=max(h, 600),
                  deviceScaleFactor=1, mobile=False)
        shot = self.call("Page.captureScreenshot", format="png",
                         clip={"x": 0, "y": 0, "width": w, "height": h, "scale": 1})
        return w, h, base64.b64decode(shot["data"])

    def close(self):
        try:
            if self.socket:
                self.socket.close()
        finally:
            # Chromium's own helper processes too: they share its new session's group.
            self._signal_group(signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
            self._signal_group(signal.SIGKILL)
            self.process.stderr.close()
            # A helper may still write into the profile as it goes.
            for _ in range(20):
                shutil.rmtree(self.profile, ignore_errors=True)
                if not os.path.exists(self.profile):
                    break
                time.sleep(0.1)

    def _signal_group(self, number):
        try:
            os.killpg(self.process.pid, number)
        except ProcessLookupError:
            pass
