// A first-time player on the phone build: a thumb that reads only what a player sees (the hint
// line, which way the yellow arrow points on the screen, the upgrade panel's cards when it is
// open, and whether what it steers moves on the screen) and nothing of the town. On three
// seeds it finishes the tutorial unaided at 390x844, then follows the guide through three
// minutes of free play (the game's minutes) and buys something. Its pictures (one for each new line on the first
// seed) land in the shots folder.
import { test, describe, before, after } from "node:test";
import assert from "node:assert/strict";
import * as h from "./harness.mjs";

const { state, enterTown, finger, saveShot } = h;

if (!h.siteBuilt()) {
  console.log(`# SKIP no site at ${h.siteDir}: build the web preset first (scripts/build web)`);
  process.exit(77);
}

let browser;
before(async () => { browser = await h.start(); });
after(async () => { if (browser) await browser.stop(); });

const rest = [195, 650]; // where the thumb rests, low on the screen (CSS pixels)
const reach = 55;

// The thumb of game/ui tests' first-time player, in the page: push the way the arrow points; where
// the arrow has just hidden (close to its target) carry on a moment; against a wall steer round;
// on the panel tap a card it can buy, and walk away from a panel with none.
async function playAsNewcomer(page, done, seconds, shots) {
  const stick = await finger(page);
  let down = false;
  let last = null, lastArrowAt = -1e9, stillSince = null, lastBody = null, side = 1, detourUntil = 0, detour = null;
  let nextTap = 0;
  const seen = new Set();
  const push = async (d) => {
    if (!down) await stick.down(...rest);
    down = true;
    await stick.move(rest[0] + d[0] * reach, rest[1] + d[1] * reach);
  };
  const lift = async () => { if (down) await stick.up(); down = false; };
  // `seconds` of the game's time (a slow machine draws fewer frames a second), and at most four
  // times as long on the wall clock.
  let s = await state(page);
  const end = (s.realTime || 0) + seconds, wallEnd = Date.now() + 4 * seconds * 1000;
  while (!done(s) && (s.realTime || 0) < end && Date.now() < wallEnd) {
    const v = s.view || {};
    // The thumb keeps the game's own clock: SwiftShader draws slower than a phone, and a moment
    // of carrying on must be a moment of the game's.
    const now = s.realTime || 0;
    const scale = s.canvas ? s.canvas[0] / 390 : 3; // canvas pixels per CSS pixel
    if (shots && v.hint && !seen.has(v.hint)) {
      seen.add(v.hint);
      saveShot(`${shots}_${seen.size}.png`, await page.screenshot());
    }
    if (v.body && lastBody && Math.hypot(v.body[0] - lastBody[0], v.body[1] - lastBody[1]) > 1.5 * scale) stillSince = null;
    else if (stillSince === null) stillSince = now;
    lastBody = v.body;
    const buyable = (v.cards || []).find((c) => c.buyable);
    if (v.panel && buyable) {
      await lift();
      if (now >= nextTap) {
        await page.touchscreen.tap(buyable.centre[0] / scale, buyable.centre[1] / scale);
        nextTap = now + 1;
      }
    } else if (v.arrow) {
      if (now < detourUntil) {
        await push(detour);
      } else if (stillSince !== null && down && now - stillSince > 1.5) {
        side = -side;
        detour = [-v.arrow[1] * side, v.arrow[0] * side];
        detourUntil = now + 1.2;
        stillSince = null;
        await push(detour);
      } else {
        await push(v.arrow);
      }
      last = v.arrow;
      lastArrowAt = now;
    } else if (last && now - lastArrowAt < 0.6) {
      await push(last);
    } else if (last && now - lastArrowAt > 3) {
      lastArrowAt = now; // nothing happens: the same way a little once more
    } else {
      await lift();
    }
    await page.waitForTimeout(40);
    s = await state(page);
  }
  await lift();
  return s;
}

describe("a first-time player on the phone", () => {
  for (const seed of [1, 2, 3]) {
    test(`seed ${seed}: finishes the tutorial unaided, then follows the guide to a purchase`, async () => {
      const { context, page } = await browser.phonePage();
      try {
        await page.goto(`${browser.site.url}?seed=${seed}`);
        await enterTown(page);
        const tutorial = await playAsNewcomer(page, (s) => s.tutorialStep >= 8, 420, seed === 1 ? "first_time_step" : null);
        assert.ok(tutorial.tutorialStep >= 8,
                  `stuck at step ${tutorial.tutorialStep} with ${tutorial.money}; the line: "${tutorial.view && tutorial.view.hint}"`);
        const before = tutorial.upgrades;
        const free = await playAsNewcomer(page, (s) => s.upgrades > before, 180, seed === 1 ? "first_time_free" : null);
        assert.ok(free.upgrades > before,
                  `nothing bought in 3 minutes of free play: money ${free.money}, the line "${free.view && free.view.hint}"`);
        saveShot(`first_time_seed${seed}_bought.png`, await page.screenshot());
      } finally {
        await context.close();
      }
    });
  }
});
