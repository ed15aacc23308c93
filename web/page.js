// The page: the boxes, remembering them, the batch in pieces, the clipboard, the settings file.
// Every text that comes from a list or a file reaches the page as text (textContent, value),
// never as markup.
(function () {
  "use strict";

  const STORE_KEY = "quillora";
  const STORE_VERSION = 1;
  const SAVE_DELAY_MS = 300;
  const PIECE = 5000; // headlines per step of a batch; the page paints between steps

  const $ = (id) => document.getElementById(id);
  const boxes = {
    prefixes: $("prefixes"),
    connectors: $("connectors"),
    suffixes: $("suffixes"),
    count: $("count"),
    event: $("event"),
    seed: $("seed"),
  };
  const unique = $("unique");
  const more = $("more");
  const result = $("result");
  let engine = null;
  let gbkConverter = null;
  let defaults = null;
  let saveTimer = 0;
  let running = false;

  function show(id, text) {
    const note = $(id);
    note.textContent = text || "";
    note.hidden = !text;
  }

  // ---- Remembering ---------------------------------------------------------------------

  function currentState() {
    const state = { version: STORE_VERSION, unique: unique.checked, more: more.open };
    for (const [name, box] of Object.entries(boxes)) state[name] = box.value;
    return state;
  }

  function applyState(state) {
    for (const [name, box] of Object.entries(boxes)) {
      if (typeof state[name] === "string") box.value = state[name];
    }
    if (typeof state.unique === "boolean") unique.checked = state.unique;
    if (typeof state.more === "boolean") more.open = state.more;
  }

  function validState(state) {
    if (!state || typeof state !== "object" || state.version !== STORE_VERSION) return false;
    for (const name of Object.keys(boxes)) {
      if (typeof state[name] !== "string") return false;
    }
    return typeof state.unique === "boolean";
  }

  function loadState() {
    let text;
    try {
      text = window.localStorage.getItem(STORE_KEY);
    } catch (e) {
      show("storage-note", "这个浏览器不允许本页保存（例如隐私窗口）：页面照常工作，但关闭后不会记住列表和选项。");
      return;
    }
    if (text === null) return;
    let state = null;
    try {
      state = JSON.parse(text);
    } catch (e) {
      state = null;
    }
    if (!validState(state)) {
      show("storage-note", "保存的列表无法读取（已损坏或来自其他版本），现在显示的是内置列表。");
      return;
    }
    applyState(state);
  }

  function saveNow() {
    clearTimeout(saveTimer);
    saveTimer = 0;
    try {
      window.localStorage.setItem(STORE_KEY, JSON.stringify(currentState()));
      if ($("storage-note").dataset.kind === "save") show("storage-note", "");
    } catch (e) {
      const full = e && (e.name === "QuotaExceededError" || e.code === 22);
      show("storage-note", full
        ? "浏览器的存储空间已满，列表和选项没能保存：页面照常工作，但关闭后不会记住这次的修改。"
        : "这个浏览器不允许本页保存（例如隐私窗口）：页面照常工作，但关闭后不会记住列表和选项。");
      $("storage-note").dataset.kind = "save";
    }
  }

  // A change is saved a moment later; typing only restarts the timer and reads nothing.
  function scheduleSave() {
    clearTimeout(saveTimer);
    saveTimer = setTimeout(saveNow, SAVE_DELAY_MS);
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

  function nextFrame() {
    return new Promise((resolve) => setTimeout(resolve, 0));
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
    show("clipboard-note", ok ? "" : "浏览器没有允许写入剪贴板：请点“复制”，或在结果框里全选后复制。");
    $("copy").hidden = ok;
  }

  async function generate() {
    if (running) return;
    const seed = readSeed();
    if (!seed) {
      show("clipboard-note", "种子要是 0 到 4294967295 之间的整数，或者留空。");
      return;
    }
    running = true;
    $("generate").disabled = true;
    try {
      await makeBatch(seed);
    } finally {
      running = false;
      $("generate").disabled = false;
      $("progress").hidden = true;
      $("status").textContent = "";
    }
  }

  // Lets the page paint (the progress) before the next step.
  function paintedFrame() {
    return new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
  }

  // A batch is made in pieces with the progress shown between them; the distinct headlines
  // are counted piece by piece too. Filling the box is the one step that cannot be split (the
  // browser lays out all of its lines at once, and every piece added later would lay them
  // out again), so the page says so first and fills it once.
  async function makeBatch(seed) {
    result.value = "";
    $("figures").textContent = "";
    const count = engine.count(boxes.count.value);
    const batch = engine.batch({
      prefixes: boxes.prefixes.value,
      connectors: boxes.connectors.value,
      suffixes: boxes.suffixes.value,
      event: boxes.event.value,
      unique: unique.checked,
      seed: seed.seed,
      count,
    });
    const progress = $("progress");
    const status = $("status");
    const large = batch.count > PIECE;
    const pieces = [];
    const seen = new Set();
    let lineCount = 0;
    try {
      progress.hidden = !large;
      for (let made = 0; made < batch.count; made += PIECE) {
        const piece = batch.next(PIECE);
        pieces.push(piece);
        const lines = piece === "" ? [] : piece.slice(0, -1).split("\n");
        lineCount += lines.length;
        for (const line of lines) seen.add(line);
        const done = Math.min(made + PIECE, batch.count);
        progress.value = done / batch.count;
        if (large) status.textContent = `已生成 ${done.toLocaleString("zh-CN")} / ${batch.count.toLocaleString("zh-CN")}`;
        if (done < batch.count) await nextFrame();
      }
    } finally {
      batch.free();
    }
    const text = pieces.join("");
    if (large) {
      status.textContent = `正在把 ${lineCount.toLocaleString("zh-CN")} 条标题放进结果框……`;
      await paintedFrame();
    }
    performance.mark("quillora:fill"); // the benchmark tells this step from the pieces
    result.value = text;
    progress.hidden = true;
    status.textContent = "";
    const distinct = seen.size;
    seen.clear();
    const all = batch.distinct === "" ? "多得数不清" : BigInt(batch.distinct).toLocaleString("zh-CN");
    let figures = `共 ${lineCount.toLocaleString("zh-CN")} 条标题，其中不同的 ` +
      `${distinct.toLocaleString("zh-CN")} 条；这三个列表一共能组成 ${all} 个不同的标题。`;
    if (!seed.given) figures += `（种子 ${seed.seed}）`;
    $("figures").textContent = figures;
    $("download").disabled = text === "";
    result.dataset.seed = String(seed.seed);
    setClipboardNote(await copyToClipboard(text));
  }

  async function copyAgain() {
    let ok = await copyToClipboard(result.value);
    if (!ok) {
      result.focus();
      result.select();
      try {
        ok = document.execCommand("copy");
      } catch (e) {
        ok = false;
      }
    }
    setClipboardNote(ok);
    if (!ok) show("clipboard-note", "还是没能写入剪贴板：结果已经全选，请按 Ctrl+C（手机上长按）复制。");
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

  async function importFile() {
    const input = $("import");
    const file = input.files && input.files[0];
    input.value = "";
    if (!file) return;
    const bytes = new Uint8Array(await file.arrayBuffer());
    const read = engine.readSettings(bytes);
    if (read.error) {
      show("file-note", read.error === "encoding"
        ? `“${file.name}”不是能读的设置文件：里面的文字不是 GBK 编码。页面没有改动。`
        : `“${file.name}”不是 Quillora 的设置文件：[编辑框] 里没有三个列表中的任何一个。页面没有改动。`);
      return;
    }
    for (const name of ["prefixes", "connectors", "suffixes", "count"]) {
      if (read[name] !== undefined) boxes[name].value = read[name];
    }
    saveNow();
    show("file-note", `已导入“${file.name}”。`);
  }

  // The first phrase that has no form in the settings file's encoding (a private-use
  // character the browser's GB18030 leaves out), with the list's name.
  function phraseWithoutForm(gbk) {
    for (const [name, label] of [["prefixes", "前缀"], ["connectors", "衔接"], ["suffixes", "后缀"]]) {
      for (const phrase of boxes[name].value.split("\n")) {
        if (gbk.encode(phrase).bad !== undefined) return { phrase, label };
      }
    }
    if (gbk.encode(boxes.count.value).bad !== undefined) return { phrase: boxes.count.value, label: "标题数" };
    return null;
  }

  function exportFile() {
    const lacking = phraseWithoutForm(gbkConverter);
    if (lacking) {
      show("file-note", `没有导出：${lacking.label}列表里的“${lacking.phrase}”含有设置文件写不下的字符。`);
      return;
    }
    const bytes = engine.writeSettings({
      prefixes: boxes.prefixes.value,
      connectors: boxes.connectors.value,
      suffixes: boxes.suffixes.value,
      count: boxes.count.value,
    });
    save(bytes, "config.ini", "application/octet-stream");
    show("file-note", "已导出 config.ini：放到 quillora.exe 所在的文件夹里（替换原来的），再打开窗口。");
  }

  // ---- Start ---------------------------------------------------------------------------

  function start(module) {
    engine = module.engine;
    gbkConverter = module.gbk;
    window.quillora = { engine, gbk: module.gbk };
    const lists = engine.defaultLists();
    defaults = { prefixes: lists[0], connectors: lists[1], suffixes: lists[2] };
    for (const name of Object.keys(defaults)) boxes[name].value = defaults[name];
    loadState();
    for (const box of Object.values(boxes)) box.addEventListener("input", scheduleSave);
    unique.addEventListener("change", scheduleSave);
    more.addEventListener("toggle", scheduleSave);
    window.addEventListener("pagehide", () => { if (saveTimer) saveNow(); });
    $("generate").addEventListener("click", generate);
    $("restore").addEventListener("click", () => {
      for (const name of Object.keys(defaults)) boxes[name].value = defaults[name];
      saveNow();
    });
    $("copy").addEventListener("click", copyAgain);
    $("download").addEventListener("click", () =>
      save(result.value, "标题.txt", "text/plain;charset=utf-8"));
    $("import").addEventListener("change", importFile);
    $("export").addEventListener("click", exportFile);
    for (const id of ["generate", "restore", "export"]) $(id).disabled = false;
    document.body.dataset.ready = "1";
  }

  createQuilloraEngine().then(start, (e) => {
    show("storage-note", "本页的生成器没能启动：" + String(e && e.message || e));
  });
})();
