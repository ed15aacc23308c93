// Opening the built quillora.html in Debian's Chromium, headless, for the tests and benchmarks.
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

// A fresh context (its own storage) and a page on quillora.html, with every request it makes
// recorded in page.requests. Waits until the page says it is ready unless told not to.
export async function openPage(browser, { viewport = { width: 1280, height: 800 }, clipboard = true,
  wait = true, context = null, initScript = null } = {}) {
  const ctx = context || (await browser.newContext({ viewport, acceptDownloads: true }));
  if (clipboard) await ctx.grantPermissions(["clipboard-read", "clipboard-write"]);
  const page = await ctx.newPage();
  page.requests = [];
  page.on("request", (r) => page.requests.push(r.url()));
  page.errors = [];
  page.on("pageerror", (e) => page.errors.push(String(e)));
  if (initScript) await page.addInitScript(initScript);
  await page.goto(pageUrl);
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
export async function waitUntil(page, predicate, timeoutMs = 30000) {
  const end = Date.now() + timeoutMs;
  while (!(await page.evaluate(predicate))) {
    if (Date.now() > end) throw new Error("timed out waiting for " + predicate);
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
  await waitUntil(page, () => document.getElementById("file-note").textContent !== "");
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
