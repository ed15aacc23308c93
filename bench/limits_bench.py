#!/usr/bin/env python3
"""quillora-cli with length limits, measured side by side in one run and printed as ratios.

    python3 bench/limits_bench.py [path to quillora-cli] [--against path to another quillora-cli]
    (default build/host/bin/quillora-cli)

- 10 million headlines from the built-in lists with --max-chars 30 into a file, against a plain
  run of the same count without a limit (goal: at most 1.25) and against `cat` copying a file
  of the same size; with --against, another build (an earlier commit's, say) runs both in the
  same turns;
- --unique --max-chars 30 asking for more than exist: every fitting headline of the built-in
  lists (goal: under 3 s);
- a tight limit that only about 0.1 % of the choices meet, against a loose one that about 90 %
  meet (both found from what --stats counts): 10 million headlines each, the ratio.
Each timing is the best of three runs, the runs of one comparison taking turns; the best CPU
time (user + system) is printed beside the wall time, as it depends less on the other load of
a shared machine.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import cli_builds

cli, against = cli_builds.builds()
N = 10_000_000


def timed(args, stdout_path=None):
    """Wall time and CPU time (user + system) in seconds of one run, and its standard error."""
    with open(stdout_path, "wb") if stdout_path else tempfile.TemporaryFile() as out:
        start = time.perf_counter()
        p = subprocess.Popen(args, stdout=out, stderr=subprocess.PIPE)
        err = p.stderr.read()
        _, status, usage = os.wait4(p.pid, 0)
        elapsed = time.perf_counter() - start
        p.stderr.close()
    if status != 0:
        sys.exit("failed: %s\n%s" % (" ".join(args), err.decode(errors="replace")))
    return elapsed, usage.ru_utime + usage.ru_stime, err.decode(errors="replace")


def best_in_turns(runs, rounds=3):
    """The best wall and the best CPU time of each run, the runs taking turns so that each
    meets the same state of the page cache and the disk's write-back. `runs` maps a name to a
    function that runs once and returns its (wall, cpu)."""
    times = {name: [] for name in runs}
    for _ in range(rounds):
        for name, once in runs.items():
            times[name].append(once())
    return {name: (min(w for w, _ in t), min(c for _, c in t)) for name, t in times.items()}


def share_within(max_chars):
    """The choices of at most `max_chars` characters and their share, as --stats counts them."""
    report = subprocess.run([cli, "--stats", "--max-chars", str(max_chars)], capture_output=True,
                            check=True, timeout=120).stdout.decode()
    m = re.search(r"^choices of at most \d+ characters: (\d+) \(", report, re.M)
    total = re.search(r"^choices of lines: (\d+)", report, re.M)
    shortest = re.search(r"shortest (\d+),", report)
    if not m or not total or not shortest:
        sys.exit("--stats does not say how many choices fit:\n" + report)
    return int(m.group(1)), int(m.group(1)) / int(total.group(1)), int(shortest.group(1))


def limit_for_share(goal):
    """The --max-chars whose share of the choices comes closest to `goal` (0 to 1)."""
    _, _, length = share_within(0)
    best = None
    while True:
        count, share, _ = share_within(length)
        if count and (best is None or abs(share - goal) < abs(best[1] - goal)):
            best = (length, share)
        if share >= goal:
            return best
        length += 1


def main():
    work = tempfile.mkdtemp(prefix="quillora-limits-bench-")
    try:
        out = os.path.join(work, "headlines.txt")
        copy = os.path.join(work, "copy.txt")
        source = os.path.join(work, "same-size.txt")

        def run_to_file(args, exe=cli):
            def once():
                wall, cpu, _ = timed([exe, *args, "-o", out])
                os.remove(out)
                return wall, cpu
            return once

        def cat_once():
            wall, cpu, _ = timed(["cat", source], stdout_path=copy)
            os.remove(copy)
            return wall, cpu

        limited = ["-n", str(N), "--seed", "1", "--max-chars", "30"]
        plain = ["-n", str(N), "--seed", "1"]
        timed([cli, *limited, "-o", source])
        size = os.path.getsize(source)
        runs = {"limited": run_to_file(limited), "plain": run_to_file(plain), "cat": cat_once}
        if against:
            runs.update({"limited against": run_to_file(limited, against),
                         "plain against": run_to_file(plain, against)})
        best = best_in_turns(runs)
        os.remove(source)
        print("10 million headlines of the built-in lists to a file (%.0f MB with the limit);"
              % (size / 1e6))
        print("best wall time and best CPU time (user + system) of three")
        for name, label in (("limited", "--max-chars 30"), ("plain", "no limit"),
                            ("limited against", "--against, limit"),
                            ("plain against", "--against, none"), ("cat", "cat same size")):
            if name in best:
                print("  %-17s %6.3f s  %6.3f s cpu" % (label, *best[name]))

        def ratio(label, a, b, goal=""):
            print("  ratio %-18s %.2f  (cpu %.2f)%s"
                  % (label, best[a][0] / best[b][0], best[a][1] / best[b][1], goal))
        ratio("limit/plain", "limited", "plain", "   (goal: at most 1.25)")
        ratio("limit/cat", "limited", "cat")
        ratio("plain/cat", "plain", "cat")
        if against:
            ratio("against limit/plain", "limited against", "plain against")
            ratio("limit/against", "limited", "limited against")
            ratio("plain/against", "plain", "plain against")

        unique = ["--unique", "--max-chars", "30", "-n", str(N), "--seed", "1"]
        unique_times = []
        said = ""
        for _ in range(3):
            wall, _, said = timed([cli, *unique, "-o", out])
            unique_times.append(wall)
            os.remove(out)
        found = re.search(r"(\d+) distinct", said)
        print("--unique --max-chars 30, asking for %d: every fitting headline (%s)"
              % (N, found.group(1) if found else said.strip()))
        print("  time             %.3f s   (goal: under 3 s)" % min(unique_times))

        # A tight limit that about 0.1 % of the choices meet, and a loose one that about 90 %
        # meet, found from what --stats counts.
        tight, tight_share = limit_for_share(0.001)
        loose, loose_share = limit_for_share(0.9)
        best = best_in_turns({
            "tight": run_to_file(["-n", str(N), "--seed", "1", "--max-chars", str(tight)]),
            "loose": run_to_file(["-n", str(N), "--seed", "1", "--max-chars", str(loose)]),
        })
        print("10 million headlines: a tight limit against a loose one")
        print("  --max-chars %-3d  %6.3f s  %6.3f s cpu   (%.3f %% of the choices fit)"
              % (tight, *best["tight"], 100 * tight_share))
        print("  --max-chars %-3d  %6.3f s  %6.3f s cpu   (%.1f %% of the choices fit)"
              % (loose, *best["loose"], 100 * loose_share))
        print("  ratio tight/loose  %.2f  (cpu %.2f)"
              % (best["tight"][0] / best["loose"][0], best["tight"][1] / best["loose"][1]))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
