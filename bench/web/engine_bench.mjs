// The engine compiled to WebAssembly (run by Node) against the native quillora-cli, 1 000 000
// headlines from the built-in lists each, plain and with --max-chars 30 --separator "，",
// taken in turns in one run; prints the ratios. The WebAssembly side is timed from the batch's
// start until every headline is a JavaScript string, what the page gets (without the window's
// 16 MiB cap, which a million headlines pass); the native one from the process's start until
// its file is written. Both texts are compared by their UTF-8 size, outside the time.
//   node bench/web/engine_bench.mjs    (after building the presets host and web)
import { execFileSync } from "node:child_process";
import { createRequire } from "node:module";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const cli = process.env.QUILLORA_CLI || path.join(root, "build/host/bin/quillora-cli");
const engineJs = path.join(root, "build/web/quillora-engine.js");
const createEngine = createRequire(import.meta.url)(engineJs);
const COUNT = 1000000, RUNS = Number(process.env.QUILLORA_BENCH_RUNS || 5), PIECE = 100000;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const { engine } = await createEngine({ wasmBinary: fs.readFileSync(engineJs.replace(/\.js$/, ".wasm")) });
const [prefixes, connectors, suffixes] = engine.defaultLists();
const out = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "quillora-bench-")), "out.txt");

const LIMITED = { maxChars: 30, separator: "，" };
const LIMITED_ARGS = ["--max-chars", "30", "--separator", "，"];

function wasm(seed, limits = {}) {
  const t0 = process.hrtime.bigint();
  const batch = engine.batch({ prefixes, connectors, suffixes, seed, count: COUNT, maxBytes: null, ...limits });
  const pieces = [];
  for (let made = 0; made < COUNT; made += PIECE) pieces.push(batch.next(PIECE));
  batch.free();
  const ms = Number(process.hrtime.bigint() - t0) / 1e6;
  return { ms, bytes: pieces.reduce((sum, piece) => sum + Buffer.byteLength(piece), 0) };
}

function native(seed, args = []) {
  const t0 = process.hrtime.bigint();
  execFileSync(cli, ["--seed", String(seed), "-n", String(COUNT), "-o", out, ...args]);
  return { ms: Number(process.hrtime.bigint() - t0) / 1e6, bytes: fs.statSync(out).size };
}

const w = [], n = [], wl = [], nl = [];
for (let i = 0; i < RUNS; i++) {
  const a = wasm(i + 1), b = native(i + 1);
  if (a.bytes !== b.bytes) throw new Error(`the two made different texts: ${a.bytes} and ${b.bytes} bytes`);
  w.push(a.ms);
  n.push(b.ms);
  const c = wasm(i + 1, LIMITED), d = native(i + 1, LIMITED_ARGS);
  if (c.bytes !== d.bytes) throw new Error(`the two made different texts with a limit: ${c.bytes} and ${d.bytes} bytes`);
  wl.push(c.ms);
  nl.push(d.ms);
}
fs.rmSync(path.dirname(out), { recursive: true });
console.log(`1 000 000 headlines (${RUNS} runs each, in turns), median:`);
console.log(`  WebAssembly under Node ${process.version}: ${median(w).toFixed(1)} ms`);
console.log(`  native quillora-cli (-o file, process start included): ${median(n).toFixed(1)} ms`);
console.log(`  ratio WebAssembly / native: ${(median(w) / median(n)).toFixed(2)}`);
console.log(`with --max-chars 30 --separator "，":`);
console.log(`  WebAssembly: ${median(wl).toFixed(1)} ms; native: ${median(nl).toFixed(1)} ms; ` +
  `ratio WebAssembly / native: ${(median(wl) / median(nl)).toFixed(2)}`);
console.log(`  ratio with the limit / plain: WebAssembly ${(median(wl) / median(w)).toFixed(2)}, ` +
  `native ${(median(nl) / median(n)).toFixed(2)}`);
