// What every browser test starts from: the built site served on 127.0.0.1, Debian's Chromium
// through playwright-core, and a context that is a phone (390x844 CSS pixels, touch, device
// scale 3). Touch drags go through the DevTools protocol (Input.dispatchTouchEvent), which
// the page receives as real touchstart/touchmove/touchend events.
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { serve } from "../../web/serve.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
export const siteDir = process.env.SCRAP_WEB_SITE || path.resolve(here, "../../build/web/site");
export const shotsDir = process.env.SCRAP_WEB_SHOTS || path.resolve(siteDir, "../test-shots");
export const chromiumPath = process.env.SCRAP_CHROMIUM || "/usr/bin/chromium";

export const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

export function siteBuilt() {
  return fs.existsSync(path.join(siteDir, "index.html")) && fs.existsSync(path.join(siteDir, "scraptown.wasm"));
}

// The browser's autoplay policy: "user-gesture-required" (Chromium still lets Web Audio run
// before a gesture under it) or "document-user-activation-required" (a phone's: a context
// waits for a gesture).
export async function start(autoplay = "user-gesture-required") {
  let chromium;
  try {
    ({ chromium } = await import("playwright-core"));
  } catch {
    throw new Error("playwright-core is not installed in tests/web: scripts/setup runs npm ci there");
  }
  if (!fs.existsSync(chromiumPath)) throw new Error(`no Chromium at ${chromiumPath}: scripts/setup installs Debian's chromium`);
  const site = await serve({ root: siteDir });
  const browser = await chromium.launch({
    executablePath: chromiumPath,
    args: ["--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", `--autoplay-policy=${autoplay}`],
  });
  return {
    site,
    browser,
    // `options` add to the phone's (a locale, say).
    async phonePage(options = {}) {
      const context = await browser.newContext({ ...phone, ...options });
      const page = await context.newPage();
      const log = [];
      page.on("console", (m) => log.push(`${m.type()}: ${m.text()}`));
      page.on("pageerror", (e) => log.push(`pageerror: ${e.message}`));
      page.scrapLog = log;
      return { context, page };
    },
    async stop() {
      await browser.close();
      await new Promise((resolve) => site.server.close(resolve));
    },
  };
}

export const state = (page) => page.evaluate(() => window.scrapTown.state());

// Waits for the start-up screen's "Tap to play"; the page's clock (ms since navigation) then.
export async function untilTapToPlay(page, timeout = 60000) {
  const handle = await page.waitForFunction(
    () => window.scrapTown && window.scrapTown.started && window.scrapTown.state().tapToPlay && performance.now(),
    null, { timeout, polling: "raf" });
  return handle.jsonValue();
}

// Taps through the start-up screen into the town.
export async function enterTown(page) {
  await untilTapToPlay(page);
  await page.touchscreen.tap(195, 600);
  await page.waitForFunction(() => window.scrapTown.state().scene === 1 && window.scrapTown.state().truck, null,
                             { timeout: 45000 });
}

export async function until(page, predicate, arg, timeout = 45000) {
  const handle = await page.waitForFunction(predicate, arg, { timeout });
  return handle.jsonValue();
}

// One finger on the screen, moved by hand: start, moves, end, in CSS pixels.
export async function finger(page) {
  const cdp = await page.context().newCDPSession(page);
  const send = (type, points) => cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points });
  return {
    down: (x, y) => send("touchStart", [{ x, y, id: 1 }]),
    move: (x, y) => send("touchMove", [{ x, y, id: 1 }]),
    up: () => send("touchEnd", []),
  };
}

export function saveShot(name, buffer) {
  fs.mkdirSync(shotsDir, { recursive: true });
  const file = path.join(shotsDir, name);
  fs.writeFileSync(file, buffer);
  return file;
}
