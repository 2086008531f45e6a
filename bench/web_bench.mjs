// Measures the browser version in headless Chromium: the page's weight as a
// web server would send it, the time from navigation to the first title frame,
// and the work of a scene pass on the last stage.
//
// usage: node bench/web_bench.mjs [--runs N] [--json FILE]
// (after `bash scripts/web.sh`; scripts/web-bench.sh does it all)
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

import { launchChromium, serveSite } from '../tests/web/site_browser.mjs';

const repo = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
const args = process.argv.slice(2);
const option = (name, fallback) => (args.includes(name) ? args[args.indexOf(name) + 1] : fallback);
const runs = Number(option('--runs', '10'));
const jsonOut = option('--json', null);

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const percentile = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(p * xs.length))];
const round = (x, digits = 3) => Number(x.toFixed(digits));

// Every file the page downloads, raw and gzipped (level 6, what nginx and
// Apache are commonly set to; -9 for the best a server could do).
async function pageWeight(browser, url) {
  const page = await browser.newPage();
  const files = new Map();
  page.on('response', async (response) => {
    try {
      files.set(response.url(), await response.body());
    } catch (e) {
      // a response without a body
    }
  });
  await page.goto(url);
  await page.waitForFunction(() => window.sorakakeDebug && sorakakeDebug.passes > 10, null, { timeout: 30000 });
  await page.waitForTimeout(500);
  await page.close();
  // Music plays from blob: URLs made of the downloaded data: nothing more comes over the network.
  const rows = [...files].filter(([u]) => u.startsWith(url)).map(([u, body]) => ({
    file: decodeURIComponent(new URL(u).pathname),
    raw: body.length,
    gzip6: zlib.gzipSync(body, { level: 6 }).length,
    gzip9: zlib.gzipSync(body, { level: 9 }).length,
  }));
  const total = (key) => rows.reduce((sum, r) => sum + r[key], 0);
  return { files: rows, raw: total('raw'), gzip6: total('gzip6'), gzip9: total('gzip9') };
}

// Navigation to the end of the first title pass, each run in a fresh profile
// (nothing cached), with where the time went.
async function firstFrame(browser, url) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.sorakakeDebug && sorakakeDebug.firstFrameMs > 0, null, { timeout: 30000 });
  const times = await page.evaluate(() => {
    const nav = performance.getEntriesByType('navigation')[0];
    const end = (name) => {
      const r = performance.getEntriesByType('resource').find((e) => e.name.endsWith(name));
      return r ? r.responseEnd : -1;
    };
    return { first: sorakakeDebug.firstFrameMs, start: sorakakeDebug.startMs, pictures: sorakakeDebug.picturesMs,
             html: nav.responseEnd, script: end('sorakake.js'),
             wasm: end('sorakake.wasm'), data: end('sorakake.data'), font: end('sorakake-gothic.ttf') };
  });
  await context.close();
  return times;
}

// 600 passes of the last stage, chosen on the title (Left from stage 1), the
// player standing at its start: each pass timed by the page with performance.now().
async function passWork(browser, url) {
  const page = await browser.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.sorakakeDebug && sorakakeDebug.passes > 2, null, { timeout: 30000 });
  await page.keyboard.press('ArrowLeft');
  await page.waitForFunction(() => sorakakeDebug.view.stage !== 1, null, { timeout: 10000 });
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => sorakakeDebug.view.scene === 5, null, { timeout: 10000 });
  const start = await page.evaluate(() => sorakakeDebug.passes);
  await page.waitForFunction((n) => sorakakeDebug.passes >= n, start + 602, { timeout: 60000, polling: 100 });
  const { times, view, resolution } = await page.evaluate(() => {
    // The clock's step: the smallest difference it can show.
    let step = Infinity;
    for (let i = 0, last = performance.now(); i < 20000; ++i) {
      const now = performance.now();
      if (now > last) step = Math.min(step, now - last);
      last = now;
    }
    return { times: sorakakeDebug.passTimes(), view: sorakakeDebug.view, resolution: step };
  });
  await page.close();
  const last600 = times.slice(-600);
  return {
    stage: view.stage, scene: view.scene, passes: last600.length,
    medianMs: round(median(last600), 4), meanMs: round(last600.reduce((a, b) => a + b, 0) / last600.length, 4),
    p95Ms: round(percentile(last600, 0.95), 4), maxMs: round(Math.max(...last600), 4), clockStepMs: round(resolution, 4),
  };
}

async function main() {
  const { stop, url } = await serveSite(path.join(repo, 'scripts/web.sh'));
  const browser = await launchChromium();
  try {
    const weight = await pageWeight(browser, url);
    const loads = [];
    await firstFrame(browser, url);  // warm-up: the server's and the browser's first request
    for (let i = 0; i < runs; ++i) loads.push(await firstFrame(browser, url));
    const work = await passWork(browser, url);
    const firsts = loads.map((l) => l.first);
    const result = {
      chromium: browser.version(),
      weight,
      firstFrame: {
        runs, medianMs: round(median(firsts), 1), minMs: round(Math.min(...firsts), 1), maxMs: round(Math.max(...firsts), 1),
        medianOf: Object.fromEntries(['html', 'script', 'font', 'wasm', 'data', 'start', 'pictures'].map((k) => [k, round(median(loads.map((l) => l[k])), 1)])),
      },
      pass: work,
    };
    console.log('Page weight (gzip -6): ' + (weight.gzip6 / 1048576).toFixed(2) + ' MiB (raw ' +
                (weight.raw / 1048576).toFixed(2) + ' MiB, gzip -9 ' + (weight.gzip9 / 1048576).toFixed(2) + ' MiB)');
    for (const f of weight.files) console.log('  ' + f.file + ': ' + f.raw + ' B raw, ' + f.gzip6 + ' B gzip -6');
    console.log('Navigation to first title frame: median ' + result.firstFrame.medianMs + ' ms of ' + runs +
                ' (' + result.firstFrame.minMs + '-' + result.firstFrame.maxMs + '); medians (ms) of the ends of the responses, start-up and the pictures decoded: ' +
                JSON.stringify(result.firstFrame.medianOf));
    console.log('Pass on stage ' + work.stage + ', ' + work.passes + ' passes: median ' + work.medianMs + ' ms, mean ' +
                work.meanMs + ', p95 ' + work.p95Ms + ', max ' + work.maxMs + ' (clock step ' + work.clockStepMs + ' ms)');
    if (jsonOut) fs.writeFileSync(jsonOut, JSON.stringify(result, null, 2) + '\n');
  } finally {
    await browser.close();
    stop();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
