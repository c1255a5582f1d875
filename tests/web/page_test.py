"""The browser build in headless Chromium, case by case, against the Linux program's answers.

Usage: page_test.py <chromium> <site> <reference> <case>[=<url>]...
  site/<case>/       the page, served here: index.html, dont-crash.js/.wasm/.data/.data.js
  <url>              or the folder of a page served by someone else (the unpacked web archive)
  reference/<case>/  the Linux program run on the same content (tests/web/linux_reference.sh):
                     dont-crash and its Content, stdout.txt, shot.png, and for "good" walked.png
Screenshots go to site/screenshots/, among them good-page.png: the whole page, canvas and text.

Every case: the page starts and draws frames with WebGL 2, its picture matches the Linux one
within a tolerance for a different rasterizer, Escape ends the frame loop and the page says so
with exit status 0, and the console holds exactly the lines the Linux program printed on standard
output (with its Content folder's path read as the browser's /Content). The case "good" also
measures the frame rate and checks that a click on the ground makes the player walk: the picture
moves, then settles where the Linux program's player ends after the same click.

Seven more cases check the page itself on the "good" site:
  loading    over a slow connection (DevTools network emulation) the page shows how much it has
             fetched, then that the program is starting, then what to do
  phone      at phone and small-tablet sizes with touch, upright and sideways: the page is laid
             out at the device's width, the whole canvas is on the screen at 4:3, as large as fits
             with the line under it, and the text stays readable; a swipe on the canvas neither
             scrolls, zooms nor walks the player, a tap walks it where the Linux program's click
             does, and the device turned gives the other layout
  fullscreen entered with the button and with F: the canvas alone, as large as the screen holds it
             at 4:3; a click in it walks where the Linux program's click does; Escape leaves it
             and the program runs on, neither F nor that Escape reaching the program; the next
             Escape ends it
  lost-context
             the WebGL context lost and given back (WEBGL_lose_context) in full screen: the page
             leaves it and says it waits, a click then walks nobody, and once restored (opaque, as
             it was made) the page draws the picture it drew before; lost twice in a row while the
             player walks, it walks on to where the Linux program's click takes it; lost as
             start-up makes the context, during start-up's uploads, or again while the program
             restores, the page ends drawing the scene or says so with its reload button
  no-webgl2  in a Chromium without WebGL 2 the page shows the program's own line and what to do,
             the exit status only in the console
  from-file  opened from file:// the page says to serve it over HTTP, and keeps saying so
  no-script  without the program's script the page says so, with a button that reloads it
Prints one line per check and a closing "N passed, M failed".
"""

import functools
import http.server
import json
import os
import re
import subprocess
import sys
import threading
import time

import cdp

# The program's size, as its renderer declares it: main() asks the content tool.
WIDTH, HEIGHT = 0, 0
READY_STATUS = "Click or tap the ground to walk. Escape to stop."
LOST_STATUS = "The browser reset the graphics; waiting for it to come back."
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


def content_tool(*arguments):
    """Runs the content tool built for this machine; scripts/test-web.sh and bench.sh --web say
    where it is, in DONT_CRASH_CONTENT_TOOL."""
    tool = os.environ.get("DONT_CRASH_CONTENT_TOOL")
    if not tool:
        raise ValueError("DONT_CRASH_CONTENT_TOOL does not name the content tool built for this "
                         "machine (scripts/test-web.sh and bench.sh --web set it)")
    return subprocess.run([tool, *arguments], capture_output=True, text=True)


def program_size():
    """The program's width and height, as its renderer declares them."""
    result = content_tool("window-size")
    if result.returncode != 0:
        raise ValueError(f"the content tool cannot tell the window's size: {result.stderr.strip()}")
    width, height = (int(figure) for figure in result.stdout.split())
    return width, height


def compare_pictures(a, b, *options):
    """The content tool's figures for two pictures: pixels compared, differing, beyond the
    tolerance, the largest difference, and the tolerance. Pictures are compared by the content
    tool, through the comparer every picture check of the project uses (tools/pictures), within
    a tolerance named by its preset there."""
    result = content_tool("picture", "compare", a, b, *options)
    figures = dict(field.split("=") for field in result.stdout.split())
    if result.returncode not in (0, 1) or "beyond" not in figures:
        raise ValueError(f"cannot compare {a} with {b}: {result.stderr.strip()}")
    figures = {name: float(value) if name == "share" else int(value)
               for name, value in figures.items()}
    figures["passed"] = result.returncode == 0
    return figures


def canvas_shot(page, path, box):
    """A screenshot of the canvas at `box`, as an 800x600 picture: a canvas shown smaller, or on a
    screen of more than one device pixel per CSS pixel, is scaled to the program's size."""
    page.screenshot(path, box)
    size = subprocess.run(["identify", "-format", "%wx%h", path], check=True,
                          capture_output=True, text=True).stdout
    if size != f"{WIDTH}x{HEIGHT}":
        subprocess.run(["convert", path, "-resize", f"{WIDTH}x{HEIGHT}!", path], check=True)
    return path


def picture_distance(a, b, preset="other-rasterizer"):
    """Two pictures drawn by different rasterizers, compared as the preset's blocks (Pictures.h
    says what each forgives): whether they pass, the share of blocks whose mean colour differs by
    more than the preset's levels in some channel, and a line saying so."""
    figures = compare_pictures(a, b, "--preset", preset)
    share = figures["beyond"] / figures["compared"]
    block = figures["block"]
    return figures["passed"], share, (
        f"{100 * share:.2f}% of {block}x{block} blocks differ by more than {figures['levels']} "
        f"levels (limit {100 * figures['share']:g}%)")


def changed_pixels(a, b):
    """Pixels that differ by more than a little noise (the preset noise, as the Linux end-to-end
    tests count them)."""
    return compare_pictures(a, b, "--preset", "noise")["beyond"]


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


STATUS = "document.getElementById('status').textContent"


def starts(page, url, checks, case, frames=30, timeout=60):
    """Opens the page and waits until it shows the instruction line and has drawn `frames`
    frames: the check "starts and draws frames", with the time it took. False on a timeout."""
    started = time.monotonic()
    page.navigate(url)
    try:
        page.wait_for(f"{STATUS} === {READY_STATUS!r} && window.__animationFrames >= {frames}",
                      timeout, f"the program's first {frames} frames")
    except TimeoutError as error:
        checks.check(case, "starts and draws frames", False,
                     f"{error}; status {page.evaluate(STATUS)!r}; console {page.console()}")
        return False
    return checks.check(case, "starts and draws frames", True,
                        f"{time.monotonic() - started:.1f} s to {frames} frame"
                        + ("s" if frames != 1 else ""))


# Presses Escape: whether the page then says that the program ended with exit status 0.
def escape_ends(page):
    page.press_key("Escape", "Escape", 27)
    try:
        page.wait_for(f"{STATUS} === {ENDED_STATUS!r}", 10, "the page to say the program ended")
        return True
    except TimeoutError:
        return False


def run_case(browser, page_url, reference, case, checks, out):
    page = browser.new_page()
    if not starts(page, f"{page_url}index.html", checks, case):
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
    checks.check(case, f"the canvas is {WIDTH}x{HEIGHT}", box[2:] == (WIDTH, HEIGHT), f"{box[2:]}")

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
        return canvas_shot(page, os.path.join(out, f"{case}-{name}.png"), box)

    start = shot("start")
    same, _, detail = picture_distance(start, os.path.join(reference, "shot.png"))
    checks.check(case, "the picture matches the Linux program's", same, detail)

    if case == "good":
        # The page as a visitor sees it, the line under the canvas included.
        status_box = page.element_box("#status")
        page.screenshot(os.path.join(out, "good-page.png"),
                        (0, 0, box[0] * 2 + box[2], status_box[1] + status_box[3] + box[1]))
        walk_checks(browser, page, box, shot, checks, case)
        settled = os.path.join(out, f"{case}-settled2.png")
        walked_checks(settled, reference, checks, case, "a click")

    ended = escape_ends(page)
    checks.check(case, "Escape ends the program with exit status 0", ended,
                 f"status {page.evaluate(STATUS)!r}")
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


def walked_checks(settled, reference, checks, case, how):
    """The picture once a walk is over against the Linux program's after the same click: the same
    view, so the player stands on the same node (the preset after-walk says what it forgives)."""
    same, _, detail = picture_distance(settled, os.path.join(reference, "walked.png"), "after-walk")
    checks.check(case, f"{how} walks the player where the Linux program's click does", same,
                 detail)


# The texts the status line shows, in order, with the bar beside it, for the loading case.
STATUS_LOG = """
window.__statusLog = [];
new MutationObserver(() => {
    const status = document.getElementById('status');
    const bar = document.getElementById('progress');
    const log = window.__statusLog;
    if (status && (log.length === 0 || log[log.length - 1][0] !== status.textContent)) {
        log.push([status.textContent, bar !== null && getComputedStyle(bar).display !== 'none',
                  bar ? bar.value : 0]);
    }
}).observe(document, { subtree: true, childList: true, characterData: true });
"""

PROGRESS = re.compile(r"^Loading the scene: (\d+\.\d) of (\d+\.\d) MB$")


def loading_checks(browser, site, case_url, checks):
    """The page fetched at 4 Mbit/s with 150 ms latency, about 5 s for the data file: it counts
    what it has of the file, with a bar, says that the program is starting once it has it all,
    then what to do."""
    case = "loading"
    page = browser.new_page()
    page.send("Network.enable")
    page.send("Network.setCacheDisabled", {"cacheDisabled": True})
    bytes_per_second = 4e6 / 8
    page.send("Network.emulateNetworkConditions", {
        "offline": False, "latency": 150, "downloadThroughput": bytes_per_second,
        "uploadThroughput": bytes_per_second})
    page.send("Page.addScriptToEvaluateOnNewDocument", {"source": STATUS_LOG})
    if not starts(page, f"{case_url}index.html", checks, case, frames=1, timeout=120):
        return
    log = page.evaluate("window.__statusLog")
    texts = [text for text, _, _ in log]
    total = f"{os.path.getsize(os.path.join(site, 'good', 'dont-crash.data')) / 1e6:.1f}"
    progress = [(PROGRESS.match(text), shown, value) for text, shown, value in log]
    steps = [(float(match.group(1)), match.group(2), shown, value)
             for match, shown, value in progress if match]
    counted = (len(steps) >= 3 and all(of == total for _, of, _, _ in steps)
               and all(a[0] < b[0] for a, b in zip(steps, steps[1:]))
               and all(shown and abs(value - done / float(total)) < 0.05
                       for done, _, shown, value in steps))
    checks.check(case, "while loading, the page counts the megabytes fetched, with a bar",
                 counted, f"{len(steps)} counts of {total} MB"
                 + ("" if counted else f"; the status line showed {log!r}"))
    last_count = max((at for at, text in enumerate(texts) if PROGRESS.match(text)), default=-1)
    after = texts[last_count + 1:]
    bar_left = log[-1][1]
    checks.check(case, "then that the program is starting, then what to do, without the bar",
                 last_count >= 0 and after == ["Starting…", READY_STATUS] and not bar_left,
                 f"{after!r}, the bar {'still' if bar_left else 'no longer'} shown")
    browser.send("Target.closeTarget", {"targetId": page.target})


# Sizes at which the page is checked with touch: (CSS width, height, device pixels per CSS pixel):
# a phone held upright, a small tablet, and two phones held sideways, where the window is shorter
# than the canvas.
TOUCH_SIZES = [(390, 844, 3), (600, 800, 2), (844, 390, 3), (667, 375, 2)]

# Where the canvas and the line under it are, in CSS pixels.
LAYOUT = """(() => {
    const canvas = document.getElementById('canvas').getBoundingClientRect();
    const status = document.getElementById('status');
    const text = status.getBoundingClientRect();
    return { page: innerWidth, canvas: [canvas.left, canvas.top, canvas.width, canvas.height],
             text: [text.left, text.right, text.bottom],
             font: parseFloat(getComputedStyle(status).fontSize),
             touchAction: getComputedStyle(document.getElementById('canvas')).touchAction };
})()"""


def touch(page, kind, x, y):
    points = [] if kind == "touchEnd" else [{"x": x, "y": y}]
    page.send("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})


def on_canvas(box, point):
    """The page position of a point of the program's 800x600 window on the canvas shown at box."""
    left, top, shown_width, shown_height = box
    return left + point[0] * shown_width / WIDTH, top + point[1] * shown_height / HEIGHT


def layout_checks(page, width, height, checks, case):
    """The page at a device of width x height CSS pixels: laid out at its width, the whole canvas
    on the screen at 4:3 and as large as fits (the page's width, the program's own size, or the
    height the line under it leaves), and the line readable under it. Returns the layout."""
    layout = page.evaluate(LAYOUT)
    left, top, shown_width, shown_height = layout["canvas"]
    text_left, text_right, text_bottom = layout["text"]
    checks.check(case, "the page is laid out at the device's width",
                 layout["page"] == width, f"{layout['page']} CSS pixels wide")
    # In a short window the canvas is as tall as it can be when all that is left under it is the
    # line, one line of text, and the line's margin (10 px): a canvas any taller would push the
    # line off the screen.
    fits = abs(shown_width - min(width, WIDTH)) < 0.5 or height - text_bottom <= 10.5
    checks.check(case, "the whole canvas is on the screen at 4:3, as large as fits",
                 left >= 0 and top >= 0 and left + shown_width <= width
                 and top + shown_height <= height
                 and abs(shown_height - shown_width * HEIGHT / WIDTH) < 0.5 and fits,
                 f"{layout['canvas']}, the line ending {height - text_bottom:.1f} px above the "
                 "bottom")
    checks.check(case, "the text is readable and on the screen",
                 layout["font"] >= 16 and text_left >= 0 and text_right <= width
                 and text_bottom <= height,
                 f"{layout['font']} px, from {text_left} to {text_right}, down to {text_bottom}")
    return layout


def device(page, width, height, scale):
    page.send("Emulation.setDeviceMetricsOverride", {
        "width": width, "height": height, "deviceScaleFactor": scale, "mobile": True})


def phone_checks(browser, case_url, reference, checks, out):
    for width, height, scale in TOUCH_SIZES:
        case = f"phone {width}x{height}"
        page = browser.new_page()
        device(page, width, height, scale)
        page.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        if not starts(page, f"{case_url}index.html", checks, case):
            continue
        layout = layout_checks(page, width, height, checks, case)
        box = tuple(layout["canvas"])
        page.screenshot(os.path.join(out, f"phone-{width}x{height}-page.png"),
                        (0, 0, width, height))

        def shot(name):
            return canvas_shot(page, os.path.join(out, f"phone-{width}x{height}-{name}.png"), box)

        # A swipe across the ground is no tap: the browser makes no click of it, and nothing
        # must walk, scroll or zoom.
        idle1 = shot("idle1")
        browser.pump(0.4)
        idle2 = shot("idle2")
        threshold = max(4 * changed_pixels(idle1, idle2), WIDTH * HEIGHT // 100)
        start, end = on_canvas(box, (300, 450)), on_canvas(box, (500, 350))
        touch(page, "touchStart", *start)
        for step in range(1, 6):
            touch(page, "touchMove", start[0] + (end[0] - start[0]) * step / 5,
                  start[1] + (end[1] - start[1]) * step / 5)
        touch(page, "touchEnd", *end)
        browser.pump(1.5)
        swiped = shot("swiped")
        view = page.evaluate("[scrollX, scrollY, visualViewport.scale]")
        moved = changed_pixels(idle2, swiped)
        checks.check(case, "a swipe on the canvas neither scrolls, zooms nor walks the player",
                     layout["touchAction"] == "none" and view == [0, 0, 1] and moved <= threshold,
                     f"touch-action {layout['touchAction']}, scroll and zoom {view}, "
                     f"changed pixels {moved} (threshold {threshold})")

        touch(page, "touchStart", *on_canvas(box, CLICK))
        touch(page, "touchEnd", *on_canvas(box, CLICK))
        browser.pump(3.5)
        walked_checks(shot("settled"), reference, checks, case, "a tap")

        # Turned upright or sideways, the page takes the other layout.
        device(page, height, width, scale)
        browser.pump(0.5)
        layout_checks(page, height, width, checks, f"{case} turned")
        browser.send("Target.closeTarget", {"targetId": page.target})


# Records, on the window, the key events that get past the page's own listeners and the window
# library's (added once the program runs, so before this one): what the program could see.
KEYS_PAST = """
window.__keysPast = [];
['keydown', 'keypress', 'keyup'].forEach((type) => window.addEventListener(
    type, (event) => window.__keysPast.push(type + ' ' + event.key), true));
"""

# The page in full screen: what is shown, the screen's size, the canvas's box, the focused element.
FULLSCREEN = """(() => {
    const canvas = document.getElementById('canvas').getBoundingClientRect();
    return { shown: document.fullscreenElement && document.fullscreenElement.id,
             screen: [innerWidth, innerHeight],
             canvas: [canvas.left, canvas.top, canvas.width, canvas.height],
             focused: document.activeElement && document.activeElement.id };
})()"""


def fullscreen_checks(chromium, case_url, reference, checks, out):
    """Full screen entered with the button, then with F, each time left with Escape, on a 16:9
    screen (headless, the browser's window is its screen). In it the canvas alone is shown as large
    as the screen holds it at 4:3, in its middle, and a click walks the player where the Linux
    program's click does (the window library scales the pointer from the shown canvas to the
    program's window); Escape leaves it and the program runs on. Neither F nor those Escapes reach
    the program, which sees the next Escape and ends. The headless browser hands Escape to the page
    in full screen, so the page's own leaving is what is checked."""
    case = "fullscreen"
    browser = cdp.Browser(chromium, window=(1280, 720))
    try:
        page = browser.new_page()
        if starts(page, f"{case_url}index.html", checks, case):
            fullscreen_steps(browser, page, reference, checks, out)
    finally:
        browser.close()


def fullscreen_steps(browser, page, reference, checks, out):
    case = "fullscreen"
    page.evaluate(KEYS_PAST)
    for how in ("the button", "F"):
        if how == "F":
            page.press_key("f", "KeyF", 70)
        else:
            button = page.element_box("#fullscreen")
            page.click(button[0] + button[2] / 2, button[1] + button[3] / 2)
        try:
            page.wait_for("document.fullscreenElement !== null", 10, "full screen")
        except TimeoutError as error:
            checks.check(case, f"{how} enters full screen", False, str(error))
            return
        state = page.evaluate(FULLSCREEN)
        left, top, shown_width, shown_height = state["canvas"]
        screen_width, screen_height = state["screen"]
        checks.check(case, f"{how} shows the canvas alone, as large as the screen holds it at 4:3, "
                     "in its middle",
                     state["shown"] == "stage"
                     and abs(shown_width - min(screen_width, screen_height * WIDTH / HEIGHT)) < 0.5
                     and abs(shown_height - shown_width * HEIGHT / WIDTH) < 0.5
                     and abs(2 * left + shown_width - screen_width) < 1
                     and abs(2 * top + shown_height - screen_height) < 1,
                     f"{state['shown']!r} on a screen of {screen_width}x{screen_height}, "
                     f"the canvas at {state['canvas']}")
        if how == "the button":
            page.screenshot(os.path.join(out, "fullscreen-screen.png"),
                            (0, 0, screen_width, screen_height))
            checks.check(case, "the keys stay with the canvas after the button",
                         state["focused"] == "canvas", f"focused: {state['focused']!r}")
            page.click(*on_canvas(state["canvas"], CLICK))
            browser.pump(3.5)
            walked_checks(canvas_shot(page, os.path.join(out, "fullscreen-settled.png"),
                                      tuple(state["canvas"])),
                          reference, checks, case, "a click in full screen")

        page.press_key("Escape", "Escape", 27)
        try:
            page.wait_for("!document.fullscreenElement", 10, "full screen to end")
            left_it = True
        except TimeoutError:
            left_it = False
        frames = page.frames()
        browser.pump(0.5)
        status, box = page.evaluate(STATUS), page.element_box("#canvas")
        checks.check(case, f"Escape leaves full screen (entered with {how}); the program runs on",
                     left_it and status == READY_STATUS and page.frames() > frames
                     and box[2:] == (WIDTH, HEIGHT),
                     f"{'left' if left_it else 'still in full screen'}, status {status!r}, "
                     f"{page.frames() - frames} frames in 0.5 s, the canvas {box[2:]}")

    ended = escape_ends(page)
    keys = page.evaluate("window.__keysPast")
    checks.check(case, "neither F nor the Escape that left full screen reached the program; the "
                 "next Escape did, and ended it",
                 keys == ["keydown Escape", "keyup Escape"] and ended,
                 f"key events past the page: {keys!r}; status {page.evaluate(STATUS)!r}")


# Whether the page offers the button that reloads it.
RELOAD_OFFERED = "getComputedStyle(document.getElementById('reload')).display !== 'none'"


def no_webgl2_checks(chromium, case_url, checks):
    """In a browser without WebGL 2 the program cannot open its window: the page shows the line
    the program printed, in place of the canvas, and what a person can do."""
    case = "no-webgl2"
    browser = cdp.Browser(chromium, switches=["--disable-webgl2"])
    try:
        page = browser.new_page()
        page.navigate(f"{case_url}index.html")
        shown = ("[document.getElementById('status').textContent, "
                 "document.getElementById('advice').hidden ? '' : "
                 "document.getElementById('advice').textContent, "
                 "document.getElementById('canvas').getBoundingClientRect().width]")
        try:
            page.wait_for(f"{shown}[1]", 30, "the page to say what to do")
        except TimeoutError as error:
            checks.check(case, "the page says why the program cannot run", False,
                         f"{error}; the page shows {page.evaluate(shown)!r}")
            return
        browser.pump(0.5)
        status, advice, canvas_width = page.evaluate(shown)
        console = page.console()
        printed = [text for kind, text in console if kind == "log"]
        checks.check(case, "the page shows the program's own line in place of the canvas",
                     printed != [] and status == "\n".join(printed) and canvas_width == 0,
                     f"page {status!r}, program {printed!r}, canvas {canvas_width} wide")
        reload_offered = page.evaluate(RELOAD_OFFERED)
        checks.check(case, "and what to do: another browser, not a reload",
                     "WebGL 2" in advice and not reload_offered,
                     f"{advice!r}, {'a' if reload_offered else 'no'} reload button")
        others = [(kind, text) for kind, text in console if kind != "log"]
        checks.check(case, "the exit status is in the console, not on the page",
                     others == [("warning", "The program has ended with exit status 1.")]
                     and "exit status" not in status + advice, f"{others!r}")
    finally:
        browser.close()


def from_file_checks(browser, site, checks):
    """Opened from the disk, the page cannot load the program's data; it says to serve it, and the
    runtime's own failures that follow do not replace that."""
    case = "from-file"
    page = browser.new_page()
    page.navigate("file://" + os.path.abspath(os.path.join(site, "good", "index.html")))
    shown = ("[document.getElementById('status').textContent, "
             "document.getElementById('advice').textContent]")
    try:
        page.wait_for("document.readyState === 'complete'", 30, "the page to load")
    except TimeoutError as error:
        checks.check(case, "the page loads from a file", False, str(error))
        return
    browser.pump(2)
    status, advice = page.evaluate(shown)
    reload_offered = page.evaluate(RELOAD_OFFERED)
    checks.check(case, "opened as a file, the page says to serve it over HTTP, not to reload",
                 "HTTP" in status and "http.server" in advice and not reload_offered,
                 f"{status!r} {advice!r}, {'a' if reload_offered else 'no'} reload button")
    browser.send("Target.closeTarget", {"targetId": page.target})


def no_script_checks(browser, case_url, checks):
    """The program's script cannot be had (blocked here, as by a dropped connection or a server
    without it): the page names it in place of the canvas, with a button that reloads the page;
    once the script can be had, that button brings the program up."""
    case = "no-script"
    page = browser.new_page()
    page.send("Network.enable")
    page.send("Network.setBlockedURLs", {"urls": ["*/dont-crash.js"]})
    page.navigate(f"{case_url}index.html")
    try:
        page.wait_for(RELOAD_OFFERED, 30, "the reload button")
    except TimeoutError as error:
        checks.check(case, "the page says it could not load the program", False,
                     f"{error}; status {page.evaluate(STATUS)!r}")
        return
    status, canvas_width = page.evaluate(
        f"[{STATUS}, document.getElementById('canvas').getBoundingClientRect().width]")
    checks.check(case, "the page names the script it could not load in place of the canvas, "
                 "with a reload button", "dont-crash.js" in status and canvas_width == 0,
                 f"status {status!r}, canvas {canvas_width} wide")
    page.send("Network.setBlockedURLs", {"urls": []})
    button = page.element_box("#reload")
    page.click(button[0] + button[2] / 2, button[1] + button[3] / 2)
    try:
        page.wait_for(f"{STATUS} === {READY_STATUS!r} && performance.getEntriesByType("
                      "'navigation')[0].type === 'reload'", 60, "the program after the reload")
        reloaded = True
    except TimeoutError:
        reloaded = False
    checks.check(case, "the button reloads the page, and the program starts", reloaded,
                 f"status {page.evaluate(STATUS)!r}")
    browser.send("Target.closeTarget", {"targetId": page.target})


# Keeps the canvas context's WEBGL_lose_context as window.__loseContext from when the program makes
# the context (a lost context hands out no extensions), and loses the context once at the call-th
# call of a WebGL method, or as soon as it is made ('getContext'), or when the browser gives it
# back ('webglcontextrestored': a listener ahead of the program's, which the restore then meets).
LOSE_CONTEXT = """
((method, call) => {
    let calls = 0;
    const lose = () => { if (++calls === call) window.__loseContext.loseContext(); };
    const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (...args) {
        const context = getContext.apply(this, args);
        if (this.id === 'canvas' && context && !window.__loseContext) {
            window.__loseContext = context.getExtension('WEBGL_lose_context');
            if (method === 'getContext') lose();
        }
        return context;
    };
    if (method === 'webglcontextrestored') {
        window.addEventListener(method, lose, true);
    } else if (method && method !== 'getContext') {
        const proto = WebGL2RenderingContext.prototype;
        const original = proto[method];
        proto[method] = function (...args) { lose(); return original.apply(this, args); };
    }
})(%s, %d);
"""


def lost_page(browser, method=None, call=1):
    """A tab whose pages record what their status line says and can lose their context
    (LOSE_CONTEXT)."""
    page = browser.new_page()
    page.send("Page.addScriptToEvaluateOnNewDocument",
              {"source": LOSE_CONTEXT % (json.dumps(method), call) + STATUS_LOG})
    return page


def said(page, since=0):
    """What the status line said, in order, from the since-th text on."""
    return [text for text, _, _ in page.evaluate("window.__statusLog")][since:]


def wait_said(page, since, texts, what):
    """Waits until the status line has said `texts` since its since-th text; False on a timeout."""
    try:
        page.wait_for(f"JSON.stringify(window.__statusLog.slice({since}).map((e) => e[0])) === "
                      f"{json.dumps(json.dumps(texts, separators=(',', ':')))}", 30, what)
        return True
    except TimeoutError:
        return False


def lose_and_restore(page, again=False, while_lost=lambda: None):
    """Loses the context, does `while_lost`, and once the program has heard of the loss has the
    browser give the context back; with `again`, it is lost again right after the program's restore,
    before any frame, and given back again. True when the page said it waited, then the instruction
    again, each time."""
    since = len(said(page))
    if again:
        page.evaluate("document.getElementById('canvas').addEventListener('webglcontextrestored', "
                      "() => window.__loseContext.loseContext(), { once: true })")
    expected = [LOST_STATUS, READY_STATUS] * (2 if again else 1)
    page.evaluate("window.__loseContext.loseContext()")
    for at in range(1, len(expected), 2):
        if not wait_said(page, since, expected[:at], "the page to wait for the context"):
            return False
        while_lost()
        page.browser.pump(1)
        page.evaluate("window.__loseContext.restoreContext()")
    return wait_said(page, since, expected, "the scene again")


def lost_context_checks(browser, case_url, reference, checks, out):
    """The context lost and given back with the player standing, then twice in a row while it
    walks, on one page; then lost where the program has more to lose, each on a page of its own."""
    case = "lost-context"
    page = lost_page(browser)
    if not starts(page, f"{case_url}index.html", checks, case):
        return
    box = page.element_box("#canvas")

    def shot(name):
        return canvas_shot(page, os.path.join(out, f"{case}-{name}.png"), box)

    # Standing, in full screen: the page leaves it to say that it waits. The picture after is the
    # one before, the stand animation aside. A click while the context is away walks nobody.
    browser.pump(1)
    before = shot("before")
    button = page.element_box("#fullscreen")
    page.click(button[0] + button[2] / 2, button[1] + button[3] / 2)
    left = []

    def while_lost():
        try:
            left.append(page.wait_for("!document.fullscreenElement", 5, "full screen to end"))
        except TimeoutError:
            left.append(False)
        page.click(box[0] + CLICK[0], box[1] + CLICK[1])

    since = len(said(page))
    try:
        page.wait_for("document.fullscreenElement !== null", 10, "full screen")
    except TimeoutError as error:
        checks.check(case, "the button enters full screen", False, str(error))
        return
    back = lose_and_restore(page, while_lost=while_lost)
    checks.check(case, "lost in full screen, the page leaves it and says it waits, then gives the "
                 "instruction again", back and left == [True],
                 f"the status line said {said(page, since)!r}; full screen "
                 f"{'left' if left == [True] else 'not left'}")
    if not back:
        return
    browser.pump(0.5)
    same, _, detail = picture_distance(before, shot("after"))
    restore_ms, alpha = page.evaluate(
        "[performance.getEntriesByName('RestoreGraphics', 'measure')[0].duration, "
        "document.getElementById('canvas').getContext('webgl2').getContextAttributes().alpha]")
    checks.check(case, "restored, the page draws the picture it drew before the loss, and the "
                 "click made while it was lost walked nobody", same,
                 f"{detail}; the restore took {restore_ms:.0f} ms")
    checks.check(case, "the restored context is opaque, as it was made", alpha is False,
                 f"alpha {alpha!r}")

    # Walking: lost twice in a row, longer than the walk takes, the player walks on from where it
    # was (frames stop while the context is away) to where the Linux program's click takes it.
    page.click(box[0] + CLICK[0], box[1] + CLICK[1])
    browser.pump(0.3)
    since = len(said(page))
    twice = lose_and_restore(page, again=True)
    checks.check(case, "lost twice in a row while the player walks, the page waits and draws "
                 "again", twice, f"the status line said {said(page, since)!r}")
    if not twice:
        return
    walk1 = shot("walk1")
    browser.pump(0.4)
    walk2 = shot("walk2")
    walking = changed_pixels(walk1, walk2)
    checks.check(case, "and the player is still on its way", walking > WIDTH * HEIGHT // 100,
                 f"{walking} pixels changed in 0.4 s (1% of the canvas: {WIDTH * HEIGHT // 100})")
    browser.pump(3.5)
    walked_checks(shot("settled"), reference, checks, case, "a click before the losses")
    restores = page.evaluate("performance.getEntriesByName('RestoreGraphics', 'measure').length")
    console = page.console()
    printed = [text for kind, text in console if kind == "log"]
    thrown = [text for kind, text in console if kind == "exception"]
    checks.check(case, "three restores, nothing thrown, nothing printed beyond the Linux "
                 "program's lines", restores == 3 and not thrown
                 and printed == expected_console(reference),
                 f"{restores} restores, thrown {thrown!r}, printed {printed!r}")
    browser.send("Target.closeTarget", {"targetId": page.target})

    for name, method, call, ends in LOSSES:
        lost_elsewhere(browser, case_url, reference, checks, out, name, method, call, ends)


# Losses where the program has more to lose: (what the case is, the hook's method and call, how the
# page ends: "drawing" the scene, or with its "reload" button). The first two come while the
# program starts, before the test would lose the context itself; the last is lost by the test and
# lost again as the browser gives it back.
LOSSES = [
    ("lost as start-up makes the context", "getContext", 1, "reload"),
    ("lost at start-up's first texture upload", "texImage2D", 2, "drawing"),
    ("lost again while the program restores", "webglcontextrestored", 1, "reload"),
]

ENDINGS = {"drawing": "the page ends drawing the scene",
           "reload": "the page ends saying so, with the reload button in place of the canvas"}

# How a page ended: its status line, whether it offers the reload button, the canvas's width.
HOW_IT_ENDED = (f"[{STATUS}, {RELOAD_OFFERED}, "
                "document.getElementById('canvas').getBoundingClientRect().width]")


def lost_elsewhere(browser, case_url, reference, checks, out, name, method, call, ends):
    case = f"lost-context, {name}"
    page = lost_page(browser, method, call)
    page.navigate(f"{case_url}index.html")
    try:
        page.wait_for(f"{STATUS} === {LOST_STATUS!r} || {STATUS} === {READY_STATUS!r} || "
                      f"{RELOAD_OFFERED}", 60, "the program to start or the page to give up")
        if method == "webglcontextrestored" and page.evaluate(STATUS) == READY_STATUS:
            page.evaluate("window.__loseContext.loseContext()")
        page.wait_for(f"{STATUS} === {LOST_STATUS!r} || {RELOAD_OFFERED}", 30,
                      "the page to wait for the context or give up")
        if not page.evaluate(RELOAD_OFFERED):
            page.evaluate("window.__loseContext.restoreContext()")
        page.wait_for(f"({STATUS} === {READY_STATUS!r} && window.__animationFrames > 30) || "
                      f"{RELOAD_OFFERED}", 30, "the page to draw or give up")
    except TimeoutError as error:
        checks.check(case, ENDINGS[ends], False, f"{error}; the status line said {said(page)!r}")
        return
    browser.pump(1)
    status, reload_offered, canvas_width = page.evaluate(HOW_IT_ENDED)
    texts = said(page)
    thrown = [text for kind, text in page.console() if kind == "exception"]
    if ends == "drawing":
        same, _, detail = picture_distance(
            canvas_shot(page, os.path.join(out, f"lost-{method}.png"), page.element_box("#canvas")),
            os.path.join(reference, "shot.png"))
        ok = status == READY_STATUS and texts[-2:] == [LOST_STATUS, READY_STATUS] and same
        detail += " from the Linux program's picture"
    else:
        frames = page.frames()
        browser.pump(0.5)
        ok = reload_offered and canvas_width == 0 and page.frames() == frames
        detail = f"{page.frames() - frames} frames in 0.5 s after, canvas {canvas_width} wide"
    checks.check(case, ENDINGS[ends], ok and not thrown,
                 f"the status line said {texts!r}; {detail}; thrown {thrown!r}")
    browser.send("Target.closeTarget", {"targetId": page.target})


def main():
    global WIDTH, HEIGHT
    WIDTH, HEIGHT = program_size()
    chromium, site, reference, *cases = sys.argv[1:]
    out = os.path.join(site, "screenshots")
    os.makedirs(out, exist_ok=True)
    server = serve(site)
    base_url = f"http://127.0.0.1:{server.server_address[1]}"
    checks = Checks()
    browser = cdp.Browser(chromium)
    try:
        good_url, good_reference = f"{base_url}/good/", os.path.join(reference, "good")
        for argument in cases:
            case, _, page_url = argument.partition("=")
            if case == "loading":
                loading_checks(browser, site, good_url, checks)
            elif case == "phone":
                phone_checks(browser, good_url, good_reference, checks, out)
            elif case == "fullscreen":
                fullscreen_checks(chromium, good_url, good_reference, checks, out)
            elif case == "lost-context":
                lost_context_checks(browser, good_url, good_reference, checks, out)
            elif case == "no-webgl2":
                no_webgl2_checks(chromium, good_url, checks)
            elif case == "from-file":
                from_file_checks(browser, site, checks)
            elif case == "no-script":
                no_script_checks(browser, good_url, checks)
            else:
                page_url = page_url or f"{base_url}/{case}/"
                run_case(browser, page_url, os.path.join(reference, case), case, checks, out)
    finally:
        browser.close()
        server.shutdown()
    print(f"{checks.passed} passed, {checks.failed} failed")
    return 0 if checks.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
