#!/usr/bin/env python3
"""quillora-cli benchmarks, measured side by side in one run and printed as ratios.

    python3 bench/cli_bench.py [path to quillora-cli] [--against path to another quillora-cli]
    (default build/host/bin/quillora-cli)

- 10 million headlines from the built-in lists into a file, against `cat` copying a file of
  the same size in the same run (goal: at most 1.5);
- peak resident memory for 10 million headlines against 10 thousand (without --unique);
- --unique for every distinct headline of the built-in lists against a plain run of the same
  count.
Each timing is the best of three runs. With --against, another build (an earlier commit's, say)
takes its turns beside this one in each measurement, and the ratios between the two are
printed too.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

import cli_builds

cli, against = cli_builds.builds()
builds = {"quillora-cli": cli}
if against:
    builds["--against"] = against


def drained(stream):
    """Reads a pipe to its end and throws what it reads away, beside the run."""
    thread = threading.Thread(target=lambda: [None for _ in iter(lambda: stream.read(1 << 20), b"")])
    thread.start()
    return thread


def timed(args, stdout=None):
    """Wall time in seconds and peak resident size in MiB of one run. Without `stdout`, the
    output goes into a pipe that is read and thrown away (no device file)."""
    start = time.perf_counter()
    p = subprocess.Popen(args, stdout=stdout if stdout else subprocess.PIPE,
                         stderr=subprocess.PIPE)
    readers = [drained(p.stderr)] + ([] if stdout else [drained(p.stdout)])
    _, status, usage = os.wait4(p.pid, 0)
    elapsed = time.perf_counter() - start
    for reader in readers:
        reader.join()
    if status != 0:
        sys.exit("failed: %s" % " ".join(args))
    return elapsed, usage.ru_maxrss / 1024.0


work = tempfile.mkdtemp(prefix="quillora-cli-bench-")
try:
    out = os.path.join(work, "headlines.txt")
    copy = os.path.join(work, "copy.txt")
    n = 10_000_000
    # A file of the size the run writes, for cat to copy; then the two take turns, so that
    # both meet the same state of the page cache and of the disk's write-back.
    timed([cli, "-n", str(n), "--seed", "1", "-o", source := os.path.join(work, "same-size.txt")])
    size = os.path.getsize(source)
    times = {name: [] for name in [*builds, "cat"]}
    for _ in range(3):
        for name, exe in builds.items():
            times[name].append(timed([exe, "-n", str(n), "--seed", "1", "-o", out])[0])
            os.remove(out)
        with open(copy, "wb") as f:
            times["cat"].append(timed(["cat", source], stdout=f)[0])
        os.remove(copy)
    best = {name: min(t) for name, t in times.items()}
    os.remove(source)
    print("10 million headlines to a file (%.0f MB)" % (size / 1e6))
    for name in builds:
        print("  %-14s %.3f s   %.1f million headlines/s" % (name, best[name], n / best[name] / 1e6))
    print("  cat same size  %.3f s" % best["cat"])
    for name in builds:
        print("  ratio %s/cat  %.2f%s" % ("cli" if name == "quillora-cli" else "against", best[name] / best["cat"],
                                           "   (goal: at most 1.5)" if name == "quillora-cli" else ""))
    if against:
        print("  ratio cli/against  %.2f" % (best["quillora-cli"] / best["--against"]))

    print("peak resident memory, written into a pipe that is read and thrown away")
    for name, exe in builds.items():
        _, rss_small = timed([exe, "-n", "10000", "--seed", "1"])
        _, rss_large = timed([exe, "-n", str(n), "--seed", "1"])
        print("  %-14s 10 thousand %.1f MiB, 10 million %.1f MiB   (difference %+.1f MiB)"
              % (name, rss_small, rss_large, rss_large - rss_small))

    every = 542192
    unique_times, plain_times = [], []
    for _ in range(3):
        unique_times.append(timed([cli, "--unique", "-n", str(every), "--seed", "1", "-o", out])[0])
        os.remove(out)
        plain_times.append(timed([cli, "-n", str(every), "--seed", "1", "-o", out])[0])
        os.remove(out)
    unique_time, plain_time = min(unique_times), min(plain_times)
    print("every distinct headline of the built-in lists (%d)" % every)
    print("  --unique       %.3f s   (goal: under 3 s)" % unique_time)
    print("  plain run      %.3f s" % plain_time)
    print("  ratio          %.2f" % (unique_time / plain_time))
finally:
    shutil.rmtree(work, ignore_errors=True)
