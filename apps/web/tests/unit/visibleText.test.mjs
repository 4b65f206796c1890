// Text no reader can see is left out of the page's reading and counted: forged one-page
// statements, each with a visible row and a row hidden one way, read with pdf.js as the page
// reads them. Text that can be seen, however it is painted, stays.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { getDocument, normalizeUnicode } from 'pdfjs-dist/legacy/build/pdf.mjs';

import { visibleTextOf } from '../../.core-build/pdf/pdfText.js';
import { spansOfPage } from '../../.core-build/pdf/spanRules.js';
import { hiddenTextOf, hiddenTextWarning } from '../../.core-build/pdf/visibleText.js';
import { textItemsOf } from '../../.core-build/pdf/textItems.js';
import { line, tinyPdf } from './tinyPdf.mjs';

const kVisible = line(72, 700, '01/05 Deposit 250.00');
const kHiddenRow = '01/09 Refund 9,999.00';

async function read(bytes) {
  const task = getDocument({ data: bytes, isEvalSupported: false, verbosity: 0 });
  try {
    const document = await task.promise;
    const spans = [];
    let hiddenPieces = 0;
    for (let number = 1; number <= document.numPages; number++) {
      const page = await document.getPage(number);
      const { height } = page.getViewport({ scale: 1 });
      const seen = await visibleTextOf(page);
      spans.push(...spansOfPage(seen.items, number, height));
      hiddenPieces += seen.hiddenPieces;
      page.cleanup();
    }
    return { texts: spans.map((span) => span.text), hiddenPieces };
  } finally {
    await task.destroy();
  }
}

describe('hidden text is left out and counted', () => {
  const cases = [
    { name: 'render mode 3 (invisible)', hidden: `BT 3 Tr /F1 10 Tf 72 680 Td (${kHiddenRow}) Tj ET` },
    { name: 'render mode 7 (clip only)', hidden: `BT 7 Tr /F1 10 Tf 72 680 Td (${kHiddenRow}) Tj ET` },
    { name: 'white on the white page', hidden: `1 g ${line(72, 680, kHiddenRow)} 0 g` },
    { name: 'white given in RGB', hidden: `1 1 1 rg ${line(72, 680, kHiddenRow)}` },
    { name: 'white given in CMYK', hidden: `0 0 0 0 k ${line(72, 680, kHiddenRow)}` },
    {
      name: 'the colour of the rectangle under it',
      hidden: `q 0.2 0.4 0.8 rg 60 670 300 20 re f Q 0.2 0.4 0.8 rg ${line(72, 680, kHiddenRow)}`,
    },
    { name: 'a size under a point', hidden: line(72, 680, kHiddenRow, 0.5) },
    { name: 'scaled by 0.001', hidden: `q 0.001 0 0 0.001 72 680 cm ${line(0, 0, kHiddenRow)} Q` },
    { name: 'clipped away', hidden: `q 300 300 50 50 re W n ${line(72, 680, kHiddenRow)} Q` },
    { name: 'covered by an opaque rectangle drawn after it', hidden: `${line(72, 680, kHiddenRow)} 1 g 60 670 300 20 re f` },
    { name: 'off the page', hidden: line(700, 680, kHiddenRow) },
    { name: 'fully transparent', hidden: `q /GS1 gs ${line(72, 680, kHiddenRow)} Q`, graphicsStates: ['<< /ca 0 >>'] },
  ];
  for (const { name, hidden, graphicsStates } of cases) {
    test(name, async () => {
      const { texts, hiddenPieces } = await read(tinyPdf([`${kVisible}\n${hidden}`], { graphicsStates }));
      assert.deepEqual(texts, ['01/05 Deposit 250.00']);
      assert.equal(hiddenPieces, 1);
    });
  }

  test('outside the crop box though inside the media box', async () => {
    const bytes = tinyPdf([`${kVisible}\n${line(72, 100, kHiddenRow)}`], { cropBox: [0, 300, 612, 792] });
    const { texts, hiddenPieces } = await read(bytes);
    assert.deepEqual(texts, ['01/05 Deposit 250.00']);
    assert.equal(hiddenPieces, 1);
  });

  test('hidden inside a form', async () => {
    const form = { bbox: [0, 0, 612, 792], content: `1 g ${line(72, 680, kHiddenRow)}` };
    const { texts, hiddenPieces } = await read(tinyPdf([`${kVisible}\n/Fm1 Do`], { forms: [form] }));
    assert.deepEqual(texts, ['01/05 Deposit 250.00']);
    assert.equal(hiddenPieces, 1);
  });
});

describe('text that can be seen stays', () => {
  const cases = [
    { name: 'coloured text on the white page', content: `0.8 0 0 rg ${line(72, 680, kHiddenRow)}` },
    { name: 'text on a rectangle of another colour', content: `q 0.9 g 60 670 300 20 re f Q ${line(72, 680, kHiddenRow)}` },
    { name: 'white text on a dark rectangle', content: `q 0 0 0.5 rg 60 670 300 20 re f Q 1 g ${line(72, 680, kHiddenRow)}` },
    { name: 'black text over a white rectangle drawn before it', content: `q 1 g 60 670 300 20 re f Q ${line(72, 680, kHiddenRow)}` },
    { name: 'text inside a clip that holds it', content: `q 60 670 300 30 re W n ${line(72, 680, kHiddenRow)} Q` },
    { name: 'a rectangle drawn after it that covers part of it only', content: `${line(72, 680, kHiddenRow)} 1 g 60 670 40 20 re f` },
    { name: 'a half-transparent rectangle drawn after it', content: `${line(72, 680, kHiddenRow)} q /GS1 gs 1 g 60 670 300 20 re f Q`, graphicsStates: ['<< /ca 0.5 >>'] },
    { name: 'stroked text (render mode 1)', content: `BT 1 Tr /F1 10 Tf 72 680 Td (${kHiddenRow}) Tj ET` },
    { name: 'small print of six points', content: line(72, 680, kHiddenRow, 6) },
  ];
  for (const { name, content, graphicsStates } of cases) {
    test(name, async () => {
      const { texts, hiddenPieces } = await read(tinyPdf([`${kVisible}\n${content}`], { graphicsStates }));
      assert.deepEqual(texts, ['01/05 Deposit 250.00', kHiddenRow]);
      assert.equal(hiddenPieces, 0);
    });
  }

  test("text shown with ' and \" and inside a form is read", async () => {
    const form = { bbox: [0, 0, 612, 792], content: line(72, 600, 'Ending Balance 1,200.00') };
    const content = `BT /F1 10 Tf 14 TL 72 700 Td (Statement) Tj (01/05 Deposit 250.00) ' 0 0 (01/09 Fee 5.00) " ET\n/Fm1 Do`;
    const { texts, hiddenPieces } = await read(tinyPdf([content], { forms: [form] }));
    assert.deepEqual(texts, ['Statement', '01/05 Deposit 250.00', '01/09 Fee 5.00', 'Ending Balance 1,200.00']);
    assert.equal(hiddenPieces, 0);
  });
});

test('the items built from the operator list are those of getTextContent', async () => {
  const form = { bbox: [0, 0, 612, 792], content: `q 1 0 0 1 10 -20 cm ${line(72, 600, 'Ending Balance 1,200.00')} Q` };
  const content = [
    line(72, 720, 'Statement Period: 01/01/2026 through 01/31/2026'),
    'BT /F1 9 Tf 1 0 0 1 76 705 Tm (Date) Tj 60 0 Td (Description) Tj 300 0 Td (Amount) Tj ET',
    'BT /F1 9 Tf 72 690 Td [(01/05) -2000 (Deposit) -300 (250.00)] TJ 12 TL T* (next line) Tj 2 Tc (spaced) Tj ET',
    'BT /F1 9 Tf 0 1 -1 0 30 400 Tm (rotated text) Tj ET',
    '/Fm1 Do',
  ].join('\n');
  const task = getDocument({ data: tinyPdf([content], { forms: [form] }), isEvalSupported: false, verbosity: 0 });
  try {
    const page = await (await task.promise).getPage(1);
    const expected = (await page.getTextContent()).items;
    const { items } = await visibleTextOf(page);
    assert.deepEqual(
      items.map((item) => [item.str, item.hasEOL, item.width.toFixed(3), item.height.toFixed(3), item.transform.map((v) => v.toFixed(3))]),
      expected.map((item) => [item.str, item.hasEOL, item.width.toFixed(3), item.height.toFixed(3), item.transform.map((v) => v.toFixed(3))]),
    );
  } finally {
    await task.destroy();
  }
});

describe('over an operator-list-like fixture', () => {
  const font = { fontMatrix: [0.001, 0, 0, 0.001, 0, 0], vertical: false, isType3Font: false, bbox: null };
  const glyphs = (text) => [...text].map((unicode) => ({ unicode, width: 500, isSpace: unicode === ' ' }));
  const list = (ops) => ({ fnArray: ops.map(([fn]) => fn), argsArray: ops.map(([, args]) => args ?? null) });
  const show = (x, y, text) => [
    [31], [37, ['F1', 10]], [42, [[1, 0, 0, 1, x, y]]], [44, [glyphs(text)]], [32],
  ];

  test('a hidden showing operation leaves no glyph in the items and the others stay whole', () => {
    const ops = list([...show(72, 700, 'Deposit'), [38, [3]], ...show(72, 680, 'Hidden'), [38, [0]], ...show(72, 660, 'Fee')]);
    const fonts = () => font;
    const { hidden, pieces, reasons } = hiddenTextOf(ops, fonts, [0, 0, 612, 792]);
    assert.equal(pieces, 1);
    assert.deepEqual(reasons, { unpainted: 1 });
    const items = textItemsOf(ops, { fonts, view: [0, 0, 612, 792], normalize: normalizeUnicode, hidden });
    assert.deepEqual(items.filter((item) => item.str.trim()).map((item) => item.str), ['Deposit', 'Fee']);
  });

  test('malformed arguments are passed over, not thrown at', () => {
    const ops = list([[12, ['x']], [37, [7]], [44, [null]], [44, null], [91, [22, null, null]], [42, [[1, 2]]], [74, [null, [0, 0]]], [75], [11], [11]]);
    assert.deepEqual(hiddenTextOf(ops, () => font, [0, 0, 612, 792]).pieces, 0);
    assert.deepEqual(textItemsOf(ops, { fonts: () => font, view: [0, 0, 612, 792], normalize: (s) => s }), []);
  });
});

test('the warning counts the pieces as the engine does', () => {
  assert.equal(
    hiddenTextWarning(1),
    'This PDF holds text that cannot be seen on the page (1 piece hidden, covered, clipped, too small or off the page); it was left out of the reading.',
  );
  assert.match(hiddenTextWarning(3), /\(3 pieces hidden, covered/);
});
