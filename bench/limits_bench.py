#!/usr/bin/env python3
"""quillora-cli with length limits, measured side by side in one run and printed as ratios.

    python3 bench/limits_bench.py [path to quillora-cli]   (default build/host/bin/quillora-cli)

- 10 million headlines from the built-in lists with --max-chars 30 into a file, against a plain
  run of the same count without a limit (goal: at most 1.5) and against `cat` copying a file
  of the same size;
- --unique --max-chars 30 asking for more than exist: every fitting headline of the built-in
  lists (goal: under 3 s);
- a tight limit that only about 0.1 % of the choices meet, found from the histogram of
  --stats, against a loose one that most choices meet: 10 million headlines each, the ratio.
Each timing is the best of three runs, the runs of one comparison taking turns.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

cli = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/host/bin/quillora-cli")
N = 10_000_000


def timed(args, stdout_path=None):
    """Wall time in seconds of one run, and its standard error."""
    with open(stdout_path, "wb") if stdout_path else tempfile.TemporaryFile() as out:
        start = time.perf_counter()
        p = subprocess.run(args, stdout=out, stderr=subprocess.PIPE)
        elapsed = time.perf_counter() - start
    if p.returncode != 0:
        sys.exit("failed: %s\n%s" % (" ".join(args), p.stderr.decode(errors="replace")))
    return elapsed, p.stderr.decode(errors="replace")


def best_in_turns(runs, rounds=3):
    """The best time of each run, the runs taking turns so that each meets the same state of
    the page cache and the disk's write-back. `runs` maps a name to a function that runs once
    and returns its time."""
    times = {name: [] for name in runs}
    for _ in range(rounds):
        for name, once in runs.items():
            times[name].append(once())
    return {name: min(t) for name, t in times.items()}


def histogram(args):
    """(low, high, share in per cent) of each row of --stats' length histogram."""
    report = subprocess.run([cli, "--stats", *args], capture_output=True, check=True,
                            timeout=120).stdout.decode()
    rows = []
    for line in report.splitlines():
        m = HISTOGRAM_ROW.match(line)
        if m:
            low = int(m.group(1))
            rows.append((low, int(m.group(2) or low), float(m.group(3))))
    if not rows:
        sys.exit("no histogram in --stats:\n" + report)
    return rows


# A row: "  24-25 │████   12.3 %" or " 31 ..." (a length or a range of lengths, then the share).
HISTOGRAM_ROW = re.compile(r"^\s*(\d+)(?:\s*[-–]\s*(\d+))?\s.*?(\d+(?:\.\d+)?)\s*%")


def main():
    work = tempfile.mkdtemp(prefix="quillora-limits-bench-")
    try:
        out = os.path.join(work, "headlines.txt")
        copy = os.path.join(work, "copy.txt")
        source = os.path.join(work, "same-size.txt")

        def run_to_file(args):
            def once():
                elapsed, _ = timed([cli, *args, "-o", out])
                os.remove(out)
                return elapsed
            return once

        def cat_once():
            elapsed, _ = timed(["cat", source], stdout_path=copy)
            os.remove(copy)
            return elapsed

        limited = ["-n", str(N), "--seed", "1", "--max-chars", "30"]
        plain = ["-n", str(N), "--seed", "1"]
        timed([cli, *limited, "-o", source])
        size = os.path.getsize(source)
        best = best_in_turns({"limited": run_to_file(limited), "plain": run_to_file(plain),
                              "cat": cat_once})
        os.remove(source)
        print("10 million headlines of the built-in lists to a file (%.0f MB with the limit)"
              % (size / 1e6))
        print("  --max-chars 30   %.3f s   %.1f million headlines/s"
              % (best["limited"], N / best["limited"] / 1e6))
        print("  no limit         %.3f s" % best["plain"])
        print("  cat same size    %.3f s" % best["cat"])
        print("  ratio limit/plain  %.2f   (goal: at most 1.5)" % (best["limited"] / best["plain"]))
        print("  ratio limit/cat    %.2f" % (best["limited"] / best["cat"]))

        unique = ["--unique", "--max-chars", "30", "-n", str(N), "--seed", "1"]
        unique_times = []
        said = ""
        for _ in range(3):
            elapsed, said = timed([cli, *unique, "-o", out])
            unique_times.append(elapsed)
            os.remove(out)
        found = re.search(r"(\d+) distinct", said)
        print("--unique --max-chars 30, asking for %d: every fitting headline (%s)"
              % (N, found.group(1) if found else said.strip()))
        print("  time             %.3f s   (goal: under 3 s)" % min(unique_times))

        # The tight limit: the shortest lengths whose shares add up to about 0.1 %.
        rows = histogram([])
        total, tight = 0.0, None
        for low, high, share in rows:
            total += share
            tight = high
            if total >= 0.1:
                break
        loose = rows[len(rows) // 2][1]
        tight_share = sum(share for low, high, share in rows if high <= tight)
        loose_share = sum(share for low, high, share in rows if high <= loose)
        best = best_in_turns({
            "tight": run_to_file(["-n", str(N), "--seed", "1", "--max-chars", str(tight)]),
            "loose": run_to_file(["-n", str(N), "--seed", "1", "--max-chars", str(loose)]),
        })
        print("10 million headlines: a tight limit against a loose one")
        print("  --max-chars %-4d  %.3f s   (about %.2f %% of the choices fit)"
              % (tight, best["tight"], tight_share))
        print("  --max-chars %-4d  %.3f s   (about %.1f %% of the choices fit)"
              % (loose, best["loose"], loose_share))
        print("  ratio tight/loose  %.2f" % (best["tight"] / best["loose"]))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
