// A static server for apps/web/dist on 127.0.0.1, with the desktop app's security policy, and a
// headless Chromium launcher. Shared by the browser tests and the benchmarks.
import { readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { chromium } from 'playwright-core';

// apps/web/dist, or the page another build folder built for itself (TALLYVALE_WEB_DIST).
export const distDir = process.env.TALLYVALE_WEB_DIST
  ? path.resolve(process.env.TALLYVALE_WEB_DIST) + path.sep
  : fileURLToPath(new URL('../../dist/', import.meta.url));

// The policy the desktop app sends with its page, less its command-channel origins.
export const kContentSecurityPolicy =
  "default-src 'self' blob: data:; script-src 'self' 'wasm-unsafe-eval' blob:; " +
  "worker-src 'self' blob:; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; " +
  "font-src 'self' data:; connect-src 'self' blob: data:; object-src 'none'; " +
  "base-uri 'self'; frame-ancestors 'none'";

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.pdf': 'application/pdf',
};

// Serves `root` (default dist/); resolves to { server, url }.
export function serveDist(root = distDir) {
  const server = createServer(async (request, response) => {
    let pathname = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    if (pathname.endsWith('/')) pathname += 'index.html';
    const file = path.join(root, pathname);
    if (!file.startsWith(root)) {
      response.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      response
        .writeHead(200, {
          'Content-Type': kTypes[path.extname(file)] ?? 'application/octet-stream',
          'Content-Security-Policy': kContentSecurityPolicy,
        })
        .end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((resolve) =>
    server.listen(0, '127.0.0.1', () =>
      resolve({ server, url: `http://127.0.0.1:${server.address().port}/` }),
    ),
  );
}

export function launchChromium() {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: [
      '--headless',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
}
