// What takes long or fails: lists whose texts coincide (the count of distinct headlines after
// the headlines, in the page's worker), a page without workers, the window's 16 MiB cap, a
// batch that fails, which keeps the last result, and large settings files.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { launch, openPage, setBoxes, linesOf, waitUntil, importSettings, listsOf } from "./harness.mjs";

const cli = process.env.QUILLORA_CLI || path.resolve("build/host/bin/quillora-cli");
let browser;
before(async () => { browser = await launch(); });
after(() => browser.close());

const button = (page, name) => page.getByRole("button", { name, exact: true });
const text = (page, id) => page.locator(`#${id}`).textContent();

async function click(page) {
  await page.evaluate(() => {
    for (const id of ["figures", "fit-note"]) document.getElementById(id).textContent = "";
  });
  await button(page, "生成标题").click();
}

// Counts, from now on, the animation frames painted while the figures say that the count is
// under way (window.framesWhileCounting).
const countFramesWhileCounting = (page) => page.evaluate(() => {
  window.framesWhileCounting = 0;
  const tick = () => {
    if (/正在统计/.test(document.getElementById("figures").textContent)) window.framesWhileCounting++;
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
});

test("lists whose texts coincide: the headlines at once, the page painting while the count runs, then its bounds", async () => {
  // "震撼" and "震撼,必看" beside "必看" and "必看,快": texts can coincide, and 11 000 lines each
  // are more than the count can walk within its bound.
  const many = (tag) => Array.from({ length: 11000 }, (_, i) => `${tag}${i}`).join("\n");
  const lists = { prefixes: "震撼\n震撼,必看\n" + many("前"), connectors: "必看\n必看,快\n" + many("衔"), suffixes: many("后") };
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "quillora-web-"));
  for (const [name, list] of Object.entries(lists)) fs.writeFileSync(path.join(dir, name), list);
  const stats = execFileSync(cli, ["--stats", ...["prefixes", "connectors", "suffixes"]
    .flatMap((n) => [`--${n}`, path.join(dir, n)])]).toString();
  fs.rmSync(dir, { recursive: true });
  const [, low, high] = /distinct headlines: from (\d+) to (\d+)/.exec(stats);

  const page = await openPage(browser);
  await setBoxes(page, { ...lists, count: "10" });
  await countFramesWhileCounting(page);
  await click(page);
  await waitUntil(page, () => /正在统计/.test(document.getElementById("figures").textContent));
  assert.equal(linesOf(await page.locator("#result").inputValue()).length, 10);
  assert.equal(await page.locator("#figures").getAttribute("aria-busy"), "true");
  // Another click while the count runs: its headlines, and its own count.
  await page.locator("#count").fill("5");
  await click(page);
  await waitUntil(page, () => /共 5 条/.test(document.getElementById("figures").textContent));
  assert.equal(linesOf(await page.locator("#result").inputValue()).length, 5);
  await waitUntil(page, () => !document.getElementById("figures").hasAttribute("aria-busy"), 120000);
  const zh = (n) => BigInt(n).toLocaleString("en-US");
  assert.match(await text(page, "figures"), new RegExp(`共 5 条标题.*能组成 ${zh(low)} 到 ${zh(high)} 个不同的标题`));
  // The page went on painting while the count ran: frame after frame showed it under way. (The
  // whole count in one task of the page's own thread paints no frame between its start and its
  // end, however long it takes.)
  const frames = await page.evaluate(() => window.framesWhileCounting);
  assert.ok(frames >= 10, `only ${frames} frames were painted while the count ran`);
  await page.context().close();
});

test("a browser without workers: the page makes the batch and counts it itself", async () => {
  const page = await openPage(browser, { initScript: () => { window.Worker = undefined; } });
  await setBoxes(page, { prefixes: "a\na,b", connectors: "b,c\nc", suffixes: "d", count: "50" });
  await click(page);
  await waitUntil(page, () => document.getElementById("figures").textContent !== "" &&
    !document.getElementById("figures").hasAttribute("aria-busy"));
  assert.equal(linesOf(await page.locator("#result").inputValue()).length, 50);
  // a,b,c,d comes from two choices: three distinct texts.
  assert.match(await text(page, "figures"), /共 50 条标题，其中不同的 3 条；这三个列表一共能组成 3 个不同的标题/);
  await page.context().close();
});

test("the window's cap: a batch stops before its result passes 16 MiB, and says so", async () => {
  const page = await openPage(browser);
  // Each headline is 7 000 characters of three bytes, ",c,d" and a line break: 21 005 bytes.
  await setBoxes(page, { prefixes: "长".repeat(7000), connectors: "c", suffixes: "d", count: "100000" });
  await click(page);
  await waitUntil(page, () => document.getElementById("figures").textContent !== "", 60000);
  const made = Math.floor(16 * 1048576 / 21005);
  assert.match(await text(page, "fit-note"), new RegExp(`只生成了 ${made} 条.*16 MiB`));
  assert.match(await text(page, "figures"), new RegExp(`共 ${made} 条标题`));
  const [download] = await Promise.all([page.waitForEvent("download"), button(page, "下载").click()]);
  assert.equal(fs.statSync(await download.path()).size, made * 21005);
  // 5.6 million characters would hold the page still in the box: it shows the first headlines.
  assert.match(await text(page, "box-note"), new RegExp(`只显示前 \\d+ 条.*全部 ${made} 条`));
  assert.ok(await button(page, "显示全部").isVisible());
  await page.context().close();
});

test("a batch that fails: the last result stays and the page says what went wrong", async () => {
  // A worker whose every batch fails, as one that runs out of memory would.
  const page = await openPage(browser, { initScript: () => {
    window.Worker = class {
      constructor() { setTimeout(() => this.onmessage({ data: { type: "ready" } }), 0); }
      postMessage({ job }) {
        setTimeout(() => this.onmessage({ data: { job, type: "error", message: "内存不够" } }), 0);
      }
      terminate() {}
    };
  } });
  await setBoxes(page, { result: "上一次的结果\n" });
  await page.evaluate(() => { document.getElementById("figures").textContent = "上一次的数字"; });
  await button(page, "生成标题").click();
  await waitUntil(page, () => document.getElementById("fit-note").textContent !== "");
  assert.match(await text(page, "fit-note"), /没能生成标题：内存不够/);
  assert.equal(await page.locator("#result").inputValue(), "上一次的结果\n");
  assert.equal(await text(page, "figures"), "上一次的数字");
  assert.ok(await button(page, "生成标题").isEnabled());
  await page.context().close();
});

test("a settings file too large to edit in a text box is refused at once; a large one fills box by box", async () => {
  const cp936 = (text) => execFileSync("iconv", ["-f", "UTF-8", "-t", "CP936"], { input: text, maxBuffer: 1 << 24 });
  const page = await openPage(browser, { initScript: () => {
    // The note as each painted frame shows it.
    window.notesSeen = [];
    const look = () => {
      const note = document.getElementById("file-note");
      const text = note ? note.textContent : "";
      if (text !== window.notesSeen[window.notesSeen.length - 1]) window.notesSeen.push(text);
      requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  } });
  const before = await listsOf(page);
  const tooLarge = Buffer.concat([cp936("[编辑框]\r\n编辑框_前缀="), Buffer.alloc(2 * 1048576, "a")]);
  assert.match(await importSettings(page, tooLarge), /太大了.*最多导入 2\.0 MB.*页面没有改动/);
  assert.deepEqual(await listsOf(page), before);

  // Three lists of 37 000 lines: 1.9 MB.
  const list = (tag) => Array.from({ length: 37000 }, (_, i) => `${tag}${i}`);
  const lists = { prefixes: list("prefix"), connectors: list("connector"), suffixes: list("suffix") };
  const file = cp936("[编辑框]\r\n" + Object.entries({ 前缀: lists.prefixes, 衔接: lists.connectors, 后缀: lists.suffixes })
    .map(([key, lines]) => `编辑框_${key}=${lines.join("><br><")}\r\n`).join(""));
  assert.ok(file.length > 1.8 * 1048576 && file.length < 2 * 1048576, `${file.length} bytes`);
  await page.evaluate(() => { window.notesSeen = []; });
  assert.match(await importSettings(page, file), /已导入/);
  const now = await listsOf(page);
  for (const name of Object.keys(lists)) assert.deepEqual(linesOf(now[name]), lists[name], name);
  const seen = await page.evaluate(() => window.notesSeen);
  for (const label of ["前缀列表", "衔接列表", "后缀列表"]) {
    assert.ok(seen.some((note) => note.includes(`正在导入“config.ini”：${label}`)), `never painted: ${label} (${seen})`);
  }
  await page.context().close();
});
