"""The browser build in headless Chromium, case by case, against the Linux program's answers.

Usage: page_test.py <chromium> <site> <reference> <case>[=<url>]...
  site/<case>/       the page, served here: index.html, dont-crash.js/.wasm/.data/.data.js
  <url>              or the folder of a page served by someone else (the unpacked web archive)
  reference/<case>/  the Linux program run on the same content (tests/web/linux_reference.sh):
                     dont-crash and its Content, stdout.txt, shot.png
Screenshots go to site/screenshots/, among them good-page.png: the whole page, canvas and text.

Every case: the page starts and draws frames with WebGL 2, its picture matches the Linux one
within a tolerance for a different rasterizer, Escape ends the frame loop and the page says so
with exit status 0, and the console holds exactly the lines the Linux program printed on standard
output (with its Content folder's path read as the browser's /Content). The case "good" also
measures the frame rate and checks that a click on the ground makes the player walk: the picture
moves, then settles once the player has arrived.
Prints one line per check and a closing "N passed, M failed".
"""

import functools
import http.server
import os
import subprocess
import sys
import threading
import time

import cdp

WIDTH, HEIGHT = 800, 600
READY_STATUS = "Click on the ground to walk. Escape to stop."
ENDED_STATUS = "The program has ended (exit status 0)."
# Canvas position of the ground point (8, 0, 4), navigation node 6, two links from the start: a
# walk of about 1.6 s (the same click as tests/e2e/click_walks.sh).
CLICK = (572, 447)


class Checks:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, case, name, ok, detail=""):
        print(f"{'ok  ' if ok else 'FAIL'} [{case}] {name}{': ' + detail if detail else ''}",
              flush=True)
        if ok:
            self.passed += 1
        else:
            self.failed += 1
        return ok


def rgb(path):
    """The picture's pixels as bytes r g b r g b ..., through ImageMagick."""
    raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True,
                         capture_output=True).stdout
    if len(raw) != WIDTH * HEIGHT * 3:
        raise ValueError(f"{path} is not {WIDTH}x{HEIGHT}")
    return raw


def block_means(pixels, size=8):
    """Mean colour of each size x size block, as a list of (r, g, b)."""
    means = []
    for by in range(0, HEIGHT, size):
        for bx in range(0, WIDTH, size):
            total = [0, 0, 0]
            for y in range(by, by + size):
                row = (y * WIDTH + bx) * 3
                for channel in range(3):
                    total[channel] += sum(pixels[row + channel:row + size * 3:3])
            means.append(tuple(t / (size * size) for t in total))
    return means


def picture_distance(a, b):
    """Share of 8x8 blocks whose mean colour differs by more than 24 levels in some channel.
    Blocks forgive what two rasterizers and a moment's difference in the idle animation change
    (edges, filtering, a few pixels of a limb); a scene drawn from elsewhere or not at all
    differs in most blocks."""
    differing = sum(1 for p, q in zip(block_means(rgb(a)), block_means(rgb(b)))
                    if max(abs(x - y) for x, y in zip(p, q)) > 24)
    return differing / (WIDTH * HEIGHT / 64)


def changed_pixels(a, b):
    """Pixels that differ by more than a little noise (ImageMagick's 2% fuzz, as the Linux
    end-to-end tests count them)."""
    result = subprocess.run(["compare", "-metric", "AE", "-fuzz", "2%", a, b, "null:"],
                            capture_output=True, text=True)
    return int(float(result.stderr.split()[0]))


def expected_console(reference):
    """The Linux program's standard output as console lines: each line that ends in a newline,
    and a last one without (the page prints it when the program exits); its Content folder is
    the browser's /Content."""
    with open(os.path.join(reference, "stdout.txt"), encoding="utf-8") as file:
        text = file.read()
    text = text.replace(os.path.join(os.path.realpath(reference), "Content"), "/Content")
    lines = text.split("\n")
    if lines[-1] == "":
        lines.pop()
    return lines


def serve(site):
    handler = functools.partial(QuietHandler, directory=site)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}

    def log_message(self, *args):
        pass


def run_case(browser, page_url, reference, case, checks, out):
    page = browser.new_page()
    started = time.monotonic()
    page.navigate(f"{page_url}index.html")
    status = "document.getElementById('status').textContent"
    try:
        page.wait_for(f"{status} === {READY_STATUS!r} && window.__animationFrames >= 30", 60,
                      "the program's first 30 frames")
        checks.check(case, "starts and draws frames", True,
                     f"{time.monotonic() - started:.1f} s to 30 frames")
    except TimeoutError as error:
        checks.check(case, "starts and draws frames", False,
                     f"{error}; status {page.evaluate(status)!r}; console {page.console()}")
        return

    renderer = page.evaluate("""(() => {
        const gl = document.getElementById('canvas').getContext('webgl2');
        if (!gl) return null;
        const info = gl.getExtension('WEBGL_debug_renderer_info');
        return [gl.getParameter(gl.VERSION),
                info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER)];
    })()""")
    checks.check(case, "the canvas draws with WebGL 2",
                 renderer is not None and renderer[0].startswith("WebGL 2.0"),
                 " / ".join(renderer) if renderer else "the canvas has no WebGL 2 context")

    box = page.element_box("#canvas")
    checks.check(case, "the canvas is 800x600", box[2:] == (WIDTH, HEIGHT), f"{box[2:]}")

    if case == "good":
        frames, clock = page.frames(), time.monotonic()
        browser.pump(5)
        rate = (page.frames() - frames) / (time.monotonic() - clock)
        # A measurement more than a limit: the rate depends on how busy the machine is. The check
        # is that the frame loop keeps running.
        checks.check(case, "the frame loop keeps running", rate >= 1,
                     f"{rate:.1f} frames per second over 5 s")
    else:
        browser.pump(1)

    def shot(name):
        path = os.path.join(out, f"{case}-{name}.png")
        page.screenshot(path, box)
        return path

    start = shot("start")
    distance = picture_distance(start, os.path.join(reference, "shot.png"))
    # The limit is 19 of the 7500 blocks: a missing character changes about 40.
    checks.check(case, "the picture matches the Linux program's", distance <= 0.0025,
                 f"{100 * distance:.2f}% of 8x8 blocks differ by more than 24 levels "
                 "(limit 0.25%)")

    if case == "good":
        # The page as a visitor sees it, the line under the canvas included.
        status_box = page.element_box("#status")
        page.screenshot(os.path.join(out, "good-page.png"),
                        (0, 0, box[0] * 2 + box[2], status_box[1] + status_box[3] + box[1]))
        walk_checks(browser, page, box, shot, checks, case)

    page.press_key("Escape", "Escape", 27)
    try:
        page.wait_for(f"{status} === {ENDED_STATUS!r}", 10, "the page to say the program ended")
        ended = True
    except TimeoutError:
        ended = False
    checks.check(case, "Escape ends the program with exit status 0", ended,
                 f"status {page.evaluate(status)!r}")
    frames = page.frames()
    browser.pump(1)
    checks.check(case, "no frames after the end", page.frames() == frames,
                 f"{page.frames() - frames} frames in the second after")

    console = page.console()
    printed = [text for kind, text in console if kind == "log"]
    others = [(kind, text) for kind, text in console if kind != "log"]
    want = expected_console(reference)
    checks.check(case, "the console holds the Linux program's standard output", printed == want,
                 f"{len(printed)} lines" if printed == want else f"got {printed!r}, want {want!r}")
    checks.check(case, "nothing else in the console", not others, f"{others!r}" if others else "")
    browser.send("Target.closeTarget", {"targetId": page.target})


def walk_checks(browser, page, box, shot, checks, case):
    idle1 = shot("idle1")
    browser.pump(0.4)
    idle2 = shot("idle2")
    idle = changed_pixels(idle1, idle2)
    page.click(box[0] + CLICK[0], box[1] + CLICK[1])
    clicked = time.monotonic()
    browser.pump(0.4)
    walk1 = shot("walk1")
    browser.pump(0.4)
    walk2 = shot("walk2")
    # 1% of the canvas, and well above what the idle animation changes.
    threshold = max(4 * idle, WIDTH * HEIGHT // 100)
    first, second = changed_pixels(idle2, walk1), changed_pixels(walk1, walk2)
    checks.check(case, "a click on the ground makes the player walk",
                 first > threshold and second > threshold,
                 f"changed pixels: idle {idle}, after the click {first}, while walking {second} "
                 f"(threshold {threshold})")
    browser.pump(max(0.0, 3.5 - (time.monotonic() - clicked)))
    settled1 = shot("settled1")
    browser.pump(0.4)
    settled2 = shot("settled2")
    still, moved = changed_pixels(settled1, settled2), changed_pixels(idle2, settled2)
    checks.check(case, "the player arrives and the picture settles",
                 still <= threshold and moved > threshold,
                 f"changed pixels: once arrived {still}, from before the click {moved}")


def main():
    chromium, site, reference, *cases = sys.argv[1:]
    out = os.path.join(site, "screenshots")
    os.makedirs(out, exist_ok=True)
    server = serve(site)
    base_url = f"http://127.0.0.1:{server.server_address[1]}"
    checks = Checks()
    browser = cdp.Browser(chromium)
    try:
        for argument in cases:
            case, _, page_url = argument.partition("=")
            page_url = page_url or f"{base_url}/{case}/"
            run_case(browser, page_url, os.path.join(reference, case), case, checks, out)
    finally:
        browser.close()
        server.shutdown()
    print(f"{checks.passed} passed, {checks.failed} failed")
    return 0 if checks.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
