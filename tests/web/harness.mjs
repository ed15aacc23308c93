// Opening the built quillora.html in Debian's Chromium, headless, for the tests and benchmarks.
import { afterEach } from "node:test";
import assert from "node:assert/strict";
import { chromium } from "playwright-core";
import { fileURLToPath, pathToFileURL } from "node:url";
import path from "node:path";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
export const pagePath = process.env.QUILLORA_HTML || path.join(root, "build/web/bin/quillora.html");
export const pageUrl = pathToFileURL(pagePath).href;

export async function launch() {
  return chromium.launch({
    executablePath: process.env.QUILLORA_CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox"],
  });
}

// What went wrong in any page a test opened: an uncaught error, an error in the console (the
// page's or its worker's, the browser's own messages such as a refused address included) or a
// securitypolicyviolation event. Every test that opens a page fails on any of them (the hook is
// left out when a benchmark loads this file: node:test would print a report of no tests).
const troubles = [];
if (process.env.NODE_TEST_CONTEXT || /\.test\.mjs$/.test(process.argv[1] || "")) {
  afterEach(() => {
    const seen = troubles.splice(0);
    assert.deepEqual(seen, [], "the page reported trouble");
  });
}

// Records in `troubles` what a page reports (the first 300 characters: a refused data: address
// is long); `page.errors` keeps the uncaught errors.
export function watch(page) {
  const note = (text) => troubles.push(text.length > 300 ? text.slice(0, 300) + "…" : text);
  page.errors = [];
  page.on("pageerror", (e) => {
    page.errors.push(String(e));
    note(`page error: ${e}`);
  });
  page.on("console", (m) => {
    if (m.type() === "error") note(`console error: ${m.text()}`);
  });
}

// Reported through the console, which watch() reads: the page's own script never hears of it.
const reportViolations = () => document.addEventListener("securitypolicyviolation", (e) =>
  console.error(`securitypolicyviolation: ${e.violatedDirective} refused ${e.blockedURI || "(inline)"}`));

// A fresh context (its own storage) and a page on quillora.html (or `url`, a copy of it), with
// every request it makes recorded in page.requests. Waits until the page says it is ready unless
// told not to.
export async function openPage(browser, { viewport = { width: 1280, height: 800 }, clipboard = true,
  wait = true, context = null, initScript = null, url = pageUrl } = {}) {
  const ctx = context || (await browser.newContext({ viewport, acceptDownloads: true }));
  if (clipboard) await ctx.grantPermissions(["clipboard-read", "clipboard-write"]);
  const page = await ctx.newPage();
  page.requests = [];
  page.on("request", (r) => page.requests.push(r.url()));
  watch(page);
  await page.addInitScript(reportViolations);
  if (initScript) await page.addInitScript(initScript);
  await page.goto(url);
  if (wait) await page.waitForSelector("body[data-ready='1']");
  return page;
}

export async function reload(page) {
  await page.reload();
  await page.waitForSelector("body[data-ready='1']");
}

// The lines of a text without its final line break.
export function linesOf(text) {
  const t = text.replace(/\r\n/g, "\n");
  return t === "" ? [] : t.replace(/\n$/, "").split("\n");
}

// Waits until `predicate` (run in the page) is true. The page's Content-Security-Policy forbids
// eval, which Playwright's own polling uses; plain evaluations are not affected.
// `arg` is handed to the predicate.
export async function waitUntil(page, predicate, timeoutMs = 30000, arg = undefined) {
  const end = Date.now() + timeoutMs;
  while (!(await page.evaluate(predicate, arg))) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${predicate} (${JSON.stringify(arg)})`);
    await new Promise((r) => setTimeout(r, 20));
  }
}

// The settings file both ways, as a test (or the round trip with quillora.exe) drives it:
// the bytes "导出 config.ini" downloads, and "导入 config.ini" given bytes (then the note).
export async function exportSettings(page) {
  const [download] = await Promise.all([
    page.waitForEvent("download"),
    page.getByRole("button", { name: "导出 config.ini", exact: true }).click(),
  ]);
  const fs = await import("node:fs");
  return fs.readFileSync(await download.path());
}

export async function importSettings(page, bytes, name = "config.ini") {
  await page.evaluate(() => { document.getElementById("file-note").textContent = ""; });
  await page.getByLabel("导入 config.ini", { exact: true })
    .setInputFiles({ name, mimeType: "application/octet-stream", buffer: Buffer.from(bytes) });
  await waitUntil(page, () => document.getElementById("file-note").textContent !== "" &&
    !document.getElementById("file-note").hasAttribute("aria-busy"));
  return page.locator("#file-note").textContent();
}

// The texts of the three lists and the count box.
export async function listsOf(page) {
  return page.evaluate(() => Object.fromEntries(["prefixes", "connectors", "suffixes", "count"]
    .map((id) => [id, document.getElementById(id).value])));
}

export async function setBoxes(page, values) {
  await page.evaluate((v) => {
    for (const [id, text] of Object.entries(v)) document.getElementById(id).value = text;
  }, values);
}
