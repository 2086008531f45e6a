import { launchChromium, serveSite } from './site_browser.mjs';
const { stop, url } = await serveSite('/work/wt/web/scripts/web.sh');
const browser = await launchChromium();
try {
  const page = await browser.newPage({ viewport: { width: 900, height: 700 } });
  page.on('console', (m) => console.log('console:', m.text()));
  page.on('pageerror', (e) => console.log('pageerror:', e.message));
  const t0 = Date.now();
  await page.goto(url);
  await page.waitForFunction(() => window.sorakakeDebug && sorakakeDebug.passes > 5, null, { timeout: 30000 });
  console.log('first', await page.evaluate(() => [sorakakeDebug.firstFrameMs, sorakakeDebug.startMs, sorakakeDebug.picturesMs, sorakakeDebug.audioState]));
  await page.screenshot({ path: '/tmp/x/smoke-title.png' });
  await page.keyboard.press('Enter');
  await page.waitForTimeout(1500);
  console.log(await page.evaluate(() => [sorakakeDebug.view, sorakakeDebug.audioState, sorakakeDebug.soundStarts]));
  await page.evaluate(() => window.dispatchEvent(new Event('blur')));
  await page.waitForTimeout(300);
  await page.screenshot({ path: '/tmp/x/smoke-paused.png' });
  console.log('paused', await page.evaluate(() => [sorakakeDebug.active, sorakakeDebug.audioState, document.getElementById('paused').hidden]));
} finally { await browser.close(); stop(); }
