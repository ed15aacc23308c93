// The page: the boxes, remembering them, the length limits and their chart, the batch in
// pieces, the clipboard, the settings file.
// Every text that comes from a list or a file reaches the page as text (textContent, value),
// never as markup.
(function () {
  "use strict";
  if (typeof document === "undefined") return; // the same script in the page's worker

  const STORE_VERSION = 1;
  const SAVE_DELAY_MS = 300;
  const CHART_DELAY_MS = 400; // the chart reads the lists once typing pauses this long
  const MAX_LIMIT = 100000;
  const MAX_BARS = 40; // more lengths than this share bars
  // The result box shows at most this many headlines, and this many characters. A browser lays
  // out every line of a text area at once, whether it is scrolled into view or not (a second or
  // more for 100 000 lines, or for a few headlines of a million characters), and the page would
  // freeze; a larger result stays whole for 复制, 下载 and the clipboard, and 显示全部 puts all
  // of it into the box when asked.
  const BOX_LINES = 2000;
  const BOX_CHARS = 200000;
  // The largest settings file 导入 takes: about 100 000 lines of ten characters in all. A text
  // box lays out every line of a list at once, about a second for 50 000 lines, at every change;
  // lists much longer are not edited in a text box (the window takes them, the page refuses).
  const IMPORT_MAX_BYTES = 2 * 1048576;

  const $ = (id) => document.getElementById(id);
  const boxes = {
    prefixes: $("prefixes"),
    connectors: $("connectors"),
    suffixes: $("suffixes"),
    count: $("count"),
    event: $("event"),
    seed: $("seed"),
    minChars: $("min-chars"),
    maxChars: $("max-chars"),
    separator: $("separator"),
  };
  // Saved by every version of the page; the others came later and may be missing.
  const REQUIRED = ["prefixes", "connectors", "suffixes", "count", "event", "seed"];
  const unique = $("unique");
  const more = $("more");
  const result = $("result");
  let engine = null;
  let defaults = null;
  let saveTimer = 0;
  let running = false;
  let chartTimer = 0;
  let wholeResult = null; // the whole result while the box shows only its beginning
  let clipboardOk = true;
  // The values of the settings file imported last that hold a lone LF or CR between lines, as
  // the window's boxes hold them: a text area shows every line break alike, and the export
  // gives them back where the lines are unchanged.
  let windowTexts = {};

  function show(id, text) {
    const note = $(id);
    note.textContent = text || "";
    note.hidden = !text;
  }

  // ---- Remembering ---------------------------------------------------------------------
  //
  // The boxes and options are kept in the browser's storage under a key of this file's own
  // path, so that a copy of the page elsewhere (another folder, the download beside the zip's
  // copy: every file:// page shares one storage) keeps its own lists. Every tab of this file
  // hears the others' saves (the storage event) and takes what changed there into the boxes it
  // has not changed itself; each value carries the time it was changed, so that two tabs that
  // save at once keep the newer of each and end up showing the same.

  // What the page saved before copies had keys of their own: read when this file has none yet.
  const SHARED_KEY = "quillora";
  const storeKey = `${SHARED_KEY}:${location.pathname}`;
  // The remembered values, each read and written through the same pair.
  const fields = {};
  for (const [name, box] of Object.entries(boxes)) {
    fields[name] = { get: () => box.value, set: (v) => { box.value = v; }, type: "string" };
  }
  fields.unique = { get: () => unique.checked, set: (v) => { unique.checked = v; }, type: "boolean" };
  // The imported lists' lone line breaks (see windowTexts), as JSON.
  fields.windowTexts = {
    get: () => JSON.stringify(windowTexts),
    set: (v) => { windowTexts = parseWindowTexts(v); },
    type: "string",
  };
  // Each field as this tab last saved or took it from the storage: { value, stamp }.
  const synced = {};

  function parseWindowTexts(text) {
    try {
      const texts = JSON.parse(text);
      if (!texts || typeof texts !== "object") return {};
      return Object.fromEntries(Object.entries(texts)
        .filter(([name, value]) => name in boxes && typeof value === "string"));
    } catch (e) {
      return {};
    }
  }

  function changedHere(name) {
    return !synced[name] || fields[name].get() !== synced[name].value;
  }

  function currentState() {
    const state = { version: STORE_VERSION, more: more.open, stamps: {} };
    const now = Date.now();
    for (const name of Object.keys(fields)) {
      state[name] = fields[name].get();
      state.stamps[name] = changedHere(name) ? now : synced[name].stamp;
    }
    return state;
  }

  function stampOf(state, name) {
    const stamps = state.stamps && typeof state.stamps === "object" ? state.stamps : {};
    return typeof stamps[name] === "number" ? stamps[name] : 0;
  }

  // Takes a saved state into the boxes that this tab has not changed; true when this tab holds
  // something newer than the state (which then wants saving).
  function takeState(state) {
    let newerHere = false;
    for (const [name, field] of Object.entries(fields)) {
      if (typeof state[name] !== field.type) continue;
      const stamp = stampOf(state, name);
      if (changedHere(name)) {
        newerHere = true;
        continue;
      }
      const mine = synced[name];
      // Two tabs that changed a value in the same millisecond settle on the same one.
      if (stamp > mine.stamp || (stamp === mine.stamp && String(state[name]) > String(mine.value))) {
        field.set(state[name]);
        synced[name] = { value: state[name], stamp };
      } else if (stamp < mine.stamp || state[name] !== mine.value) {
        newerHere = true;
      }
    }
    return newerHere;
  }

  function validState(state) {
    if (!state || typeof state !== "object" || state.version !== STORE_VERSION) return false;
    for (const name of REQUIRED) {
      if (typeof state[name] !== "string") return false;
    }
    return typeof state.unique === "boolean";
  }

  function parseState(text) {
    try {
      const state = JSON.parse(text);
      return validState(state) ? state : null;
    } catch (e) {
      return null;
    }
  }

  function loadState() {
    for (const [name, field] of Object.entries(fields)) synced[name] = { value: field.get(), stamp: 0 };
    let text;
    try {
      text = window.localStorage.getItem(storeKey);
      if (text === null) text = window.localStorage.getItem(SHARED_KEY);
    } catch (e) {
      show("storage-note", "这个浏览器不允许本页保存（例如隐私窗口）：页面照常工作，但关闭后不会记住列表和选项。");
      return;
    }
    if (text === null) return;
    const state = parseState(text);
    if (!state) {
      show("storage-note", "保存的列表无法读取（已损坏或来自其他版本），现在显示的是内置列表。");
      return;
    }
    for (const [name, field] of Object.entries(fields)) {
      if (typeof state[name] !== field.type) continue;
      field.set(state[name]);
      synced[name] = { value: state[name], stamp: stampOf(state, name) };
    }
    if (typeof state.more === "boolean") more.open = state.more;
  }

  // Saves the boxes, merged with what another tab may have saved meanwhile (the newer of each).
  function saveNow() {
    clearTimeout(saveTimer);
    saveTimer = 0;
    try {
      const stored = parseState(window.localStorage.getItem(storeKey));
      const state = currentState();
      if (stored) {
        for (const name of Object.keys(fields)) {
          if (typeof stored[name] === fields[name].type && stampOf(stored, name) > state.stamps[name]) {
            state[name] = stored[name];
            state.stamps[name] = stampOf(stored, name);
            fields[name].set(stored[name]);
          }
        }
      }
      window.localStorage.setItem(storeKey, JSON.stringify(state));
      for (const name of Object.keys(fields)) synced[name] = { value: state[name], stamp: state.stamps[name] };
      if ($("storage-note").dataset.kind === "save") show("storage-note", "");
    } catch (e) {
      const full = e && (e.name === "QuotaExceededError" || e.code === 22);
      show("storage-note", full
        ? "浏览器的存储空间已满，列表和选项没能保存：页面照常工作，但关闭后不会记住这次的修改。"
        : "这个浏览器不允许本页保存（例如隐私窗口）：页面照常工作，但关闭后不会记住列表和选项。");
      $("storage-note").dataset.kind = "save";
    }
  }

  // Another tab of this file saved: its changes come into this one.
  function onStorage(e) {
    if (e.key !== storeKey || e.newValue === null) return;
    const state = parseState(e.newValue);
    if (!state) return;
    if (takeState(state)) scheduleSave();
    readLimits();
    scheduleChart();
  }

  // A change is saved a moment later; typing only restarts the timer and reads nothing.
  function scheduleSave() {
    clearTimeout(saveTimer);
    saveTimer = setTimeout(saveNow, SAVE_DELAY_MS);
  }

  // ---- Length limits -------------------------------------------------------------------

  // A limit box: empty is no limit (null); else a whole number from 0 to 100000, full-width
  // digits too; undefined when it is neither.
  function readLimit(box) {
    const text = box.value.replace(/[\uff10-\uff19]/g, (d) =>
      String.fromCharCode(d.charCodeAt(0) - 0xfee0)).trim();
    if (text === "") return null;
    if (!/^[0-9]{1,6}$/.test(text) || Number(text) > MAX_LIMIT) return undefined;
    return Number(text);
  }

  // The limits, with a note by each box that is wrong; `ok` is false while any is, and then
  // nothing is made.
  function readLimits() {
    const min = readLimit(boxes.minChars);
    const max = readLimit(boxes.maxChars);
    const notes = { minChars: "", maxChars: "" };
    const bad = "要是 0 到 100000 之间的整数，或者留空。";
    if (min === undefined) notes.minChars = "最少字数" + bad;
    if (max === undefined) notes.maxChars = "最多字数" + bad;
    if (min !== undefined && max !== undefined && min !== null && max !== null && min > max) {
      notes.maxChars = `最多字数（${max}）小于最少字数（${min}）。`;
    }
    for (const [name, note] of Object.entries(notes)) {
      show(boxes[name].getAttribute("aria-describedby"), note);
      if (note) boxes[name].setAttribute("aria-invalid", "true");
      else boxes[name].removeAttribute("aria-invalid");
    }
    const ok = !notes.minChars && !notes.maxChars;
    // The chart shows the limits that are whole numbers even while another is wrong.
    return { ok, minChars: min === undefined ? null : min, maxChars: max === undefined ? null : max,
      firstBad: notes.minChars ? boxes.minChars : notes.maxChars ? boxes.maxChars : null };
  }

  function listOptions(limits) {
    return {
      prefixes: boxes.prefixes.value,
      connectors: boxes.connectors.value,
      suffixes: boxes.suffixes.value,
      event: boxes.event.value,
      separator: boxes.separator.value,
      minChars: limits.minChars,
      maxChars: limits.maxChars,
    };
  }

  // A share as a short percentage: never 0% or 100% unless it is exactly that.
  function percent(part, whole) {
    if (whole <= 0 || part >= whole) return "100%";
    if (part <= 0) return "0%";
    const p = (part / whole) * 100;
    if (p < 0.1) return "<0.1%";
    if (p > 99.9) return ">99.9%";
    return (p < 1 || p > 99 ? p.toFixed(1) : String(Math.round(p))) + "%";
  }

  const zh = (n) => n.toLocaleString("zh-CN");

  // The bars: one per length, or per range of `width` lengths when there are more than
  // MAX_BARS; each bar shows its choices within the limits dark and the ones cut light.
  function binsOf(lengths, limits) {
    const span = lengths.longest - lengths.shortest + 1;
    const width = Math.max(1, Math.ceil(span / MAX_BARS));
    const first = Math.floor(lengths.shortest / width) * width;
    const count = Math.floor(lengths.longest / width) - Math.floor(lengths.shortest / width) + 1;
    const bins = Array.from({ length: count }, (_, i) =>
      ({ from: first + i * width, to: first + i * width + width - 1, total: 0, kept: 0 }));
    const fits = (n) => (limits.minChars === null || n >= limits.minChars) &&
      (limits.maxChars === null || n <= limits.maxChars);
    for (const [length, choices] of lengths.histogram) {
      const bin = bins[Math.floor(length / width) - Math.floor(lengths.shortest / width)];
      bin.total += choices;
      if (fits(length)) bin.kept += choices;
    }
    return { bins, first, end: first + count * width };
  }

  function drawChart() {
    clearTimeout(chartTimer);
    chartTimer = 0;
    if (!engine) return;
    const limits = readLimits();
    const lengths = engine.lengths(listOptions(limits));
    const { bins, first, end } = binsOf(lengths, limits);
    const plot = $("chart-plot");
    plot.replaceChildren();
    const bars = document.createElement("div");
    bars.className = "bars";
    const tallest = Math.max(...bins.map((b) => b.total));
    for (const bin of bins) {
      const bar = document.createElement("div");
      bar.className = "bar" + (bin.total === 0 ? "" : bin.kept === 0 ? " cut" : bin.kept < bin.total ? " part" : "");
      const range = bin.from === bin.to ? `${bin.from}` : `${bin.from}–${bin.to}`;
      bar.title = `${range} 字：${zh(bin.total)} 种组合` +
        (bin.kept < bin.total ? `，其中 ${zh(bin.kept)} 种在限制内` : "");
      Object.assign(bar.dataset, { from: bin.from, to: bin.to, total: bin.total, kept: bin.kept });
      bar.style.height = tallest > 0 ? `${(bin.total / tallest) * 100}%` : "0";
      const kept = document.createElement("div");
      kept.className = "kept";
      kept.style.height = bin.total > 0 ? `${(bin.kept / bin.total) * 100}%` : "0";
      bar.appendChild(kept);
      bars.appendChild(bar);
    }
    plot.appendChild(bars);
    // A line at each limit, on the edge of the lengths it keeps (at the end of the axis when
    // the limit lies beyond every length).
    const at = (length) => Math.min(100, Math.max(0, ((length - first) / (end - first)) * 100));
    for (const [kind, word, value, edge] of [
      ["min", "最少", limits.minChars, limits.minChars],
      ["max", "最多", limits.maxChars, limits.maxChars === null ? null : limits.maxChars + 1]]) {
      if (value === null || (kind === "min" && value === 0)) continue;
      const mark = document.createElement("div");
      const x = at(edge);
      // A label reads away from its line, into the lengths kept, but never past the chart.
      const flip = kind === "min" ? x > 70 : x < 30;
      mark.className = `mark mark-${kind}` + (flip ? " flip" : "");
      mark.dataset.limit = String(value);
      if (kind === "min") mark.style.left = `${x}%`;
      else mark.style.right = `${100 - x}%`;
      const label = document.createElement("span");
      label.textContent = `${word} ${value}`;
      mark.appendChild(label);
      plot.appendChild(mark);
    }
    $("axis-low").textContent = `${first} 字`;
    $("axis-high").textContent = `${end - 1} 字`;
    let summary = `最短 ${lengths.shortest} 字，中位 ${lengths.median} 字，最长 ${lengths.longest} 字`;
    if (limits.minChars || limits.maxChars !== null) {
      summary += `；限制内 ${percent(lengths.fittingChoices, lengths.choices)}`;
    }
    summary += `（按 ${zh(lengths.choices)} 种短语组合${lengths.tooMany ? "，约数" : ""}）`;
    $("chart-summary").textContent = summary;
    $("chart-summary").dataset.drawn = "1";
  }

  // The chart follows the lists and limits a moment after the last change, and only while the
  // options are open: a key stroke in a list of 50 000 lines reads nothing.
  function scheduleChart() {
    clearTimeout(chartTimer);
    chartTimer = more.open ? setTimeout(drawChart, CHART_DELAY_MS) : 0;
  }

  // ---- Generating ----------------------------------------------------------------------

  function randomSeed() {
    const a = new Uint32Array(1);
    crypto.getRandomValues(a);
    return a[0];
  }

  // The seed box: empty is a new random seed; else a whole number (full-width digits too).
  function readSeed() {
    const text = boxes.seed.value.replace(/[\uff10-\uff19]/g, (d) =>
      String.fromCharCode(d.charCodeAt(0) - 0xfee0)).trim();
    if (text === "") return { seed: randomSeed(), given: false };
    if (!/^[0-9]{1,10}$/.test(text) || Number(text) > 4294967295) return null;
    return { seed: Number(text), given: true };
  }

  async function copyToClipboard(text) {
    try {
      if (!navigator.clipboard || !navigator.clipboard.writeText) throw new Error("no clipboard");
      await navigator.clipboard.writeText(text);
      return true;
    } catch (e) {
      return false;
    }
  }

  function setClipboardNote(ok) {
    clipboardOk = ok;
    show("clipboard-note", ok ? "" : wholeResult === null
      ? "浏览器没有允许写入剪贴板：请点“复制”，或在结果框里全选后复制。"
      : "浏览器没有允许写入剪贴板：请点“复制”。");
    // Selecting the box copies only what it shows, so 复制 stays while it shows a part.
    $("copy").hidden = ok && wholeResult === null;
  }

  // What 复制 and 下载 give: the box as the user may have edited it, or the whole result
  // while the box shows only its beginning (and is read-only meanwhile).
  function resultText() {
    return wholeResult === null ? result.value : wholeResult;
  }

  // The box holds all of the text, editable.
  function fillBox(text) {
    wholeResult = null;
    result.readOnly = false;
    $("show-all").hidden = true;
    show("box-note", "");
    result.value = text;
  }

  function setResult(text, lineCount) {
    // The whole lines that fit in the box.
    let end = -1;
    let lines = 0;
    for (let next = text.indexOf("\n"); lines < BOX_LINES && next >= 0 && next < BOX_CHARS;
      next = text.indexOf("\n", end + 1)) {
      end = next;
      lines++;
    }
    if (end + 1 === text.length) {
      fillBox(text);
      return;
    }
    wholeResult = text;
    result.value = lines > 0 ? text.slice(0, end + 1) : text.slice(0, BOX_CHARS);
    result.readOnly = true;
    show("box-note", (lines > 0 ? `结果框只显示前 ${zh(lines)} 条` : "结果框只显示第一条的开头") +
      `，免得页面卡住；“复制”和“下载”给出全部 ${zh(lineCount)} 条。`);
    $("show-all").hidden = false;
  }

  // Runs a step that writes the result or the lists (a batch, 显示全部, 导入) with both buttons
  // off meanwhile; a click that comes while one runs does nothing.
  async function whileBusy(step) {
    if (running) return;
    running = true;
    for (const id of ["generate", "show-all", "import"]) $(id).disabled = true;
    try {
      await step();
    } finally {
      running = false;
      for (const id of ["generate", "show-all", "import"]) $(id).disabled = false;
      $("progress").hidden = true;
      $("status").textContent = "";
    }
  }

  // Puts the whole result into the box when the author asks, freeze and all: the status says
  // so first.
  function showAll() {
    return whileBusy(async () => {
      if (wholeResult === null) return;
      $("status").textContent = "正在把全部标题放进结果框，可能要几秒……";
      await paintedFrame();
      fillBox(wholeResult);
      setClipboardNote(clipboardOk);
      result.focus(); // the button that had it is gone
    });
  }

  async function generate() {
    if (running) return;
    const seed = readSeed();
    if (!seed) {
      show("clipboard-note", "种子要是 0 到 4294967295 之间的整数，或者留空。");
      return;
    }
    const limits = readLimits();
    if (!limits.ok) {
      more.open = true;
      limits.firstBad.focus();
      show("clipboard-note", "字数限制有误（见“更多选项”里的提示），没有生成标题。");
      return;
    }
    await whileBusy(() => makeBatch(seed, limits));
  }

  // Lets the page paint (the progress) before the next step. A tab in the background paints
  // no frames, so its batch goes on after a short wait instead.
  function paintedFrame() {
    return new Promise((resolve) => {
      const timer = setTimeout(resolve, 100);
      requestAnimationFrame(() => setTimeout(() => {
        clearTimeout(timer);
        resolve();
      }, 0));
    });
  }

  // ---- The engine's thread ----------------------------------------------------------------

  // Batches run in a worker made from this page's own script (see quilloraThread).
  const ownScript = document.currentScript ? document.currentScript.text : "";
  const thread = quilloraThread(ownScript, () => engine, paintedFrame);

  // The distinct headlines the lists make, in all and within the limits, as counted or as the
  // bounds the count reached (as quillora-cli --stats gives them).
  function surveyText(survey, limits) {
    const big = (n) => BigInt(n).toLocaleString("zh-CN");
    const many = (exact, low, high) => {
      if (exact) return big(low);
      if (low !== high) return `${big(low)} 到 ${big(high)}`;
      // The counts stop at 2^63: bounds that meet there mean more than that.
      return BigInt(high) >= 2n ** 63n ? `超过 ${big(2n ** 63n - 1n)}` : big(high);
    };
    const limited = limits.minChars || limits.maxChars !== null;
    let text = `这三个列表一共能组成 ${many(survey.exact, survey.atLeast, survey.atMost)} 个不同的标题`;
    if (limited) {
      text += `，其中 ${many(survey.fittingExact, survey.fittingAtLeast, survey.fittingAtMost)} 个符合字数限制`;
    }
    if ((!survey.exact && survey.atLeast !== survey.atMost) ||
        (limited && !survey.fittingExact && survey.fittingAtLeast !== survey.fittingAtMost)) {
      text += "（有些短语含有分隔符，拼出的标题可能重合，在限定的时间里数不清，只能给出范围）";
    }
    return text;
  }

  // A batch is made by the engine's thread, in pieces, with the progress shown as they come; the
  // distinct headlines are counted after the headlines are shown. The box gets the result once,
  // at the end: a piece added later would have the browser lay out every line before it again.
  // Until then the box, the figures and the clipboard keep the last result, which stays when
  // anything goes wrong.
  async function makeBatch(seed, limits) {
    show("fit-note", "");
    show("clipboard-note", "");
    const progress = $("progress");
    const status = $("status");
    const request = { ...listOptions(limits), unique: unique.checked, seed: seed.seed,
      count: engine.count(boxes.count.value), survey: true };
    progress.removeAttribute("value"); // under way, how far not yet known
    progress.hidden = false;
    status.textContent = request.unique ? "正在挑选不重复的标题……" : "正在生成……";
    const figures = $("figures");
    const pieces = [];
    let start = null;
    let done = null;
    let text = "";
    let job = 0;
    try {
      await new Promise((resolve, reject) => {
        job = thread.run(request, (m) => {
          if (m.type === "start") {
            start = m;
            if (!m.fits) resolve();
          } else if (m.type === "piece") {
            pieces.push(m.text);
            progress.value = m.made / start.count;
            status.textContent = `已生成 ${zh(m.made)} / ${zh(start.count)}`;
          } else if (m.type === "done") {
            done = m;
            resolve();
          } else if (m.type === "survey" && figures.dataset.job === String(m.job)) {
            figures.textContent = figures.textContent.replace(figures.dataset.pending, surveyText(m.survey, limits));
            figures.removeAttribute("aria-busy");
          } else if (m.type === "error") {
            if (done && figures.dataset.job === String(m.job)) {
              figures.textContent = figures.textContent.replace(figures.dataset.pending,
                `这三个列表能组成多少个不同的标题没能数出来（${m.message}）`);
              figures.removeAttribute("aria-busy");
            }
            reject(new Error(m.message));
          }
        });
      });
      if (done) text = pieces.join("");
    } catch (e) {
      show("fit-note", `没能生成标题：${e && e.message || e}。结果框里还是上一次的结果。`);
      return;
    }
    if (!start.fits) {
      // Nothing to show and nothing for the clipboard: the note says which limit to move.
      const lengths = start.lengths;
      fillBox("");
      figures.textContent = "";
      figures.removeAttribute("aria-busy");
      show("fit-note", lengths.fittingChoices > 0
        ? "这些列表的短语组合太多（2^64 种以上），没法在字数限制内挑选：去掉字数限制，或者用短一些的列表。"
        : `没有一个标题符合字数限制：这些列表组成的标题最短 ${lengths.shortest} 字，最长 ${lengths.longest} 字。`);
      $("download").disabled = true;
      $("copy").hidden = true;
      return;
    }
    // The figures, with the count under way; the count's message comes later, in a task of its
    // own, and takes the place of `pending`.
    setResult(text, done.made);
    const pending = "这三个列表一共能组成多少个不同的标题：正在统计……";
    figures.dataset.pending = pending;
    figures.dataset.job = String(job);
    figures.setAttribute("aria-busy", "true");
    figures.textContent = `共 ${zh(done.made)} 条标题，其中不同的 ${zh(done.distinct)} 条；${pending}。` +
      (seed.given ? "" : `（种子 ${seed.seed}）`);
    const notes = [];
    if (done.capped) {
      notes.push(`只生成了 ${zh(done.made)} 条：再多一条，结果就要超过 ` +
        `${engine.maxResultBytes() / 1048576} MiB（桌面版一次也最多生成这么多），所以停在这里。`);
    }
    if (start.gaveUp) {
      notes.push(`只找到 ${zh(done.made)} 条不重复的标题：很多短语组合拼出同样的文字，` +
        "在限定的时间里找不到更多。");
    }
    show("fit-note", notes.join("\n"));
    $("download").disabled = text === "";
    result.dataset.seed = String(seed.seed);
    setClipboardNote(await copyToClipboard(text));
  }

  async function copyAgain() {
    const text = resultText();
    let ok = await copyToClipboard(text);
    if (!ok) {
      // The older way: a copy command whose event hands over the text, box or no box.
      const onCopy = (e) => {
        e.clipboardData.setData("text/plain", text);
        e.preventDefault();
      };
      document.addEventListener("copy", onCopy);
      try {
        ok = document.execCommand("copy");
      } catch (e) {
        ok = false;
      } finally {
        document.removeEventListener("copy", onCopy);
      }
    }
    setClipboardNote(ok);
    if (ok) return;
    if (wholeResult === null) {
      result.focus();
      result.select();
      show("clipboard-note", "还是没能写入剪贴板：结果已经全选，请按 Ctrl+C（手机上长按）复制。");
    } else {
      show("clipboard-note", "还是没能写入剪贴板：请用“下载”取得全部标题。");
    }
  }

  function save(bytes, name, type) {
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    const a = document.createElement("a");
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 1000);
  }

  // ---- The settings file ---------------------------------------------------------------

  // Reads a settings file into the boxes, with the buttons off meanwhile. A file too large to
  // edit in a text box is refused before it is read; the others fill one box a frame, with
  // the progress in the note (its aria-busy set until the end).
  function importFile() {
    const input = $("import");
    const file = input.files && input.files[0];
    input.value = "";
    if (!file) return;
    if (file.size > IMPORT_MAX_BYTES) {
      show("file-note", `“${file.name}”有 ${megabytes(file.size)}，太大了：这么长的列表在文本框里没法编辑` +
        `（页面最多导入 ${megabytes(IMPORT_MAX_BYTES)} 的设置文件）。页面没有改动。`);
      return;
    }
    const note = $("file-note");
    return whileBusy(async () => {
      note.setAttribute("aria-busy", "true");
      try {
        await readInto(file);
      } finally {
        note.removeAttribute("aria-busy");
      }
    });
  }

  const megabytes = (bytes) => `${(bytes / 1048576).toFixed(1)} MB`;

  async function readInto(file) {
    show("file-note", `正在读取“${file.name}”……`);
    const bytes = new Uint8Array(await file.arrayBuffer());
    await paintedFrame();
    const read = engine.readSettings(bytes);
    if (read.error) {
      const why = {
        "encoding": `第 ${read.line} 行不是有效的 ${read.encoding} 文字`,
        "utf-16": "文件开头标明是 UTF-16 编码，内容却不是",
      }[read.error];
      show("file-note", why
        ? `“${file.name}”不是能读的设置文件：${why}。页面没有改动。`
        : `“${file.name}”不是 Quillora 的设置文件：[编辑框] 里没有三个列表中的任何一个。页面没有改动。`);
      return;
    }
    const labels = { prefixes: "前缀列表", connectors: "衔接列表", suffixes: "后缀列表", count: "标题数", event: "事件" };
    for (const name of ["prefixes", "connectors", "suffixes", "count", "event"]) {
      if (read[name] === undefined) continue;
      // A box of many lines takes the browser a moment to lay out: one box a frame.
      show("file-note", `正在导入“${file.name}”：${labels[name]}……`);
      await paintedFrame();
      boxes[name].value = read[name];
    }
    windowTexts = read.windowTexts;
    saveNow();
    scheduleChart();
    show("file-note", `已导入“${file.name}”。`);
  }

  // The first text that no settings file can hold (a lone half of a surrogate pair, which a
  // paste can bring), with its box's name.
  function textWithoutForm() {
    const lone = /[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/;
    for (const [name, label] of [["prefixes", "前缀列表"], ["connectors", "衔接列表"],
      ["suffixes", "后缀列表"], ["count", "标题数"], ["event", "事件"]]) {
      const phrase = boxes[name].value.split("\n").find((line) => lone.test(line));
      if (phrase !== undefined) return { phrase, label };
    }
    return null;
  }

  function exportFile() {
    const lacking = textWithoutForm();
    if (lacking) {
      show("file-note", `没有导出：${lacking.label}里的“${lacking.phrase}”含有设置文件写不下的字符。`);
      return;
    }
    const bytes = engine.writeSettings({
      prefixes: boxes.prefixes.value,
      connectors: boxes.connectors.value,
      suffixes: boxes.suffixes.value,
      count: boxes.count.value,
      event: boxes.event.value,
      windowTexts,
    });
    save(bytes, "config.ini", "application/octet-stream");
    show("file-note", "已导出 config.ini：放到 quillora.exe 所在的文件夹里（替换原来的），再打开窗口。");
  }

  // ---- Start ---------------------------------------------------------------------------

  function start(module) {
    engine = module.engine;
    window.quillora = { engine, gbk: module.gbk, storeKey };
    const lists = engine.defaultLists();
    defaults = { prefixes: lists[0], connectors: lists[1], suffixes: lists[2] };
    for (const name of Object.keys(defaults)) boxes[name].value = defaults[name];
    loadState();
    for (const box of Object.values(boxes)) box.addEventListener("input", scheduleSave);
    for (const name of ["prefixes", "connectors", "suffixes", "event", "separator"]) {
      boxes[name].addEventListener("input", scheduleChart);
    }
    for (const name of ["minChars", "maxChars"]) {
      // The notes by the boxes follow every key stroke; the chart a moment later.
      boxes[name].addEventListener("input", () => { readLimits(); scheduleChart(); });
    }
    unique.addEventListener("change", scheduleSave);
    more.addEventListener("toggle", () => {
      scheduleSave();
      if (more.open) drawChart();
    });
    readLimits();
    if (more.open) drawChart();
    window.addEventListener("pagehide", () => { if (saveTimer) saveNow(); });
    window.addEventListener("storage", onStorage);
    $("generate").addEventListener("click", generate);
    $("restore").addEventListener("click", () => {
      for (const name of Object.keys(defaults)) boxes[name].value = defaults[name];
      saveNow();
      scheduleChart();
    });
    $("copy").addEventListener("click", copyAgain);
    $("download").addEventListener("click", () =>
      save(resultText(), "标题.txt", "text/plain;charset=utf-8"));
    $("show-all").addEventListener("click", showAll);
    $("import").addEventListener("change", importFile);
    $("export").addEventListener("click", exportFile);
    for (const id of ["generate", "restore", "export"]) $(id).disabled = false;
    document.body.dataset.ready = "1";
    setTimeout(() => thread.prepare(), 0);
  }

  createQuilloraEngine({ wasmBinary: quilloraWasmBytes() }).then(start, (e) => {
    show("storage-note", "本页的生成器没能启动：" + String(e && e.message || e));
  });
})();
