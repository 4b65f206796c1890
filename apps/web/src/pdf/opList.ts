// The operator list of a page as pdf.js hands it to the page: operator numbers with their
// arguments, glyphs already decoded by the page's fonts. Written out here so that the readers of
// the list stay plain functions that node can run without the library.

// pdf.js's OPS numbers (pdfjs-dist 5.4), only those the readers look at.
export const Op = {
  setLineWidth: 2,
  setGState: 9,
  save: 10,
  restore: 11,
  transform: 12,
  fill: 22,
  eoFill: 23,
  fillStroke: 24,
  eoFillStroke: 25,
  closeFillStroke: 26,
  closeEOFillStroke: 27,
  stroke: 20,
  closeStroke: 21,
  endPath: 28,
  clip: 29,
  eoClip: 30,
  beginText: 31,
  setCharSpacing: 33,
  setWordSpacing: 34,
  setHScale: 35,
  setLeading: 36,
  setFont: 37,
  setTextRenderingMode: 38,
  setTextRise: 39,
  moveText: 40,
  setLeadingMoveText: 41,
  setTextMatrix: 42,
  nextLine: 43,
  showText: 44,
  showSpacedText: 45,
  nextLineShowText: 46,
  nextLineSetSpacingShowText: 47,
  setStrokeColorN: 53,
  setFillColorN: 55,
  setStrokeRGBColor: 58,
  setFillRGBColor: 59,
  shadingFill: 62,
  beginMarkedContent: 69,
  beginMarkedContentProps: 70,
  endMarkedContent: 71,
  paintFormXObjectBegin: 74,
  paintFormXObjectEnd: 75,
  beginGroup: 76,
  endGroup: 77,
  paintImageMaskXObject: 83,
  paintImageMaskXObjectGroup: 84,
  paintImageXObject: 85,
  paintInlineImageXObject: 86,
  paintInlineImageXObjectGroup: 87,
  paintImageXObjectRepeat: 88,
  paintImageMaskXObjectRepeat: 89,
  paintSolidColorImageMask: 90,
  constructPath: 91,
  setStrokeTransparent: 92,
  setFillTransparent: 93,
} as const;

// The drawing commands inside a constructPath buffer.
export const DrawOp = { moveTo: 0, lineTo: 1, curveTo: 2, quadraticCurveTo: 3, closePath: 4 } as const;

export interface OperatorListLike {
  fnArray: ArrayLike<number>;
  argsArray: ArrayLike<unknown>;
}

// One glyph of a showText argument; numbers between glyphs are TJ adjustments.
export interface GlyphLike {
  unicode: string;
  width: number;
  vmetric?: readonly number[] | null;
  originalCharCode?: number;
  isSpace?: boolean;
}

// What the readers need of a font the list names by its loaded name.
export interface FontFacts {
  fontMatrix: readonly number[];
  vertical: boolean;
  isType3Font: boolean;
  bbox: readonly number[] | null;
}

export type FontLookup = (loadedName: string) => FontFacts;

export type Matrix = readonly [number, number, number, number, number, number] | readonly number[];

export const kIdentity = [1, 0, 0, 1, 0, 0] as const;
export const kFontIdentity = [0.001, 0, 0, 0.001, 0, 0] as const;

// m1 × m2 in pdf.js's order (m2 applied first), with its arithmetic so that positions compare
// equal to the library's own.
export function multiply(m1: Matrix, m2: Matrix): number[] {
  return [
    m1[0] * m2[0] + m1[2] * m2[1],
    m1[1] * m2[0] + m1[3] * m2[1],
    m1[0] * m2[2] + m1[2] * m2[3],
    m1[1] * m2[2] + m1[3] * m2[3],
    m1[0] * m2[4] + m1[2] * m2[5] + m1[4],
    m1[1] * m2[4] + m1[3] * m2[5] + m1[5],
  ];
}

export const isNumber = (value: unknown): value is number =>
  typeof value === 'number' && Number.isFinite(value);

export function isMatrix(value: unknown): value is Matrix {
  if (value === null || typeof value !== 'object') return false;
  const m = value as ArrayLike<unknown>;
  if (m.length !== 6) return false;
  for (let i = 0; i < 6; i++) if (!isNumber(m[i])) return false;
  return true;
}

export const isGlyph = (value: unknown): value is GlyphLike =>
  typeof value === 'object' && value !== null && typeof (value as GlyphLike).unicode === 'string';
