// The page and quillora-cli make the same headlines from the same lists, options and seed.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { launch, openPage, setBoxes, linesOf, waitUntil } from "./harness.mjs";

const cli = process.env.QUILLORA_CLI || path.resolve("build/host/bin/quillora-cli");
let browser, page, dir;
before(async () => {
  browser = await launch();
  page = await openPage(browser);
  await page.getByText("更多选项").click();
  dir = fs.mkdtempSync(path.join(os.tmpdir(), "quillora-web-"));
});
after(async () => {
  await browser.close();
  fs.rmSync(dir, { recursive: true });
});

const mixed = {
  prefixes: "震撼\n😀 笑死\n\n早知道,就好了\n震撼",
  connectors: "一,二\n三\n🚀火箭",
  suffixes: "后果\n,\n👍",
};
const cases = [
  { name: "plain, the built-in lists", seed: 42, count: 500 },
  { name: "--unique, the built-in lists", seed: 7, count: 300, unique: true },
  { name: "--event", seed: 3, count: 100, event: "大事件😀" },
  { name: "Chinese and emoji phrases, commas, an empty line", seed: 99, count: 200, lists: mixed },
  { name: "--unique with them, more than exist", seed: 5, count: 1000, unique: true, lists: mixed },
  { name: "an empty list", seed: 4294967295, count: 30, lists: { prefixes: "甲\n乙", connectors: "", suffixes: "丙" } },
  { name: "--max-chars with \"，\"", seed: 11, count: 400, max: 12, separator: "，" },
  { name: "--min-chars and --max-chars with \"，\", --unique", seed: 12, count: 300, unique: true, min: 14, max: 16, separator: "，" },
  { name: "--min-chars, an empty separator, phrases that hold commas", seed: 13, count: 200, min: 7, separator: "", lists: mixed },
  { name: "a tight limit, --unique, more than fit", seed: 14, count: 1000, unique: true, max: 9, separator: "，", lists: mixed },
];

for (const c of cases) {
  test(c.name, async () => {
    const args = ["--seed", String(c.seed), "-n", String(c.count)];
    if (c.unique) args.push("--unique");
    if (c.event) args.push("--event", c.event);
    if (c.min !== undefined) args.push("--min-chars", String(c.min));
    if (c.max !== undefined) args.push("--max-chars", String(c.max));
    if (c.separator !== undefined) args.push("--separator", c.separator);
    if (c.lists) {
      for (const [name, flag] of [["prefixes", "--prefixes"], ["connectors", "--connectors"], ["suffixes", "--suffixes"]]) {
        const file = path.join(dir, `${name}.txt`);
        fs.writeFileSync(file, c.lists[name]);
        args.push(flag, file);
      }
      await setBoxes(page, c.lists);
    } else {
      await page.getByRole("button", { name: "还原默认", exact: true }).click();
    }
    const fromCli = execFileSync(cli, args, { stdio: ["ignore", "pipe", "ignore"] }).toString("utf8");
    await setBoxes(page, { event: c.event || "", seed: String(c.seed), count: String(c.count),
      "min-chars": c.min === undefined ? "" : String(c.min), "max-chars": c.max === undefined ? "" : String(c.max),
      separator: c.separator === undefined ? "," : c.separator });
    await page.getByLabel("不重复", { exact: true }).setChecked(!!c.unique);
    await page.evaluate(() => { document.getElementById("figures").textContent = ""; });
    await page.getByRole("button", { name: "生成标题", exact: true }).click();
    await waitUntil(page, () => document.getElementById("figures").textContent !== "");
    const fromPage = await page.getByLabel("结果", { exact: true }).inputValue();
    assert.ok(linesOf(fromCli).length > 0);
    assert.deepEqual(linesOf(fromPage), linesOf(fromCli));
  });
}
