#!/usr/bin/env python3
"""Ratio tables and the chart in docs/rotation-results.md of the rotation benchmark.

  bench-report.py counts CASES LOG [--tsv OUT]
      Joins the id -> case table that `rotation_bench --count` prints with
      the INSNS lines of qemu-insn-count's log, prints ours / fastest peer
      instruction ratios per case, and writes them in the benchmark's TSV
      format (kind "insns", mode "count").
  bench-report.py chart TSV... --out docs/rotation-ratios.png [--title TEXT]
      Draws ours / peer per case and angle for x86 warm, x86 cold (our best
      level against libyuv unmasked) and NEON instructions, one bar per size,
      with each case's target, and for x86 warm and cold ours / limit (the
      fastest copy of the same bytes: memcpy, rep movsb); prints a markdown
      table of the worst cases.
      A PNG through matplotlib where it imports, else an SVG drawn here.
  bench-report.py compare BEFORE.tsv AFTER.tsv
      Both runs side by side, one table per mode and level, sizes across:
      "before → after" per case and angle, * where over the target.
  bench-report.py mca NEON.tsv --bench BIN --plugin SO [--worst K] [--size WxH]
      For the K worst NEON cases (ratio against target), ours and the peer:
      the hot blocks of one call (qemu-insn-count's hot list, a run of 16
      calls less a run of none), each block's cycles per pass under
      llvm-mca -mcpu=cortex-a55, and the estimated cycles of the call.
"""
import argparse
import csv
import os
import re
import subprocess
import sys

CASES = ["luma", "luma_rows", "uv_nv12", "uv_nv21", "uv_i420", "frame_nv12", "frame_nv21",
         "frame_i420"]
FIELDS = ["kind", "mode", "level", "case", "size", "angle", "ours", "peer", "peer_value", "ratio",
          "lo", "hi", "target", "limit", "limit_value", "limit_ratio", "limit_lo", "limit_hi"]


def pixels(size):
    w, h = size.split("x")
    return int(w) * int(h)


def case_key(case, angle):
    return (CASES.index(case) if case in CASES else len(CASES), int(angle))


def neon_target(level, angle, copy):
    """NEON instructions: 0.70 at quarter turns, 0.90 at 0 and 180, 1.05
    against a copy; level c is the reference loops, held to nothing."""
    if level == "c":
        return 0.0
    if copy:
        return 1.05
    return 0.70 if angle in (90, 270) else 0.90


def counts(args):
    insns = {}
    with open(args.log) as f:
        for line in f:
            if line.startswith("INSNS "):
                parts = line.split()
                insns[int(parts[1])] = int(parts[2].split("=")[1])
    groups = {}
    with open(args.cases) as f:
        for line in f:
            if not line.startswith("CASE\t"):
                continue
            _, cid, level, case, size, angle, impl, copy = line.rstrip("\n").split("\t")
            if int(cid) not in insns:
                sys.exit("bench-report: no count for case %s (%s %s %s %s %s)" %
                         (cid, level, case, size, angle, impl))
            key = (level, case, size, int(angle))
            groups.setdefault(key, {})[impl] = (insns[int(cid)], copy == "1")
    if not groups:
        sys.exit("bench-report: no cases in %s" % args.cases)
    rows = []
    for (level, case, size, angle), impls in groups.items():
        if "ours" not in impls or len(impls) < 2:
            continue
        ours = impls["ours"][0]
        peer, (peer_n, copy) = min(((k, v) for k, v in impls.items() if k != "ours"),
                                   key=lambda kv: kv[1][0])
        ratio = ours / peer_n
        rows.append({"kind": "insns", "mode": "count", "level": level, "case": case, "size": size,
                     "angle": angle, "ours": ours, "peer": peer, "peer_value": peer_n,
                     "ratio": ratio, "lo": ratio, "hi": ratio,
                     "target": neon_target(level, angle, copy)})
    rows.sort(key=lambda r: (r["level"] != "c", r["level"], pixels(r["size"]), r["size"]) +
              case_key(r["case"], r["angle"]))
    over = []
    last = None
    for r in rows:
        if (r["level"], r["size"]) != last:
            last = (r["level"], r["size"])
            print("\nlevel %s, %s: ours / fastest libyuv route (executed instructions)" % last)
            print("| case | angle | ours | peer | peer insns | ratio | target |")
            print("|---|---|---|---|---|---|---|")
        bad = r["target"] > 0 and r["ratio"] > r["target"]
        if bad:
            over.append(r)
        print("| %s | %d | %d | %s | %d | %.2f%s | %s |" %
              (r["case"], r["angle"], r["ours"], r["peer"], r["peer_value"], r["ratio"],
               " OVER" if bad else "", "%.2f" % r["target"] if r["target"] else "-"))
    print("\n%d of %d cases over their target%s" % (len(over), len(rows), ":" if over else ""))
    for r in over:
        print("  %s/%s/%s/%d %.2f (target %.2f, %s)" %
              (r["level"], r["case"], r["size"], r["angle"], r["ratio"], r["target"], r["peer"]))
    if args.tsv:
        with open(args.tsv, "w", newline="") as f:
            w = csv.writer(f, delimiter="\t", lineterminator="\n")
            w.writerow(FIELDS)
            for r in rows:
                w.writerow([r["kind"], r["mode"], r["level"], r["case"], r["size"], r["angle"],
                            r["ours"], r["peer"], r["peer_value"], "%.4f" % r["ratio"],
                            "%.4f" % r["lo"], "%.4f" % r["hi"], "%.2f" % r["target"],
                            "", "", "", "", ""])


def read_rows(paths):
    rows = []
    for p in paths:
        with open(p) as f:
            for r in csv.DictReader(f, delimiter="\t"):
                r["angle"] = int(r["angle"])
                for k in ("ratio", "lo", "hi", "target"):
                    r[k] = float(r[k])
                # Runs without a limit (instruction counts, older files).
                lim = r.get("limit_ratio") or ""
                r["limit_ratio"] = float(lim) if lim else None
                rows.append(r)
    return rows


class Panel:
    """One chart panel: its rows and which ratio it draws ("ratio": ours /
    peer, against the targets; "limit_ratio": ours / limit)."""

    def __init__(self, name, short, rows, key):
        self.name, self.short, self.rows, self.key = name, short, rows, key

    def value(self, r):
        return r[self.key]


def panels_of(rows):
    """x86 warm and cold at the best level, each against libyuv and against
    the limit, and NEON instructions against libyuv."""
    panels = []
    for mode, title, short in (("warm", "x86-64 time, warm", "x86 warm"),
                               ("cold", "x86-64 time, cold", "x86 cold"),
                               ("count", "AArch64 NEON, executed instructions", "NEON insns")):
        sel = [r for r in rows if r["mode"] == mode and r["level"] != "c"]
        if not sel:
            continue
        level = sel[0]["level"]
        panels.append(Panel("%s (%s vs libyuv)" % (title, level), short, sel, "ratio"))
        lim = [r for r in sel if r["limit_ratio"] is not None]
        if lim:
            panels.append(Panel("%s (%s vs the fastest copy of the same bytes)" % (title, level),
                                short + " / limit", lim, "limit_ratio"))
    return panels


def targets(panel, xcases):
    """Per case and angle, the target its bars are held to (None for none:
    the limit panels have no target)."""
    out = []
    for c in xcases:
        t = [r["target"] for r in panel.rows if (r["case"], r["angle"]) == c and r["target"] > 0]
        out.append(max(t) if t and panel.key == "ratio" else None)
    return out


def draw_png(panels, xcases, out, title):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    fig, axes = plt.subplots(len(panels), 1, figsize=(15, 3.6 * len(panels) + 1), sharex=True)
    if len(panels) == 1:
        axes = [axes]
    colours = ["#4c72b0", "#55a868", "#c44e52", "#8172b2", "#ccb974", "#64b5cd"]
    for ax, panel in zip(axes, panels):
        sel = panel.rows
        sizes = sorted({r["size"] for r in sel}, key=pixels)
        width = 0.8 / len(sizes)
        for k, size in enumerate(sizes):
            xs, ys = [], []
            for i, c in enumerate(xcases):
                hit = [r for r in sel if r["size"] == size and (r["case"], r["angle"]) == c]
                if hit:
                    xs.append(i - 0.4 + width * (k + 0.5))
                    ys.append(panel.value(hit[0]))
            ax.bar(xs, ys, width, label=size, color=colours[k % len(colours)])
        for i, c in enumerate(targets(panel, xcases)):
            if c:
                ax.hlines(c, i - 0.45, i + 0.45, colors="black", linewidth=1.5)
        ax.axhline(1.0, color="grey", linewidth=0.8, linestyle=":")
        ax.set_ylabel("ours / peer" if panel.key == "ratio" else "ours / limit")
        ax.set_title(panel.name + ("   (black dash: target; below is faster)" if panel.key == "ratio"
                                   else "   (1.0: as fast as the copy)"), fontsize=10, loc="left")
        ax.legend(fontsize=8, ncol=len(sizes), loc="upper right")
        ax.set_ylim(0, max(1.6, min(4.0, max(panel.value(r) for r in sel) * 1.1)))
        ax.grid(axis="y", alpha=0.3)
    axes[-1].set_xticks(range(len(xcases)))
    axes[-1].set_xticklabels(["%s %d" % c for c in xcases], rotation=60, ha="right", fontsize=8)
    if title:
        fig.suptitle(title, fontsize=11)
    fig.tight_layout()
    fig.savefig(out, dpi=80)


def draw_svg(panels, xcases, out, title):
    colours = ["#4c72b0", "#55a868", "#c44e52", "#8172b2", "#ccb974", "#64b5cd"]
    W, left, ph, top = 1200, 60, 230, 40
    step = (W - left - 20) / len(xcases)
    H = top + len(panels) * (ph + 40) + 110
    ymax = 2.0
    s = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" font-family="sans-serif" '
         'font-size="10"><rect width="100%%" height="100%%" fill="white"/>' % (W, H)]
    if title:
        s.append('<text x="%d" y="20" font-size="13">%s</text>' % (left, title))
    for p, panel in enumerate(panels):
        sel = panel.rows
        y0 = top + p * (ph + 40) + 20
        s.append('<text x="%d" y="%d">%s (%sbars above 2.0 are cut)</text>' %
                 (left, y0 - 6, panel.name, "black: target; " if panel.key == "ratio" else ""))
        for v in (0.5, 1.0, 1.5, 2.0):
            y = y0 + ph - v / ymax * ph
            s.append('<line x1="%d" x2="%d" y1="%.1f" y2="%.1f" stroke="#ccc"/>'
                     '<text x="%d" y="%.1f" text-anchor="end">%.1f</text>' %
                     (left, W - 20, y, y, left - 4, y + 3, v))
        sizes = sorted({r["size"] for r in sel}, key=pixels)
        bw = step * 0.8 / len(sizes)
        for k, size in enumerate(sizes):
            s.append('<rect x="%d" y="%d" width="10" height="10" fill="%s"/><text x="%d" y="%d">'
                     '%s</text>' % (W - 120 - 90 * (len(sizes) - 1 - k) - 100, y0 - 16,
                                    colours[k % 6], W - 105 - 90 * (len(sizes) - 1 - k) - 100,
                                    y0 - 7, size))
            for i, c in enumerate(xcases):
                hit = [r for r in sel if r["size"] == size and (r["case"], r["angle"]) == c]
                if hit:
                    v = min(panel.value(hit[0]), ymax)
                    x = left + i * step + step * 0.1 + k * bw
                    s.append('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" fill="%s"/>' %
                             (x, y0 + ph - v / ymax * ph, bw, v / ymax * ph, colours[k % 6]))
        for i, t in enumerate(targets(panel, xcases)):
            if t:
                y = y0 + ph - t / ymax * ph
                s.append('<line x1="%.1f" x2="%.1f" y1="%.1f" y2="%.1f" stroke="black" '
                         'stroke-width="2"/>' % (left + i * step, left + (i + 1) * step, y, y))
    yl = top + len(panels) * (ph + 40) + 10
    for i, c in enumerate(xcases):
        x = left + (i + 0.5) * step
        s.append('<text x="%.1f" y="%d" transform="rotate(60 %.1f %d)">%s %d</text>' %
                 (x, yl, x, yl, c[0], c[1]))
    s.append("</svg>")
    with open(out, "w") as f:
        f.write("\n".join(s) + "\n")


def chart(args):
    rows = read_rows(args.tsv)
    panels = panels_of(rows)
    if not panels:
        sys.exit("bench-report: no warm, cold or count rows in %s" % " ".join(args.tsv))
    xcases = sorted({(r["case"], r["angle"]) for p in panels for r in p.rows},
                    key=lambda c: case_key(*c))
    out = args.out
    try:
        draw_png(panels, xcases, out, args.title)
    except ImportError:
        out = os.path.splitext(out)[0] + ".svg"
        draw_svg(panels, xcases, out, args.title)
    print("chart: %s" % out, file=sys.stderr)
    # The worst cases: highest ratio against target in each panel.
    print("| Run | Case | Angle | Size | ours / peer | Target | Peer route | ours / limit |")
    print("|---|---|---|---|---|---|---|---|")
    for panel in panels:
        if panel.key != "ratio":
            continue
        sel = panel.rows
        # Each case and angle once, at its worst size.
        by_case = {}
        for r in sel:
            k = (r["case"], r["angle"])
            if r["target"] > 0 and (k not in by_case or r["ratio"] / r["target"] >
                                    by_case[k]["ratio"] / by_case[k]["target"]):
                by_case[k] = r
        worst = sorted(by_case.values(), key=lambda r: r["ratio"] / r["target"],
                       reverse=True)[:args.worst]
        for r in worst:
            lim = "-" if r["limit_ratio"] is None else "%.2f" % r["limit_ratio"]
            print("| %s | %s | %d | %s | %.2f | %.2f | %s | %s |" %
                  (panel.short, r["case"], r["angle"], r["size"], r["ratio"], r["target"],
                   r["peer"].replace("+", " + "), lim))


def hot_blocks(bench, plugin, label, calls):
    """{vaddr: (insns per pass, executions)} of a run, and its mappings."""
    log = "%s.%s.%d.log" % (os.path.splitext(bench)[0], "mca", calls)
    run = subprocess.run(["qemu-aarch64", "-plugin", plugin + ",hot=150", "-d", "plugin", "-D", log,
                          bench, "--count-filter=" + label, "--count-calls=%d" % calls],
                         capture_output=True, text=True, check=True)
    if "CASE\t" not in run.stdout:
        sys.exit("bench-report: no route labelled %s" % label)
    blocks = {}
    with open(log) as f:
        for line in f:
            m = re.match(r"HOT 0x([0-9a-f]+) n=(\d+) execs=(\d+)", line)
            if m:
                blocks[int(m.group(1), 16)] = (int(m.group(2)), int(m.group(3)))
    os.unlink(log)
    maps = []
    for line in run.stderr.splitlines():
        m = re.match(r"([0-9a-f]+)-([0-9a-f]+) r-xp ([0-9a-f]+) \S+ \d+\s+(/\S+)", line)
        if m:
            maps.append((int(m.group(1), 16), int(m.group(2), 16), int(m.group(3), 16), m.group(4)))
    return blocks, maps


def elf_vaddr(path, offset):
    out = subprocess.run(["aarch64-linux-gnu-readelf", "-lW", path], capture_output=True, text=True,
                         check=True).stdout
    for line in out.splitlines():
        f = line.split()
        if f and f[0] == "LOAD":
            off, va, size = int(f[1], 16), int(f[2], 16), int(f[4], 16)
            if off <= offset < off + size:
                return offset - off + va
    return offset


def block_text(path, vaddr, n):
    out = subprocess.run(["aarch64-linux-gnu-objdump", "-d", "-C", "--no-show-raw-insn",
                          "--start-address=0x%x" % vaddr, "--stop-address=0x%x" % (vaddr + 4 * n),
                          path], capture_output=True, text=True, check=True).stdout
    insns, where = [], ""
    for line in out.splitlines():
        m = re.match(r"^\s*[0-9a-f]+:\s+(\S+)\s*(.*)$", line)
        if m:
            op, args = m.group(1), re.sub(r"\s*(//|;).*$", "", m.group(2))
            # Branch targets become the block's own label.
            args = re.sub(r"\b[0-9a-f]+ <.*$", "L", args)
            insns.append(("%s %s" % (op, args)).strip())
        m = re.match(r"^[0-9a-f]+ <(.*)>:$", line)
        if m and not where:
            where = m.group(1)
    return insns, where


def function_name(sym):
    """A demangled symbol without its return type, parameters and offset."""
    sym = re.sub(r"\+0x[0-9a-f]+$", "", sym).replace("(anonymous namespace)::", "")
    depth, cut = 0, len(sym)
    for i, ch in enumerate(sym):
        depth += {"<": 1, ">": -1}.get(ch, 0)
        if ch == "(" and depth == 0:
            cut = i
            break
    name = re.sub(r"^(void|int|bool) ", "", sym[:cut])
    return name + " (a lambda in it)" if "{lambda" in sym[cut:] else name


def mca_cycles(insns):
    """llvm-mca's cycles per pass of a block, on the Cortex-A55 model."""
    src = "L:\n" + "\n".join(insns) + "\n"
    out = subprocess.run(["llvm-mca", "-mtriple=aarch64", "-mcpu=cortex-a55", "-iterations=100"],
                         input=src, capture_output=True, text=True)
    it = re.search(r"Iterations:\s+(\d+)", out.stdout)
    cy = re.search(r"Total Cycles:\s+(\d+)", out.stdout)
    if out.returncode != 0 or not it or not cy:
        return None
    return int(cy.group(1)) / int(it.group(1))


def call_estimate(bench, plugin, label):
    """Cycles of one call of a route from its hot blocks, the share of its
    executed instructions they cover, and the hottest block's function."""
    calls = 16
    base, _ = hot_blocks(bench, plugin, label, 0)
    hot, maps = hot_blocks(bench, plugin, label, calls)
    per = []
    for va, (n, execs) in hot.items():
        e = (execs - base.get(va, (n, 0))[1]) / calls
        if e >= 1:
            per.append((n * e, va, n, e))
    per.sort(reverse=True)
    total = sum(p[0] for p in per)
    cycles, covered, top = 0.0, 0.0, ""
    for weight, va, n, e in per:
        if covered >= 0.95 * total:
            break
        where = [m for m in maps if m[0] <= va < m[1]]
        if not where:
            continue
        start, _, off, path = where[0]
        insns, func = block_text(path, elf_vaddr(path, va - start + off), n)
        c = mca_cycles(insns) if len(insns) == n else None
        if c is None:
            continue
        cycles += c * e
        covered += weight
        if not top:
            top = "%s (%s)" % (function_name(func), os.path.basename(path))
    return cycles, covered / total if total else 0, top


def mca(args):
    rows = [r for r in read_rows([args.tsv]) if r["mode"] == "count" and r["level"] == "neon" and
            r["size"] == args.size and r["target"] > 0]
    worst = sorted(rows, key=lambda r: r["ratio"] / r["target"], reverse=True)[:args.worst]
    print("| case | angle | insns ratio | ours A55 cycles | peer A55 cycles | cycles ratio | "
          "coverage ours / peer | ours hottest block |")
    print("|---|---|---|---|---|---|---|---|")
    for r in worst:
        head = "neon/%s/%s/%d/" % (r["case"], r["size"], r["angle"])
        oc, ocov, otop = call_estimate(args.bench, args.plugin, head + "ours")
        pc, pcov, _ = call_estimate(args.bench, args.plugin, head + r["peer"])
        print("| %s | %d | %.2f | %.0f | %.0f | %s | %.0f%% / %.0f%% | %s |" %
              (r["case"], r["angle"], r["ratio"], oc, pc, "%.2f" % (oc / pc) if pc else "-",
               100 * ocov, 100 * pcov, otop))


def compare(args):
    before = {(r["mode"], r["level"], r["case"], r["size"], r["angle"]): r
              for r in read_rows([args.before])}
    after = {(r["mode"], r["level"], r["case"], r["size"], r["angle"]): r
             for r in read_rows([args.after])}
    keys = set(before) | set(after)
    groups = sorted({(k[0], k[1]) for k in keys},
                    key=lambda g: (["warm", "cold", "capped", "count"].index(g[0])
                                   if g[0] in ["warm", "cold", "capped", "count"] else 9, g[1] == "c",
                                   g[1]))

    def cell(r):
        if r is None:
            return "-"
        bad = r["target"] > 0 and r["ratio"] > r["target"]
        return "%.2f%s" % (r["ratio"], "*" if bad else "")

    for mode, level in groups:
        sizes = sorted({k[3] for k in keys if k[:2] == (mode, level)}, key=pixels)
        cases = sorted({(k[2], k[4]) for k in keys if k[:2] == (mode, level)},
                       key=lambda c: case_key(*c))
        print("\n%s, level %s: ours / peer, before → after (* over target)" % (mode, level))
        print("| case | angle | " + " | ".join(sizes) + " |")
        print("|---|---|" + "---|" * len(sizes))
        for case, angle in cases:
            cells = ["%s → %s" % (cell(before.get((mode, level, case, s, angle))),
                                  cell(after.get((mode, level, case, s, angle)))) for s in sizes]
            print("| %s | %d | %s |" % (case, angle, " | ".join(cells)))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    sub = ap.add_subparsers(dest="cmd", required=True)
    c = sub.add_parser("counts")
    c.add_argument("cases")
    c.add_argument("log")
    c.add_argument("--tsv")
    c.set_defaults(fn=counts)
    d = sub.add_parser("chart")
    d.add_argument("tsv", nargs="+")
    d.add_argument("--out", required=True)
    d.add_argument("--title", default="")
    d.add_argument("--worst", type=int, default=6, help="rows per panel in the worst-case table")
    d.set_defaults(fn=chart)
    c = sub.add_parser("compare")
    c.add_argument("before")
    c.add_argument("after")
    c.set_defaults(fn=compare)
    m = sub.add_parser("mca")
    m.add_argument("tsv")
    m.add_argument("--bench", required=True)
    m.add_argument("--plugin", required=True)
    m.add_argument("--worst", type=int, default=4)
    m.add_argument("--size", default="1920x1080")
    m.set_defaults(fn=mca)
    args = ap.parse_args()
    args.fn(args)


if __name__ == "__main__":
    main()
