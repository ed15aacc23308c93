// Takes the README's pictures of the page: docs/web-desktop.png (1280x800) and
// docs/web-phone.png (375x812), after ten headlines from a fixed seed.
//   node tests/web/screenshots.mjs
import path from "node:path";
import { fileURLToPath } from "node:url";
import { launch, openPage, waitUntil } from "./harness.mjs";

const docs = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../docs");
const browser = await launch();
// The desktop shows the lists and the result (the options folded again); the phone is scrolled
// to the count and the result.
for (const [name, viewport, scrollTo] of [["web-desktop.png", { width: 1280, height: 800 }, null],
  ["web-phone.png", { width: 375, height: 812 }, ".actions"]]) {
  const page = await openPage(browser, { viewport, clipboard: true });
  await page.getByText("更多选项").click();
  await page.getByLabel("种子", { exact: true }).fill("2026");
  await page.getByRole("button", { name: "生成标题", exact: true }).click();
  await waitUntil(page, () => document.getElementById("figures").textContent !== "");
  await page.locator("#generate").blur();
  if (scrollTo) await page.evaluate((sel) => document.querySelector(sel).scrollIntoView(), scrollTo);
  else await page.getByText("更多选项").click();
  await page.screenshot({ path: path.join(docs, name) });
  await page.context().close();
}
await browser.close();
