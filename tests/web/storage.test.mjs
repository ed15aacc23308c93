// Remembering across tabs and copies: every tab of one file shows the others' edits and keeps
// its own; a copy of the page in another folder keeps lists of its own.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { launch, openPage, pagePath, reload, waitUntil } from "./harness.mjs";

let browser;
before(async () => { browser = await launch(); });
after(() => browser.close());

const values = (page) => page.evaluate(() => Object.fromEntries(
  ["prefixes", "suffixes", "count"].map((id) => [id, document.getElementById(id).value])));

// Waits until the page shows `want` (a subset of values()).
async function shows(page, want) {
  await waitUntil(page, (w) => Object.entries(w).every(([id, v]) => document.getElementById(id).value === v), 10000, want);
}

test("two tabs: an edit in one reaches the other, edits of different boxes at once are all kept", async () => {
  const context = await browser.newContext();
  const one = await openPage(browser, { context, clipboard: false });
  const two = await openPage(browser, { context, clipboard: false });
  // Both edit before either has saved (a save follows a pause in the typing).
  await one.locator("#prefixes").fill("甲\n乙");
  await two.locator("#suffixes").fill("丁");
  const both = { prefixes: "甲\n乙", suffixes: "丁" };
  await shows(one, both);
  await shows(two, both);
  // An edit in the tab behind shows in the other while it has its own edit still unsaved.
  await two.locator("#count").fill("5");
  await one.locator("#prefixes").fill("丙");
  await shows(one, { count: "5", prefixes: "丙" });
  await shows(two, { count: "5", prefixes: "丙" });
  const three = await openPage(browser, { context, clipboard: false });
  assert.deepEqual(await values(three), { prefixes: "丙", suffixes: "丁", count: "5" });
  await context.close();
});

test("a copy in another folder keeps its own lists; each starts from what the page kept before", async () => {
  const dirs = [0, 1].map(() => fs.mkdtempSync(path.join(os.tmpdir(), "quillora-copy-")));
  const urls = dirs.map((d) => {
    fs.copyFileSync(pagePath, path.join(d, "quillora.html"));
    return pathToFileURL(path.join(d, "quillora.html")).href;
  });
  const context = await browser.newContext();
  // What an older page kept, for every file:// page alike.
  const a = await openPage(browser, { context, clipboard: false, url: urls[0], wait: false });
  await a.evaluate(() => localStorage.setItem("quillora", JSON.stringify({ version: 1, prefixes: "旧",
    connectors: "c", suffixes: "d", count: "3", event: "", seed: "", unique: false, more: false })));
  await reload(a);
  assert.deepEqual(await values(a), { prefixes: "旧", suffixes: "d", count: "3" });
  await a.locator("#prefixes").fill("甲");
  await a.waitForTimeout(500);

  const b = await openPage(browser, { context, clipboard: false, url: urls[1] });
  assert.deepEqual(await values(b), { prefixes: "旧", suffixes: "d", count: "3" });
  await b.locator("#prefixes").fill("乙");
  await b.waitForTimeout(500);
  await reload(a);
  await reload(b);
  assert.equal((await values(a)).prefixes, "甲");
  assert.equal((await values(b)).prefixes, "乙");
  await context.close();
  for (const d of dirs) fs.rmSync(d, { recursive: true });
});
