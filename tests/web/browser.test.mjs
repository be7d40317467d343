// The game in an emulated phone: start, touch driving, the save over a reload, a hidden page,
// a phone turned sideways, a lost WebGL context, an offline start, a new build, a browser
// without WebGL2, the browser's wish for less motion and its language.
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { serve } from "../../web/serve.mjs";
import {
  enterTown, finger, saveShot, siteBuilt, siteDir, start, state, until, untilTapToPlay,
} from "./harness.mjs";

if (!siteBuilt()) {
  console.log(`skipped: no web build at ${siteDir} (scripts/web --build-only makes it)`);
  process.exit(77);
}

let h;
before(async () => { h = await start(); });
after(async () => { await h.stop(); });

// Steers with the joystick toward the tutorial arrow's target, reading the truck and the
// camera from the game, until `done(state)` or the time runs out; the last state.
async function driveTowardArrow(page, done, seconds) {
  const stick = await finger(page);
  const cx = 195, cy = 650, reach = 45;
  await stick.down(cx, cy);
  let s = await state(page);
  const end = Date.now() + seconds * 1000;
  while (!done(s) && Date.now() < end) {
    const dx = s.arrowTarget[0] - s.truck[0], dz = s.arrowTarget[2] - s.truck[2];
    const f = [s.cameraForward[0], s.cameraForward[2]], r = [s.cameraRight[0], s.cameraRight[2]];
    const fl = Math.hypot(...f) || 1, rl = Math.hypot(...r) || 1;
    let v = (dx * f[0] + dz * f[1]) / fl, hz = (dx * r[0] + dz * r[1]) / rl;
    const len = Math.hypot(v, hz) || 1;
    v /= len;
    hz /= len;
    await stick.move(cx + reach * hz, cy - reach * v);
    await page.waitForTimeout(100);
    s = await state(page);
  }
  await stick.up();
  return s;
}

describe("the phone build", () => {
  test("loads, says Tap to play, and a tap starts the game with its sound running", async () => {
    const { context, page } = await h.phonePage();
    try {
      await page.goto(h.site.url);
      const firstFrame = await until(page,
        () => window.scrapTown.started && window.scrapTown.state().drawnFrames > 0 && performance.now(), null, 60000);
      const tapToPlay = await untilTapToPlay(page);
      const s0 = await state(page);
      assert.equal(s0.scene, 0);
      assert.deepEqual(s0.canvas, [780, 1688], "the drawing buffer is capped at twice the CSS size");
      // (Whether sound waits for the tap is the next test's: these evaluations count as gestures.)
      assert.equal(await page.evaluate(() => window.scrapTown.audioUnlockedBy()), null, "no gesture yet");
      saveShot("phone-tap-to-play.png", await page.screenshot());
      console.log(`figure: first frame ${Math.round(firstFrame)} ms, "Tap to play" ${Math.round(tapToPlay)} ms after navigation`);

      await page.touchscreen.tap(195, 600);
      await until(page, () => window.scrapTown.state().scene === 1);
      await until(page, () => window.scrapTown.audio() === "running");
      assert.equal(await page.evaluate(() => window.scrapTown.audioUnlockedBy()), "touchend");
      await until(page, () => window.scrapTown.state().drawnFrames > 3);
      const shot = saveShot("phone-town.png", await page.screenshot());
      console.log(`screenshot: ${shot}`);

      // Turned sideways the portrait game keeps a phone's shape in the middle, in device pixels,
      // and the notch's insets (here the probe's padding stands in for env(safe-area-inset-*))
      // reach the UI in device pixels too.
      await page.addStyleTag({ content: "#scrap-safe-area { padding: 0 47px 0 34px !important; }" });
      await page.setViewportSize({ width: 844, height: 390 });
      const turned = await until(page, () => window.scrapTown.state().canvas[1] === 780 && window.scrapTown.state());
      assert.deepEqual(turned.canvas, [Math.round(390 * 9 / 16 * 2), 780]);
      assert.deepEqual(turned.safeArea, [34 * 2, 0, 47 * 2, 0]);
      assert.ok(!page.scrapLog.some((l) => l.startsWith("pageerror")), page.scrapLog.join("\n"));
    } finally {
      await context.close();
    }
  });

  // Playwright's evaluations count as user gestures, and a context made after one may start
  // running: so until the tap the test only listens to what the page itself reports. Under
  // both policies: one that lets Web Audio run at once, and a phone's, which holds it back.
  test("sound waits for the first tap, whatever the browser's autoplay policy allows", async () => {
    for (const policy of ["user-gesture-required", "document-user-activation-required"]) {
      const own = policy === "user-gesture-required" ? null : await start(policy);
      const { context, page } = await (own || h).phonePage();
      try {
        await page.addInitScript(() => {
          const watch = setInterval(() => {
            const t = window.scrapTown;
            if (!t || !t.started || !t.state().tapToPlay) return;
            clearInterval(watch);
            const report = (when) => console.log(`audio ${when}: ${JSON.stringify({
              state: t.audio(), frames: t.state().soundFrames, gesture: navigator.userActivation.hasBeenActive })}`);
            report("at Tap to play");
            setTimeout(() => report("a second later"), 1000);
          }, 20);
        });
        const reports = [];
        page.on("console", (m) => { if (m.text().startsWith("audio ")) reports.push(m.text()); });
        await page.goto((own || h).site.url);
        const deadline = Date.now() + 60000;
        while (reports.length < 2 && Date.now() < deadline) await page.waitForTimeout(100);
        const untouched = JSON.stringify({ state: "suspended", frames: 0, gesture: false });
        assert.deepEqual(reports, [`audio at Tap to play: ${untouched}`, `audio a second later: ${untouched}`], policy);

        await page.touchscreen.tap(195, 600);
        await until(page, () => window.scrapTown.audio() === "running");
        assert.equal(await page.evaluate(() => window.scrapTown.audioUnlockedBy()), "touchend", policy);
        await until(page, () => window.scrapTown.state().soundFrames > 0);
      } finally {
        await context.close();
        if (own) await own.stop();
      }
    }
  });

  test("the sharp screen, switched on in a saved game, draws every device pixel with the HUD on them", async () => {
    const { context, page } = await h.phonePage();
    try {
      await page.addInitScript(() => localStorage.setItem("scraptown/settings.sharpScreenOn", "i:1"));
      await page.goto(h.site.url);
      await enterTown(page);
      const s = await until(page, () => window.scrapTown.state().canvas[0] === 1170 && window.scrapTown.state());
      assert.deepEqual(s.canvas, [1170, 2532]);
      await until(page, (n) => window.scrapTown.state().drawnFrames > n, s.drawnFrames + 3);
      saveShot("phone-town-sharp.png", await page.screenshot());
    } finally {
      await context.close();
    }
  });

  // The first start decides, from the browser's prefers-reduced-motion, and the choice is kept:
  // a later start follows the save, whatever the browser says then.
  test("the browser's wish for less motion turns Reduce motion on at the first start only", async () => {
    for (const [first, later] of [["reduce", "no-preference"], ["no-preference", "reduce"]]) {
      const { context, page } = await h.phonePage();
      try {
        await page.emulateMedia({ reducedMotion: first });
        await page.goto(h.site.url);
        await enterTown(page);
        const on = first === "reduce";
        assert.equal((await state(page)).reducedMotion, on, `a first start under ${first}`);
        assert.equal(await page.evaluate(() => localStorage.getItem("scraptown/settings.reducedMotionOn")), on ? "i:1" : "i:0");
        await page.emulateMedia({ reducedMotion: later });
        await page.reload();
        await enterTown(page);
        assert.equal((await state(page)).reducedMotion, on, `the next start, under ${later}, keeps the first's choice`);
        assert.ok(!page.scrapLog.some((l) => l.startsWith("pageerror")), page.scrapLog.join("\n"));
      } finally {
        await context.close();
      }
    }
  });

  // The first start speaks the browser's language (Portuguese from Portugal finds Brazil's, a
  // language the game lacks finds English), keeps it, and a later start follows the save.
  test("the first start speaks the browser's language and keeps it", async () => {
    for (const [locale, language] of [["de-DE", "de"], ["pt-PT", "pt-BR"], ["ja-JP", "en"]]) {
      const { context, page } = await h.phonePage({ locale });
      try {
        await page.goto(h.site.url);
        await enterTown(page);
        assert.equal((await state(page)).language, language, `a first start under ${locale}`);
        assert.equal(await page.evaluate(() => localStorage.getItem("scraptown/settings.language")), `s:${language}`);
        assert.ok(!page.scrapLog.some((l) => l.startsWith("pageerror")), page.scrapLog.join("\n"));
      } finally {
        await context.close();
      }
    }
    const { context, page } = await h.phonePage({ locale: "ru-RU" });
    try {
      await page.addInitScript(() => { if (!sessionStorage.getItem("seeded")) { sessionStorage.setItem("seeded", "1"); localStorage.setItem("scraptown/settings.language", "s:fr"); } });
      await page.goto(h.site.url);
      await enterTown(page);
      assert.equal((await state(page)).language, "fr", "the save wins over the browser");
    } finally {
      await context.close();
    }
  });

  test("a touch drag on the joystick drives over the tutorial money, and a reload keeps the balance", async () => {
    const { context, page } = await h.phonePage();
    try {
      // Every vibration the game asks the phone for.
      await page.addInitScript(() => {
        window.vibrations = [];
        navigator.vibrate = (ms) => window.vibrations.push(ms) >= 0;
      });
      await page.goto(h.site.url);
      await enterTown(page);
      const start = await state(page);
      assert.equal(start.money, 0);

      const moved = await driveTowardArrow(page, (s) => Math.hypot(s.truck[0] - start.truck[0], s.truck[2] - start.truck[2]) > 1, 45);
      assert.ok(Math.hypot(moved.truck[0] - start.truck[0], moved.truck[2] - start.truck[2]) > 1,
                `the truck moved from ${start.truck} to ${moved.truck}`);
      const paid = await driveTowardArrow(page, (s) => s.money > 0, 120);
      assert.ok(paid.money > 0, `the balance rose (truck at ${paid.truck}, arrow at ${paid.arrowTarget})`);
      assert.ok((await page.evaluate(() => window.vibrations.length)) > 0, "the pickups vibrate the phone");
      // Web Audio pulls the game's sounds out of the mixer (the pickup's sound is mixed in the
      // next block the page asks for).
      const heard = await until(page, () => {
        const s = window.scrapTown.state();
        return s.soundFrames > 48000 && s.soundPeak > 0.01 && s;
      }, null, 10000).catch(() => null);
      assert.ok(heard, `sound went out (${JSON.stringify(await state(page))})`);
      // The money keeps coming in for a moment: wait until it stands.
      let balance = paid.money;
      for (;;) {
        await page.waitForTimeout(1500);
        const now = (await state(page)).money;
        if (now === balance) break;
        balance = now;
      }

      // One entry a key, written as the value changed.
      assert.equal(await page.evaluate(() => localStorage.getItem("scraptown/playerMoneyAmount")), `i:${balance}`);
      await page.reload();
      await enterTown(page);
      await until(page, (b) => window.scrapTown.state().money === b, balance, 5000).catch(() => {});
      assert.equal((await state(page)).money, balance);
    } finally {
      await context.close();
    }
  });

  test("a second tab says the game is open in another one, leaves the save alone, and takes over when it closes", async () => {
    const { context, page } = await h.phonePage();
    try {
      await page.goto(h.site.url);
      await enterTown(page);
      const saved = () => page.evaluate(() => JSON.stringify(Object.entries(localStorage).sort()));
      const before = await saved();
      const second = await context.newPage();
      await second.goto(h.site.url);
      await second.waitForFunction(() => window.scrapTown && window.scrapTown.otherTab, null, { timeout: 20000 });
      await second.waitForTimeout(2000);
      assert.equal(await second.evaluate(() => window.scrapTown.started), false, "the second tab does not start a game");
      assert.match(await second.evaluate(() => document.getElementById("message").textContent), /already open in another tab/);
      assert.equal(await second.evaluate(() => typeof Module._scrap_state), "undefined", "the game is not even loaded");
      assert.equal(await saved(), before, "the second tab left the save as it was");
      await page.close();
      await untilTapToPlay(second);
      assert.equal(await second.evaluate(() => window.scrapTown.otherTab), false);
    } finally {
      await context.close();
    }
  });

  test("a hidden page stops the game's clock and its sound; a visible one goes on from there", async () => {
    const { context, page } = await h.phonePage();
    try {
      await page.goto(h.site.url);
      await enterTown(page);
      await until(page, () => window.scrapTown.audio() === "running");
      const setHidden = (hidden) => page.evaluate((hidden) => {
        Object.defineProperty(document, "hidden", { configurable: true, get: () => hidden });
        Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (hidden ? "hidden" : "visible") });
        document.dispatchEvent(new Event("visibilitychange"));
      }, hidden);

      await setHidden(true);
      const hidden = await state(page);
      assert.equal(hidden.hidden, true);
      await until(page, () => window.scrapTown.audio() === "suspended");
      await page.waitForTimeout(2000);
      const still = await state(page);
      assert.equal(still.time, hidden.time, "no game time passes while hidden");
      assert.equal(still.frames, hidden.frames, "no frames run while hidden");

      await setHidden(false);
      await until(page, () => window.scrapTown.audio() === "running");
      const back = await until(page, (t) => window.scrapTown.state().time > t + 0.5 && window.scrapTown.state(), still.time);
      // The two hidden seconds never show up as game time.
      assert.ok(back.time - still.time < 1.5, `the clock went on from where it stood (${still.time} -> ${back.time})`);
    } finally {
      await context.close();
    }
  });

  test("a phone turned sideways waits under \"Turn your phone upright\" and goes on upright; a wide desktop window plays", async () => {
    const { context, page } = await h.phonePage();
    try {
      await page.goto(h.site.url);
      await enterTown(page);
      await until(page, () => window.scrapTown.audio() === "running");
      const upright = () => page.evaluate(() => getComputedStyle(document.getElementById("upright")).display !== "none");
      assert.equal(await upright(), false);

      // New insets without a new canvas size (the notch moves as the phone turns) reach the
      // UI with the turn, not some frames later.
      await page.addStyleTag({ content: "#scrap-safe-area { padding: 0 0 21px 0 !important; }" });
      const before = await state(page);
      await page.evaluate(() => window.dispatchEvent(new Event("orientationchange")));
      const moved = await until(page, () => window.scrapTown.state().safeArea[3] === 42 && window.scrapTown.state());
      assert.ok(moved.frames - before.frames <= 3, `insets read ${moved.frames - before.frames} frames after the turn`);

      await page.setViewportSize({ width: 844, height: 390 });
      await until(page, () => window.scrapTown.state().canvas[1] === 780);
      assert.equal(await upright(), true, "the turn-upright screen covers the game");
      await until(page, () => window.scrapTown.audio() === "suspended");
      const shot = saveShot("phone-sideways.png", await page.screenshot());
      console.log(`screenshot: ${shot}`);
      const still = await state(page);
      await page.waitForTimeout(1500);
      const later = await state(page);
      assert.equal(later.time, still.time, "no game time passes sideways");
      assert.equal(later.frames, still.frames);

      await page.setViewportSize({ width: 390, height: 844 });
      const back = await until(page, (t) => window.scrapTown.state().time > t + 0.5 && window.scrapTown.state(), later.time);
      assert.equal(await upright(), false);
      assert.ok(back.time - later.time < 1.5, `the clock went on from where it stood (${later.time} -> ${back.time})`);
      await until(page, () => window.scrapTown.audio() === "running");
    } finally {
      await context.close();
    }
    // A desktop window of the same shape has no touch and a fine pointer: it plays on.
    const desk = await h.browser.newContext({ viewport: { width: 844, height: 390 } });
    try {
      const page = await desk.newPage();
      await page.goto(h.site.url);
      await untilTapToPlay(page);
      const t0 = (await state(page)).time;
      await until(page, (t) => window.scrapTown.state().time > t + 0.5, t0);
      assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById("upright")).display), "none");
    } finally {
      await desk.close();
    }
  });

  test("a saved balance comes back, a damaged entry reads as missing, and blocked storage still plays", async () => {
    const cases = [
      { name: "saved", entries: { "scraptown/playerMoneyAmount": "i:120" }, money: 120, error: null },
      { name: "damaged", entries: { "scraptown/playerMoneyAmount": "i:12x" }, money: 0,
        error: 'save entry "scraptown/playerMoneyAmount" is damaged' },
      { name: "blocked", blocked: true, money: 0, error: "progress will not be kept" },
    ];
    for (const c of cases) {
      const { context, page } = await h.phonePage();
      try {
        await page.addInitScript((c) => {
          if (c.blocked) {
            Object.defineProperty(window, "localStorage", { get() { throw new DOMException("blocked", "SecurityError"); } });
          } else if (!sessionStorage.getItem("seeded")) {
            sessionStorage.setItem("seeded", "1");
            for (const [k, v] of Object.entries(c.entries)) localStorage.setItem(k, v);
          }
        }, c);
        await page.goto(h.site.url);
        await enterTown(page);
        await until(page, (m) => window.scrapTown.state().money === m, c.money, 5000).catch(() => {});
        assert.equal((await state(page)).money, c.money, c.name);
        if (c.error) assert.ok(page.scrapLog.some((l) => l.includes(c.error)), `${c.name}: ${page.scrapLog.join("\n")}`);
        assert.ok(!page.scrapLog.some((l) => l.startsWith("pageerror")), `${c.name}: ${page.scrapLog.join("\n")}`);
      } finally {
        await context.close();
      }
    }
  });

  test("a lost WebGL context leaves the game running, and when it comes back the town is drawn again", async () => {
    const { context, page } = await h.phonePage();
    try {
      await page.goto(h.site.url);
      await enterTown(page);
      const colours = async () => {
        await page.evaluate(() => window.scrapTown.countColours());
        return until(page, () => window.scrapTown.state().colours >= 0 && window.scrapTown.state().colours);
      };
      const before = await colours();
      assert.ok(before >= 8, `the town has colour (${before} on the grid)`);

      await page.evaluate(() => {
        window.loseContext = document.getElementById("canvas").getContext("webgl2").getExtension("WEBGL_lose_context");
        window.loseContext.loseContext();
      });
      const lost = await until(page, () => window.scrapTown.state().contextLost && window.scrapTown.state());
      await until(page, (t) => window.scrapTown.state().time > t + 0.5, lost.time);
      assert.equal((await state(page)).drawnFrames, lost.drawnFrames, "nothing is drawn without a context");

      await page.evaluate(() => window.loseContext.restoreContext());
      await until(page, (n) => !window.scrapTown.state().contextLost && window.scrapTown.state().drawnFrames > n + 2,
                  lost.drawnFrames);
      const again = await colours();
      assert.ok(again >= 8, `the town is drawn again (${again} colours on the grid)`);
      saveShot("phone-restored.png", await page.screenshot());
      assert.ok(!page.scrapLog.some((l) => l.startsWith("pageerror")), page.scrapLog.join("\n"));
    } finally {
      await context.close();
    }
  });

  test("after one visit the game starts with the network cut, from the service worker's copy", async () => {
    // A server of its own, shut down after the first visit: the network is really gone, also
    // for the browser's own check for a new service worker, which page emulation lets through.
    const own = await serve({ root: siteDir });
    const { context, page } = await h.phonePage();
    try {
        await page.goto(own.url);
        await untilTapToPlay(page);
        await page.evaluate(async () => {
          await navigator.serviceWorker.ready;
          if (!navigator.serviceWorker.controller)
            await new Promise((resolve) => navigator.serviceWorker.addEventListener("controllerchange", resolve));
        });
        own.server.closeAllConnections();
        await new Promise((resolve) => own.server.close(resolve));
        await context.setOffline(true);
        await page.reload();
        await enterTown(page);
    } finally {
      await context.close();
      own.server.close();
    }
  });

  test("a new build on the server is what the next visit gets", async () => {
    // A copy of the site that can be changed as a new build would change it.
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), "scraptown-site-"));
    fs.cpSync(siteDir, dir, { recursive: true });
    for (const f of fs.readdirSync(dir)) if (f.endsWith(".br") || f.endsWith(".gz")) fs.rmSync(path.join(dir, f));
    const own = await serve({ root: dir });
    const { context, page } = await h.phonePage();
    const controlled = () => page.evaluate(async () => {
      const reg = await navigator.serviceWorker.ready;
      if (navigator.serviceWorker.controller !== reg.active)
        await new Promise((resolve) => navigator.serviceWorker.addEventListener("controllerchange", resolve));
    });
    try {
      await page.goto(own.url);
      await untilTapToPlay(page);
      await controlled();

      const page1 = fs.readFileSync(path.join(dir, "index.html"), "utf8");
      fs.writeFileSync(path.join(dir, "index.html"), page1.replace("<title>Scrap Town</title>", "<title>Scrap Town 2</title>"));
      const worker = fs.readFileSync(path.join(dir, "sw.js"), "utf8");
      fs.writeFileSync(path.join(dir, "sw.js"), worker.replace(/const VERSION = "[^"]*"/, 'const VERSION = "next"'));

      // This visit still runs the build it has; the new one installs beside it meanwhile.
      await page.reload();
      assert.equal(await page.title(), "Scrap Town");
      // The new worker has cached the new build and put the old one away.
      const end = Date.now() + 30000;
      for (;;) {
        const keys = await page.evaluate(() => caches.keys());
        if (keys.length === 1 && keys[0] === "scraptown-next") break;
        assert.ok(Date.now() < end, `the new build was not installed (caches: ${keys})`);
        await page.waitForTimeout(250);
      }
      // The next visit, once this one is closed (a second tab would wait for it).
      await page.close();
      const next = await context.newPage();
      await next.goto(own.url);
      assert.equal(await next.title(), "Scrap Town 2");
      await untilTapToPlay(next);
    } finally {
      await context.close();
      own.server.close();
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });

  test("a browser without WebGL2 gets a clear message and no download", async () => {
    const { context, page } = await h.phonePage();
    try {
      await page.addInitScript(() => {
        const real = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
          return type === "webgl2" ? null : real.call(this, type, ...rest);
        };
      });
      const asked = [];
      page.on("request", (r) => asked.push(new URL(r.url()).pathname));
      await page.goto(h.site.url);
      await until(page, () => document.getElementById("message").textContent.includes("WebGL 2"));
      assert.ok(await page.isVisible("#message"));
      assert.ok(!asked.some((p) => p.endsWith(".wasm") || p.endsWith("scraptown.js")), asked.join(", "));
    } finally {
      await context.close();
    }
  });
});
