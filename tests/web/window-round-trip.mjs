// The settings file across the two front ends: a config.ini exported by quillora.html is
// restored by quillora.exe under Wine (the end-to-end driver reads its boxes), and the
// config.ini that quillora.exe saves on closing is imported by the page with the same lists.
//
//   node --test tests/web/window-round-trip.mjs
//
// Needs the page (build/web) and the 64-bit test build (build/windows: quillora.exe and the
// end-to-end driver); starts and stops that build's Wine session itself. scripts/test.sh runs
// it after the Windows tests.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { launch, openPage, linesOf, exportSettings, importSettings, listsOf, setBoxes } from "./harness.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const windowsBuild = path.resolve(process.env.QUILLORA_WINDOWS_BUILD || path.join(root, "build/windows"));
const driver = path.join(windowsBuild, "bin/quillora_e2e.exe");
const program = path.join(windowsBuild, "bin/quillora.exe");
// A folder whose name holds a space and Chinese characters, as a user's might.
const folder = path.join(windowsBuild, "web-round-trip", "网页 设置");

// GBK phrases with full-width punctuation, the euro sign (0x80 in code page 936) at the start,
// inside and at the end of a list, ASCII with "=" in it, and an empty phrase between two others.
const lists = {
  prefixes: ["震惊！", "只要 €9.99", "", "繁體字也行：鑫淼", "价格=€"],
  connectors: ["家里有小孩的注意了", "a=b;c", "€"],
  suffixes: ["看完后我惊呆了！", "€100 涨到 €120", "（全角括号）"],
};
// The euro sign right before a Chinese character and before a line break (a scanner that took
// 0x80 for a lead byte would pair it with the next byte and miss the "><br><" after it), and
// characters code page 936 lacks, which travel in GB18030's four-byte form.
const euroBesideChinese = {
  prefixes: ["价格€", "🔥震惊！", "Jörg"],
  connectors: ["欧元€涨了", "€"],
  suffixes: ["（€）", "看完后我惊呆了！"],
};
// Characters code page 936 reads elsewhere: GB18030's two-byte codes for the vertical comma,
// 䶮, ḿ and an ideographic description character; a user-defined code (U+E000); the private-use
// characters whose two-byte codes went to those (U+E78D, U+E7C7), in four bytes.
const gb18030Beyond936 = {
  prefixes: ["\ufe10竖排", "䶮", "ḿ ǹ"],
  connectors: ["\ue000造字", "\ue78d", "⿰\u9fb4"],
  suffixes: ["\ue7c7", "〾", "😀"],
};
const count = "23";

const session = (action) => {
  const run = spawnSync("bash", [path.join(root, "tests/e2e/wine-session.sh"), action, windowsBuild],
    { encoding: "utf8" });
  assert.equal(run.status, 0, `wine-session.sh ${action}: ${run.stdout}${run.stderr}`);
};
const windowsPath = (p) => "Z:" + p.replaceAll("/", "\\");

let browser;
before(async () => {
  for (const file of [driver, program]) {
    assert.ok(fs.existsSync(file), `${file} is missing: build the preset windows first`);
  }
  fs.rmSync(folder, { recursive: true, force: true });
  fs.mkdirSync(folder, { recursive: true });
  session("start");
  browser = await launch();
});
after(async () => {
  if (browser) await browser.close();
  session("stop");
});

// The file the driver's boxes_of case writes: UTF-16LE, "<key>\t<length>\n<text>\n" per box.
function readBoxes(file) {
  const text = fs.readFileSync(file).toString("utf16le");
  const boxes = {};
  let at = 0;
  while (at < text.length) {
    const tab = text.indexOf("\t", at);
    const newline = text.indexOf("\n", tab);
    const length = Number(text.slice(tab + 1, newline));
    boxes[text.slice(at, tab)] = text.slice(newline + 1, newline + 1 + length);
    at = newline + 1 + length + 1;
  }
  return boxes;
}

// The page exports `want`, the window restores and saves it, a fresh page imports that.
async function roundTrip(want, label) {
  const work = path.join(folder, label);
  fs.mkdirSync(work, { recursive: true });
  const config = path.join(work, "config.ini");

  // The page writes the file.
  const page = await openPage(browser);
  const boxTexts = Object.fromEntries(Object.entries(want).map(([name, phrases]) => [name, phrases.join("\n")]));
  await setBoxes(page, { ...boxTexts, count });
  const exported = await exportSettings(page);
  fs.writeFileSync(config, exported);

  // The window restores it, shows it, and saves it again on closing.
  fs.copyFileSync(program, path.join(work, "quillora.exe"));
  const boxesFile = path.join(work, "boxes.txt");
  const run = spawnSync("bash", [path.join(root, "tests/e2e/wine-run.sh"), driver, "boxes_of",
    windowsPath(path.join(work, "quillora.exe")), windowsPath(boxesFile)],
  { encoding: "utf8", env: { ...process.env, QUILLORA_BUILD_DIR: windowsBuild } });
  assert.equal(run.status, 0, `the driver's boxes_of case failed:\n${run.stdout}${run.stderr}`);
  const boxes = readBoxes(boxesFile);
  for (const name of Object.keys(lists)) {
    assert.deepEqual(linesOf(boxes[name]), want[name], `the window's ${name} box`);
  }
  assert.equal(boxes.count, count, "the window's count box");
  const saved = fs.readFileSync(config);
  console.log(`${label}: config.ini from the page ${exported.length} bytes, from the window ` +
    `${saved.length} bytes, ${saved.equals(exported) ? "the same bytes" : "not the same bytes"}`);

  // A page with nothing stored imports what the window saved.
  const fresh = await openPage(browser);
  assert.match(await importSettings(fresh, saved), /已导入/);
  assert.deepEqual(await listsOf(fresh), { ...boxTexts, count });
  await page.context().close();
  await fresh.context().close();
}

test("config.ini from the page to quillora.exe under Wine and back to the page", () =>
  roundTrip(lists, "gbk-and-euro"));

test("the euro sign beside Chinese characters and emoji, from the page to the window and back",
  () => roundTrip(euroBesideChinese, "euro-beside-chinese"));

test("the characters code page 936 reads elsewhere, from the page to the window and back",
  () => roundTrip(gb18030Beyond936, "gb18030-beyond-936"));
