// What counts as traffic leaving the page: another scheme, host or port does; the page's own
// files, blob: and data: addresses do not, also under the desktop app's custom scheme.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { isOutbound, outboundBytes } from '../../.core-build/outbound.js';

const kDesktopPage = 'tallyvale://localhost/index.html';
const kServedPage = 'http://localhost:4173/index.html';

describe('isOutbound', () => {
  const cases = [
    // The desktop page: URL.origin of its own files is the opaque "null".
    { page: kDesktopPage, address: 'tallyvale://localhost/engine/statement-core.wasm', expected: false },
    { page: kDesktopPage, address: './pdfjs/pdf.worker.min.mjs', expected: false },
    { page: kDesktopPage, address: '/samples/month-01.pdf', expected: false },
    { page: kDesktopPage, address: 'tallyvale://other/assets/app.js', expected: true },
    { page: kDesktopPage, address: 'http://localhost/index.html', expected: true },
    { page: kDesktopPage, address: 'https://fonts.example.com/a.woff2', expected: true },
    { page: kDesktopPage, address: 'blob:tallyvale://localhost/7f0c2a4e', expected: false },
    { page: kDesktopPage, address: 'blob:null/7f0c2a4e', expected: false },
    { page: kDesktopPage, address: 'data:text/javascript,void 0', expected: false },
    // A page served over HTTP.
    { page: kServedPage, address: 'http://localhost:4173/engine/statement-core.js', expected: false },
    { page: kServedPage, address: 'engine/statement-core.wasm', expected: false },
    { page: kServedPage, address: 'http://localhost:5173/engine/statement-core.js', expected: true },
    { page: kServedPage, address: 'http://localhost/engine/statement-core.js', expected: true },
    { page: kServedPage, address: 'https://localhost:4173/engine/statement-core.js', expected: true },
    { page: kServedPage, address: 'http://127.0.0.1:4173/engine/statement-core.js', expected: true },
    { page: kServedPage, address: '//cdn.example.com/x.js', expected: true },
    { page: kServedPage, address: 'ws://localhost:4173/hmr', expected: true },
    { page: kServedPage, address: 'blob:http://localhost:4173/0b1d', expected: false },
    { page: kServedPage, address: 'data:application/octet-stream;base64,AAAA', expected: false },
    // A default port is the same as none.
    { page: 'https://app.example.com/', address: 'https://app.example.com:443/x', expected: false },
    { page: 'https://app.example.com/', address: 'https://APP.example.com/x', expected: false },
    { page: 'https://app.example.com/', address: 'https://api.example.com/x', expected: true },
    // Not an address at all.
    { page: kServedPage, address: 'http://[bad', expected: false },
  ];
  for (const { page, address, expected } of cases) {
    test(`${address} from ${page}: ${expected ? 'outbound' : 'local'}`, () => {
      assert.equal(isOutbound(address, page), expected);
    });
  }
});

describe('outboundBytes', () => {
  const cases = [
    { name: 'a local file counts nothing', entry: { name: './engine/x.wasm', transferSize: 500 }, expected: 0 },
    { name: 'the transfer size', entry: { name: 'https://cdn.example.com/a', transferSize: 900, encodedBodySize: 700 }, expected: 900 },
    { name: 'the body size when larger', entry: { name: 'https://cdn.example.com/a', transferSize: 0, encodedBodySize: 700 }, expected: 700 },
    { name: 'at least one byte when no size is known', entry: { name: 'https://cdn.example.com/a', transferSize: 0, encodedBodySize: 0 }, expected: 1 },
    { name: 'at least one byte when sizes are missing', entry: { name: 'https://cdn.example.com/a' }, expected: 1 },
    { name: 'a blob counts nothing', entry: { name: 'blob:null/1', transferSize: 4096 }, expected: 0 },
  ];
  for (const { name, entry, expected } of cases) {
    test(name, () => {
      assert.equal(outboundBytes(entry, kDesktopPage), expected);
    });
  }
});
