// The phone build's start and frame rate in the test browser, as a phone (390x844, device
// scale 3, touch) with the site served on 127.0.0.1: the first picture and "Tap to play"
// after navigation, and the frames drawn a second in the town, with the drawing buffer
// capped (the default) and with the sharp screen (every device pixel). Figures, not a test:
//   node tests/web/bench.mjs [RUNS]      (scripts/web --speed runs it too)
// Each start is a fresh browser context (no cache, no service worker); the best and the
// median of the runs are printed; the frame rates are the median of up to three runs each.
import { enterTown, siteBuilt, siteDir, start, until, untilTapToPlay } from "./harness.mjs";

if (!siteBuilt()) {
  console.error(`no web build at ${siteDir} (scripts/web --build-only makes it)`);
  process.exit(2);
}
const runs = Number(process.argv[2] || 5);
const h = await start();

async function startOnce() {
  const { context, page } = await h.phonePage();
  try {
    await page.goto(h.site.url);
    const first = await until(page,
      () => window.scrapTown.started && window.scrapTown.state().drawnFrames > 0 && performance.now(), null, 60000);
    const tap = await untilTapToPlay(page);
    return { first, tap };
  } finally {
    await context.close();
  }
}

// Frames drawn a second over `seconds` in the town, a few seconds in (the camera moving).
async function framesPerSecond(sharp, seconds = 5) {
  const { context, page } = await h.phonePage();
  try {
    if (sharp) await page.addInitScript(() => localStorage.setItem("scraptown/settings.sharpScreenOn", "i:1"));
    await page.goto(h.site.url);
    await enterTown(page);
    await page.waitForTimeout(1000);
    const a = await page.evaluate(() => [window.scrapTown.state().drawnFrames, performance.now()]);
    await page.waitForTimeout(seconds * 1000);
    const b = await page.evaluate(() => [window.scrapTown.state().drawnFrames, performance.now()]);
    const canvas = await page.evaluate(() => window.scrapTown.state().canvas);
    return { fps: (b[0] - a[0]) / ((b[1] - a[1]) / 1000), canvas };
  } finally {
    await context.close();
  }
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const ms = (x) => `${Math.round(x)} ms`;
try {
  const starts = [];
  for (let i = 0; i < runs; ++i) starts.push(await startOnce());
  const firsts = starts.map((s) => s.first), taps = starts.map((s) => s.tap);
  console.log(`first picture: best ${ms(Math.min(...firsts))}, median ${ms(median(firsts))}` +
              ` ("Tap to play": best ${ms(Math.min(...taps))}, median ${ms(median(taps))}) over ${runs} starts`);
  // Alternated, as a busy machine's load comes and goes.
  const rates = { false: [], true: [] }, sizes = {};
  for (let i = 0; i < Math.max(1, Math.min(runs, 3)); ++i)
    for (const sharp of [false, true]) {
      const r = await framesPerSecond(sharp);
      rates[sharp].push(r.fps);
      sizes[sharp] = r.canvas;
    }
  for (const sharp of [false, true])
    console.log(`town, ${sharp ? "sharp screen" : "capped"} ${sizes[sharp][0]}x${sizes[sharp][1]}: median ` +
                `${median(rates[sharp]).toFixed(1)} frames/s (${rates[sharp].map((x) => x.toFixed(1)).join(", ")})`);
} finally {
  await h.stop();
}
