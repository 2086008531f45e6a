// The page in a real browser: Debian's Chromium, driven by playwright-core,
// on the site that `scripts/web.sh serve` serves.
//
// usage: node browser_test.mjs CASE WEB_SH NATIVE_RUNNER DATA_DIR
//   CASE: title | play | pause | sound | keys | unsupported
//
// What the canvas should show comes from the native trace runner playing the
// same keys (its draw list), composited here from the data files as decoded
// by ImageMagick: an independent decoder and an independent compositor.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { launchChromium, serveSite } from './site_browser.mjs';

const [caseName, webSh, nativeRunner, dataDir] = process.argv.slice(2);
const W = 640, H = 480;
const CAPTION = 'Sorakake\u3000ver1.02';
const HERO = '画像/主人公.bmp';
// The game cuts its digit strip into ten 30 x 60 pieces in one row.
const STRIPS = { '画像/数字.bmp': { across: 10, w: 30, h: 60 } };

let passed = 0, failed = 0;
function check(ok, what, detail = '') {
  if (ok) {
    passed++;
  } else {
    failed++;
    console.log('FAILED: ' + what + (detail ? ' (' + detail + ')' : ''));
  }
  return ok;
}

// ---- the native side ----

// The draw list and audio of every frame of the native game on a key script.
function nativeFrames(script) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'sorakake-browser-'));
  const file = path.join(dir, 'keys');
  fs.writeFileSync(file, script);
  const out = execFileSync(nativeRunner, ['--script', file, '--data', dataDir, '--draws'],
                           { maxBuffer: 1 << 28, encoding: 'utf8' });
  fs.rmSync(dir, { recursive: true, force: true });
  return out.trim().split('\n').map((line) => JSON.parse(line)).filter((f) => 'frame' in f);
}

const pictures = new Map();
// A data file's pixels as ImageMagick decodes them: {w, h, rgb}.
function picture(name) {
  if (!pictures.has(name)) {
    const file = path.join(dataDir, name);
    const [w, h] = execFileSync('identify', ['-format', '%w %h', file + '[0]'], { encoding: 'utf8' })
      .trim().split(' ').map(Number);
    const rgb = execFileSync('convert', [file + '[0]', '-depth', '8', 'rgb:-'], { maxBuffer: 1 << 26 });
    pictures.set(name, { w, h, rgb });
  }
  return pictures.get(name);
}

// The frame a draw list makes: nearest-neighbour stretches, exact black left
// out where the draw is transparent. Text is not drawn; its boxes are returned.
function composite(draws) {
  const rgb = new Uint8Array(W * H * 3);
  const texts = [];
  for (const d of draws) {
    if (d[0] === 'text') {
      texts.push(textBox(d));
      continue;
    }
    const [name, piece] = d[1].split('#');
    const p = picture(name);
    let sx0 = 0, sy0 = 0, sw = p.w, sh = p.h;
    if (piece !== undefined) {
      const strip = STRIPS[name];
      sx0 = (Number(piece) % strip.across) * strip.w;
      sy0 = Math.floor(Number(piece) / strip.across) * strip.h;
      sw = strip.w;
      sh = strip.h;
    }
    const [x1, y1, x2, y2, transparent] = d.slice(2);
    for (let y = Math.max(0, y1); y < Math.min(H, y2); ++y) {
      const sy = sy0 + Math.floor(((y - y1) * sh) / (y2 - y1));
      for (let x = Math.max(0, x1); x < Math.min(W, x2); ++x) {
        const sx = sx0 + Math.floor(((x - x1) * sw) / (x2 - x1));
        const s = (sy * p.w + sx) * 3;
        if (transparent && p.rgb[s] === 0 && p.rgb[s + 1] === 0 && p.rgb[s + 2] === 0) continue;
        const o = (y * W + x) * 3;
        rgb[o] = p.rgb[s];
        rgb[o + 1] = p.rgb[s + 1];
        rgb[o + 2] = p.rgb[s + 2];
      }
    }
  }
  return { rgb, texts };
}

// 16 px IPAGothic: 8 px a half-width character, 16 a full-width one, one
// more for the heavy weight; 18 rows hold any glyph.
function textBox(d) {
  const [, x, y, text, r, g, b] = d;
  let width = 1;
  for (const c of text) width += c.codePointAt(0) < 0x80 ? 8 : 16;
  return { x0: x, y0: y, x1: Math.min(W, x + width), y1: Math.min(H, y + 18), colour: [r, g, b], text };
}

const inBox = (box, x, y) => x >= box.x0 && x < box.x1 && y >= box.y0 && y < box.y1;

// ---- the browser side ----

async function openGame(browser, url, viewport = { width: 800, height: 640 }) {
  const page = await browser.newPage({ viewport });
  page.on('pageerror', (e) => check(false, 'no script error on the page', e.message));
  await page.goto(url);
  await page.waitForFunction(() => window.sorakakeDebug && sorakakeDebug.passes > 0, null, { timeout: 30000 });
  return page;
}

const debug = (page) => page.evaluate(() => ({
  passes: sorakakeDebug.passes, view: sorakakeDebug.view, active: sorakakeDebug.active,
  soundStarts: sorakakeDebug.soundStarts, lastSound: sorakakeDebug.lastSound, audioState: sorakakeDebug.audioState,
}));

async function until(page, what, test, timeout = 10000) {
  try {
    await page.waitForFunction(test, null, { timeout, polling: 20 });
    return true;
  } catch (e) {
    return check(false, what, 'timed out');
  }
}

async function passesAfter(page, n) {
  const start = (await debug(page)).passes;
  await page.waitForFunction((target) => sorakakeDebug.passes >= target, start + n, { timeout: 10000 });
}

// The canvas as RGB.
async function canvasPixels(page) {
  const base64 = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    return btoa(text);
  });
  const rgba = Buffer.from(base64, 'base64');
  const rgb = new Uint8Array(W * H * 3);
  for (let i = 0, o = 0; i < rgba.length; i += 4, o += 3) {
    rgb[o] = rgba[i];
    rgb[o + 1] = rgba[i + 1];
    rgb[o + 2] = rgba[i + 2];
  }
  return rgb;
}

const close = (a, b, at, tolerance) =>
  Math.abs(a[at] - b[at]) <= tolerance && Math.abs(a[at + 1] - b[at + 1]) <= tolerance &&
  Math.abs(a[at + 2] - b[at + 2]) <= tolerance;

// Compares the canvas with a composited frame outside its texts; inside each
// text box every pixel must be the text's colour or what lies beneath: one-bit
// glyphs, no antialiasing.
function compareFrame(canvas, expected, what, { least = 0.995, skip = () => false } = {}) {
  let same = 0, count = 0, inked = new Map(), stray = 0;
  for (let y = 0; y < H; ++y) {
    for (let x = 0; x < W; ++x) {
      if (skip(x, y)) continue;
      const at = (y * W + x) * 3;
      const box = expected.texts.find((b) => inBox(b, x, y));
      if (box) {
        const c = box.colour;
        if (canvas[at] === c[0] && canvas[at + 1] === c[1] && canvas[at + 2] === c[2]) {
          inked.set(box, (inked.get(box) || 0) + 1);
        } else if (!close(canvas, expected.rgb, at, 2)) {
          stray++;
        }
        continue;
      }
      count++;
      if (close(canvas, expected.rgb, at, 2)) same++;
    }
  }
  check(same / count >= least, what + ': the canvas shows the native frame',
        (100 * same / count).toFixed(2) + '% of ' + count + ' pixels match');
  for (const box of expected.texts) {
    check((inked.get(box) || 0) >= 4 * [...box.text].length,
          what + ': the text "' + box.text + '" is drawn in its colour', (inked.get(box) || 0) + ' pixels');
  }
  check(stray === 0, what + ': text has only its colour and the picture beneath (no grey edges)', stray + ' others');
}

// Where the hero (its non-black pixels exactly) is on the canvas in the rows
// from y; or null.
function findHero(canvas, y) {
  const hero = picture(HERO);
  const inked = [];
  for (let hy = 0; hy < hero.h; ++hy) {
    for (let hx = 0; hx < hero.w; ++hx) {
      const s = (hy * hero.w + hx) * 3;
      if (hero.rgb[s] || hero.rgb[s + 1] || hero.rgb[s + 2]) inked.push({ offset: hy * W + hx, s });
    }
  }
  const p = hero.rgb;
  for (let x = 0; x + hero.w <= W; ++x) {
    const at = (o) => (y * W + x + o) * 3;
    if (inked.every(({ offset, s }) => canvas[at(offset)] === p[s] && canvas[at(offset) + 1] === p[s + 1] &&
                                       canvas[at(offset) + 2] === p[s + 2])) {
      return x;
    }
  }
  return null;
}

const heroDraw = (frame) => frame.draws.find((d) => d[1] === HERO);

async function pressEnterIntoStage1(page) {
  await page.keyboard.press('Enter');
  await until(page, 'Enter starts stage 1', () => sorakakeDebug.view.scene === 5 && sorakakeDebug.view.stage === 1);
  // The title frame that takes Enter chooses Play; the stage starts in the next pass.
  await passesAfter(page, 2);
}

// Makes the page look hidden (or shown) to its scripts, as a tab in the
// background does.
async function setHidden(page, hidden) {
  await page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

// ---- the cases ----

const cases = {
  // The title as the native game draws it, in a page that keeps its shape.
  async title(browser, url) {
    const page = await openGame(browser, url, { width: 1000, height: 600 });
    await passesAfter(page, 2);
    check((await page.title()) === CAPTION, 'the page title is the caption', await page.title());
    const layout = await page.evaluate(() => {
      const r = document.getElementById('screen').getBoundingClientRect();
      const shown = (id) => getComputedStyle(document.getElementById(id)).display !== 'none';
      return { x: r.x, y: r.y, w: r.width, h: r.height, loading: shown('loading'), message: shown('message'),
               help: document.getElementById('help').textContent, helpH: document.getElementById('help').offsetHeight,
               rendering: getComputedStyle(document.getElementById('screen')).imageRendering,
               external: [...document.querySelectorAll('script[src],link[href],img[src]')]
                 .map((e) => e.src || e.href).filter((u) => !u.startsWith(location.origin) && !u.startsWith('data:')) };
    });
    check(Math.abs(layout.w / layout.h - 4 / 3) < 0.01, 'the picture keeps its 4:3 shape', layout.w + 'x' + layout.h);
    check(layout.h + layout.helpH <= 600 + 1 && layout.h >= 560, 'it fills the window height, help line included',
          layout.h + ' + ' + layout.helpH);
    check(Math.abs(layout.x - (1000 - layout.w) / 2) <= 1, 'with bars on both sides', 'x ' + layout.x);
    check(layout.rendering === 'pixelated' || layout.rendering === 'crisp-edges', 'crisp pixels', layout.rendering);
    check(!layout.loading && !layout.message, 'the loading bar is gone and no message shows');
    check(/Enter/.test(layout.help) && /jump/.test(layout.help), 'a key help line', layout.help);
    check(layout.external.length === 0, 'nothing is loaded from elsewhere', layout.external.join(' '));

    const native = nativeFrames('1\n');
    compareFrame(await canvasPixels(page), composite(native[0].draws), 'title');
    await page.close();
  },

  // Enter starts stage 1; holding Right moves the hero, on the canvas too.
  async play(browser, url) {
    const page = await openGame(browser, url);
    await pressEnterIntoStage1(page);
    // Standing still, frames after the first few only differ in the clock's digits.
    const native = nativeFrames('1\n1 Enter\n60\n');
    const still = native[native.length - 1];
    await passesAfter(page, 30);
    const before = await debug(page);
    const canvas = await canvasPixels(page);
    const digits = still.draws.filter((d) => d[1].startsWith('画像/数字.bmp'));
    const inDigits = (x, y) => digits.some((d) => x >= d[2] && x < d[4] && y >= d[3] && y < d[5]);
    compareFrame(canvas, composite(still.draws), 'stage 1', { least: 0.999, skip: inDigits });
    const [, , hx, hy] = heroDraw(still);
    check(findHero(canvas, hy) === hx, 'the hero stands where the native game draws it', 'at ' + findHero(canvas, hy));
    check(before.view.x === still.x && before.view.y === still.y, 'at the same place in the stage',
          JSON.stringify(before.view));

    await page.keyboard.down('ArrowRight');
    await passesAfter(page, 20);
    await page.keyboard.up('ArrowRight');
    await passesAfter(page, 2);
    const after = await debug(page);
    const moved = after.view.x - before.view.x;
    check(moved > 0, 'holding Right moves the hero', 'by ' + moved);
    const scrolled = after.view.cameraX - before.view.cameraX;
    const x = findHero(await canvasPixels(page), hy);
    check(x === hx + moved - scrolled, 'and the canvas shows it there', 'found at ' + x + ', expected ' +
          (hx + moved - scrolled));
    await page.close();
  },

  // Hidden or out of focus, the game stands still; back, it goes on without
  // making up for the time away.
  async pause(browser, url) {
    const context = await browser.newContext({ viewport: { width: 800, height: 640 } });
    const page = await context.newPage();
    await page.goto(url);
    await page.waitForFunction(() => window.sorakakeDebug && sorakakeDebug.passes > 0, null, { timeout: 30000 });
    await pressEnterIntoStage1(page);
    await passesAfter(page, 5);

    // `unseen`: the browser stops the frames without telling the page, so the
    // clock sees only a stall, and may run its few catch-up passes; it must
    // not make up the rest of the time.
    const away = async (what, leave, comeBack, unseen = false) => {
      await leave();
      // Going to the background takes the browser a moment; then nothing may run.
      let gone = await debug(page);
      for (let tries = 0; tries < 30; ++tries) {
        await page.waitForTimeout(100);
        const now = await debug(page);
        if (now.passes === gone.passes) break;
        gone = now;
      }
      await page.waitForTimeout(700);
      const still = await debug(page);
      // Whether and when a browser stops the frames of a tab behind another is
      // its own affair; what the page is told, the game must act on.
      if (!unseen) {
        check(still.passes === gone.passes, what + ': no pass runs meanwhile', gone.passes + ' -> ' + still.passes);
        check(still.view.timeLeft === gone.view.timeLeft, what + ': the stage clock stands still',
              gone.view.timeLeft + ' -> ' + still.view.timeLeft);
      }
      await comeBack();
      const back = await debug(page);
      const t0 = Date.now();
      await page.waitForTimeout(300);
      const later = await debug(page);
      const seconds = (Date.now() - t0) / 1000;
      check(later.passes > back.passes, what + ': the game goes on when it comes back');
      // At most 60 a second, plus the pass that restarts the clock (and the catch-up of a stall).
      const allowed = seconds * 60 + 2 + (unseen ? 4 : 0);
      check(later.passes - back.passes <= allowed, what + ': and does not rush through the time away',
            later.passes - back.passes + ' passes in ' + seconds + ' s');
    };

    await away('hidden', () => setHidden(page, true), () => setHidden(page, false));
    check((await debug(page)).active === true, 'visible again, the page is active');
    await away('blurred', () => page.evaluate(() => window.dispatchEvent(new Event('blur'))),
               () => page.evaluate(() => window.dispatchEvent(new Event('focus'))));
    const other = await context.newPage();
    await away('another tab in front', () => other.bringToFront(), () => page.bringToFront(), true);

    // A key held when the focus went is let go: the hero does not run on.
    await page.keyboard.down('ArrowRight');
    await passesAfter(page, 5);
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    await page.evaluate(() => window.dispatchEvent(new Event('focus')));
    await passesAfter(page, 3);
    const x0 = (await debug(page)).view.x;
    await passesAfter(page, 10);
    check((await debug(page)).view.x === x0, 'a key held when the focus went counts as let go');
    await page.keyboard.up('ArrowRight');
    await context.close();
  },

  // The first key press lets sound play; a jump starts the native jump sound.
  async sound(browser, url) {
    const native = nativeFrames('1\n1 Enter\n30\n1 Up\n10\n');
    const jumpSound = native[32].audio.find((call) => call.startsWith('play '))?.slice(5);
    const music = native[2].audio.find((call) => call.startsWith('loop '))?.slice(5);
    check(jumpSound && music, 'the native game plays music and a jump sound', JSON.stringify(native[32].audio));

    const page = await openGame(browser, url);
    check((await debug(page)).soundStarts === 0, 'the title plays nothing');
    await pressEnterIntoStage1(page);
    const started = await debug(page);
    check(started.soundStarts === 1 && started.lastSound === music, 'the stage starts its music',
          started.soundStarts + ' ' + started.lastSound);
    check(started.audioState === 'running', 'the key press let the browser play sound', started.audioState);
    await passesAfter(page, 20);
    await page.keyboard.press('ArrowUp');
    await until(page, 'a jump starts a sound', (n) => sorakakeDebug.soundStarts > 1);
    const jumped = await debug(page);
    check(jumped.soundStarts === 2 && jumped.lastSound === jumpSound, 'the jump sound, as natively',
          jumped.soundStarts + ' ' + jumped.lastSound);
    await page.close();
  },

  // Taps shorter than a frame count once; game keys stay away from the browser.
  async keys(browser, url) {
    const page = await openGame(browser, url);
    await passesAfter(page, 2);
    const tap = (code) => page.evaluate((c) => {
      const down = new KeyboardEvent('keydown', { code: c, bubbles: true, cancelable: true });
      window.dispatchEvent(down);
      window.dispatchEvent(new KeyboardEvent('keyup', { code: c, bubbles: true, cancelable: true }));
      return down.defaultPrevented;
    }, code);
    // Down and up in one go, before any pass: the latch must still show it.
    check(await tap('ArrowRight'), 'the game keeps its arrow keys from the browser');
    await until(page, 'a tap between two frames moves to stage 2', () => sorakakeDebug.view.stage === 2);
    await passesAfter(page, 2);
    await tap('ArrowDown');
    await until(page, 'another moves five stages on, to 7', () => sorakakeDebug.view.stage === 7);
    // The native title does the same with the same keys.
    const native = nativeFrames('1\n1 Right\n1\n1 Down\n1\n');
    check(native[native.length - 1].stage === 7, 'as natively', 'native stage ' + native[native.length - 1].stage);

    const kept = await page.evaluate(() => {
      const keep = (init) => {
        const e = new KeyboardEvent('keydown', Object.assign({ bubbles: true, cancelable: true }, init));
        window.dispatchEvent(e);
        window.dispatchEvent(new KeyboardEvent('keyup', init));
        return e.defaultPrevented;
      };
      return { space: keep({ code: 'Space' }), f5: keep({ code: 'F5' }), ctrlR: keep({ code: 'KeyR', ctrlKey: true }),
               tab: keep({ code: 'Tab' }) };
    });
    check(kept.space && !kept.f5 && !kept.ctrlR && !kept.tab,
          'Space stays with the game; F5, Ctrl+R and Tab stay the browser\'s', JSON.stringify(kept));
    check((await page.evaluate(() => window.scrollY)) === 0, 'the page never scrolls');
    await page.close();
  },

  // A browser without WebAssembly or Web Audio gets a clear message, not a game.
  async unsupported(browser, url) {
    for (const [lack, remove] of [['WebAssembly', () => { delete window.WebAssembly; }],
                                  ['Web Audio', () => { delete window.AudioContext; delete window.webkitAudioContext; }]]) {
      const page = await browser.newPage();
      await page.addInitScript(remove);
      let requested = false;
      page.on('request', (r) => { if (r.url().endsWith('sorakake.js')) requested = true; });
      await page.goto(url);
      await page.waitForTimeout(300);
      const shown = await page.evaluate(() => {
        const m = document.getElementById('message');
        return { visible: !m.hidden, text: m.textContent, loading: !document.getElementById('loading').hidden };
      });
      check(shown.visible && shown.text.includes(lack) && !shown.loading, 'without ' + lack + ' a message says so',
            JSON.stringify(shown));
      check(!requested, 'without ' + lack + ' the game is not even loaded');
      await page.close();
    }
  },
};

async function main() {
  if (!cases[caseName] || !webSh || !nativeRunner || !dataDir) {
    console.log('usage: node browser_test.mjs ' + Object.keys(cases).join('|') + ' WEB_SH NATIVE_RUNNER DATA_DIR');
    process.exit(2);
  }
  const { stop, url } = await serveSite(webSh);
  let browser = null;
  try {
    browser = await launchChromium();
    await cases[caseName](browser, url);
  } catch (e) {
    check(false, caseName + ' ran to its end', e.stack || String(e));
  } finally {
    if (browser) await browser.close();
    stop();
  }
  console.log(passed + ' passed, ' + failed + ' failed');
  process.exit(failed ? 1 : 0);
}

main();
