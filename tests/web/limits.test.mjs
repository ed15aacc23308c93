// Length limits, the separator and the chart of headline lengths on the page.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { launch, openPage, reload, linesOf, setBoxes, waitUntil } from "./harness.mjs";

let browser;
before(async () => { browser = await launch(); });
after(() => browser.close());

const box = (page, label) => page.getByLabel(label, { exact: true });
const button = (page, name) => page.getByRole("button", { name, exact: true });

// Headlines of 5, 7, 9 and 11 characters with ",": a/bbb + c + d/eeeee.
const SMALL = { prefixes: "a\nbbb", connectors: "c", suffixes: "d\neeeee" };

async function openWithOptions(viewport) {
  const page = await openPage(browser, viewport ? { viewport } : {});
  await page.getByText("更多选项").click();
  return page;
}

// Clicks 生成标题 and waits until the figures (with the count of distinct headlines) or a note
// says what happened.
async function generate(page) {
  await page.evaluate(() => {
    for (const id of ["figures", "fit-note", "clipboard-note"]) document.getElementById(id).textContent = "";
  });
  await button(page, "生成标题").click();
  await waitUntil(page, () => ["figures", "fit-note", "clipboard-note"]
    .some((id) => document.getElementById(id).textContent !== "") &&
    !document.getElementById("figures").hasAttribute("aria-busy"));
  return linesOf(await box(page, "结果").inputValue());
}

// Draws the chart now instead of after the pause that typing waits for.
async function chartOf(page) {
  await box(page, "分隔符").dispatchEvent("input");
  await waitUntil(page, () => document.getElementById("chart-summary").dataset.drawn === "1");
  return page.evaluate(() => ({
    bars: [...document.querySelectorAll("#chart-plot .bar")].map((b) =>
      ({ from: +b.dataset.from, to: +b.dataset.to, total: +b.dataset.total, kept: +b.dataset.kept, cls: b.className })),
    marks: [...document.querySelectorAll("#chart-plot .mark")].map((m) => m.textContent),
    summary: document.getElementById("chart-summary").textContent,
    name: document.getElementById("chart-plot").getAttribute("aria-labelledby")
      .split(" ").map((id) => document.getElementById(id).textContent).join(" "),
  }));
}

async function setChartInputs(page, values) {
  await page.evaluate(() => { document.getElementById("chart-summary").dataset.drawn = ""; });
  await setBoxes(page, values);
}

test("limits: found by their labels, bad values noted by the box and refused, good ones kept", async () => {
  const page = await openWithOptions();
  await setBoxes(page, SMALL);
  const min = box(page, "最少字数"), max = box(page, "最多字数");
  const cases = [
    ["abc", "", "最少字数要是"], ["-1", "", "最少字数要是"], ["1.5", "", "最少字数要是"],
    ["", "100001", "最多字数要是"], ["", "9 9", "最多字数要是"], ["8", "７", "小于最少字数"],
  ];
  for (const [lo, hi, note] of cases) {
    await min.fill(lo);
    await max.fill(hi);
    const noted = await page.locator(".field-note:not([hidden])").allTextContents();
    assert.equal(noted.length, 1, `${lo}/${hi}: ${noted}`);
    assert.ok(noted[0].includes(note), `${lo}/${hi}: ${noted}`);
    await box(page, "结果").fill("before");
    await generate(page);
    assert.match(await page.locator("#clipboard-note").textContent(), /字数限制有误/);
    assert.equal(await box(page, "结果").inputValue(), "before", `${lo}/${hi} generated`);
  }
  // The ends of the range, and equal limits: no note.
  for (const [lo, hi] of [["0", "100000"], ["１０００００", ""], ["9", "9"]]) {
    await min.fill(lo);
    await max.fill(hi);
    assert.equal(await page.locator(".field-note:not([hidden])").count(), 0, `${lo}/${hi}`);
  }
  assert.deepEqual([...new Set(await generate(page))], ["a,c,eeeee"], "9 to 9");
  // Full-width digits, spaces around, the limits at the lengths themselves: kept.
  await min.fill(" ７ ");
  await max.fill("9");
  assert.equal(await page.locator(".field-note:not([hidden])").count(), 0);
  await box(page, "标题数：").fill("200");
  const lines = await generate(page);
  assert.equal(lines.length, 200);
  assert.deepEqual([...new Set(lines)].sort(), ["a,c,eeeee", "bbb,c,d"]);
  assert.match(await page.locator("#figures").textContent(), /一共能组成 4 个不同的标题，其中 2 个符合字数限制。/);
  await page.context().close();
});

test("nothing fits: the note names the shortest and the longest, nothing in the box or on the clipboard", async () => {
  const page = await openWithOptions();
  await setBoxes(page, { ...SMALL, "max-chars": "4" });
  await page.evaluate(() => navigator.clipboard.writeText("untouched"));
  await box(page, "结果").fill("old");
  assert.deepEqual(await generate(page), []);
  const note = await page.locator("#fit-note").textContent();
  assert.match(note, /最短 5 字，最长 11 字/);
  assert.equal(await page.locator("#figures").textContent(), "");
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), "untouched");
  assert.ok(await button(page, "下载").isDisabled());
  // Moving the limit makes headlines again, and the note goes.
  await setBoxes(page, { "max-chars": "5" });
  assert.deepEqual(await generate(page), Array(10).fill("a,c,d"));
  assert.ok(await page.locator("#fit-note").isHidden());
  await page.context().close();
});

test("the separator joins the parts and counts in the length", async () => {
  const page = await openWithOptions();
  await setBoxes(page, { ...SMALL, count: "50" });
  const cases = [["，", "a，c，d", 5], ["", "acd", 3], [" | ", "a | c | d", 9]];
  for (const [separator, shortestLine, shortest] of cases) {
    await setBoxes(page, { separator, "max-chars": String(shortest) });
    assert.deepEqual([...new Set(await generate(page))], [shortestLine], JSON.stringify(separator));
  }
  await page.context().close();
});

test("the chart: a bar per length, the part a limit cuts, a mark at each limit, a summary", async () => {
  const page = await openWithOptions({ width: 375, height: 812 });
  await setChartInputs(page, SMALL);
  let chart = await chartOf(page);
  assert.deepEqual(chart.bars.map((b) => [b.from, b.total]), [[5, 1], [6, 0], [7, 1], [8, 0], [9, 1], [10, 0], [11, 1]]);
  assert.deepEqual(chart.marks, []);
  assert.ok(chart.bars.every((b) => b.kept === b.total && !/cut/.test(b.cls)));
  assert.match(chart.summary, /^最短 5 字，中位 \d+ 字，最长 11 字（按 4 种短语组合）$/);
  assert.ok(chart.name.startsWith("字数分布 最短 5 字"), chart.name);

  await setChartInputs(page, { "min-chars": "６", "max-chars": "9" });
  chart = await chartOf(page);
  const cut = chart.bars.filter((b) => b.total > 0 && b.kept === 0).map((b) => b.from);
  assert.deepEqual(cut, [5, 11]);
  assert.ok(chart.bars.filter((b) => cut.includes(b.from)).every((b) => /cut/.test(b.cls)));
  assert.deepEqual(chart.marks, ["最少 6", "最多 9"]);
  assert.match(chart.summary, /；限制内 50%/);

  // Limits beyond every length: marks at the ends, with labels that stay on the page; a wrong
  // limit beside a good one: the good one is marked.
  for (const [min, max, marks, share] of [["", "500", ["最多 500"], "100%"], ["500", "", ["最少 500"], "0%"],
    ["0", "0", ["最多 0"], "0%"], ["６", "9x", ["最少 6"], "75%"]]) {
    await setChartInputs(page, { "min-chars": min, "max-chars": max });
    chart = await chartOf(page);
    assert.deepEqual(chart.marks, marks);
    assert.ok(chart.summary.includes(`；限制内 ${share}`), chart.summary);
    const width = await page.evaluate(() => document.documentElement.scrollWidth);
    assert.ok(width <= 375, `page is ${width} wide with ${marks}`);
  }
  // A share above none and below all never shows as 0% or 100%: one choice of 2 000 is 5
  // characters long, the others 6.
  await setChartInputs(page, { prefixes: ["x", ...Array(1999).fill("yy")].join("\n"),
    connectors: "c", suffixes: "d", "min-chars": "", "max-chars": "5" });
  chart = await chartOf(page);
  assert.ok(chart.summary.includes("；限制内 <0.1%"), chart.summary);
  await setChartInputs(page, { "min-chars": "6", "max-chars": "" });
  chart = await chartOf(page);
  assert.ok(chart.summary.includes("；限制内 >99.9%"), chart.summary);
  await page.context().close();
});

test("the chart: many lengths share bars; it follows typing after a pause", async () => {
  const page = await openWithOptions();
  // Prefixes of 1 to 300 characters: 300 lengths, in ranges of 8.
  const prefixes = Array.from({ length: 300 }, (_, i) => "字".repeat(i + 1)).join("\n");
  await setChartInputs(page, { prefixes, connectors: "c", suffixes: "d", "max-chars": "100" });
  const chart = await chartOf(page);
  assert.ok(chart.bars.length <= 40 && chart.bars.length >= 20, `${chart.bars.length} bars`);
  assert.equal(chart.bars.reduce((n, b) => n + b.total, 0), 300);
  const partly = chart.bars.filter((b) => b.kept > 0 && b.kept < b.total);
  assert.ok(partly.length <= 1 && chart.bars.every((b) => b.to - b.from === chart.bars[0].to - chart.bars[0].from));
  assert.equal(chart.bars.reduce((n, b) => n + b.kept, 0), 100 - 4);
  assert.match(chart.summary, /^最短 5 字，中位 \d+ 字，最长 304 字；限制内 32%/);

  await box(page, "最多字数").fill("");
  await box(page, "最多字数").type("12");
  await waitUntil(page, () => /；限制内 3%/.test(document.getElementById("chart-summary").textContent), 5000);
  await page.context().close();
});

test("a phrase made of markup stays text in the chart and the notes", async () => {
  const markup = "<img src=x onerror=alert(1)>";
  const page = await openWithOptions();
  let dialogs = 0;
  page.on("dialog", (d) => { dialogs++; d.dismiss(); });
  await setChartInputs(page, { prefixes: markup, connectors: markup, suffixes: markup, separator: markup, "max-chars": "1" });
  const chart = await chartOf(page);
  assert.match(chart.summary, /^最短 140 字/);
  await generate(page);
  assert.match(await page.locator("#fit-note").textContent(), /最短 140 字/);
  await setBoxes(page, { "max-chars": "" });
  assert.deepEqual(await generate(page), Array(10).fill(markup.repeat(5)));
  assert.equal(await page.locator("img").count(), 0);
  assert.equal(dialogs, 0);
  await page.context().close();
});

test("remembering the limits and the separator; an entry saved before they existed still loads", async () => {
  const page = await openWithOptions();
  await box(page, "最少字数").fill("10");
  await box(page, "最多字数").fill("３０");
  await box(page, "分隔符").fill("");
  await page.waitForTimeout(500);
  await reload(page);
  assert.deepEqual([await box(page, "最少字数").inputValue(), await box(page, "最多字数").inputValue(),
    await box(page, "分隔符").inputValue()], ["10", "３０", ""]);

  await page.waitForTimeout(500); // the save that follows reopening the options
  const old = { version: 1, prefixes: "x", connectors: "y", suffixes: "z", count: "2", event: "", seed: "", unique: false, more: false };
  await page.evaluate((e) => localStorage.setItem(window.quillora.storeKey, e), JSON.stringify(old));
  await reload(page);
  assert.ok(await page.locator("#storage-note").isHidden());
  assert.deepEqual(await generate(page), ["x,y,z", "x,y,z"]);
  await page.context().close();
});
