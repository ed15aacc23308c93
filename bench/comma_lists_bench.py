#!/usr/bin/env python3
"""quillora-cli --stats and --unique on lists whose phrases hold commas, side by side with a
plain run of the same lists in the same session.

    python3 bench/comma_lists_bench.py [path to quillora-cli] [--against path to another one]
    (default build/host/bin/quillora-cli)

The inputs are the ones that used to take minutes or hours: three files of 640 (and 650) lines
"p短语N,补充N"; lines with 0 to 80 commas, 3 KB a file; lines with 120 commas, 7 KB a file;
the 650 lines "a", "a,a", ... (420 KB) and 1500 such lines (2.2 MB); and three 1 MB lists. For
each: the CPU time of --stats, --unique -n 10 and --unique -n 1000 in CPU seconds, and their
ratio to `-n 1000` without --unique; with --against, the same for another build (an earlier
commit's, say) on the next line. Each timing is the best of two runs; a run that does not end
within 120 s counts as a failure.
"""
import os
import random
import resource
import shutil
import subprocess
import tempfile

import cli_builds

cli, against = cli_builds.builds()
builds = {"": cli}
if against:
    builds["  --against"] = against


def timed(args):
    """Best CPU time (user + system) of two runs, exit code, message. CPU time rather than wall
    time: on a shared machine it is the figure that does not depend on the other load."""
    best = None
    for _ in range(2):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        # The headlines go into a pipe that communicate() reads and throws away.
        p = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            err = p.communicate(timeout=120)[1]
        except subprocess.TimeoutExpired:
            p.kill()
            p.communicate()
            return float("inf"), -1, ["did not end within 120 s"]
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        elapsed = (after.ru_utime + after.ru_stime) - (before.ru_utime + before.ru_stime)
        best = elapsed if best is None else min(best, elapsed)
    return best, p.returncode, err.decode(errors="replace").strip().splitlines()


def comma_lines(rng, count, low, high, tokens):
    lines = []
    for _ in range(count):
        commas = rng.randint(low, high)
        lines.append(",".join(rng.choice(tokens) for _ in range(commas + 1)))
    return lines


def main():
    rng = random.Random(14)
    work = tempfile.mkdtemp(prefix="quillora-comma-bench-")
    try:
        inputs = {
            "640 lines p短语N,补充N": [["p短语%d,补充%d" % (i, i) for i in range(640)]] * 3,
            "650 lines p短语N,补充N": [["p短语%d,补充%d" % (i, i) for i in range(650)]] * 3,
            "0-80 commas, 3 KB": [comma_lines(rng, 40, 0, 80, ["", "a", "b"]) for _ in range(3)],
            "120 commas, 7 KB": [comma_lines(rng, 28, 120, 120, ["", "a", "b"]) for _ in range(3)],
            "a, a,a, ... 650 lines": [[",".join(["a"] * (i + 1)) for i in range(650)]] * 3,
            "a, a,a, ... 1500 lines": [[",".join(["a"] * (i + 1)) for i in range(1500)]] * 3,
            "1 MB lists, commas": [comma_lines(rng, 60000, 0, 3, ["甲", "乙", "丙", "", "x"])
                                   for _ in range(3)],
        }
        print("%-26s %9s %10s %10s %12s  %s" % ("lists", "plain cpu", "--stats", "-u -n 10",
                                               "-u -n 1000", "ratios to plain; what --stats said"))
        for name, lists in inputs.items():
            files = []
            for i, lines in enumerate(lists):
                path = os.path.join(work, "%d.txt" % i)
                with open(path, "w", encoding="utf-8") as f:
                    f.write("\n".join(lines) + "\n")
                files.append(path)
            for label, cli in builds.items():
                common = [cli, "--prefixes", files[0], "--connectors", files[1], "--suffixes",
                          files[2], "--seed", "1"]
                plain, _, _ = timed(common + ["-n", "1000"])
                stats, _, _ = timed(common + ["--stats", "-n", "1000"])
                said = subprocess.run(common + ["--stats", "-n", "1000"], capture_output=True,
                                      timeout=120).stdout.decode().splitlines()[3:6]
                u10, rc10, _ = timed(common + ["--unique", "-n", "10"])
                u1000, rc1000, err = timed(common + ["--unique", "-n", "1000"])
                print("%-26s %9.3f %10.3f %10.3f %12.3f  x%.0f x%.0f x%.0f (exit %d, %d)" %
                      (label or name, plain, stats, u10, u1000, stats / max(plain, 1e-3),
                       u10 / max(plain, 1e-3), u1000 / max(plain, 1e-3), rc10, rc1000))
                for line in said + err:
                    print("%28s%s" % ("", line[:110]))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
