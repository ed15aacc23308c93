// The page in headless Chromium: its size, open to ready, and click to result for 10 000 and
// 100 000 headlines with the longest task the main thread ran meanwhile, typing into a list of
// 50 000 lines, and the chart of headline lengths of such a list.
//   node bench/web/page_bench.mjs        (after: cmake --preset web && cmake --build --preset web)
import fs from "node:fs";
import { launch, openPage, pagePath } from "../../tests/web/harness.mjs";

const RUNS = Number(process.env.QUILLORA_BENCH_RUNS || 5);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const ms = (x) => `${x.toFixed(1)} ms`;

const size = fs.statSync(pagePath).size;
console.log(`quillora.html: ${size} bytes (${(size / 1048576).toFixed(3)} MiB; goal under 1 MiB)`);

const browser = await launch();

// Open to ready: from the start of navigation to the page marking itself ready (lists shown,
// button usable), read from the page's own clock, in a fresh context each time.
const ready = [];
for (let i = 0; i < RUNS; i++) {
  const context = await browser.newContext();
  const page = await openPage(browser, { context, clipboard: false, initScript: () => {
    new MutationObserver((_, observer) => {
      if (document.body && document.body.dataset.ready === "1") {
        window.__ready = performance.now();
        observer.disconnect();
      }
    }).observe(document, { subtree: true, attributes: true, attributeFilter: ["data-ready"] });
  } });
  ready.push(await page.evaluate(() => window.__ready));
  await context.close();
}
console.log(`open to ready: median ${ms(median(ready))} of ${RUNS} (${ready.map((x) => x.toFixed(0)).join(", ")})`);

// Click to result: from the click to the frame after the result box holds the headlines.
const page = await openPage(browser, { initScript: () => {
  window.__longTasks = [];
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) window.__longTasks.push({ start: e.startTime, duration: e.duration });
  }).observe({ type: "longtask", buffered: true });
} });
for (const count of [10000, 100000]) {
  const times = [], longest = [], rest = [];
  for (let i = 0; i < RUNS; i++) {
    const r = await page.evaluate(async (n) => {
      const figures = document.getElementById("figures");
      figures.textContent = "";
      document.getElementById("count").value = String(n);
      const frame = () => new Promise((res) => requestAnimationFrame(() => setTimeout(res, 0)));
      await frame();
      const done = new Promise((res) => new MutationObserver((_, o) => { o.disconnect(); res(); })
        .observe(figures, { childList: true, characterData: true, subtree: true }));
      const t0 = performance.now();
      document.getElementById("generate").click();
      await done;
      await frame();
      const t1 = performance.now();
      await new Promise((res) => setTimeout(res, 50)); // let the observer report the last task
      const tasks = window.__longTasks.filter((t) => t.start + t.duration >= t0 && t.start <= t1);
      // The tasks that made and counted the headlines, before the page started filling the box
      // (it marks that moment): filling the box is laid out by the browser in one go.
      const fill = performance.getEntriesByName("quillora:fill").map((m) => m.startTime).find((s) => s >= t0);
      const before = fill === undefined ? null : tasks.filter((t) => t.start + t.duration <= fill);
      performance.clearMarks("quillora:fill");
      const lines = document.getElementById("result").value.split("\n").length - 1;
      return { time: t1 - t0, longest: Math.max(0, ...tasks.map((t) => t.duration)),
        rest: before && Math.max(0, ...before.map((t) => t.duration)), lines };
    }, count);
    if (r.lines !== count) throw new Error(`made ${r.lines} headlines, not ${count}`);
    times.push(r.time);
    longest.push(r.longest);
    rest.push(r.rest);
  }
  console.log(`click to result, ${count} headlines: median ${ms(median(times))}; longest main-thread task ` +
    `median ${ms(median(longest))}, worst ${ms(Math.max(...longest))}; before filling the box ` +
    (rest.includes(null) ? "(not marked by this page)" : `median ${ms(median(rest))}, worst ${ms(Math.max(...rest))}`) +
    ` (${RUNS} runs)`);
}
// Typing into a list of 50 000 lines: from each key to the frame that shows it, and the
// longest task meanwhile (saving included: it follows a pause in the typing).
{
  const big = Array.from({ length: 50000 }, (_, i) => `第${i}行的短语`).join("\n");
  await page.evaluate((t) => {
    document.getElementById("result").value = "";
    const box = document.getElementById("prefixes");
    box.value = t;
    box.focus();
    box.setSelectionRange(0, 0);
  }, big);
  await page.evaluate(() => new Promise((r) => setTimeout(r, 500)));
  await page.evaluate(() => {
    window.__keyDelays = [];
    document.getElementById("prefixes").addEventListener("input", () => {
      const t = performance.now();
      requestAnimationFrame(() => setTimeout(() => window.__keyDelays.push(performance.now() - t), 0));
    });
    window.__typingStart = performance.now();
  });
  for (const ch of "新的短语在这里输入完毕abc") await page.keyboard.type(ch, { delay: 50 });
  await page.waitForTimeout(800); // the save that follows the pause
  const typing = await page.evaluate(() => ({
    delays: window.__keyDelays,
    longest: Math.max(0, ...window.__longTasks.filter((t) => t.start >= window.__typingStart).map((t) => t.duration)),
    saved: JSON.parse(localStorage.getItem("quillora")).prefixes.startsWith("新的短语在这里输入完毕abc"),
  }));
  console.log(`typing into a 50 000-line list: key to frame median ${ms(median(typing.delays))}, ` +
    `worst ${ms(Math.max(...typing.delays))} (${typing.delays.length} keys); longest main-thread task ` +
    `${ms(typing.longest)}; saved afterwards: ${typing.saved}`);
}
// The chart of headline lengths with the options open: a limit changed while the prefixes hold
// 50 000 lines; the longest main-thread task from the change until the chart is drawn (the
// lists are read once, after the pause that typing waits for).
{
  const chart = await page.evaluate(async () => {
    document.getElementById("more").open = true;
    await new Promise((r) => setTimeout(r, 1000));
    const summary = document.getElementById("chart-summary");
    const box = document.getElementById("max-chars");
    const longest = [];
    for (let i = 0; i < 5; i++) {
      summary.dataset.drawn = "";
      const t0 = performance.now();
      box.value = String(20 + i);
      box.dispatchEvent(new Event("input"));
      while (summary.dataset.drawn !== "1") await new Promise((r) => setTimeout(r, 5));
      await new Promise((r) => setTimeout(r, 50));
      longest.push(Math.max(0, ...window.__longTasks.filter((t) => t.start >= t0).map((t) => t.duration)));
    }
    return { longest, bars: document.querySelectorAll("#chart-plot .bar").length };
  });
  console.log(`chart of a 50 000-line list after a limit changes: longest main-thread task median ` +
    `${ms(median(chart.longest))}, worst ${ms(Math.max(...chart.longest))} (5 changes; 0 = none over 50 ms; ` +
    `${chart.bars} bars)`);
}
await browser.close();
