// quillora.html in headless Chromium: what a first open shows, generating, the clipboard,
// remembering, the options, markup in phrases, small screens, the keyboard and axe.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import { createRequire } from "node:module";
import { launch, openPage, reload, linesOf, pageUrl, waitUntil } from "./harness.mjs";

let browser;
before(async () => { browser = await launch(); });
after(() => browser.close());

const LABELS = {
  prefixes: "前缀:抓眼球",
  connectors: "衔接:事件/动作要求",
  suffixes: "后缀：后果",
  count: "标题数：",
  result: "结果",
  event: "需放入标题的事件（如果不需要，可留空)",
  seed: "种子",
  unique: "不重复",
  import: "导入 config.ini",
};
const box = (page, name) => page.getByLabel(LABELS[name], { exact: true });
const button = (page, name) => page.getByRole("button", { name, exact: true });

// Clicks 生成标题 and waits for the figures, the count of distinct headlines included.
async function generate(page, count) {
  if (count !== undefined) await box(page, "count").fill(String(count));
  await page.evaluate(() => { document.getElementById("figures").textContent = ""; });
  await button(page, "生成标题").click();
  await waitUntil(page, () => document.getElementById("figures").textContent !== "" &&
    !document.getElementById("figures").hasAttribute("aria-busy"));
  return linesOf(await box(page, "result").inputValue());
}

async function setLists(page, p, c, s) {
  await box(page, "prefixes").fill(p);
  await box(page, "connectors").fill(c);
  await box(page, "suffixes").fill(s);
}

function onlyTheFile(page) {
  const others = page.requests.filter((u) => u !== pageUrl && !/^(data|blob):/.test(u));
  assert.deepEqual(others, [], "requests to other addresses");
  assert.deepEqual(page.errors, []);
}

test("first open: the built-in lists, every control by its name, no request", async () => {
  const page = await openPage(browser);
  const counts = [];
  for (const name of ["prefixes", "connectors", "suffixes"]) {
    counts.push(linesOf(await box(page, name).inputValue()).length);
    assert.equal(await box(page, name).evaluate((e) => e.tagName), "TEXTAREA");
  }
  assert.deepEqual(counts, [103, 112, 47]);
  assert.equal(await box(page, "result").evaluate((e) => e.tagName), "TEXTAREA");
  assert.equal(await box(page, "count").inputValue(), "10");
  await page.getByText("更多选项").click();
  for (const name of ["event", "seed", "unique"]) await box(page, name).waitFor({ state: "visible" });
  for (const name of ["生成标题", "还原默认", "导出 config.ini", "下载"]) await button(page, name).waitFor();
  await box(page, "import").waitFor({ state: "attached" });
  assert.match(await page.evaluate(() =>
    document.querySelector("meta[http-equiv='Content-Security-Policy']").content), /connect-src 'none'/);
  onlyTheFile(page);
  await page.context().close();
});

test("generate 10: the result box, the clipboard and the figures", async () => {
  const page = await openPage(browser);
  const lines = await generate(page, 10);
  assert.equal(lines.length, 10);
  const [p, c, s] = ["prefixes", "connectors", "suffixes"];
  const lists = {};
  for (const name of [p, c, s]) lists[name] = new Set(linesOf(await box(page, name).inputValue()));
  for (const line of lines) {
    // The built-in phrases hold no comma: each headline splits into its three phrases.
    const parts = line.split(",");
    assert.equal(parts.length, 3, line);
    assert.ok(lists[p].has(parts[0]) && lists[c].has(parts[1]) && lists[s].has(parts[2]), line);
  }
  const clipboard = await page.evaluate(() => navigator.clipboard.readText());
  assert.equal(clipboard, await box(page, "result").inputValue());
  const figures = await page.locator("#figures").textContent();
  assert.match(figures, /共 10 条标题，其中不同的 \d+ 条；这三个列表一共能组成 542,192 个不同的标题/);
  assert.ok(await button(page, "复制").isHidden());
  onlyTheFile(page);
  await page.context().close();
});

test("a refused clipboard says so, and 复制 hands over the whole result", async () => {
  const page = await openPage(browser, {
    clipboard: false,
    initScript: () => {
      navigator.clipboard.writeText = () => Promise.reject(new DOMException("denied", "NotAllowedError"));
      // What the older copy command put on the clipboard, read after the page's own handler.
      window.addEventListener("copy", (e) => { window.copied = e.clipboardData.getData("text/plain"); });
    },
  });
  // One line more than the box shows: selecting the box would not copy it all.
  const shown = await generate(page, 2001);
  assert.equal(shown.length, 2000);
  assert.match(await page.locator("#clipboard-note").textContent(), /剪贴板/);
  await button(page, "复制").click();
  const copied = linesOf(await page.evaluate(() => window.copied));
  assert.equal(copied.length, 2001);
  assert.deepEqual(copied.slice(0, 2000), shown);
  await page.context().close();
});

test("the count: the window's rule", async () => {
  const page = await openPage(browser);
  const cases = [["１２", 12], ["abc", 0], ["0", 0], ["-3", 0], [" 7x", 7], ["2000", 2000]];
  for (const [text, want] of cases) {
    assert.equal((await generate(page, text)).length, want, `count ${JSON.stringify(text)}`);
    assert.equal(await box(page, "result").evaluate((e) => e.readOnly), false);
    assert.ok(await button(page, "显示全部").isHidden());
  }
  onlyTheFile(page);
  await page.context().close();
});

test("100 000 headlines: the box shows the first 2 000, the clipboard, 复制, 下载 and 显示全部 all", async () => {
  const page = await openPage(browser);
  const shown = await generate(page, "200000");
  const whole = await page.evaluate(() => navigator.clipboard.readText());
  const lines = linesOf(whole);
  assert.equal(lines.length, 100000);
  assert.deepEqual(shown, lines.slice(0, 2000));
  // The part the box shows cannot be edited: what 复制 and 下载 give would not follow it.
  assert.equal(await box(page, "result").evaluate((e) => e.readOnly), true);
  assert.match(await page.locator("#box-note").textContent(), /前 2,000 条.*全部 100,000 条/);
  // The 100 000 were made and counted in pieces, with the progress between them; the distinct
  // ones are counted across the pieces.
  assert.equal(await page.locator("#progress").isHidden(), true);
  assert.equal(await page.locator("#status").textContent(), "");
  const distinct = new Set(lines).size.toLocaleString("en-US");
  assert.match(await page.locator("#figures").textContent(), new RegExp(`共 100,000 条标题，其中不同的 ${distinct} 条`));

  await page.evaluate(() => navigator.clipboard.writeText(""));
  await button(page, "复制").click();
  await waitUntil(page, async () => (await navigator.clipboard.readText()) !== "");
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), whole);
  const [download] = await Promise.all([page.waitForEvent("download"), button(page, "下载").click()]);
  assert.equal(fs.readFileSync(await download.path(), "utf8"), whole);

  await button(page, "显示全部").click();
  await waitUntil(page, () => document.getElementById("show-all").hidden);
  assert.equal(await box(page, "result").inputValue(), whole);
  assert.equal(await box(page, "result").evaluate((e) => e.readOnly), false);
  assert.ok(await page.locator("#box-note").isHidden());
  assert.ok(await button(page, "复制").isHidden());
  onlyTheFile(page);
  await page.context().close();
});

test("options: the seed repeats a batch, 不重复 makes each once, the event replaces 衔接", async () => {
  const page = await openPage(browser);
  await page.getByText("更多选项").click();
  await box(page, "seed").fill("42");
  const first = await generate(page, 50);
  assert.deepEqual(await generate(page, 50), first);
  await box(page, "seed").fill("４３");
  assert.notDeepEqual(await generate(page, 50), first);

  await setLists(page, "a\nb\na", "c", "d\ne");
  await box(page, "unique").check();
  const once = await generate(page, 10);
  assert.deepEqual([...once].sort(), ["a,c,d", "a,c,e", "b,c,d", "b,c,e"]);
  assert.match(await page.locator("#figures").textContent(), /共 4 条标题，其中不同的 4 条；这三个列表一共能组成 4 个/);
  await box(page, "unique").uncheck();

  await box(page, "event").fill("大事件");
  for (const line of await generate(page, 20)) assert.match(line, /^[ab],大事件,[de]$/);
  await box(page, "event").fill("");
  for (const line of await generate(page, 20)) assert.match(line, /^[ab],c,[de]$/);

  await box(page, "seed").fill("-1");
  await button(page, "生成标题").click();
  assert.match(await page.locator("#clipboard-note").textContent(), /种子/);
  await page.context().close();
});

test("remembering: every box and option within half a second, back after a reload", async () => {
  const page = await openPage(browser);
  await page.getByText("更多选项").click();
  await setLists(page, "甲\n乙", "丙", "丁😀");
  await box(page, "count").fill("７");
  await box(page, "event").fill("事件");
  await box(page, "seed").fill("9");
  await box(page, "unique").check();
  await page.waitForTimeout(500);
  const stored = JSON.parse(await page.evaluate(() => localStorage.getItem(window.quillora.storeKey)));
  assert.equal(stored.suffixes, "丁😀");
  assert.equal(stored.unique, true);
  await reload(page);
  const values = {};
  for (const name of ["prefixes", "connectors", "suffixes", "count", "event", "seed"]) {
    values[name] = await box(page, name).inputValue();
  }
  assert.deepEqual(values, { prefixes: "甲\n乙", connectors: "丙", suffixes: "丁😀", count: "７", event: "事件", seed: "9" });
  assert.equal(await box(page, "unique").isChecked(), true);
  assert.ok(await page.locator("#storage-note").isHidden());

  await button(page, "还原默认").click();
  assert.equal(linesOf(await box(page, "prefixes").inputValue()).length, 103);
  assert.equal(linesOf(await box(page, "suffixes").inputValue()).length, 47);
  await reload(page);
  assert.equal(linesOf(await box(page, "connectors").inputValue()).length, 112);
  await page.context().close();
});

test("a damaged or foreign storage entry: the built-in lists and a note", async () => {
  const good = { version: 1, prefixes: "x", connectors: "y", suffixes: "z", count: "1", event: "", seed: "", unique: false, more: false };
  const entries = ["{not json", "null", JSON.stringify({ ...good, version: 2 }), JSON.stringify({ ...good, prefixes: 5 })];
  for (const entry of entries) {
    const page = await openPage(browser, { wait: false });
    await page.evaluate((e) => localStorage.setItem("quillora", e), entry);
    await reload(page);
    assert.equal(linesOf(await box(page, "prefixes").inputValue()).length, 103, entry);
    assert.match(await page.locator("#storage-note").textContent(), /保存的列表无法读取/, entry);
    assert.equal((await generate(page, 2)).length, 2);
    await page.context().close();
  }
});

test("a full or refused storage: a note, and the page goes on", async () => {
  const full = () => {
    Storage.prototype.setItem = () => { throw new DOMException("full", "QuotaExceededError"); };
  };
  const refused = () => {
    Storage.prototype.getItem = () => { throw new DOMException("no", "SecurityError"); };
    Storage.prototype.setItem = () => { throw new DOMException("no", "SecurityError"); };
  };
  for (const [initScript, note] of [[full, /存储空间已满/], [refused, /不允许本页保存/]]) {
    const page = await openPage(browser, { initScript });
    await box(page, "prefixes").fill("甲");
    await page.waitForTimeout(500);
    assert.match(await page.locator("#storage-note").textContent(), note);
    const lines = await generate(page, 3);
    assert.equal(lines.length, 3);
    for (const line of lines) assert.match(line, /^甲,/);
    await page.context().close();
  }
});

test("a phrase made of markup stays text everywhere", async () => {
  const markup = "<img src=x onerror=alert(1)>";
  const page = await openPage(browser);
  let dialogs = 0;
  page.on("dialog", (d) => { dialogs++; d.dismiss(); });
  await setLists(page, markup, markup + "\ue78d", "<b>后</b>");
  const lines = await generate(page, 3);
  assert.deepEqual(lines, Array(3).fill(`${markup},${markup}\ue78d,<b>后</b>`));
  // Half a surrogate pair (a paste can bring one) has no form in any settings file: the export
  // stops and names the phrase.
  await page.evaluate((m) => { document.getElementById("connectors").value = m + "\ud800"; }, markup);
  await button(page, "导出 config.ini").click();
  const note = await page.locator("#file-note").textContent();
  assert.ok(note.includes(`“${markup}\ud800”`), note);
  await box(page, "import").setInputFiles({ name: `${markup}.ini`, mimeType: "text/plain", buffer: Buffer.from("x") });
  await waitUntil(page, () => /不是/.test(document.getElementById("file-note").textContent));
  assert.ok((await page.locator("#file-note").textContent()).includes(`${markup}.ini`));
  await page.getByText("更多选项").click();
  await box(page, "event").fill(markup);
  await generate(page, 1);
  assert.equal(await page.locator("img, b").count(), 0);
  assert.equal(dialogs, 0);
  onlyTheFile(page);
  await page.context().close();
});

test("download: the result as a UTF-8 text file", async () => {
  const page = await openPage(browser);
  await setLists(page, "甲😀", "乙", "丙");
  await generate(page, 2);
  const [download] = await Promise.all([page.waitForEvent("download"), button(page, "下载").click()]);
  assert.match(download.suggestedFilename(), /\.txt$/);
  const bytes = fs.readFileSync(await download.path());
  assert.equal(bytes.toString("utf8"), "甲😀,乙,丙\n甲😀,乙,丙\n");
  await page.context().close();
});

test("a phone's width: nothing scrolls sideways, with the options open; a headline wraps in the box", async () => {
  const page = await openPage(browser, { viewport: { width: 375, height: 812 } });
  await page.getByText("更多选项").click();
  await generate(page, 5);
  const width = await page.evaluate(() => [document.documentElement.scrollWidth, document.body.scrollWidth]);
  assert.ok(width[0] <= 375 && width[1] <= 375, `page is ${width} wide`);
  // A long Chinese headline, and a word longer than the box.
  for (const lists of [["我的天哪这是真的吗", "地铁上看到的暖心一幕让所有人都沉默了", "直接扔掉真是太可惜了"],
    ["x".repeat(200), "c", "d"]]) {
    await setLists(page, ...lists);
    await generate(page, 3);
    const box = await page.locator("#result").evaluate((e) => [e.scrollWidth, e.clientWidth]);
    assert.ok(box[0] <= box[1], `the result box scrolls sideways: ${box} (${lists[0]})`);
  }
  await page.context().close();
});

test("the keyboard alone reaches and uses every control", async () => {
  const page = await openPage(browser);
  const reached = new Set();
  for (let i = 0; i < 36; i++) {
    await page.keyboard.press("Tab");
    const name = await page.evaluate(() => {
      const e = document.activeElement;
      return e.id || e.tagName.toLowerCase();
    });
    reached.add(name);
    if (name === "summary") await page.keyboard.press("Enter"); // opens 更多选项
  }
  for (const id of ["prefixes", "connectors", "suffixes", "summary", "event", "seed", "unique",
    "min-chars", "max-chars", "separator", "count",
    "generate", "restore", "result", "import", "export"]) {
    assert.ok(reached.has(id), `Tab never reaches ${id}: ${[...reached]}`);
  }
  await box(page, "count").focus();
  await page.keyboard.press("Control+A");
  await page.keyboard.type("4");
  await page.keyboard.press("Tab");
  await page.keyboard.press("Enter");
  await waitUntil(page, () => document.getElementById("figures").textContent !== "");
  assert.equal(linesOf(await box(page, "result").inputValue()).length, 4);
  await page.context().close();
});

test("axe: no serious or critical violation, on a desktop and on a phone", async () => {
  const axe = fs.readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");
  for (const viewport of [{ width: 1280, height: 800 }, { width: 375, height: 812 }]) {
    const context = await browser.newContext({ viewport, bypassCSP: true });
    const page = await openPage(browser, { context });
    await page.getByText("更多选项").click();
    // The chart with both limits marked, and a note by a limit box.
    await page.getByLabel("最少字数", { exact: true }).fill("16");
    await page.getByLabel("最多字数", { exact: true }).fill("30");
    await waitUntil(page, () => document.querySelectorAll("#chart-plot .mark").length === 2);
    // A result larger than the box shows: the read-only box, its note and 显示全部.
    await generate(page, 2001);
    await page.getByLabel("最多字数", { exact: true }).fill("3０x");
    await page.evaluate(axe);
    const violations = await page.evaluate(async () => (await window.axe.run()).violations
      .filter((v) => v.impact === "serious" || v.impact === "critical")
      .map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(" ")}`));
    assert.deepEqual(violations, []);
    await context.close();
  }
});
