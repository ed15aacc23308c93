// Takes the README's pictures of the page: docs/web-desktop.png (1280x800) and
// docs/web-phone.png (375x812), with the options open, a length limit and its chart, after
// ten headlines from a fixed seed; the phone shows the headlines, each wrapped whole.
//   node tests/web/screenshots.mjs
import path from "node:path";
import { fileURLToPath } from "node:url";
import { launch, openPage, waitUntil } from "./harness.mjs";

const docs = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../docs");
const browser = await launch();
// Both show the options with the chart; the desktop also the end of the lists above them and
// the count, the buttons and the result below.
for (const [name, viewport] of [["web-desktop.png", { width: 1280, height: 800 }],
  ["web-phone.png", { width: 375, height: 812 }]]) {
  const page = await openPage(browser, { viewport, clipboard: true });
  await page.getByText("更多选项").click();
  await page.getByLabel("种子", { exact: true }).fill("2026");
  await page.getByLabel("最少字数", { exact: true }).fill("16");
  await page.getByLabel("最多字数", { exact: true }).fill("30");
  await page.getByLabel("分隔符", { exact: true }).fill("，");
  await waitUntil(page, () => /限制内/.test(document.getElementById("chart-summary").textContent));
  await page.getByRole("button", { name: "生成标题", exact: true }).click();
  await waitUntil(page, () => document.getElementById("figures").textContent !== "" &&
    !document.getElementById("figures").hasAttribute("aria-busy"));
  await page.locator("#generate").blur();
  // On a desktop the options at the top, the end of the lists above them; on a phone the count,
  // the buttons and the result.
  const top = viewport.width < 700 ? ".actions" : "#more";
  await page.locator(top).evaluate((e, above) =>
    window.scrollTo(0, e.getBoundingClientRect().top + window.scrollY - above), viewport.width < 700 ? 8 : 110);
  await page.screenshot({ path: path.join(docs, name) });
  await page.context().close();
}
await browser.close();
