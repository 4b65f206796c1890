// How a text item from the PDF library becomes a page span: position from the transform, y from
// the top edge, estimated sizes where the library gives none, two-decimal rounding.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { spanFromTextItem, spansOfPage } from '../../.core-build/pdf/spanRules.js';

const kPageHeight = 792;
const item = (fields = {}) => ({
  str: 'Deposit',
  transform: [12, 0, 0, 12, 72, 700],
  width: 40,
  height: 12,
  ...fields,
});

describe('spanFromTextItem', () => {
  test('position, size and text of an ordinary item', () => {
    assert.deepEqual(spanFromTextItem(item(), 3, kPageHeight), {
      page: 3,
      x: 72,
      y: 92,
      width: 40,
      height: 12,
      text: 'Deposit',
    });
  });

  test('every number is rounded to two decimals', () => {
    const span = spanFromTextItem(
      item({ transform: [1, 0, 0, 1, 72.3456, 700.123], width: 40.126, height: 11.994 }),
      1,
      kPageHeight,
    );
    assert.deepEqual(
      { x: span.x, y: span.y, width: span.width, height: span.height },
      { x: 72.35, y: 91.88, width: 40.13, height: 11.99 },
    );
  });

  test('the text is kept as it is, spaces included', () => {
    assert.equal(spanFromTextItem(item({ str: '  $1,250.00 ' }), 1, kPageHeight).text, '  $1,250.00 ');
  });

  test('empty and blank items give no span', () => {
    for (const str of ['', ' ', '   ', '\t', '\n', '\u00a0']) {
      assert.equal(spanFromTextItem(item({ str }), 1, kPageHeight), null, JSON.stringify(str));
    }
  });

  const xCases = [
    { name: 'a missing x', transform: [12, 0, 0, 12], x: 0 },
    { name: 'a NaN x', transform: [12, 0, 0, 12, NaN, 700], x: 0 },
    { name: 'an infinite x', transform: [12, 0, 0, 12, Infinity, 700], x: 0 },
    { name: 'an x given as text', transform: [12, 0, 0, 12, '72', 700], x: 0 },
    { name: 'a negative x', transform: [12, 0, 0, 12, -5.5, 700], x: -5.5 },
  ];
  for (const { name, transform, x } of xCases) {
    test(`${name} gives x ${x}`, () => {
      assert.equal(spanFromTextItem(item({ transform }), 1, kPageHeight).x, x);
    });
  }

  test('y counts from the top edge of the page', () => {
    for (const { baseline, pageHeight, y } of [
      { baseline: 700, pageHeight: 792, y: 92 },
      { baseline: 0, pageHeight: 792, y: 792 },
      { baseline: 792, pageHeight: 792, y: 0 },
      { baseline: 100, pageHeight: 612, y: 512 },
    ]) {
      const span = spanFromTextItem(item({ transform: [12, 0, 0, 12, 72, baseline] }), 1, pageHeight);
      assert.equal(span.y, y);
    }
  });

  const heightCases = [
    { name: 'the item height', height: 14, transform: [9, 0, 0, 9, 0, 0], expected: 14 },
    { name: 'a negative item height, made positive', height: -14, transform: [9, 0, 0, 9, 0, 0], expected: 14 },
    { name: 'the transform scale when the height is 0', height: 0, transform: [9, 0, 0, 9, 0, 0], expected: 9 },
    { name: 'the transform scale when the height is NaN', height: NaN, transform: [9, 0, 0, -9, 0, 0], expected: 9 },
    { name: '10 when neither is usable', height: 0, transform: [9, 0, 0, 0, 0, 0], expected: 10 },
    { name: '10 when both are NaN', height: NaN, transform: [9, 0, 0, NaN, 0, 0], expected: 10 },
  ];
  for (const { name, height, transform, expected } of heightCases) {
    test(`height: ${name}`, () => {
      assert.equal(spanFromTextItem(item({ height, transform }), 1, kPageHeight).height, expected);
    });
  }

  const widthCases = [
    { name: 'the item width', str: 'Deposit', width: 33.3, height: 12, expected: 33.3 },
    { name: 'estimated from the characters when 0', str: 'Deposit', width: 0, height: 12, expected: 42 },
    { name: 'estimated when NaN', str: 'abc', width: NaN, height: 10, expected: 15 },
    { name: 'estimated with the height from the transform', str: 'abcd', width: 0, height: 0, expected: 18 },
    { name: 'estimated by characters, not UTF-16 units', str: '\u{1F4B5}\u{1F4B5}', width: 0, height: 10, expected: 10 },
    { name: 'never below zero', str: 'abc', width: -25, height: 10, expected: 0 },
    { name: 'rounded', str: 'abc', width: 0, height: 7.777, expected: 11.67 },
  ];
  for (const { name, str, width, height, expected } of widthCases) {
    test(`width: ${name}`, () => {
      const span = spanFromTextItem(item({ str, width, height, transform: [9, 0, 0, 9, 0, 0] }), 1, kPageHeight);
      assert.equal(span.width, expected);
    });
  }
});

describe('spansOfPage', () => {
  test('keeps the library order and passes over markers and blank items', () => {
    const items = [
      item({ str: 'Date' }),
      { type: 'beginMarkedContent', tag: 'P' },
      item({ str: '   ' }),
      null,
      'stray',
      42,
      { str: 7, transform: [1, 0, 0, 1, 0, 0], width: 1, height: 1 },
      { type: 'endMarkedContent' },
      item({ str: 'Amount', transform: [12, 0, 0, 12, 400, 700] }),
    ];
    const spans = spansOfPage(items, 2, kPageHeight);
    assert.deepEqual(
      spans.map((span) => [span.page, span.text, span.x]),
      [
        [2, 'Date', 72],
        [2, 'Amount', 400],
      ],
    );
  });

  test('a page without text gives no spans', () => {
    assert.deepEqual(spansOfPage([], 1, kPageHeight), []);
    assert.deepEqual(spansOfPage([{ type: 'beginMarkedContent' }], 1, kPageHeight), []);
  });
});
