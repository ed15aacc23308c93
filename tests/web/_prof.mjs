import { launch, openPage } from "./harness.mjs";
const b = await launch();
const page = await openPage(b, { clipboard: true });
const r = await page.evaluate(async () => {
  const e = window.quillora.engine;
  const [p, c, s] = e.defaultLists();
  const batch = e.batch({ prefixes: p, connectors: c, suffixes: s, seed: 1, count: 20000 });
  const text = batch.next(20000);
  const ta = document.getElementById("result");
  const out = {};
  const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
  const variants = {
    off: () => { ta.setAttribute("wrap", "off"); ta.style.cssText = ""; },
    soft: () => { ta.setAttribute("wrap", "soft"); ta.style.cssText = "white-space: pre-wrap"; },
    softFast: () => { ta.setAttribute("wrap", "soft"); ta.style.cssText = "white-space: pre-wrap; font-family: 'WenQuanYi Micro Hei'; text-rendering: optimizeSpeed; font-kerning: none; font-variant-ligatures: none"; },
    offFast: () => { ta.setAttribute("wrap", "off"); ta.style.cssText = "font-family: 'WenQuanYi Micro Hei'; text-rendering: optimizeSpeed; font-kerning: none; font-variant-ligatures: none"; },
  };
  for (let k = 0; k < 2; k++) for (const [name, v] of Object.entries(variants)) {
    ta.value = ""; v(); await frame();
    const t = performance.now();
    ta.value = text; ta.getBoundingClientRect(); await frame();
    (out[name] ||= []).push(Math.round(performance.now() - t));
  }
  return out;
});
console.log(r);
await b.close();
