// Takes the README's pictures of the page: docs/web-desktop.png (1280x800) and
// docs/web-phone.png (375x812), after ten headlines from a fixed seed.
//   node tests/web/screenshots.mjs
import path from "node:path";
import { fileURLToPath } from "node:url";
import { launch, openPage, waitUntil } from "./harness.mjs";

const docs = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../docs");
const browser = await launch();
// Both show the top of the page, where a newcomer starts: the lists, the count and the buttons
// (the options folded again); the desktop shows the result too.
for (const [name, viewport] of [["web-desktop.png", { width: 1280, height: 800 }],
  ["web-phone.png", { width: 375, height: 812 }]]) {
  const page = await openPage(browser, { viewport, clipboard: true });
  await page.getByText("更多选项").click();
  await page.getByLabel("种子", { exact: true }).fill("2026");
  await page.getByRole("button", { name: "生成标题", exact: true }).click();
  await waitUntil(page, () => document.getElementById("figures").textContent !== "");
  await page.locator("#generate").blur();
  await page.getByText("更多选项").click();
  await page.evaluate(() => window.scrollTo(0, 0));
  await page.screenshot({ path: path.join(docs, name) });
  await page.context().close();
}
await browser.close();
