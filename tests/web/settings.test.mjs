// The window's settings file in the page: "导出 config.ini" writes it as the window does,
// "导入 config.ini" reads it with the reader of quillora-cli --config, and refuses what is
// not one.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { launch, openPage, exportSettings, importSettings, listsOf, setBoxes, linesOf, waitUntil } from "./harness.mjs";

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
    ["empty-lists.ini", cp936("[编辑框]\r\n编辑框_前缀=\r\n编辑框_标题数=9\r\n"), /不是 Quillora 的设置文件/],
    ["utf8.ini", Buffer.from("[编辑框]\r\n编辑框_前缀=甲\r\n"), /不是 Quillora 的设置文件/],
    ["broken.ini", Buffer.concat([cp936("[编辑框]\r\n编辑框_前缀=甲"), Buffer.from([0x81, 0x20]), cp936("\r\n")]), /不是 GBK 编码/],
  ];
  for (const [name, bytes, note] of files) {
    const said = await importSettings(page, bytes, name);
    assert.match(said, note, name);
    assert.match(said, /页面没有改动/, name);
    assert.deepEqual(await listsOf(page), before, name);
  }
  await page.context().close();
});
