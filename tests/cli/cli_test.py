#!/usr/bin/env python3
"""The built quillora-cli, run as users run it: exit codes, messages and output.

    cli_test.py <path to quillora-cli> [unittest options]

CSV and JSON Lines output is read back with Python's csv and json modules.
"""
import collections
import csv
import hashlib
import io
import json
import math
import os
import re
import resource
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import unicodedata
import unittest

CLI = None


def run(*args, stdin=None, preexec=None, exe=None, cwd=None):
    return subprocess.run([exe or CLI, *args], capture_output=True, stdin=stdin,
                          preexec_fn=preexec, cwd=cwd, timeout=120)


def bounded(test, args, seconds, **kwargs):
    """A run that must end within `seconds`: a clear failure instead of a hang."""
    try:
        return subprocess.run([CLI, *args], capture_output=True, timeout=seconds, **kwargs)
    except subprocess.TimeoutExpired:
        test.fail("quillora-cli %s did not end within %d s" % (" ".join(args)[:120], seconds))


def is_sanitized(path):
    with open(path, "rb") as f:
        return b"__asan_init" in f.read()


def gbk_settings_file(path, prefixes, connectors, suffixes):
    """A config.ini as the window writes it: GBK, CR LF, line breaks escaped as ><br><."""
    def value(lines):
        return "><br><".join(lines)
    text = ("[编辑框]\r\n编辑框_前缀=%s\r\n编辑框_衔接=%s\r\n编辑框_后缀=%s\r\n编辑框_标题数=10\r\n"
            % (value(prefixes), value(connectors), value(suffixes)))
    with open(path, "wb") as f:
        f.write(text.encode("gbk"))


class Cli(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="quillora-cli-test-")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def file(self, name, content):
        path = os.path.join(self.dir, name)
        with open(path, "wb") as f:
            f.write(content.encode("utf-8") if isinstance(content, str) else content)
        return path

    def lines(self, result):
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
        return result.stdout.decode("utf-8").splitlines()

    # ---- errors ----------------------------------------------------------------------------

    def test_usage_errors(self):
        out = os.path.join(self.dir, "out.txt")
        cases = [
            (["--bogus"], "--bogus"),
            (["-n", "-1"], "--count"),
            (["-n", "2147483648"], "--count"),
            (["-n", "12x"], "--count"),
            (["--count"], "--count"),
            (["--seed", "4294967296"], "--seed"),
            (["--seed", "seven"], "--seed"),
            (["--seed", ""], "--seed"),  # an unset variable in a script
            (["--format", "xml"], "--format"),
            (["--encoding", "latin1"], "--encoding"),
            (["--input-encoding", "ucs2"], "--input-encoding"),
            (["--unique=3"], "unique"),
            (["--max-chars", "-1"], "--max-chars"),
            (["--max-chars", "100001"], "--max-chars"),
            (["--max-chars", ""], "--max-chars"),
            (["--min-chars", "2.5"], "--min-chars"),
            (["--min-chars", "31", "--max-chars", "30"], "--min-chars 31 is above --max-chars 30"),
            (["--separator", b"\xff,"], "--separator"),  # neither UTF-8 nor GBK
            (["--separator", b"\xaa\xa1"], "--separator"),  # a GBK user-defined code
            (["--separator", "\n"], "--separator"),
            (["--separator", "a\r"], "--separator"),
        ]
        for args, what in cases:
            with self.subTest(args=args):
                r = run("-o", out, *args)
                self.assertEqual(r.returncode, 2)
                message = r.stderr.decode().splitlines()
                self.assertEqual(len(message), 2, message)
                self.assertIn(what, message[0])
                self.assertIn("--help", message[1])
                self.assertEqual(r.stdout, b"")
                self.assertFalse(os.path.exists(out))

    def test_help_and_version(self):
        for args, want in [(["--help"], "--unique"), (["-h"], "--stats"), (["--version"], "quillora-cli "),
                           (["--help"], "length is its Unicode code points"),
                           (["--help"], "❤️ 2, 👍🏻 2, 🇨🇳 2, 👨\u200d👩\u200d👧 5")]:
            with self.subTest(args=args):
                r = run(*args)
                self.assertEqual((r.returncode, r.stderr), (0, b""))
                self.assertIn(want, r.stdout.decode())

    def test_files_that_cannot_be_read(self):
        missing = os.path.join(self.dir, "missing.txt")
        cases = [
            (["--prefixes", missing], missing, "No such file"),
            (["--suffixes", self.dir], self.dir, "Is a directory"),
            (["--config", missing], missing, "No such file"),
        ]
        for args, name, reason in cases:
            with self.subTest(args=args):
                r = run(*args)
                self.assertEqual(r.returncode, 1)
                self.assertIn(name, r.stderr.decode())
                self.assertIn(reason, r.stderr.decode())
                self.assertEqual(r.stdout, b"")

    def test_output_that_cannot_be_written_leaves_no_half_file(self):
        target = self.file("out.txt", "old content\n")

        def small_files():
            # As a shell with `ulimit -f` starts it: a write past the limit raises SIGXFSZ,
            # which ends a process that does not handle it.
            signal.signal(signal.SIGXFSZ, signal.SIG_DFL)
            resource.setrlimit(resource.RLIMIT_FSIZE, (100000, 100000))

        # Past the limit in the middle of the run, and in the last write (2000 headlines are
        # written at the end, in one piece).
        for n in ("100000", "2000"):
            with self.subTest(n=n):
                r = run("-n", n, "-o", target, preexec=small_files)
                self.assertEqual(r.returncode, 1)
                self.assertIn(target + ": File too large", r.stderr.decode())
                with open(target) as f:
                    self.assertEqual(f.read(), "old content\n")
                self.assertEqual(os.listdir(self.dir), ["out.txt"])  # no temporary file either
        r = run("-o", os.path.join(self.dir, "no-such-dir", "out.txt"))
        self.assertEqual(r.returncode, 1)
        self.assertIn("No such file", r.stderr.decode())
        # Standard output that fills up: a plain file under the same size limit.
        with open(os.path.join(self.dir, "stdout.txt"), "wb") as small:
            r = subprocess.run([CLI, "-n", "100000"], stdout=small, stderr=subprocess.PIPE,
                               preexec_fn=small_files)
        self.assertEqual(r.returncode, 1)
        self.assertIn("standard output: File too large", r.stderr.decode())

    def test_interrupted_output_leaves_nothing(self):
        target = self.file("out.txt", "old content\n")
        for sig in (signal.SIGINT, signal.SIGTERM):
            p = subprocess.Popen([CLI, "-n", "2147483647", "-o", target],
                                 stderr=subprocess.PIPE)
            # Wait until the temporary file is being written, then interrupt.
            for _ in range(200):
                temps = [n for n in os.listdir(self.dir) if n != "out.txt"]
                if temps and os.path.getsize(os.path.join(self.dir, temps[0])) > 0:
                    break
                time.sleep(0.05)
            self.assertTrue(temps, "no temporary file appeared")
            p.send_signal(sig)
            self.assertEqual(p.wait(timeout=30), -sig)
            p.stderr.close()
            self.assertEqual(os.listdir(self.dir), ["out.txt"])
            with open(target) as f:
                self.assertEqual(f.read(), "old content\n")

    def test_reader_closing_early_ends_quietly(self):
        p = subprocess.Popen([CLI, "-n", "2147483647"], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE)
        for _ in range(3):
            p.stdout.readline()
        p.stdout.close()
        self.assertEqual(p.wait(timeout=30), 0)
        self.assertEqual(p.stderr.read(), b"")
        p.stderr.close()

    def test_gbk_output_of_what_gbk_cannot_hold(self):
        prefixes = self.file("p.txt", "好\n看😀这里\n")
        out = os.path.join(self.dir, "out.txt")
        r = run("--prefixes", prefixes, "--encoding", "gbk", "-o", out)
        self.assertEqual(r.returncode, 1)
        message = r.stderr.decode()
        self.assertIn("U+1F600", message)
        self.assertIn(prefixes + ", line 2", message)
        self.assertFalse(os.path.exists(out))
        # UTF-8 output keeps it whole.
        self.assertIn("看😀这里", "\n".join(self.lines(run("--prefixes", prefixes, "-n", "50",
                                                            "--seed", "1"))))


    # ---- -o targets ------------------------------------------------------------------------

    def test_output_to_what_is_not_a_plain_file(self):
        # A FIFO stays a FIFO and its reader gets everything.
        fifo = os.path.join(self.dir, "fifo")
        os.mkfifo(fifo)
        read = os.path.join(self.dir, "read.txt")
        with open(read, "wb") as sink:
            reader = subprocess.Popen(["cat", fifo], stdout=sink)
            try:
                r = bounded(self, ["-n", "50000", "--seed", "1", "-o", fifo], 60)
                self.assertEqual(reader.wait(timeout=60), 0)
            finally:
                if reader.poll() is None:
                    reader.kill()
                    reader.wait()
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(read, "rb") as f:
            self.assertEqual(f.read(), run("-n", "50000", "--seed", "1").stdout)
        os.remove(read)
        self.assertTrue(stat.S_ISFIFO(os.stat(fifo).st_mode))
        # /dev/fd/N writes into the descriptor, as `-o >(gzip > x.gz)` needs.
        rd, wr = os.pipe()
        r = subprocess.run([CLI, "-n", "7", "-o", "/dev/fd/%d" % wr], capture_output=True,
                           pass_fds=(wr,), timeout=60)
        os.close(wr)
        with os.fdopen(rd, "rb") as pipe:
            self.assertEqual(len(pipe.read().splitlines()), 7)
        self.assertEqual(r.returncode, 0, r.stderr)
        # A symbolic link is followed; the file it leads to keeps its mode.
        real = self.file("real.txt", "old\n")
        os.chmod(real, 0o640)  # neither a new file's mode nor the temporary file's
        link = os.path.join(self.dir, "link.txt")
        os.symlink("real.txt", link)
        self.assertEqual(run("-n", "3", "-o", link).returncode, 0)
        self.assertTrue(os.path.islink(link))
        self.assertEqual(stat.S_IMODE(os.stat(real).st_mode), 0o640)
        with open(real) as f:
            self.assertEqual(len(f.read().splitlines()), 3)
        dangling = os.path.join(self.dir, "dangling")
        os.symlink("made.txt", dangling)
        self.assertEqual(run("-n", "2", "-o", dangling).returncode, 0)
        self.assertTrue(os.path.islink(dangling))
        with open(os.path.join(self.dir, "made.txt")) as f:
            self.assertEqual(len(f.read().splitlines()), 2)
        # A name with no room for the temporary suffix.
        long_name = os.path.join(self.dir, "x" * 250)
        r = run("-n", "4", "-o", long_name)
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(long_name) as f:
            self.assertEqual(len(f.read().splitlines()), 4)
        self.assertEqual(sorted(os.listdir(self.dir)),
                         sorted(["fifo", "real.txt", "link.txt", "dangling", "made.txt", "x" * 250]))

    def test_output_to_a_folder_fails_before_any_headline(self):
        folder = os.path.join(self.dir, "folder")
        os.mkdir(folder)
        r = bounded(self, ["-n", "2147483647", "-o", folder], 30)
        self.assertEqual(r.returncode, 1)
        self.assertIn("Is a directory", r.stderr.decode())
        self.assertEqual(os.listdir(self.dir), ["folder"])
        self.assertEqual(os.listdir(folder), [])

    # ---- time and memory -------------------------------------------------------------------

    def test_comma_lists_end_in_bounded_time(self):
        # Lists that once took minutes (640 lines "p短语N,补充N") or hours ("a", "a,a", ...):
        # exact where the commas cannot move a cut, and where the texts coincide so massively
        # that they are few; an honest answer where the walk is too long.
        words = self.file("w.txt", "\n".join("p短语%d,补充%d" % (i, i) for i in range(640)))
        a = self.file("a.txt", "\n".join(",".join(["a"] * (i + 1)) for i in range(650)))
        words_lists = ["--prefixes", words, "--connectors", words, "--suffixes", words]
        a_lists = ["--prefixes", a, "--connectors", a, "--suffixes", a]
        r = bounded(self, words_lists + ["--stats"], 60)
        self.assertIn("distinct headlines: %d" % 640 ** 3, r.stdout.decode())
        r = bounded(self, words_lists + ["--unique", "-n", "1000"], 60)
        self.assertEqual(len(set(self.lines(r))), 1000)
        # 650^3 choices make "a" repeated 3 to 1950 times: 1948 texts, a few of them at once.
        report = self.lines(bounded(self, a_lists + ["--stats", "--max-chars", "900"], 60))
        self.assertIn("distinct headlines: 1948", report)
        self.assertIn("distinct headlines of at most 900 characters: 448", report)
        for n in ("5", "1000"):
            got = self.lines(bounded(self, a_lists + ["--unique", "-n", n], 60))
            self.assertEqual(len(got), int(n))
            self.assertEqual(len({len(line) for line in got}), int(n))  # one text a length
        # 1500 lines each: too many texts to compare within the bound. The bounds say what is
        # known, and --unique gives up within its bound, leaving no -o file.
        a = self.file("a.txt", "\n".join(",".join(["a"] * (i + 1)) for i in range(1500)))
        r = bounded(self, a_lists + ["--stats"], 60)
        report = r.stdout.decode()
        self.assertEqual(r.returncode, 0)
        self.assertIn("distinct headlines: from 4498 to %d (" % 1500 ** 3, report)
        self.assertIn("without --unique: not worked out", report)
        if is_sanitized(CLI):
            return  # the same bounded work, but slower by more than the bound allows for
        r = bounded(self, a_lists + ["--unique", "-n", "5", "-o", os.path.join(self.dir, "o")], 120)
        self.assertEqual(r.returncode, 1)
        self.assertRegex(r.stderr.decode(), r"found only [0-4] of 5 distinct headlines within the time bound")
        self.assertNotIn("o", os.listdir(self.dir))

    def _plain_lists(self, size):
        path = self.file("big.txt", "\n".join("w%d" % i for i in range(size)))
        return ["--prefixes", path, "--connectors", path, "--suffixes", path]

    def test_unique_streams_as_it_draws(self):
        # 10^9 distinct headlines and 10^8 asked for: the first lines come at once, and a reader
        # that stops early ends the run quietly.
        p = subprocess.Popen([CLI, *self._plain_lists(1000), "--unique", "-n", "100000000"],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            first = [p.stdout.readline() for _ in range(3)]
            p.stdout.close()
            self.assertEqual(p.wait(timeout=60), 0)
        finally:
            p.kill() if p.poll() is None else None
        self.assertTrue(all(line.startswith(b"w") for line in first), first)
        self.assertEqual(p.stderr.read(), b"")
        p.stderr.close()

    def test_unique_out_of_memory_is_an_error_that_leaves_no_file(self):
        if is_sanitized(CLI):
            self.skipTest("a sanitized build cannot run under an address-space limit")
        out = os.path.join(self.dir, "out.txt")

        def small_memory():
            resource.setrlimit(resource.RLIMIT_AS, (300 << 20, 300 << 20))

        r = bounded(self, [*self._plain_lists(1000), "--unique", "-n", "100000000", "-o", out],
                    120, preexec_fn=small_memory)
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertIn("out of memory", r.stderr.decode())
        self.assertEqual(os.listdir(self.dir), ["big.txt"])

    # ---- input -----------------------------------------------------------------------------

    def test_settings_files_in_every_encoding_and_edge(self):
        # One file as an editor may save it, in each encoding the window reads, with the edges
        # every front end reads alike: a lone LF or CR breaks a line, as in the window; a NUL
        # ends a value; a GBK user-defined code is a private-use character; GB18030's two-byte
        # codes (A6D9 the vertical comma, FE9F 䶮) are the characters GB18030 gives them.
        text = ("; 注释\r\n[编辑框]\r\n编辑框_前缀=甲><lf><乙><cr><丙\r\n"
                "编辑框_衔接=\ue000\x00后面不算\r\n编辑框_后缀=\ufe10䶮><br><😀\r\n")
        gbk = ("; 注释\r\n[编辑框]\r\n编辑框_前缀=甲><lf><乙><cr><丙\r\n编辑框_衔接=".encode("gbk") +
               b"\xaa\xa1\x00" + "后面不算\r\n编辑框_后缀=".encode("gbk") + b"\xa6\xd9\xfe\x9f" +
               "><br><".encode("gbk") + b"\x949\xfc6" + b"\r\n")
        files = {
            "gbk.ini": gbk,
            "utf8-bom.ini": b"\xef\xbb\xbf" + text.encode("utf-8"),
            "utf8.ini": text.encode("utf-8"),
            "utf16le.ini": b"\xff\xfe" + text.encode("utf-16-le"),
            "utf16be.ini": b"\xfe\xff" + text.encode("utf-16-be"),
        }
        outputs = set()
        for name, content in files.items():
            with self.subTest(name=name):
                r = run("--config", self.file(name, content), "--unique", "-n", "6", "--seed", "9",
                        "--format", "jsonl")
                self.assertEqual(r.returncode, 0, r.stderr.decode(errors="replace"))
                rows = [json.loads(line) for line in r.stdout.splitlines()]
                self.assertEqual({(o["prefix"], o["connector"], o["suffix"]) for o in rows},
                                 {(p, "\ue000", s) for p in "甲乙丙" for s in ("\ufe10䶮", "😀")})
                outputs.add(r.stdout)
        self.assertEqual(len(outputs), 1, "the encodings give different headlines")

    def test_settings_file_values_that_are_no_text(self):
        cases = [
            ("bad-gbk.ini", "[编辑框]\r\n编辑框_前缀=好\r\n编辑框_后缀=".encode("gbk") + b"\xff\r\n",
             ", line 3: not valid GBK"),
            ("bad-utf8.ini", b"\xef\xbb\xbf" + "[编辑框]\n编辑框_前缀=".encode("utf-8") + b"\xc3(\n",
             ", line 2: not valid UTF-8"),
            ("bad-utf16.ini", b"\xff\xfe[\x00\x00\xd8", ": marked as UTF-16 but not valid UTF-16"),
        ]
        for name, content, message in cases:
            with self.subTest(name=name):
                path = self.file(name, content)
                r = run("--config", path)
                self.assertEqual(r.returncode, 1)
                self.assertIn(path + message, r.stderr.decode())
                self.assertEqual(r.stdout, b"")

    def test_lone_line_breaks_in_the_settings_file_cut_the_lists_as_in_the_window(self):
        config = os.path.join(self.dir, "settings.ini")
        with open(config, "wb") as f:
            f.write("[编辑框]\r\n编辑框_前缀=甲><lf><乙\r\n编辑框_衔接=丙><cr><丁\r\n编辑框_后缀=戊\r\n"
                    .encode("gbk"))
        text = run("--config", config, "-n", "40", "--seed", "1").stdout.decode()
        self.assertEqual(set(text.split("\n")[:40]), {"甲,丙,戊", "甲,丁,戊", "乙,丙,戊", "乙,丁,戊"})
        # Cut as in the window, "甲<LF>乙", "甲 乙" and "甲<CR>乙" are the lines 甲, 乙, 甲 乙, 甲
        # and 乙: three texts in every format.
        with open(config, "wb") as f:
            f.write("[编辑框]\r\n编辑框_前缀=甲><lf><乙><br><甲 乙><br><甲><cr><乙\r\n编辑框_衔接=丙\r\n"
                    "编辑框_后缀=丁\r\n".encode("gbk"))
        want = 3
        for fmt in ["text", "csv", "jsonl"]:
            with self.subTest(format=fmt):
                r = run("--config", config, "--unique", "-n", "5", "--format", fmt)
                self.assertEqual(r.returncode, 0, r.stderr)
                out = r.stdout.decode()
                records = ([tuple(row) for row in csv.reader(io.StringIO(out, newline=""))][1:]
                           if fmt == "csv" else out.splitlines())  # csv rows may span lines
                self.assertEqual(len(records), want)
                self.assertEqual(len(set(records)), want)
                self.assertIn("only %d distinct" % want, r.stderr.decode())
                self.assertIn("distinct headlines: %d\n" % want,
                              run("--config", config, "--stats", "--format", fmt).stdout.decode())

    def test_auto_input_encoding_reads_short_gbk(self):
        # GBK "露营\n陆路" happens to be valid UTF-8 ("¶Ӫ", "½·"), of characters below U+0800.
        gbk = self.file("gbk.txt", "露营\n陆路\n".encode("gbk"))
        utf8 = self.file("utf8.txt", "露营\n陆路\n")
        for path in (gbk, utf8):
            with self.subTest(path=path):
                got = {line.split(",")[0] for line in
                       self.lines(run("--prefixes", path, "-n", "100", "--seed", "3"))}
                self.assertEqual(got, {"露营", "陆路"})

    def test_gbk_user_defined_code_is_refused(self):
        p = self.file("p.txt", b"ok\n\xaa\xa1\n")
        r = run("--prefixes", p, "--input-encoding", "gbk")
        self.assertEqual(r.returncode, 1)
        self.assertIn(p + ", line 2: not valid GBK", r.stderr.decode())

    def test_config_file_without_lists(self):
        cases = [("hello.ini", b"hello\n"),
                 ("bom.ini", "\ufeff[别的]\n编辑框_前缀=甲\n".encode("utf-8")),
                 ("other.ini", "[别的]\r\n编辑框_前缀=甲\r\n".encode("gbk"))]
        for name, content in cases:
            with self.subTest(name=name):
                path = self.file(name, content)
                r = run("--config", path)
                self.assertEqual(r.returncode, 1)
                self.assertIn(path, r.stderr.decode())
                self.assertIn("[编辑框]", r.stderr.decode())
                self.assertEqual(r.stdout, b"")

    # ---- lists -----------------------------------------------------------------------------

    def test_where_the_lists_come_from(self):
        p = self.file("p.txt", "\ufeffP1\r\nP2\rP3\n")
        c = self.file("c.txt", "连接".encode("gbk"))
        empty = self.file("empty.txt", "")
        config = os.path.join(self.dir, "settings.ini")
        gbk_settings_file(config, ["设置前缀"], ["设置衔接", "第二"], ["设置后缀"])
        event = os.path.join(self.dir, "event.ini")
        with open(config, "rb") as f, open(event, "wb") as g:
            g.write(f.read() + "编辑框1=文件里的事件\r\n".encode("gbk"))

        def parts(*args):
            return [line.split(",") for line in self.lines(run(*args, "-n", "200", "--seed", "2"))]

        cases = [
            (["--prefixes", p, "--connectors", c, "--suffixes", empty],
             ({"P1", "P2", "P3"}, {"连接"}, {""})),
            (["--config", config], ({"设置前缀"}, {"设置衔接", "第二"}, {"设置后缀"})),
            (["--config", config, "--suffixes", p], ({"设置前缀"}, {"设置衔接", "第二"}, {"P1", "P2", "P3"})),
            (["--config", config, "--event", "事件"], ({"设置前缀"}, {"事件"}, {"设置后缀"})),
            # The window's event box, filled in the file, takes the connectors' place there too.
            (["--config", event], ({"设置前缀"}, {"文件里的事件"}, {"设置后缀"})),
            (["--config", event, "--event", "事件"], ({"设置前缀"}, {"事件"}, {"设置后缀"})),
            (["--prefixes", c, "--connectors", p, "--suffixes", c, "--input-encoding", "gbk"],
             ({"连接"}, {"P1", "P2", "P3"}, {"连接"})),
        ]
        for args, want in cases:
            with self.subTest(args=args):
                got = parts(*args)
                for i in range(3):
                    self.assertEqual({row[i] for row in got}, want[i])

    def test_config_ini_beside_the_program_and_built_in_lists(self):
        exe = os.path.join(self.dir, "quillora-cli")
        shutil.copy(CLI, exe)
        built_in = set(self.lines(run("-n", "30", "--seed", "4", exe=exe)))
        self.assertEqual(len(built_in), 30)
        gbk_settings_file(os.path.join(self.dir, "config.ini"), ["甲"], ["乙"], ["丙", "丁"])
        self.assertEqual(set(self.lines(run("-n", "30", "--seed", "4", exe=exe))),
                         {"甲,乙,丙", "甲,乙,丁"})
        # An empty key keeps the built-in list, as in the window.
        gbk_settings_file(os.path.join(self.dir, "config.ini"), [""], ["乙"], ["丙"])
        prefixes = {line.split(",")[0] for line in self.lines(run("-n", "200", exe=exe))}
        self.assertGreater(len(prefixes), 50)
        # A config.ini that holds none of the three lists (only the count, or another program's
        # file) is passed over: the built-in lists, byte for byte.
        os.remove(os.path.join(self.dir, "config.ini"))
        built_in = run("-n", "30", "--seed", "4", exe=exe)
        for content in ("[编辑框]\r\n编辑框_标题数=5\r\n".encode("gbk"), b"not a settings file\n"):
            with self.subTest(content=content):
                with open(os.path.join(self.dir, "config.ini"), "wb") as f:
                    f.write(content)
                r = run("-n", "30", "--seed", "4", exe=exe)
                self.assertEqual((r.returncode, r.stdout, r.stderr), (0, built_in.stdout, b""))

    # ---- output ----------------------------------------------------------------------------

    def test_formats_read_back_with_real_parsers(self):
        p = self.file("p.txt", 'say "hi"\nplain\n')
        c = self.file("c.txt", "a, b\n\\back\\slash\n")
        s = self.file("s.txt", "tab\there\n😀\n")
        common = ["--prefixes", p, "--connectors", c, "--suffixes", s, "-n", "40", "--seed", "9"]
        text = self.lines(run(*common))
        rows = list(csv.reader(io.StringIO(run(*common, "--format", "csv").stdout.decode(),
                                           newline="")))
        self.assertEqual(rows[0], ["prefix", "connector", "suffix"])
        self.assertEqual([",".join(r) for r in rows[1:]], text)
        objects = [json.loads(line) for line in self.lines(run(*common, "--format", "jsonl"))]
        self.assertEqual([o["headline"] for o in objects], text)
        for o in objects:
            self.assertEqual(o["headline"], ",".join([o["prefix"], o["connector"], o["suffix"]]))
        self.assertIn("a, b", {o["connector"] for o in objects})
        self.assertIn('say "hi"', {o["prefix"] for o in objects})

    def test_gbk_output_and_file_output(self):
        out = os.path.join(self.dir, "out.txt")
        r = run("-n", "100", "--seed", "5", "--encoding", "gbk", "-o", out)
        self.assertEqual((r.returncode, r.stdout, r.stderr), (0, b"", b""))
        with open(out, "rb") as f:
            gbk = f.read().decode("gbk")
        self.assertEqual(gbk, run("-n", "100", "--seed", "5").stdout.decode("utf-8"))
        self.assertEqual(os.listdir(self.dir), ["out.txt"])

    def test_seed_gives_the_same_bytes(self):
        a = run("-n", "1000", "--seed", "4294967295")
        b = run("-n", "1000", "--seed", "4294967295")
        self.assertEqual(a.stdout, b.stdout)
        self.assertNotEqual(a.stdout, run("-n", "1000", "--seed", "0").stdout)
        self.assertNotEqual(run("-n", "1000").stdout, run("-n", "1000").stdout)
        for args in ([], ["--unique"], ["--unique", "--max-chars", "30"]):
            r = run("-n", "0", *args)
            self.assertEqual((r.returncode, r.stdout, r.stderr), (0, b"", b""), args)
        self.assertEqual(len(self.lines(run())), 10)
        # Leading zeros are the number they write.
        self.assertEqual(run("-n", "000000000000003", "--seed", "00000000007").stdout,
                         run("-n", "3", "--seed", "7").stdout)

    def test_seeds_give_the_same_headlines_for_good(self):
        # A seed a user noted gives these headlines in every later version, on every system and
        # in the page.
        cases = [
            ([], ["神了真是神了,一个动作缓解颈椎痛,他是怎么做到的？",
                  "先收藏起来备用,21天养成早睡习惯,知道的人都收藏了",
                  "建议收藏,每天10分钟的好习惯,结局让无数人泪目"]),
            (["--unique"], ["神了真是神了,今晚开始 这样睡觉,吃一口就成植物人",
                            "大家注意啦,一封迟到三十年的信,特别是最后一个！",
                            "快看看这是怎么回事,米饭这样煮更香,你一定要看到最后！"]),
            (["--max-chars", "30"], ["大家注意啦,大蒜鲜为人知的神奇功效,30天后奇迹发生了",
                                     "1000万人都在看,路边捡到一只小猫,这真的让我看不下去了…",
                                     "看哭了无数人,喝酒前吃点这个,原来做起来竟然这么简单"]),
            (["--unique", "--max-chars", "30", "--separator", "，"],
             ["吓出一身汗，拆完的快递盒有了新用法，评论区的网友们都吵翻了天",
              "全家人必看，一封迟到三十年的信，一家人患癌 罪魁祸首竟是",
              "这都敢说，一只小狗的神奇经历，只需1分钟就学会"]),
        ]
        for args, want in cases:
            with self.subTest(args=args):
                self.assertEqual(self.lines(run("-n", "3", "--seed", "42", *args)), want)
        self.assertEqual(self.lines(run("-n", "2", "--seed", "0")),
                         ["专家提醒,钓鱼高手的独门绝技,太暖心了", "内行人才知道,保温杯里不能泡的东西,这个结局谁也没想到"])
        # And 2000 of them, by the SHA-256 of their bytes (the first 16 digits), on every path a
        # batch takes: plain, without repeats, within limits loose and tight, in JSON Lines.
        digests = [
            ([], "80c3cbc90de343dd"),
            (["--unique"], "fce0a084bfebce71"),
            (["--max-chars", "30"], "674277d773872891"),
            (["--min-chars", "25", "--max-chars", "26", "--separator", "，"], "71181df6c8c860fe"),
            (["--unique", "--max-chars", "30"], "d3f1db34e83a4445"),
            (["--max-chars", "17"], "db0dcf12218a28ea"),
            (["--format", "jsonl", "--min-chars", "33"], "ecd2f7b4518a3461"),
        ]
        for args, want in digests:
            with self.subTest(args=args):
                out = run("-n", "2000", "--seed", "42", *args).stdout
                self.assertEqual(hashlib.sha256(out).hexdigest()[:16], want)

    # ---- picking ---------------------------------------------------------------------------

    def test_each_line_equally_likely(self):
        # 21 prefixes, one of them twice (so it is twice as likely), one connector, one suffix.
        lines = ["p%d" % i for i in range(20)] + ["p0"]
        p = self.file("p.txt", "\n".join(lines))
        one = self.file("one.txt", "x")
        n = 210000
        counts = {}
        for line in self.lines(run("--prefixes", p, "--connectors", one, "--suffixes", one,
                                   "-n", str(n), "--seed", "77")):
            prefix = line.split(",")[0]
            counts[prefix] = counts.get(prefix, 0) + 1
        chi = sum((counts.get(x, 0) - n / 21 * lines.count(x)) ** 2 / (n / 21 * lines.count(x))
                  for x in set(lines))
        df = 19
        critical = df * (1 - 2 / (9 * df) + 3.0902 * math.sqrt(2 / (9 * df))) ** 3  # p = 0.001
        self.assertLess(chi, critical)

    def test_repeats_in_ten_thousand_are_near_uniform(self):
        headlines = self.lines(run("-n", "10000", "--seed", "31"))
        repeats = len(headlines) - len(set(headlines))
        self.assertTrue(50 <= repeats <= 140, repeats)  # uniform: about 92; the window: thousands

    def test_unique(self):
        p = self.file("p.txt", "a\na,b\na\n")
        c = self.file("c.txt", "b,c\nc\n")
        s = self.file("s.txt", "d\n")
        lists = ["--prefixes", p, "--connectors", c, "--suffixes", s]
        everything = {x + "," + y + ",d" for x in ["a", "a,b"] for y in ["b,c", "c"]}  # 3 texts
        for seed in ["1", "2"]:
            r = run(*lists, "--unique", "-n", "10", "--seed", seed)
            got = self.lines(r)
            self.assertEqual(sorted(got), sorted(everything))
            self.assertIn("only 3 distinct", r.stderr.decode())
        two = self.lines(run(*lists, "--unique", "-n", "2"))
        self.assertEqual(len(set(two)), 2)
        built_in = self.lines(run("--unique", "-n", "20000"))
        self.assertEqual(len(set(built_in)), 20000)
        a = run("--unique", "-n", "600000", "--seed", "8")
        self.assertEqual(a.returncode, 0)
        self.assertIn("542192", a.stderr.decode())
        self.assertEqual(len(set(a.stdout.splitlines())), 542192)
        self.assertEqual(a.stdout, run("--unique", "-n", "600000", "--seed", "8").stdout)

    def test_stats(self):
        p = self.file("p.txt", "a\n\na\nb\n")
        report = run("--stats", "--prefixes", p, "-n", "10000").stdout.decode()
        self.assertIn("prefixes (%s): 4 lines, 3 distinct phrases, 1 empty lines, 1 repeated lines"
                      % p, report)
        self.assertIn("distinct headlines: %d" % (3 * 112 * 47), report)
        built_in = run("--stats", "-n", "10000").stdout.decode()
        self.assertIn("distinct headlines: 542192", built_in)
        total = 103 * 112 * 47
        want = 10000 - total * (1 - (1 - 1 / total) ** 10000)  # uniform picking: about 92
        self.assertIn("batch of 10000 without --unique: %.2f" % want, built_in)

    # ---- length limits and separators -------------------------------------------------------

    def test_headlines_within_the_limits(self):
        # The built-in lists make headlines from below 20 to beyond 30 characters; Python counts
        # code points as the limits do.
        plain = self.lines(run("-n", "20000", "--seed", "6"))
        self.assertTrue(any(len(line) > 30 for line in plain))
        for args, low, high in [(["--max-chars", "30"], 0, 30),
                                (["--max-chars", "30", "--separator", "，"], 0, 30),
                                (["--min-chars", "25", "--max-chars", "28", "--unique"], 25, 28),
                                (["--min-chars", "33", "--separator", ""], 33, 10 ** 6)]:
            with self.subTest(args=args):
                got = self.lines(run("-n", "20000", "--seed", "6", *args))
                self.assertEqual(len(got), 20000)
                lengths = [len(line) for line in got]
                self.assertTrue(low <= min(lengths) and max(lengths) <= high,
                                (min(lengths), max(lengths)))
        # Limits that every choice meets, and --min-chars 0 alone, are no limits: the same
        # draws as a plain batch.
        plain = run("-n", "20000", "--seed", "6").stdout
        for args in (["--max-chars", "100000"], ["--min-chars", "0"], ["--separator", ","]):
            with self.subTest(args=args):
                self.assertEqual(run("-n", "20000", "--seed", "6", *args).stdout, plain)

    def test_unique_within_limits_writes_every_fitting_text_once(self):
        # Brute force over small lists whose phrases hold the separator: "a" + "b，c" and
        # "a，b" + "c" make one text with "，" and two with ",".
        p = self.file("p.txt", "a\na，b\na\nxyz😀\n")
        c = self.file("c.txt", "b，c\nc\n\n")
        s = self.file("s.txt", "d\nlong suffix\n")
        lists = ["--prefixes", p, "--connectors", c, "--suffixes", s]
        for sep in ["，", ",", "", " | "]:
            texts = {sep.join((x, y, z)) for x in ["a", "a，b", "xyz😀"]
                     for y in ["b，c", "c", ""] for z in ["d", "long suffix"]}
            for low, high in [(0, 9), (7, 10), (8, 100)]:
                want = {t for t in texts if low <= len(t) <= high}
                with self.subTest(separator=sep, limits=(low, high)):
                    r = run(*lists, "--separator", sep, "--min-chars", str(low),
                            "--max-chars", str(high), "--unique", "-n", "1000", "--seed", "3")
                    got = self.lines(r)
                    self.assertEqual(len(got), len(want))
                    self.assertEqual(set(got), want)
                    self.assertIn("only %d distinct" % len(want), r.stderr.decode())

    def test_nothing_fits(self):
        p = self.file("p.txt", "ab\nabcd\n")  # with "x" and "y": 6 and 8 characters
        one = self.file("one.txt", "x\n")
        lists = ["--prefixes", p, "--connectors", one, "--suffixes", one]
        out = os.path.join(self.dir, "out.txt")
        for args in (["--max-chars", "5"], ["--min-chars", "9"], ["--max-chars", "7", "--min-chars", "7"],
                     ["--max-chars", "5", "--unique"], ["--max-chars", "3", "--separator", ""]):
            with self.subTest(args=args):
                r = run(*lists, *args, "-o", out)
                self.assertEqual((r.returncode, r.stdout), (1, b""))
                message = r.stderr.decode()
                shortest, longest = (4, 6) if "" in args else (6, 8)
                self.assertRegex(message, r"\b%d\b.*\b%d\b" % (shortest, longest))
                self.assertEqual(sorted(os.listdir(self.dir)), ["one.txt", "p.txt"])
        # --stats still says what the lists make.
        r = run(*lists, "--max-chars", "5", "--stats")
        self.assertEqual(r.returncode, 0, r.stderr)

    def test_stats_histogram_against_brute_force(self):
        # Every choice of the built-in lists makes its own text, so --unique gives them all.
        everything = [json.loads(line) for line in
                      self.lines(run("--unique", "-n", "600000", "--format", "jsonl"))]
        self.assertEqual(len(everything), 103 * 112 * 47)
        row = re.compile(r"^ *(\d+)(?:-(\d+))?  +(<0\.1|\d+\.\d)%  (-*#*-*)$")
        for separator, low, high in [(",", 0, 30), (" | ", 24, 30), ("，", 33, 100000)]:
            with self.subTest(separator=separator, limits=(low, high)):
                lengths = collections.Counter(
                    len(o["prefix"]) + len(o["connector"]) + len(o["suffix"]) + 2 * len(separator)
                    for o in everything)
                total = sum(lengths.values())
                fitting = sum(k for n, k in lengths.items() if low <= n <= high)
                r = run("--stats", "--separator", separator, "--min-chars", str(low),
                        "--max-chars", str(high))
                report = self.lines(r)
                figures = re.search(r"shortest (\d+), median (\d+), longest (\d+)", r.stdout.decode())
                ordered = sorted(lengths.elements())
                self.assertEqual(int(figures[1]), ordered[0])
                self.assertIn(int(figures[2]), (ordered[(total - 1) // 2], ordered[total // 2]))
                self.assertEqual(int(figures[3]), ordered[-1])
                self.assertIn(": %d (" % fitting, r.stdout.decode())
                # The histogram as a console shows it: at most 80 columns, a wide character
                # taking two.
                histogram = report[report.index("") + 1:]
                self.assertTrue(histogram[0].startswith("length"), histogram[0])
                for line in histogram:
                    columns = sum(2 if unicodedata.east_asian_width(ch) in "WF" else 1
                                  for ch in line)
                    self.assertLessEqual(columns, 80, line)
                rows = [m.groups() for m in map(row.match, histogram[1:])]
                self.assertGreater(len(rows), 5)
                # The rows cover every length from the shortest to the longest, in order.
                spans = [(int(a), int(b or a)) for a, b, _, _ in rows]
                self.assertEqual(spans[0][0], min(lengths))
                self.assertEqual(spans[-1][1], max(lengths))
                self.assertTrue(all(spans[i][1] + 1 == spans[i + 1][0]
                                    for i in range(len(spans) - 1)), spans)
                shares = 0.0
                for (first, last), (_, _, share, bar) in zip(spans, rows):
                    choices = sum(lengths.get(n, 0) for n in range(first, last + 1))
                    want = 100.0 * choices / total
                    if share == "<0.1":
                        self.assertTrue(0 < want < 0.1, (first, last, want))
                        shares += want
                    else:
                        self.assertAlmostEqual(float(share), want, delta=0.051)
                        shares += float(share)
                    # "#" for lengths within the limits, "-" for the ones they cut.
                    inside = sum(lengths.get(n, 0) for n in range(max(first, low), min(last, high) + 1))
                    self.assertEqual("#" in bar, inside > 0, (first, last, bar))
                    self.assertEqual("-" in bar, inside < choices, (first, last, bar))
                self.assertAlmostEqual(shares, 100.0, delta=1.0)

    def test_full_width_separator_in_every_format(self):
        p = self.file("p.txt", 'say "hi"\n好\n')
        c = self.file("c.txt", "a, b\n\\x\n")
        s = self.file("s.txt", "完\n尾巴\n")
        common = ["--prefixes", p, "--connectors", c, "--suffixes", s, "-n", "40", "--seed", "9"]
        objects = [json.loads(line) for line in
                   self.lines(run(*common, "--format", "jsonl", "--separator", "，"))]
        for o in objects:
            self.assertEqual(o["headline"], "，".join([o["prefix"], o["connector"], o["suffix"]]))
        triples = [[o["prefix"], o["connector"], o["suffix"]] for o in objects]
        self.assertEqual(self.lines(run(*common, "--separator", "，")),
                         ["，".join(t) for t in triples])
        # The separator as a Chinese console passes it (GBK bytes), and in GBK output.
        self.assertEqual(run(*common, "--separator", "，".encode("gbk")).stdout,
                         run(*common, "--separator", "，").stdout)
        self.assertEqual(run(*common, "--separator", "，", "--encoding", "gbk").stdout.decode("gbk"),
                         run(*common, "--separator", "，").stdout.decode())
        # CSV has columns of its own: the separator changes nothing.
        csv_out = run(*common, "--format", "csv", "--separator", "，").stdout
        self.assertEqual(csv_out, run(*common, "--format", "csv").stdout)
        rows = list(csv.reader(io.StringIO(csv_out.decode(), newline="")))
        self.assertEqual(rows[1:], triples)
        # Quotes and backslashes in the separator are escaped in JSON like any phrase's.
        for o in (json.loads(line) for line in
                  self.lines(run(*common, "--format", "jsonl", "--separator", ' "\\ '))):
            self.assertEqual(o["headline"], ' "\\ '.join([o["prefix"], o["connector"], o["suffix"]]))

    def test_separator_gbk_cannot_hold(self):
        out = os.path.join(self.dir, "out.txt")
        for args in ([], ["--format", "jsonl"], ["--stats"], ["--stats", "--format", "csv"]):
            with self.subTest(args=args):
                r = run("--separator", "😀", "--encoding", "gbk", "-o", out, *args)
                self.assertEqual(r.returncode, 1)
                self.assertIn("--separator", r.stderr.decode())
                self.assertIn("U+1F600", r.stderr.decode())
                self.assertFalse(os.path.exists(out))
        # CSV does not write it.
        self.assertEqual(run("--separator", "😀", "--encoding", "gbk", "--format", "csv").returncode, 0)


if __name__ == "__main__":
    CLI = os.path.abspath(sys.argv.pop(1))
    unittest.main()
