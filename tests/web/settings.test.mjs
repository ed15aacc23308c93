// The window's settings file in the page: "导出 config.ini" writes it as the window does,
// "导入 config.ini" reads it with the reader of quillora-cli --config (every encoding the
// window reads, the same rule for every edge), and refuses what is not one.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { launch, openPage, reload, exportSettings, importSettings, listsOf, setBoxes, linesOf, waitUntil } from "./harness.mjs";

let browser;
before(async () => { browser = await launch(); });
after(() => browser.close());

const cp936 = (text) => execFileSync("iconv", ["-f", "UTF-8", "-t", "CP936"], { input: text });
const cli = process.env.QUILLORA_CLI || path.resolve("build/host/bin/quillora-cli");

test("export: code page 936, GB18030's four-byte form beyond it, CR LF, the window's escapes and keys", async () => {
  const page = await openPage(browser);
  await setBoxes(page, { prefixes: "震撼\n\n€😀", connectors: "><br><", suffixes: "", count: "１２" });
  const bytes = await exportSettings(page);
  const want = Buffer.concat([
    cp936("[编辑框]\r\n编辑框_前缀=震撼><br><><br><€"), Buffer.from("9439fc36", "hex"),
    cp936("\r\n编辑框_衔接=><br><\r\n编辑框_后缀=\r\n编辑框_标题数=１２\r\n"),
  ]);
  assert.equal(bytes.toString("hex"), want.toString("hex"));
  // Back in: the same boxes (the typed "><br><" becomes a line break, as in the window).
  await setBoxes(page, { prefixes: "x", connectors: "y", suffixes: "z", count: "1" });
  assert.match(await importSettings(page, bytes), /已导入/);
  assert.deepEqual(await listsOf(page), { prefixes: "震撼\n\n€😀", connectors: "\n", suffixes: "z", count: "１２" });
  await page.context().close();
});

test("an exported file gives quillora-cli --config the page's lists", async () => {
  const page = await openPage(browser);
  const lists = { prefixes: "甲\n乙\n\n<b>丙</b>", connectors: "一,二\n三", suffixes: "后果\n€元", count: "5" };
  await setBoxes(page, lists);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "quillora-web-"));
  const ini = path.join(dir, "config.ini");
  fs.writeFileSync(ini, await exportSettings(page));
  const fromCli = execFileSync(cli, ["--config", ini, "--seed", "11", "-n", "40"]).toString("utf8");
  await page.getByText("更多选项").click();
  await page.getByLabel("种子", { exact: true }).fill("11");
  await page.getByLabel("标题数：", { exact: true }).fill("40");
  await page.getByRole("button", { name: "生成标题", exact: true }).click();
  await waitUntil(page, () => document.getElementById("figures").textContent !== "");
  assert.deepEqual(linesOf(await page.getByLabel("结果", { exact: true }).inputValue()), linesOf(fromCli));
  fs.rmSync(dir, { recursive: true });
  await page.context().close();
});

test("import: an emptied list is a settings file all the same, as for quillora-cli", async () => {
  const page = await openPage(browser);
  await setBoxes(page, { prefixes: "甲", connectors: "乙", suffixes: "丙", count: "3" });
  assert.match(await importSettings(page, cp936("[编辑框]\r\n编辑框_前缀=\r\n编辑框_标题数=9\r\n")), /已导入/);
  assert.deepEqual(await listsOf(page), { prefixes: "甲", connectors: "乙", suffixes: "丙", count: "9" });
  await page.context().close();
});

test("import: a file as the window saves it, other sections and keys around the lists", async () => {
  const page = await openPage(browser);
  const file = cp936("; 注释\r\n[其它]\r\n编辑框_前缀=不是这个\r\n[编辑框]\r\n编辑框_前缀=抓眼球><br><再看\r\n" +
    "编辑框_衔接= \"事件\" \r\n编辑框_标题数=20\r\n编辑框_结果=旧结果\r\n");
  await setBoxes(page, { suffixes: "原来的后缀" });
  assert.match(await importSettings(page, file), /已导入/);
  // A list the file lacks stays as it was, as in the window.
  assert.deepEqual(await listsOf(page), { prefixes: "抓眼球\n再看", connectors: "事件", suffixes: "原来的后缀", count: "20" });
  assert.equal(await page.getByLabel("结果", { exact: true }).inputValue(), "");
  await page.context().close();
});

test("import refuses what is not a settings file, and nothing on the page changes", async () => {
  const page = await openPage(browser);
  await setBoxes(page, { prefixes: "甲", connectors: "乙", suffixes: "丙", count: "3" });
  const before = await listsOf(page);
  const files = [
    ["picture.png", Buffer.from("89504e470d0a1a0a0000000d4948445200", "hex"), /不是 Quillora 的设置文件/],
    ["notes.txt", Buffer.from("just some notes\n编辑框_前缀=x\n"), /不是 Quillora 的设置文件/],
    ["utf8.ini", Buffer.from("\ufeff[别的]\r\n编辑框_前缀=甲\r\n"), /不是 Quillora 的设置文件/],
    ["broken.ini", Buffer.concat([cp936("[编辑框]\r\n编辑框_前缀=甲"), Buffer.from([0x81, 0x20]), cp936("\r\n")]),
      /第 2 行不是有效的 GBK 文字/],
    ["broken-utf8.ini", Buffer.concat([Buffer.from("\ufeff[编辑框]\n编辑框_后缀="), Buffer.from([0xc3, 0x28, 10])]),
      /第 2 行不是有效的 UTF-8 文字/],
    ["odd.ini", Buffer.from([0xff, 0xfe, 0x5b]), /标明是 UTF-16 编码/],
  ];
  for (const [name, bytes, note] of files) {
    const said = await importSettings(page, bytes, name);
    assert.match(said, note, name);
    assert.match(said, /页面没有改动/, name);
    assert.deepEqual(await listsOf(page), before, name);
  }
  await page.context().close();
});

// One file in each encoding the window reads, with the edges every front end reads alike (the
// same file quillora-cli's tests read): a lone LF or CR breaks a line, a NUL ends a value, a
// user-defined code is a private-use character, A6D9 and FE9F are U+FE10 and 䶮.
const text = "; 注释\r\n[编辑框]\r\n编辑框_前缀=甲><lf><乙><cr><丙\r\n" +
  "编辑框_衔接=\ue000\u0000后面不算\r\n编辑框_后缀=\ufe10䶮><br><😀\r\n";
const utf16 = (t, bigEndian) => {
  const le = Buffer.from(t, "utf16le");
  if (bigEndian) for (let i = 0; i < le.length; i += 2) [le[i], le[i + 1]] = [le[i + 1], le[i]];
  return Buffer.concat([Buffer.from(bigEndian ? [0xfe, 0xff] : [0xff, 0xfe]), le]);
};
const files = {
  "gbk.ini": Buffer.concat([cp936("; 注释\r\n[编辑框]\r\n编辑框_前缀=甲><lf><乙><cr><丙\r\n编辑框_衔接="),
    Buffer.from([0xaa, 0xa1, 0]), cp936("后面不算\r\n编辑框_后缀="), Buffer.from("a6d9fe9f", "hex"),
    cp936("><br><"), Buffer.from("9439fc36", "hex"), cp936("\r\n")]),
  "utf8-bom.ini": Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), Buffer.from(text)]),
  "utf8.ini": Buffer.from(text),
  "utf16le.ini": utf16(text, false),
  "utf16be.ini": utf16(text, true),
};

test("import: every encoding the window reads, and the headlines of quillora-cli --config", async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "quillora-web-"));
  const page = await openPage(browser);
  await page.getByText("更多选项").click();
  await page.getByLabel("种子", { exact: true }).fill("9");
  for (const [name, bytes] of Object.entries(files)) {
    await setBoxes(page, { count: "10" });  // the file has no count: the box keeps its own
    assert.match(await importSettings(page, bytes, name), /已导入/, name);
    assert.deepEqual(await listsOf(page),
      { prefixes: "甲\n乙\n丙", connectors: "\ue000", suffixes: "\ufe10䶮\n😀", count: "10" }, name);
    await page.getByLabel("标题数：", { exact: true }).fill("30");
    await page.getByRole("button", { name: "生成标题", exact: true }).click();
    await waitUntil(page, () => document.getElementById("figures").textContent !== "");
    const ini = path.join(dir, name);
    fs.writeFileSync(ini, bytes);
    const fromCli = execFileSync(cli, ["--config", ini, "--seed", "9", "-n", "30"]).toString("utf8");
    assert.deepEqual(linesOf(await page.getByLabel("结果", { exact: true }).inputValue()), linesOf(fromCli), name);
    await page.evaluate(() => { document.getElementById("figures").textContent = ""; });
  }
  fs.rmSync(dir, { recursive: true });
  await page.context().close();
});

test("a file the window wrote comes back byte for byte, lone line breaks included, after a reload too", async () => {
  const file = Buffer.concat([
    cp936("[编辑框]\r\n编辑框_前缀=甲><lf><乙><cr><丙><br><丁\r\n编辑框_衔接="), Buffer.from("aaa1a6d9fe9f", "hex"),
    cp936("><cr><"), Buffer.from("84318236", "hex"), cp936("\r\n编辑框_后缀=后><lf><\r\n编辑框_标题数=7\r\n"),
  ]);
  const page = await openPage(browser);
  assert.match(await importSettings(page, file), /已导入/);
  assert.equal((await exportSettings(page)).toString("hex"), file.toString("hex"));
  await reload(page);
  assert.equal((await exportSettings(page)).toString("hex"), file.toString("hex"));
  // An edited line takes CR LF after it, as the window's Enter does; the others keep theirs.
  await setBoxes(page, { prefixes: "甲\n乙二\n丙\n丁" });
  const edited = (await exportSettings(page)).toString("hex");
  assert.ok(edited.startsWith(cp936("[编辑框]\r\n编辑框_前缀=甲><br><乙二><br><丙><br><丁").toString("hex")), edited);
  await page.context().close();
});

test("every character comes back through the page's settings file, in the window's forms", async () => {
  const page = await openPage(browser, { clipboard: false });
  const result = await page.evaluate(() => {
    const { engine } = window.quillora;
    let all = "";
    for (let c = 1; c <= 0x10ffff; c++) {
      if (c !== 10 && c !== 13 && (c < 0xd800 || c > 0xdfff)) all += String.fromCodePoint(c);
    }
    const bytes = engine.writeSettings({ prefixes: all, connectors: "", suffixes: "", count: "" });
    const back = engine.readSettings(bytes).prefixes;
    const special = engine.writeSettings({ prefixes: "\ufe10\ue78d\u4dae\ue000\ue5e5\u20ac", connectors: "",
      suffixes: "", count: "" });
    return { same: back === all, length: back.length, special: Array.from(special, (b) => b.toString(16).padStart(2, "0")).join("") };
  });
  assert.ok(result.same, `came back with ${result.length} code units`);
  assert.ok(result.special.includes(Buffer.from("a6d984318236fe9faaa1a3a080", "hex").toString("hex")), result.special);
  await page.context().close();
});

test("import reads every two-byte code as the browser's GB18030 decoder does, but A3A0", async () => {
  const page = await openPage(browser, { clipboard: false });
  const differences = await page.evaluate(() => {
    const codes = [];
    for (let lead = 0x81; lead <= 0xfe; lead++) {
      for (let trail = 0x40; trail <= 0xfe; trail++) if (trail !== 0x7f) codes.push([lead, trail]);
    }
    const head = new TextEncoder().encode("[编辑框]\r\n编辑框_前缀=");
    const separator = [0x3e, 0x3c, 0x62, 0x72, 0x3e, 0x3c];  // "><br><"
    const bytes = [...head];
    codes.forEach((c, i) => { if (i) bytes.push(...separator); bytes.push(...c); });
    // The section and key in GBK: 编辑框 B1E0 BCAD BFF2, _前缀 5F C7B0 D7BA.
    const gbkHead = [0x5b, 0xb1, 0xe0, 0xbc, 0xad, 0xbf, 0xf2, 0x5d, 0x0d, 0x0a, 0xb1, 0xe0, 0xbc, 0xad,
      0xbf, 0xf2, 0x5f, 0xc7, 0xb0, 0xd7, 0xba, 0x3d];
    const file = Uint8Array.from([...gbkHead, ...bytes.slice(head.length)]);
    const read = window.quillora.engine.readSettings(file);
    const lines = read.prefixes.split("\n");
    const decoder = new TextDecoder("gb18030");
    const out = [];
    codes.forEach((c, i) => {
      const theirs = decoder.decode(Uint8Array.from(c));
      if (lines[i] !== theirs) out.push(`${c.map((b) => b.toString(16)).join("")}: ${lines[i]} / ${theirs}`);
    });
    return out;
  });
  assert.deepEqual(differences, [`a3a0: \ue5e5 / \u3000`]);
  await page.context().close();
});
