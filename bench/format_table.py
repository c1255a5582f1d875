#!/usr/bin/env python3
"""Turns Google Benchmark JSON output (one file or several) into the comparison table.

Benchmark names are "Format/input/implementation". For each input the table shows every
implementation's median time (per frame for MD2), its throughput, and its time divided by ours
(above 1: slower than ours). The targets the engine aims for are checked at the end.
"""

import json
import re
import sys

UNIT_TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
NOISE = re.compile(r"^(real_time|manual_time|iterations:\d+|repeats:\d+|min_time:.*)$")


def load(paths):
    """Median aggregate per benchmark, or the single run when there were no repetitions."""
    medians, singles = {}, {}
    for path in paths:
        with open(path) as f:
            text = f.read()
        if not text.strip():
            continue  # a filter that matched nothing in that binary leaves an empty file
        for run in json.loads(text)["benchmarks"]:
            name = "/".join(p for p in run["run_name"].split("/") if not NOISE.match(p))
            if run.get("run_type") == "aggregate":
                if run.get("aggregate_name") == "median":
                    medians[name] = run
            else:
                singles.setdefault(name, run)
    return {**singles, **medians}


# The decoders and the search run on one thread, so their CPU time (user and system, page faults
# included) is their cost and is much steadier than the wall clock on a shared machine. The frame
# and the start-up wait for the GL driver's threads and the display: wall clock.
WALL_CLOCK_GROUPS = ("Frame", "Startup")


def time_ms(run):
    clock = "real_time" if run["run_name"].split("/")[0] in WALL_CLOCK_GROUPS else "cpu_time"
    ms = run[clock] * UNIT_TO_MS[run["time_unit"]]
    frames = run.get("frames", 0)
    return ms / frames if frames and frames > 1 else ms


def show_time(ms):
    if ms >= 100:
        return f"{ms:8.0f} ms"
    if ms >= 1:
        return f"{ms:8.2f} ms"
    if ms >= 1e-3:
        return f"{ms * 1e3:8.2f} us"
    return f"{ms * 1e6:8.1f} ns"


def split(name):
    parts = name.split("/")
    return parts[0], "/".join(parts[1:-1]), parts[-1]


HEADINGS = {
    "OBJ": "OBJ: parse from memory (MB/s of file bytes)",
    "MD2": "MD2: time per frame (ours decodes every frame, Assimp imports frame 0 only; "
           "MB/s of vertex data produced)",
    "PNG": "PNG: decode from memory to 8-bit RGB/RGBA (MB/s of file bytes)",
    "PCX": "PCX: decode from memory (MB/s of file bytes)",
    "Search": "Path search: PathfindingNode::FindPath, corner to opposite corner",
    "Frame": "Frame: actors + camera + DrawScene + DrawScreen (with the buffer swap), "
             "800x600 on llvmpipe",
    "Startup": "Start-up: process launch to the first presented frame",
}


def print_tables(runs):
    groups = {}
    for name, run in runs.items():
        group, case, impl = split(name)
        groups.setdefault(group, {}).setdefault(case, {})[impl] = run
    for group in ["OBJ", "MD2", "PNG", "PCX", "Search", "Frame", "Startup"]:
        if group not in groups:
            continue
        clock = "wall clock" if group in WALL_CLOCK_GROUPS else "CPU time"
        print(f"\n{HEADINGS[group]} [median of the repetitions, {clock}]")
        print(f"{'input':40} {'implementation':24} {'median':>11} {'MB/s':>9} {'x ours':>7}")
        # Inputs in a fixed order (the runs come interleaved at random): each warm input, then
        # its cold variant.
        for case, impls in sorted(groups[group].items(),
                                  key=lambda kv: (kv[0].removesuffix("-cold"), kv[0])):
            ours = impls.get("ours")
            first = True
            for impl, run in sorted(impls.items(), key=lambda kv: (kv[0] != "ours", kv[0])):
                t = time_ms(run)
                # Bytes per iteration over the time shown (per frame for MD2, as its bytes are).
                frames = run.get("frames", 0) if run.get("frames", 0) > 1 else 1
                rate = run["bytes"] / frames / (t / 1e3) if run.get("bytes") else None
                rate_text = f"{rate / 1e6:9.1f}" if rate else f"{'-':>9}"
                ratio = f"{t / time_ms(ours):7.2f}" if ours else f"{'-':>7}"
                extra = ""
                if "max_ulps_from_ours" in run:
                    extra = f"   floats within {run['max_ulps_from_ours']:.0f} ulp of ours"
                if group == "Search":
                    extra = f"   {t * 1e6 / run['nodes']:.1f} ns per node"
                if group == "Frame" and "heap_allocations" in run:
                    extra = f"   heap allocations in the timed frames: {run['heap_allocations']:.0f}"
                print(f"{case if first else '':40} {impl:24} {show_time(t)} {rate_text} {ratio}"
                      f"{extra}")
                first = False
            if group == "Startup":
                print("  where the time goes (ms, mean of the samples):")
                phases = ["exec_to_main", "window_context", "gl_setup_shaders", "file_reading",
                          "decoding", "upload", "first_frame"]
                print(f"  {'':22}" + "".join(f"{p:>17}" for p in phases) + f"{'pages touched':>15}")
                for impl, run in sorted(impls.items(), key=lambda kv: kv[0] != "ours"):
                    print(f"  {impl:22}" + "".join(f"{run.get(p + '_ms', 0):17.2f}" for p in phases)
                          + f"{run.get('pages_touched', 0):15.0f}")
    if "Memory" in groups:
        print("\nGPU buffer memory per model, and decoded data left on the CPU after upload")
        print(f"{'model':40} {'buffers':>8} {'GPU bytes':>12} {'expected':>12} "
              f"{'staged frames left':>19} {'pixels left':>12}")
        for case, impls in groups["Memory"].items():
            run = impls["ours"]
            print(f"{case:40} {run['buffers']:8.0f} {run['gpu_bytes']:12.0f} "
                  f"{run['expected_bytes']:12.0f} {run['pending_frames_left']:19.0f} "
                  f"{run['texture_pixels_left']:12.0f}")
    return groups


def ratio(groups, group, case, peer):
    impls = groups.get(group, {}).get(case, {})
    if "ours" not in impls or peer not in impls:
        return None
    return time_ms(impls[peer]) / time_ms(impls["ours"])


def print_targets(groups):
    print("\nTargets (ratios from this run's medians)")
    rows = []

    def target(text, value, goal, higher_is_better=True):
        if value is None:
            rows.append((text, "not measured", ""))
            return
        met = value >= goal if higher_is_better else value <= goal
        rows.append((text, f"{value:.2f}", "met" if met else "NOT MET"))

    # The large mesh, with a warm and with a cold allocator.
    for case in groups.get("OBJ", {}):
        if case.startswith("generated"):
            cold = " (cold)" if case.endswith("-cold") else ""
            target(f"OBJ large mesh{cold}: tinyobjloader time / ours (>= 5)",
                   ratio(groups, "OBJ", case, "tinyobjloader"), 5)
            target(f"OBJ large mesh{cold}: Assimp time / ours (>= 6)",
                   ratio(groups, "OBJ", case, "assimp"), 6)
    for case in groups.get("MD2", {}):
        target(f"MD2 {case}: Assimp frame / ours per frame (>= 2)",
               ratio(groups, "MD2", case, "assimp"), 2)
    for case in groups.get("PCX", {}):
        target(f"PCX {case}: SDL_image / ours (>= 3)", ratio(groups, "PCX", case, "SDL_image"), 3)
    for case, impls in groups.get("PNG", {}).items():
        peers = [ratio(groups, "PNG", case, p) for p in impls if p != "ours"]
        peers = [p for p in peers if p is not None]
        target(f"PNG {case}: fastest peer / ours (>= 1)", min(peers) if peers else None, 1)
    for group, goal in [("Frame", 1.1), ("Startup", 1.0)]:
        for case in groups.get(group, {}):
            r = ratio(groups, group, case, "bare-GL floor")
            target(f"{group} {case}: ours / bare-GL floor (<= {goal})",
                   None if r is None else 1 / r, goal, higher_is_better=False)
            run = groups[group][case].get("ours", {})
            if "heap_allocations" in run:
                target(f"{group} {case}: heap allocations per steady-state frame (<= 0)",
                       run["heap_allocations"], 0, higher_is_better=False)
    width = max(len(r[0]) for r in rows) if rows else 0
    for text, value, verdict in rows:
        print(f"  {text:{width}}  {value:>12}  {verdict}")


def main():
    if len(sys.argv) < 2:
        print("usage: format_table.py results.json [more.json ...]")
        return 2
    groups = print_tables(load(sys.argv[1:]))
    print_targets(groups)
    return 0


if __name__ == "__main__":
    sys.exit(main())
