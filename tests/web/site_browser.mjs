// The site as players serve it (`scripts/web.sh serve` on a free port of
// 127.0.0.1) and Debian's Chromium to open it: shared by the browser tests
// and the browser benchmark.
import { spawn } from 'node:child_process';
import net from 'node:net';
import { chromium } from 'playwright-core';

async function freePort() {
  return new Promise((resolve) => {
    const server = net.createServer();
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// Ends the server and whatever it started (a python3 that is a wrapper
// script runs the real one as its child).
function stopper(server) {
  return () => {
    try {
      process.kill(-server.pid, 'SIGTERM');
    } catch (e) {
      // already gone
    }
  };
}

// Returns {stop, url} once the site answers; the caller stops the server.
export async function serveSite(webSh) {
  const port = await freePort();
  const server = spawn('bash', [webSh, 'serve', String(port)], { stdio: ['ignore', 'ignore', 'pipe'], detached: true });
  const stop = stopper(server);
  // The server's request log is noise; its messages matter only if it fails.
  let messages = '';
  server.stderr.on('data', (chunk) => { messages = (messages + chunk).slice(-4000); });
  const url = `http://127.0.0.1:${port}/`;
  const end = Date.now() + 300000;  // a first build of the site takes a while
  while (Date.now() < end) {
    if (server.exitCode !== null) throw new Error('web.sh serve ended with status ' + server.exitCode + ':\n' + messages);
    try {
      if ((await fetch(url)).ok) return { stop, url };
    } catch (e) {
      // not up yet
    }
    await new Promise((r) => setTimeout(r, 200));
  }
  stop();
  throw new Error('web.sh serve did not answer on ' + url + ':\n' + messages);
}

export function launchChromium() {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    // As root Chromium needs --no-sandbox; the rest keeps it off the network.
    // playwright gives it a new, empty profile of its own.
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
}
