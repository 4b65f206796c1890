// The WebAssembly engine inside a real browser: headless Chromium loads a test page from
// 127.0.0.1 that parses spans and builds an audit workbook through the wrapper.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { chromium } from 'playwright-core';

const engineDir = process.env.TALLYVALE_ENGINE_DIR
  ? pathToFileURL(`${process.env.TALLYVALE_ENGINE_DIR}/`)
  : new URL('../../public/engine/', import.meta.url);
const wrapperDir = new URL('../../.core-build/engine/', import.meta.url);

// The desktop app serves the page under this policy: no inline scripts and no 'unsafe-eval', so
// the engine must load without generating code from strings.
const kContentSecurityPolicy =
  "default-src 'self' blob: data:; script-src 'self' 'wasm-unsafe-eval' blob:; " +
  "worker-src 'self' blob:; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; " +
  "font-src 'self' data:; connect-src 'self' blob: data:; object-src 'none'; " +
  "base-uri 'self'; frame-ancestors 'none'";

const testPage = `<!doctype html>
<meta charset="utf-8">
<title>engine check</title>
<script type="module" src="/check.js"></script>`;

const checkScript = `
  const violations = [];
  document.addEventListener('securitypolicyviolation', (event) => {
    violations.push(event.violatedDirective + ' ' + event.blockedURI);
  });
  import { createStatementEngine, browserModuleLoader } from '/wrapper/engine.js';
  const engine = createStatementEngine(browserModuleLoader(new URL('/engine/', location.href).href));
  try {
    const statement = JSON.parse(await engine.parseStatementSpans('[]', 'browser.pdf'));
    const workbook = await engine.exportStatementXlsx(JSON.stringify(statement));
    let failure = null;
    try {
      await engine.reconcileStatementJson('{}');
    } catch (error) {
      failure = error.message;
    }
    window.report = {
      version: await engine.engineVersion(),
      fileName: statement.metadata.fileName,
      warnings: statement.warnings.length,
      xlsxFilename: workbook.filename,
      xlsxIsBytes: workbook.bytes instanceof Uint8Array,
      xlsxStart: Array.from(workbook.bytes.slice(0, 4)),
      failure,
      violations,
    };
  } catch (error) {
    window.report = { error: String(error && error.message), violations };
  }
`;

const types = { '.js': 'text/javascript', '.wasm': 'application/wasm' };

function serve() {
  const server = createServer(async (request, response) => {
    const path = new URL(request.url, 'http://127.0.0.1').pathname;
    try {
      const csp = { 'Content-Security-Policy': kContentSecurityPolicy };
      if (path === '/' || path === '/index.html') {
        response.writeHead(200, { ...csp, 'Content-Type': 'text/html' }).end(testPage);
        return;
      }
      if (path === '/check.js') {
        response.writeHead(200, { ...csp, 'Content-Type': 'text/javascript' }).end(checkScript);
        return;
      }
      const [, folder, name] = path.match(/^\/(engine|wrapper)\/([\w.-]+)$/) ?? [];
      if (!folder) throw new Error('not found');
      const file = new URL(name, folder === 'engine' ? engineDir : wrapperDir);
      const body = await readFile(fileURLToPath(file));
      const type = types[name.slice(name.lastIndexOf('.'))] ?? 'application/octet-stream';
      response.writeHead(200, { ...csp, 'Content-Type': type }).end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

test('headless Chromium runs the engine from a page on 127.0.0.1 under the app\'s policy', async () => {
  const server = await serve();
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: [
      '--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
      '--disable-component-update', '--no-first-run',
    ],
  });
  try {
    const page = await browser.newPage();
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await page.waitForFunction(() => window.report !== undefined, null, { timeout: 30000 });
    const report = await page.evaluate(() => window.report);
    assert.deepEqual(report.violations, []);
    assert.equal(report.error, undefined);
    assert.match(report.version, /^statement-core\/0\.1\.0 \(/);
    assert.equal(report.fileName, 'browser.pdf');
    assert.equal(report.warnings, 2);
    assert.equal(report.xlsxFilename, 'browser-audit.xlsx');
    assert.equal(report.xlsxIsBytes, true);
    assert.deepEqual(report.xlsxStart, [0x50, 0x4b, 0x03, 0x04]); // a ZIP local header
    assert.equal(report.failure, 'Invalid StatementResult JSON: metadata: required key is missing');
  } finally {
    await browser.close();
    server.close();
  }
});
