// The page's GBK / GB18030 converter (the browser's decoder and the inverse built from it)
// against iconv's CP936 and GB18030, over every Unicode character and every two-byte code.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { launch, openPage } from "./harness.mjs";

let browser, page;
before(async () => {
  browser = await launch();
  page = await openPage(browser, { clipboard: false });
});
after(() => browser.close());

// Lines of bytes (LF never occurs inside a GBK or GB18030 character), as hex.
function hexLines(buffer) {
  const out = [];
  let start = 0;
  for (let i = 0; i < buffer.length; i++) {
    if (buffer[i] === 10) {
      out.push(buffer.subarray(start, i).toString("hex"));
      start = i + 1;
    }
  }
  return out;
}

// Where Chromium's GB18030 and glibc's part ways: private-use code points that Chromium's
// decoder gives no code (or gives the two-byte code glibc keeps for the Ext. B characters
// below), and six Ext. B characters that glibc writes with those two-byte codes where
// Chromium takes the four-byte form.
const extB = new Set([0x20087, 0x20089, 0x200cc, 0x215d7, 0x2298f, 0x241fe]);
const knownDifference = (cp, cp936) =>
  (cp >= 0xe000 && cp <= 0xf8ff && cp936 === "") || extB.has(cp);

test("encoding: every character as code page 936 writes it, else GB18030's four-byte form", async () => {
  const points = [];
  for (let c = 1; c <= 0x10ffff; c++) {
    if (c !== 10 && (c < 0xd800 || c > 0xdfff)) points.push(c);
  }
  const text = points.map((c) => String.fromCodePoint(c)).join("\n") + "\n";
  const iconv = (to) =>
    hexLines(execFileSync("iconv", ["-c", "-f", "UTF-8", "-t", to], { input: text, maxBuffer: 1 << 28 }));
  const cp936 = iconv("CP936");
  const gb18030 = iconv("GB18030");
  // The page encodes in large pieces; a piece with a character it cannot write is done one
  // character at a time, that character becoming "!" (no form).
  const ours = hexLines(Buffer.from(await page.evaluate((t) => {
    const gbk = window.quillora.gbk;
    const parts = [];
    const chars = Array.from(t);
    for (let i = 0; i < chars.length; i += 8192) {
      const piece = chars.slice(i, i + 8192);
      const r = gbk.encode(piece.join(""));
      if (r.bytes) { parts.push(r.bytes); continue; }
      for (const ch of piece) parts.push(gbk.encode(ch).bytes || Uint8Array.of(0x21));
    }
    let s = "";
    for (const p of parts) for (let i = 0; i < p.length; i += 8192) s += String.fromCharCode(...p.subarray(i, i + 8192));
    return btoa(s);
  }, text), "base64"));
  assert.equal(ours.length, points.length);
  const differences = [];
  for (let i = 0; i < points.length; i++) {
    const want = cp936[i] !== "" ? cp936[i] : gb18030[i];
    if (ours[i] !== want && !knownDifference(points[i], cp936[i])) {
      differences.push(`U+${points[i].toString(16).toUpperCase()}: page ${ours[i]}, iconv ${want}`);
    }
  }
  assert.deepEqual(differences.slice(0, 20), []);
  // The two-byte forms agree with CP936 wherever iconv has one; the euro sign is 0x80.
  assert.equal(ours[points.indexOf(0x20ac)], "80");
  assert.equal(ours[points.indexOf(0x1f600)], gb18030[points.indexOf(0x1f600)]);
});

test("decoding: every two-byte code as iconv's CP936 reads it, else as its GB18030 does", async () => {
  const pairs = [];
  for (let lead = 0x81; lead <= 0xfe; lead++) {
    for (let trail = 0x40; trail <= 0xfe; trail++) if (trail !== 0x7f) pairs.push([lead, trail]);
  }
  const input = Buffer.from(pairs.flatMap((p) => [p[0], p[1], 10]));
  // iconv -c drops a code it cannot read; an ASCII trail byte then stands alone.
  const iconv = (from) => execFileSync("iconv", ["-c", "-f", from, "-t", "UTF-8"], { input })
    .toString("utf8").split("\n").slice(0, -1)
    .map((t) => (t.length === 1 && t.charCodeAt(0) >= 0x80 ? t : null));
  const cp936 = iconv("CP936");
  const gb18030 = iconv("GB18030");
  const ours = await page.evaluate((codes) => codes.map(
    (c) => window.quillora.gbk.decode(Uint8Array.from(c))), pairs);
  const differences = [];
  pairs.forEach((p, i) => {
    const iconvReads = cp936[i] ?? gb18030[i];
    // The two sides part ways on private-use characters only: Chromium reads the user-defined
    // codes glibc leaves out (and the six of Ext. B) as private-use characters, and reads
    // 0xA3A0 as the ideographic space where glibc has U+E5E5.
    const isPua = (t) => t !== null && t.charCodeAt(0) >= 0xe000 && t.charCodeAt(0) <= 0xf8ff;
    const known = (isPua(ours[i]) && (iconvReads === null || extB.has(iconvReads.codePointAt(0)))) ||
      (isPua(iconvReads) && ours[i] !== null);
    if (ours[i] !== iconvReads && !known) {
      differences.push(`${Buffer.from(p).toString("hex")}: page ${ours[i]}, iconv ${iconvReads}`);
    }
  });
  assert.deepEqual(differences.slice(0, 20), []);
});
