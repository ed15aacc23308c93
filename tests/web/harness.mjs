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
