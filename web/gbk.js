// GBK and GB18030 with the platform's own converter: TextDecoder("gb18030") decodes (browsers
// give "gbk" the same decoder; Node's "gbk" lacks the four-byte form), and the way back is
// built from it, once, by decoding every
// two-byte code and every four-byte code of the Basic Multilingual Plane. Characters beyond it
// take GB18030's four-byte form, which counts them up from 0x90308130. Code page 936 writes the
// euro sign as the single byte 0x80.
var quilloraGbk = (function () {
  let table = null; // UTF-16 code unit -> bytes, for the Basic Multilingual Plane

  function fourBytes(pointer) {
    const b4 = pointer % 10, b3 = Math.floor(pointer / 10) % 126;
    const b2 = Math.floor(pointer / 1260) % 10, b1 = Math.floor(pointer / 12600);
    return [0x81 + b1, 0x30 + b2, 0x81 + b3, 0x30 + b4];
  }

  function build() {
    table = new Map();
    const decoder = new TextDecoder("gb18030");
    // Four-byte codes first, so that a character with a two-byte code keeps that one. Each
    // four-byte code decodes to one code unit, so one call decodes them all in order.
    const count = 39420;
    const four = new Uint8Array(count * 4);
    for (let p = 0; p < count; p++) four.set(fourBytes(p), p * 4);
    const bmp = decoder.decode(four);
    if (bmp.length === count) {
      for (let p = 0; p < count; p++) {
        const u = bmp.charCodeAt(p);
        if (u !== 0xfffd) table.set(u, fourBytes(p));
      }
    }
    const pair = new Uint8Array(2);
    const hasPair = new Set();
    for (let lead = 0x81; lead <= 0xfe; lead++) {
      for (let trail = 0x40; trail <= 0xfe; trail++) {
        if (trail === 0x7f) continue;
        pair[0] = lead;
        pair[1] = trail;
        const s = decoder.decode(pair);
        const u = s.charCodeAt(0);
        if (s.length === 1 && u !== 0xfffd && !hasPair.has(u)) {
          hasPair.add(u);
          table.set(u, [lead, trail]);
        }
      }
    }
    table.set(0x20ac, [0x80]);
    const replacement = decoder.decode(new Uint8Array([0x84, 0x31, 0xa4, 0x37]));
    if (replacement === "\ufffd") table.set(0xfffd, [0x84, 0x31, 0xa4, 0x37]);
  }

  // A string as code page 936 bytes, GB18030's four-byte form where 936 has none.
  // { bytes } or { bad: index of the first character that has no form (a lone surrogate) }.
  function encode(text) {
    if (!table) build();
    const out = [];
    for (let i = 0; i < text.length; i++) {
      const u = text.charCodeAt(i);
      if (u < 0x80) {
        out.push(u);
      } else if (u >= 0xd800 && u <= 0xdbff && i + 1 < text.length &&
                 text.charCodeAt(i + 1) >= 0xdc00 && text.charCodeAt(i + 1) <= 0xdfff) {
        const cp = ((u - 0xd800) << 10) + (text.charCodeAt(i + 1) - 0xdc00) + 0x10000;
        const p = cp - 0x10000;
        const b = [0x90 + Math.floor(p / 12600), 0x30 + Math.floor(p / 1260) % 10,
                   0x81 + Math.floor(p / 10) % 126, 0x30 + p % 10];
        out.push(b[0], b[1], b[2], b[3]);
        i++;
      } else {
        const bytes = table.get(u);
        if (!bytes) return { bad: i };
        for (const b of bytes) out.push(b);
      }
    }
    return { bytes: Uint8Array.from(out) };
  }

  // GBK (GB18030) bytes as a string; null when they are not valid.
  function decode(bytes) {
    try {
      return new TextDecoder("gb18030", { fatal: true }).decode(bytes);
    } catch (e) {
      return null;
    }
  }

  return {
    encode,
    decode,
    encodeUtf8(utf8) {
      const text = new TextDecoder("utf-8").decode(utf8);
      const r = encode(text);
      if (r.bad !== undefined) r.bad = new TextEncoder().encode(text.slice(0, r.bad)).length;
      return r;
    },
    decodeToUtf8(bytes) {
      const text = decode(bytes);
      if (text === null) {
        // Where it fails: the longest prefix that still decodes.
        let lo = 0, hi = bytes.length;
        while (lo < hi) {
          const mid = (lo + hi + 1) >> 1;
          if (decode(bytes.subarray(0, mid)) !== null) lo = mid; else hi = mid - 1;
        }
        return { bad: lo };
      }
      return { bytes: new TextEncoder().encode(text) };
    },
  };
})();
Module["gbk"] = quilloraGbk;
