"""A small client of Chromium's DevTools protocol, in Python's standard library only.

Starts a headless Chromium drawing WebGL 2 with SwiftShader (no GPU, no display, no network),
speaks the protocol over one WebSocket (handshake and framing written out here), and drives one
page: load it, evaluate JavaScript, read the console, take screenshots, and send mouse and key
presses. The browser tests (tests/web/page_test.py) are written on top of it.
"""

import base64
import json
import os
import re
import select
import shutil
import socket
import struct
import subprocess
import tempfile
import time
import urllib.parse

# Switches for a machine without a GPU, a display or a network. WebGL 2 is drawn by SwiftShader
# through ANGLE (--use-gl=swiftshader no longer gives a context); everything that would call out
# to the network is off, and each run gets a fresh profile.
CHROMIUM_SWITCHES = [
    "--headless",
    "--no-sandbox",
    "--use-angle=swiftshader",
    "--enable-unsafe-swiftshader",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--disable-quic",
    "--disable-default-apps",
    "--disable-extensions",
    "--no-first-run",
    "--no-default-browser-check",
    "--mute-audio",
    "--remote-debugging-address=127.0.0.1",
    "--remote-debugging-port=0",
]


class ProtocolError(RuntimeError):
    pass


class WebSocket:
    """A client WebSocket (RFC 6455) over a plain TCP socket: text frames out, masked as a client
    must; text frames in, with continuation frames joined and pings answered."""

    def __init__(self, url, timeout=30.0):
        parts = urllib.parse.urlsplit(url)
        self.sock = socket.create_connection((parts.hostname, parts.port), timeout=timeout)
        key = base64.b64encode(os.urandom(16)).decode()
        path = parts.path + ("?" + parts.query if parts.query else "")
        request = (
            f"GET {path} HTTP/1.1\r\nHost: {parts.hostname}:{parts.port}\r\n"
            "Upgrade: websocket\r\nConnection: Upgrade\r\n"
            f"Sec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n"
        )
        self.sock.sendall(request.encode())
        self.buffer = b""
        while b"\r\n\r\n" not in self.buffer:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise ProtocolError("the WebSocket handshake was cut off")
            self.buffer += chunk
        head, self.buffer = self.buffer.split(b"\r\n\r\n", 1)
        if not head.startswith(b"HTTP/1.1 101"):
            raise ProtocolError("WebSocket handshake refused: " + head.decode(errors="replace"))

    def send_text(self, text):
        payload = text.encode()
        header = bytes([0x81])  # FIN, text
        length = len(payload)
        if length < 126:
            header += bytes([0x80 | length])
        elif length < 1 << 16:
            header += bytes([0x80 | 126]) + struct.pack(">H", length)
        else:
            header += bytes([0x80 | 127]) + struct.pack(">Q", length)
        mask = os.urandom(4)
        masked = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
        self.sock.sendall(header + mask + masked)

    def _read_exact(self, count, deadline):
        while len(self.buffer) < count:
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                raise TimeoutError("no WebSocket data in time")
            ready, _, _ = select.select([self.sock], [], [], remaining)
            if not ready:
                continue
            chunk = self.sock.recv(1 << 16)
            if not chunk:
                raise ProtocolError("the browser closed the DevTools connection")
            self.buffer += chunk
        data, self.buffer = self.buffer[:count], self.buffer[count:]
        return data

    def receive_text(self, deadline):
        """The next whole text message, or TimeoutError once `deadline` (monotonic) passes."""
        message = b""
        while True:
            first, second = self._read_exact(2, deadline)
            opcode = first & 0x0F
            length = second & 0x7F
            if length == 126:
                length = struct.unpack(">H", self._read_exact(2, deadline))[0]
            elif length == 127:
                length = struct.unpack(">Q", self._read_exact(8, deadline))[0]
            mask = self._read_exact(4, deadline) if second & 0x80 else None
            payload = self._read_exact(length, deadline)
            if mask:
                payload = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
            if opcode == 0x8:
                raise ProtocolError("the browser closed the DevTools connection")
            if opcode == 0x9:  # ping: answer with the same payload
                self.sock.sendall(bytes([0x8A, 0x80 | len(payload)]) + b"\0\0\0\0" + payload)
                continue
            if opcode in (0x0, 0x1, 0x2):
                message += payload
                if first & 0x80:
                    return message.decode()

    def close(self):
        try:
            self.sock.close()
        except OSError:
            pass


class Browser:
    """A headless Chromium with a DevTools connection to the browser, and page sessions on it
    (flattened sessions: every command and event carries its page's session id). `switches` are
    added to the usual ones (--disable-webgl2, say)."""

    def __init__(self, executable, window=(1024, 768), switches=()):
        self.profile = tempfile.mkdtemp(prefix="dont-crash-chromium-")
        self.log = open(os.path.join(self.profile, "chromium.log"), "w+")
        self.process = subprocess.Popen(
            [executable, *CHROMIUM_SWITCHES, *switches, f"--user-data-dir={self.profile}",
             f"--window-size={window[0]},{window[1]}", "about:blank"],
            stdout=self.log, stderr=subprocess.STDOUT)
        url = self._wait_for_devtools_url()
        self.socket = WebSocket(url)
        self.next_id = 0
        self.events = []  # (session id, method, params), in arrival order

    def _wait_for_devtools_url(self):
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            self.log.seek(0)
            match = re.search(r"DevTools listening on (ws://\S+)", self.log.read())
            if match:
                return match.group(1)
            if self.process.poll() is not None:
                break
            time.sleep(0.1)
        self.log.seek(0)
        raise ProtocolError("Chromium did not open its DevTools port:\n" + self.log.read()[-3000:])

    def send(self, method, params=None, session=None, timeout=60.0):
        """Runs one command and returns its result; events that arrive meanwhile are kept."""
        self.next_id += 1
        command = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            command["sessionId"] = session
        self.socket.send_text(json.dumps(command))
        deadline = time.monotonic() + timeout
        while True:
            message = json.loads(self.socket.receive_text(deadline))
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise ProtocolError(f"{method}: {message['error']}")
                return message.get("result", {})
            if "method" in message:
                self.events.append((message.get("sessionId"), message["method"],
                                    message.get("params", {})))

    def pump(self, seconds):
        """Keeps collecting events for `seconds`."""
        deadline = time.monotonic() + seconds
        try:
            while True:
                message = json.loads(self.socket.receive_text(deadline))
                if "method" in message:
                    self.events.append((message.get("sessionId"), message["method"],
                                        message.get("params", {})))
        except TimeoutError:
            pass

    def new_page(self):
        target = self.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.send("Target.attachToTarget", {"targetId": target, "flatten": True})
        return Page(self, target, session["sessionId"])

    def close(self):
        try:
            self.send("Browser.close", timeout=5)
        except (ProtocolError, TimeoutError, OSError):
            pass
        self.socket.close()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)


# Counts the page's animation frames: the program's frame loop runs in requestAnimationFrame
# callbacks, and nothing else on the page asks for any.
FRAME_COUNTER = """
window.__animationFrames = 0;
{
    const request = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (callback) =>
        request((time) => { window.__animationFrames++; callback(time); });
}
"""


class Page:
    def __init__(self, browser, target, session):
        self.browser = browser
        self.target = target
        self.session = session
        for domain in ("Page", "Runtime", "Log"):
            self.send(f"{domain}.enable")
        self.send("Page.addScriptToEvaluateOnNewDocument", {"source": FRAME_COUNTER})

    def send(self, method, params=None, timeout=60.0):
        return self.browser.send(method, params, self.session, timeout)

    def navigate(self, url):
        self.send("Page.navigate", {"url": url})

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate",
                           {"expression": expression, "returnByValue": True, "awaitPromise": True})
        if "exceptionDetails" in result:
            raise ProtocolError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def wait_for(self, expression, timeout, what):
        """Polls a JavaScript expression until it is truthy (an expression that throws, as one
        about an element of a page still loading does, counts as false); returns its value."""
        deadline = time.monotonic() + timeout
        guarded = f"(() => {{ try {{ return ({expression}); }} catch (error) {{ return null; }} }})()"
        while True:
            value = self.evaluate(guarded)
            if value:
                return value
            if time.monotonic() > deadline:
                raise TimeoutError(f"waited {timeout} s for {what}")
            self.browser.pump(0.1)

    def frames(self):
        return self.evaluate("window.__animationFrames")

    def console(self):
        """What the page wrote through console.log/warn/error and what the browser logged for it,
        as (kind, text) in order: kind is the console call ("log", "warning", ...), or "browser:"
        and its level for the browser's own entries, or "exception"."""
        entries = []
        for session, method, params in self.browser.events:
            if session != self.session:
                continue
            if method == "Runtime.consoleAPICalled":
                text = " ".join(str(arg.get("value", arg.get("description", "")))
                                for arg in params.get("args", []))
                entries.append((params["type"], text))
            elif method == "Log.entryAdded":
                entry = params["entry"]
                entries.append(("browser:" + entry["level"], entry["text"]))
            elif method == "Runtime.exceptionThrown":
                details = params["exceptionDetails"]
                entries.append(("exception", details.get("exception", {}).get(
                    "description", details.get("text", ""))))
        return entries

    def element_box(self, selector):
        """The element's box on the page, in CSS pixels: (left, top, width, height)."""
        box = self.evaluate(
            f"(() => {{ const r = document.querySelector({json.dumps(selector)})"
            ".getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; })()")
        return tuple(box)

    def screenshot(self, path, box):
        """A PNG of the page's region `box` (left, top, width, height), written to `path`."""
        left, top, width, height = box
        result = self.send("Page.captureScreenshot", {
            "format": "png",
            "clip": {"x": left, "y": top, "width": width, "height": height, "scale": 1},
        })
        with open(path, "wb") as file:
            file.write(base64.b64decode(result["data"]))

    def click(self, x, y):
        """A left click at page position (x, y): the pointer moves there, presses and releases."""
        self.send("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": x, "y": y})
        for kind in ("mousePressed", "mouseReleased"):
            self.send("Input.dispatchMouseEvent", {
                "type": kind, "x": x, "y": y, "button": "left", "buttons": 1, "clickCount": 1})

    def press_key(self, key, code, key_code):
        """A key press and release, e.g. ("Escape", "Escape", 27)."""
        for kind in ("keyDown", "keyUp"):
            self.send("Input.dispatchKeyEvent", {
                "type": kind, "key": key, "code": code,
                "windowsVirtualKeyCode": key_code, "nativeVirtualKeyCode": key_code})
