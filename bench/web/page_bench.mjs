// The page in headless Chromium: its size, open to ready, and click to result for 10 000 and
// 100 000 headlines with the longest the page went without painting meanwhile, typing into a
// list of 50 000 lines, the chart of headline lengths of such a list, a click on lists whose
// texts coincide, where counting the distinct headlines takes seconds, and importing a settings
// file of 1.9 MB and one of 60 MB.
//   node bench/web/page_bench.mjs        (after: cmake --preset web && cmake --build --preset web)
//   QUILLORA_HTML=other/quillora.html node bench/web/page_bench.mjs    (another build of the page)
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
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

// Click to result: from the click to the frame after the figures appear, with the longest task
// the main thread ran meanwhile. Beside it, in the same run, 显示全部 on the 100 000: the box
// given every line at once, which is what the box would cost if it always took everything.
const page = await openPage(browser, { initScript: () => {
  window.__longTasks = [];
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) window.__longTasks.push({ start: e.startTime, duration: e.duration });
  }).observe({ type: "longtask", buffered: true });
  // Every frame's time: a long gap between two frames is a page that cannot paint or answer,
  // whichever work held it (the long-task entries leave out some of the browser's own layout).
  window.__frames = [];
  const tick = (t) => { window.__frames.push(t); requestAnimationFrame(tick); };
  requestAnimationFrame(tick);
  // The longest task reported between a and b (0: none over 50 ms), and the longest the page
  // went without a frame, or ran one task, then.
  window.__longestTask = (a, b) => Math.max(0, ...window.__longTasks
    .filter((t) => t.start + t.duration >= a && t.start <= b).map((t) => t.duration));
  window.__stall = (a, b) => {
    const f = window.__frames.filter((t) => t >= a && t <= b + 50);
    let gap = f.length ? f[0] - a : b - a;
    for (let i = 1; i < f.length; i++) gap = Math.max(gap, f[i] - f[i - 1]);
    return Math.max(gap, window.__longestTask(a, b));
  };
} });
const clickLongest = {}, showAllLongest = [], showAllTimes = [];
for (const count of [10000, 100000]) {
  const times = [], longest = [], tasks = [];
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
      const r = { time: t1 - t0, longest: window.__stall(t0, t1), task: window.__longestTask(t0, t1),
        made: Number(/共 ([\d,]+) 条标题/.exec(figures.textContent)[1].replace(/,/g, "")),
        whole: (await navigator.clipboard.readText()).split("\n").length - 1,
        boxLines: document.getElementById("result").value.split("\n").length - 1 };
      const showAll = document.getElementById("show-all");
      if (!showAll.hidden && n === 100000) {
        const s0 = performance.now();
        showAll.click();
        while (!showAll.hidden) await new Promise((res) => setTimeout(res, 5));
        await frame();
        const s1 = performance.now();
        await new Promise((res) => setTimeout(res, 50));
        r.showAll = { time: s1 - s0, longest: window.__stall(s0, s1),
          boxLines: document.getElementById("result").value.split("\n").length - 1 };
        // A batch of none empties the box, outside the time measured, so that every run
        // starts as the first does.
        figures.textContent = "";
        document.getElementById("count").value = "0";
        document.getElementById("generate").click();
        while (figures.textContent === "") await new Promise((res) => setTimeout(res, 5));
      }
      return r;
    }, count);
    if (r.made !== count || r.whole !== count) throw new Error(`made ${r.made} (${r.whole} copied), not ${count}`);
    if (r.showAll && r.showAll.boxLines !== count) throw new Error(`显示全部 showed ${r.showAll.boxLines}`);
    times.push(r.time);
    longest.push(r.longest);
    tasks.push(r.task);
    if (r.showAll) { showAllLongest.push(r.showAll.longest); showAllTimes.push(r.showAll.time); }
    if (i === 0) console.log(`  ${count} headlines: the box shows ${r.boxLines} lines, the clipboard holds ${r.whole}`);
  }
  clickLongest[count] = median(longest);
  console.log(`click to result, ${count} headlines: median ${ms(median(times))}; longest without painting ` +
    `median ${ms(median(longest))}, worst ${ms(Math.max(...longest))}; longest task median ` +
    `${ms(median(tasks))}, worst ${ms(Math.max(...tasks))} (${RUNS} runs)`);
}
if (showAllLongest.length) {
  console.log(`显示全部, 100000 headlines into the box: longest without painting median ` +
    `${ms(median(showAllLongest))} (click to box filled: ${showAllTimes.map((t) => t.toFixed(0)).join(", ")} ms); ratio to the click's ` +
    `${(median(showAllLongest) / clickLongest[100000]).toFixed(1)}`);
}
// Typing into a list of 50 000 lines: from each key to the frame that shows it, and the
// longest the page went without painting meanwhile (saving included: it follows a pause in the
// typing). Beside it, the same keys in a bare text area of the same lines and styles, on a page
// with no script of ours: what the browser itself costs.
const TYPED = "新的短语在这里输入完毕abcdefg";
const big = Array.from({ length: 50000 }, (_, i) => `第${i}行的短语`).join("\n");
async function typeInto(target, id) {
  await target.evaluate(([t, boxId]) => {
    const box = document.getElementById(boxId);
    box.value = t;
    box.focus();
    box.setSelectionRange(0, 0);
  }, [big, id]);
  await target.evaluate(() => new Promise((r) => setTimeout(r, 500)));
  await target.evaluate((boxId) => {
    window.__keyDelays = [];
    document.getElementById(boxId).addEventListener("input", () => {
      const t = performance.now();
      requestAnimationFrame(() => setTimeout(() => window.__keyDelays.push(performance.now() - t), 0));
    });
    window.__typingStart = performance.now();
  }, id);
  for (const ch of TYPED) await target.keyboard.type(ch, { delay: 50 });
  await target.waitForTimeout(800); // the save that follows the pause
  return target.evaluate(() => window.__keyDelays);
}
{
  await page.evaluate(() => { document.getElementById("result").value = ""; });
  const delays = await typeInto(page, "prefixes");
  const typing = await page.evaluate((typed) => ({
    longest: window.__stall(window.__typingStart, performance.now() - 50),
    saved: JSON.parse(localStorage.getItem(window.quillora.storeKey || "quillora")).prefixes.startsWith(typed),
  }), TYPED);
  const bare = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  const css = fs.readFileSync(new URL("../../web/page.css", import.meta.url), "utf8");
  await bare.setContent(`<!doctype html><html lang="zh-CN"><style>${css}</style><body><div class="list">` +
    `<textarea id="box" spellcheck="false" wrap="off" rows="10"></textarea></div></body></html>`);
  const bareDelays = await typeInto(bare, "box");
  await bare.close();
  console.log(`typing into a 50 000-line list: key to frame median ${ms(median(delays))}, ` +
    `worst ${ms(Math.max(...delays))} (${delays.length} keys); longest without painting ` +
    `${ms(typing.longest)}; saved afterwards: ${typing.saved}`);
  console.log(`  the same keys in a bare text area: median ${ms(median(bareDelays))}, worst ` +
    `${ms(Math.max(...bareDelays))}; ratio page/bare: median ${(median(delays) / median(bareDelays)).toFixed(2)}, ` +
    `worst ${(Math.max(...delays) / Math.max(...bareDelays)).toFixed(2)}`);
}
// The chart of headline lengths with the options open: a limit changed while the prefixes hold
// 50 000 lines; the longest the page went without painting from the change until the chart is
// drawn (the lists are read once, after the pause that typing waits for).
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
      longest.push(window.__stall(t0, performance.now() - 50));
    }
    return { longest, bars: document.querySelectorAll("#chart-plot .bar").length };
  });
  console.log(`chart of a 50 000-line list after a limit changes: longest without painting median ` +
    `${ms(median(chart.longest))}, worst ${ms(Math.max(...chart.longest))} (5 changes; ` +
    `${chart.bars} bars)`);
}
// A click for 10 headlines on lists whose texts coincide ("震撼" and "震撼,必看" beside "必看"
// and "必看,快", 11 000 lines each): from the click to the headlines, to the count of distinct
// headlines (its bounds: the walk reaches its bound), and the longest the page went without
// painting until then.
{
  const many = (tag) => Array.from({ length: 11000 }, (_, i) => `${tag}${i}`).join("\n");
  await page.evaluate((lists) => {
    document.getElementById("more").open = false;
    for (const [id, text] of Object.entries(lists)) document.getElementById(id).value = text;
    document.getElementById("count").value = "10";
  }, { prefixes: "震撼\n震撼,必看\n" + many("前"), connectors: "必看\n必看,快\n" + many("衔"), suffixes: many("后") });
  const runs = [];
  for (let i = 0; i < Math.min(RUNS, 3); i++) {
    runs.push(await page.evaluate(async () => {
      const figures = document.getElementById("figures");
      figures.textContent = "";
      await new Promise((r) => setTimeout(r, 200));
      const t0 = performance.now();
      document.getElementById("generate").click();
      let shown = 0;
      while (figures.textContent === "" || figures.hasAttribute("aria-busy")) {
        if (!shown && figures.textContent !== "") shown = performance.now();
        await new Promise((r) => setTimeout(r, 5));
      }
      const t1 = performance.now();
      await new Promise((r) => setTimeout(r, 100));
      return { shown: (shown || t1) - t0, counted: t1 - t0, longest: window.__stall(t0, t1) };
    }));
  }
  const m = (key) => ms(median(runs.map((r) => r[key])));
  console.log(`click on lists whose texts coincide, 10 headlines: headlines shown after ${m("shown")}, ` +
    `counted after ${m("counted")}; longest without painting ${m("longest")}, worst ` +
    `${ms(Math.max(...runs.map((r) => r.longest)))} (${runs.length} runs, medians)`);
}
// Importing config.ini: from choosing the file to the frame after the note that says it is done
// (or refused), and the longest the page went without painting meanwhile; a file of three lists of 37 000
// lines (1.9 MB), and one of 60 MB, which is given at most 20 s.
{
  const header = execFileSync("iconv", ["-f", "UTF-8", "-t", "CP936"], { input: "[编辑框]\r\n编辑框_前缀=" });
  const lines = (tag, n) => Array.from({ length: n }, (_, i) => `${tag}${i}`).join("><br><");
  const files = [
    Buffer.concat([header, Buffer.from(lines("prefix", 37000) + "\r\n"), execFileSync("iconv",
      ["-f", "UTF-8", "-t", "CP936"], { input: `编辑框_衔接=${lines("connector", 37000)}\r\n` +
        `编辑框_后缀=${lines("suffix", 37000)}\r\n`, maxBuffer: 1 << 24 })]),
    Buffer.concat([header, Buffer.from(lines("phrase", 3300000))]),
  ];
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "quillora-bench-"));
  for (const bytes of files) {
    // Playwright hands over larger files by their path.
    const file = path.join(dir, "config.ini");
    fs.writeFileSync(file, bytes);
    const context = await browser.newContext();
    const importer = await openPage(browser, { context, clipboard: false });
    await importer.evaluate(() => {
      window.__frames = [];
      const tick = (t) => { window.__frames.push(t); requestAnimationFrame(tick); };
      requestAnimationFrame(tick);
      document.getElementById("file-note").textContent = "";
    });
    const t0 = await importer.evaluate(() => performance.now());
    const started = Date.now();
    await importer.locator("#import").setInputFiles(file);
    let said = null;
    while (Date.now() - started < 20000) {
      // Done once the note says so and a frame after it is painted: the boxes are laid out.
      said = await Promise.race([importer.evaluate(async () => {
        const note = document.getElementById("file-note");
        if (!/^(已导入|“)/.test(note.textContent) || note.hasAttribute("aria-busy")) return null;
        const t = await new Promise((r) => requestAnimationFrame(() => setTimeout(() => r(performance.now()), 0)));
        return { note: note.textContent.slice(0, 40), t };
      }), new Promise((r) => setTimeout(() => r(null), 2000))]);
      if (said) break;
      await new Promise((r) => setTimeout(r, 20));
    }
    if (said) {
      const longest = await importer.evaluate(([a, b]) => {
        const f = window.__frames.filter((t) => t >= a && t <= b + 50);
        let gap = f.length ? f[0] - a : b - a;
        for (let i = 1; i < f.length; i++) gap = Math.max(gap, f[i] - f[i - 1]);
        return gap;
      }, [t0, said.t]);
      console.log(`import of a ${(bytes.length / 1048576).toFixed(1)} MB config.ini: "${said.note}…" after ` +
        `${ms(said.t - t0)}; longest without painting ${ms(longest)}`);
    } else {
      console.log(`import of a ${(bytes.length / 1048576).toFixed(1)} MB config.ini: not done after 20 s`);
    }
    await context.close();
  }
  fs.rmSync(dir, { recursive: true });
}
await browser.close();
