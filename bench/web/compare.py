"""The web benchmark: the engine's page against the same scene drawn with three.js.

Usage: compare.py [--runs N] [--seconds S] [--smoke] [--json FILE] <site>
  site/ours/   the engine's page as built (index.html, dont-crash.js/.wasm/.data/.data.js)
  site/three/  the three.js page (bench/web/build.sh)

Both pages are opened in one headless Chromium, alternating (ours, three.js, ours, ...), each in a
fresh tab with the HTTP cache off, and measured from outside the page:
  first frame     ms from navigation to the first draw call into the canvas's own framebuffer
                  (both pages draw the scene into a render target first, then a screen quad)
  CPU per frame   CPU time of all the browser's processes over S seconds of steady frames,
                  divided by the frames drawn meanwhile
  bytes           what the page fetched, raw and gzip -9 per file
  JS heap         the page's JavaScript heap after a garbage collection
  memory          proportional set size (PSS) of all the browser's processes, with only that page
                  open (Linux /proc)
Medians over the runs of each page, and the ratios ours / three.js against the targets. Then one
run of ours with the time spent inside WebGL calls counted, and the timeline of its start: the
fetches, the runtime, each start-up step (marks the program sets from its start-up watcher) and
the first frame.

This is a benchmark, never a test: the targets are reported, met or not, and nothing fails on a
figure. It fails when a page does not draw, or when the two pages do not draw the same picture
(then the comparison would mean nothing). --smoke: one run of each page and one second of frames.
"""

import argparse
import gzip
import json
import os
import socket
import statistics
import subprocess
import sys
import time
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "web"))
import cdp  # noqa: E402
import page_test  # noqa: E402

# Ours / three.js, the larger figure the worse; each must be at most this.
TARGETS = {"first_frame_ms": 0.5, "cpu_per_frame_ms": 0.7, "gzip_bytes": 0.95, "js_heap_bytes": 1.0}

# The time of the first draw call into the canvas's default framebuffer, as window.__firstDraw (ms
# after navigation). The wrappers put the originals back at once, so the frames after it pay
# nothing.
FIRST_DRAW = """
(() => {
    const proto = WebGL2RenderingContext.prototype;
    const names = ['drawArrays', 'drawElements'];
    const originals = names.map((name) => proto[name]);
    names.forEach((name, index) => {
        proto[name] = function (...args) {
            if (this.getParameter(this.FRAMEBUFFER_BINDING) === null) {
                window.__firstDraw = performance.now();
                names.forEach((other, at) => { proto[other] = originals[at]; });
            }
            return originals[index].apply(this, args);
        };
    });
})();
"""

# Counts the calls into WebGL until the first frame and the time spent in them, by method, as
# window.__glCalls: {name: [calls, ms]}. Only for the breakdown run: it slows every call.
GL_CALL_TIMER = """
(() => {
    window.__glCalls = {};
    const count = (name, started) => {
        if (window.__firstDraw === undefined) {
            const entry = window.__glCalls[name] || (window.__glCalls[name] = [0, 0]);
            entry[0] += 1;
            entry[1] += performance.now() - started;
        }
    };
    const proto = WebGL2RenderingContext.prototype;
    for (const name of Object.getOwnPropertyNames(proto)) {
        const original = Object.getOwnPropertyDescriptor(proto, name).value;
        if (typeof original !== 'function' || name === 'constructor') continue;
        proto[name] = function (...args) {
            const started = performance.now();
            try { return original.apply(this, args); } finally { count(name, started); }
        };
    }
    const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (...args) {
        const started = performance.now();
        try { return getContext.apply(this, args); } finally { count('getContext', started); }
    };
})();
"""

# The engine's start-up steps, in order, as its page marks them (src/core/FrameLoop.h).
START_UP_STEPS = ["EngineCreated", "ContentResolved", "WindowLibraryUp", "DisplayOpened",
                  "InputInstalled", "LevelBuilt", "ClockRead"]


def serve(root):
    """Python's static file server for the site, in a process of its own: served from this
    process, every response waited on the driver's own Python, and the fetches took several times
    as long. Returns the process and the base URL."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        port = probe.getsockname()[1]
    server = subprocess.Popen(
        [sys.executable, "-m", "http.server", "--bind", "127.0.0.1", "--directory", root,
         str(port)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    base_url = f"http://127.0.0.1:{port}"
    deadline = time.monotonic() + 30
    while True:
        try:
            urllib.request.urlopen(f"{base_url}/ours/index.html", timeout=5).read()
            return server, base_url
        except OSError:
            if time.monotonic() > deadline or server.poll() is not None:
                server.kill()
                raise
            time.sleep(0.1)


def process_info(browser):
    return {p["id"]: p for p in browser.send("SystemInfo.getProcessInfo")["processInfo"]}


def proportional_set_size(pids):
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/smaps_rollup", encoding="ascii") as file:
                for line in file:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1]) * 1024
        except OSError:
            pass  # a process that has just gone
    return total


class Sizes:
    """Raw and gzip -9 sizes of the served files, each compressed once."""

    def __init__(self, root):
        self.root = root
        self.known = {}

    def of(self, url_path):
        if url_path not in self.known:
            with open(os.path.join(self.root, url_path.lstrip("/")), "rb") as file:
                data = file.read()
            self.known[url_path] = (len(data), len(gzip.compress(data, 9)))
        return self.known[url_path]


def fetched(browser, page, sizes):
    """The page's successful responses: (raw bytes, gzip bytes, {path: raw})."""
    urls = {}
    done = set()
    for session, method, params in browser.events:
        if session != page.session:
            continue
        if method == "Network.responseReceived" and params["response"]["status"] == 200:
            urls[params["requestId"]] = params["response"]["url"]
        elif method == "Network.loadingFinished":
            done.add(params["requestId"])
    raw = packed = 0
    files = {}
    for request, url in urls.items():
        if request in done:
            path = "/" + url.split("/", 3)[3]
            size, zipped = sizes.of(path)
            raw += size
            packed += zipped
            files[path] = size
    return raw, packed, files


def run_page(browser, base_url, name, sizes, seconds, shots, timed=False):
    browser.events.clear()
    page = browser.new_page()
    # The network domain tells what was fetched; it keeps no bodies, which would cost the page
    # time, and the cache is off so that every run fetches everything.
    page.send("Network.enable", {"maxTotalBufferSize": 0, "maxResourceBufferSize": 0})
    page.send("Network.setCacheDisabled", {"cacheDisabled": True})
    page.send("Page.addScriptToEvaluateOnNewDocument",
              {"source": (GL_CALL_TIMER if timed else "") + FIRST_DRAW})
    page.navigate(f"{base_url}/{name}/index.html")
    first = page.wait_for("window.__firstDraw", 120, f"the first frame of {name}")
    result = {"first_frame_ms": first}
    if timed:
        result["gl_calls"] = page.evaluate("window.__glCalls")
    # Steady frames: a second for whatever the first frames still do, then the window.
    page.wait_for("window.__animationFrames >= 10", 60, f"frames of {name}")
    browser.pump(1)
    before, frames_before, clock = process_info(browser), page.frames(), time.monotonic()
    browser.pump(seconds)
    after, frames_after = process_info(browser), page.frames()
    elapsed = time.monotonic() - clock
    cpu = sum(after[pid]["cpuTime"] - before[pid]["cpuTime"] for pid in after if pid in before)
    frames = frames_after - frames_before
    if frames <= 0:
        raise RuntimeError(f"{name} drew no frames in {seconds} s")
    result["cpu_per_frame_ms"] = 1000 * cpu / frames
    result["frames_per_second"] = frames / elapsed
    page.send("HeapProfiler.enable")
    page.send("HeapProfiler.collectGarbage")
    result["js_heap_bytes"] = page.send("Runtime.getHeapUsage")["usedSize"]
    result["memory_bytes"] = proportional_set_size(after.keys())
    raw, packed, files = fetched(browser, page, sizes)
    result.update(raw_bytes=raw, gzip_bytes=packed, files=files)
    result["timeline"] = page.evaluate(
        "[...performance.getEntriesByType('resource').map((e) => "
        "[e.name.split('/').pop() + ' fetched', e.responseEnd]), "
        "...performance.getEntriesByType('mark').map((e) => [e.name, e.startTime])]")
    if name not in shots:
        shots[name] = os.path.join(sizes.root, f"{name}-canvas.png")
        page.screenshot(shots[name], page.element_box("#canvas"))
    browser.send("Target.closeTarget", {"targetId": page.target})
    return result


def median(runs, key):
    return statistics.median(run[key] for run in runs)


def kib(count):
    return f"{count / 1024:,.0f} KiB"


def mib(count):
    return f"{count / 1024 / 1024:,.1f} MiB"


FIGURES = [  # key, label, format
    ("first_frame_ms", "first frame after navigation", lambda v: f"{v:,.0f} ms"),
    ("cpu_per_frame_ms", "CPU per frame, all processes", lambda v: f"{v:,.1f} ms"),
    ("frames_per_second", "frames per second", lambda v: f"{v:,.1f}"),
    ("raw_bytes", "bytes fetched, raw", kib),
    ("gzip_bytes", "bytes fetched, gzip -9", kib),
    ("js_heap_bytes", "JS heap after GC", mib),
    ("memory_bytes", "memory (PSS, all processes)", mib),
]


def report(runs, shots, breakdown, out):
    ours, three = runs["ours"], runs["three"]
    summary = {"runs": len(ours), "ours": {}, "three": {}, "ratios": {}}
    out.write(f"\nMedians of {len(ours)} runs each, alternating:\n\n")
    out.write(f"| {'figure':<30} | {'ours':>11} | {'three.js':>11} | {'ours/three':>10} | target  |\n")
    out.write(f"|{'-' * 32}|{'-' * 13}|{'-' * 13}|{'-' * 12}|---------|\n")
    for key, label, show in FIGURES:
        a, b = median(ours, key), median(three, key)
        ratio = a / b
        summary["ours"][key], summary["three"][key], summary["ratios"][key] = a, b, ratio
        target = ""
        if key in TARGETS:
            met = "met" if ratio <= TARGETS[key] else "NOT met"
            target = f"<= {TARGETS[key]} {met}"
        out.write(f"| {label:<30} | {show(a):>11} | {show(b):>11} | {ratio:>10.2f} | {target}\n")
    out.write("\nFiles fetched (raw bytes):\n")
    for name in ("ours", "three"):
        for path, size in sorted(runs[name][0]["files"].items()):
            out.write(f"  {path:<50} {size:>10,}\n")

    same, distance, detail = page_test.picture_distance(shots["ours"], shots["three"])
    summary["picture_distance"] = distance
    out.write(f"\nSame picture: {detail}\n")

    out.write("\nWhere our first second goes (one run, WebGL calls timed, so a little slower):\n\n")
    points = sorted(breakdown["timeline"], key=lambda point: point[1])
    points.append(["first draw into the canvas", breakdown["first_frame_ms"]])
    previous = 0.0
    for label, at in points:
        name = f"start-up step {label}" if label in START_UP_STEPS else label
        out.write(f"  {at:8.0f} ms  (+{at - previous:5.0f})  {name}\n")
        previous = at
    out.write("\n  Inside WebGL until the first frame (calls, ms):\n")
    calls = sorted(breakdown["gl_calls"].items(), key=lambda item: -item[1][1])
    for name, (count, spent) in calls[:12]:
        out.write(f"  {spent:8.1f} ms  {count:5d}  {name}\n")
    out.write(f"  {sum(spent for _, spent in breakdown['gl_calls'].values()):8.1f} ms  in all\n")
    summary["breakdown"] = {"timeline": points, "gl_calls": breakdown["gl_calls"]}
    return summary, same


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("site")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--seconds", type=float, default=5.0)
    parser.add_argument("--smoke", action="store_true")
    parser.add_argument("--json")
    parser.add_argument("--chromium", default="chromium-headless-shell")
    args = parser.parse_args()
    if args.smoke:
        args.runs, args.seconds = 1, 1.0

    sizes = Sizes(os.path.abspath(args.site))
    server, base_url = serve(sizes.root)
    browser = cdp.Browser(args.chromium)
    runs = {"ours": [], "three": []}
    shots = {}
    try:
        for run in range(args.runs):
            for name in ("ours", "three"):
                result = run_page(browser, base_url, name, sizes, args.seconds, shots)
                runs[name].append(result)
                print(f"run {run + 1} {name:>5}: first frame {result['first_frame_ms']:6.0f} ms, "
                      f"CPU per frame {result['cpu_per_frame_ms']:5.1f} ms "
                      f"({result['frames_per_second']:.0f} frames/s)", flush=True)
        breakdown = run_page(browser, base_url, "ours", sizes, min(args.seconds, 1.0), shots,
                             timed=True)
    finally:
        browser.close()
        server.terminate()
        server.wait()

    summary, same = report(runs, shots, breakdown, sys.stdout)
    summary["date"] = time.strftime("%Y-%m-%d")
    summary["raw"] = runs
    if args.json:
        with open(args.json, "w", encoding="utf-8") as file:
            json.dump(summary, file, indent=1)
    if not same:
        print("FAIL: the two pages do not draw the same picture; see "
              f"{shots['ours']} and {shots['three']}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
