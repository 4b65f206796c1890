// Which text-showing operations of a page no reader can see: text not painted at all (render
// modes 3 and 7, no opacity), too small to read, off the page, clipped away, painted in the
// colour of everything under it, or covered whole by opaque paint drawn after it. The page's
// drawing is followed through its operator list with as much of the graphics state as these
// questions need; when unsure, the text counts as seen. The desktop reader leaves out the same
// pieces.
import {
  DrawOp,
  isGlyph,
  isMatrix,
  isNumber,
  kFontIdentity,
  kIdentity,
  multiply,
  Op,
  type FontFacts,
  type FontLookup,
  type Matrix,
  type OperatorListLike,
} from './opList.js';
import { intersection, kBlack, meets, PagePaint, sameColour, type Box, type Colour } from './pagePaint.js';

// Points: glyphs smaller than this are specks.
const kSmallestReadableSize = 1;
// Paint with less opacity than this leaves no mark.
const kInvisibleAlpha = 0.02;
// Glyph boxes in ems. Ink is where the glyphs of most fonts fall, so that paint around it hides
// the text; reach is beyond where any glyph falls, so that a clip or a page edge that misses it
// misses the text.
const kInkBottom = -0.25;
const kInkTop = 0.9;
const kReachBottom = -0.5;
const kReachTop = 1.2;
const kReachSide = 0.2;
const kEverywhere: Box = { x0: -1e12, y0: -1e12, x1: 1e12, y1: 1e12 };
const kUnitSquare: Box = { x0: 0, y0: 0, x1: 1, y1: 1 };

export interface HiddenText {
  // 1 at the index of every showing operation whose text no reader can see.
  hidden: Uint8Array;
  // Showing operations with text left out.
  pieces: number;
  // The same pieces by why they cannot be seen.
  reasons: Partial<Record<HiddenReason, number>>;
}

export type HiddenReason = 'unpainted' | 'tooSmall' | 'offPage' | 'clippedAway' | 'sameColour' | 'covered';

interface GraphicsState {
  ctm: number[];
  clip: Box | null; // around the clipping region; null: nothing clipped
  clipExact: boolean; // the region is its box
  fill: Colour;
  stroke: Colour;
  fillAlpha: number;
  strokeAlpha: number;
  normalBlend: boolean;
  softMask: boolean;
  lineWidth: number;
  renderMode: number;
  font: FontFacts | null;
  fontSize: number;
  charSpacing: number;
  wordSpacing: number;
  hScale: number;
  leading: number;
  rise: number;
  tm: number[];
  tlm: number[];
}

const initialState = (): GraphicsState => ({
  ctm: [...kIdentity],
  clip: null,
  clipExact: true,
  fill: kBlack,
  stroke: kBlack,
  fillAlpha: 1,
  strokeAlpha: 1,
  normalBlend: true,
  softMask: false,
  lineWidth: 1,
  renderMode: 0,
  font: null,
  fontSize: 0,
  charSpacing: 0,
  wordSpacing: 0,
  hScale: 1,
  leading: 0,
  rise: 0,
  tm: [...kIdentity],
  tlm: [...kIdentity],
});

const cloneState = (gs: GraphicsState): GraphicsState => ({ ...gs, tm: gs.tm.slice(), tlm: gs.tlm.slice() });
const plain = (gs: GraphicsState) => gs.normalBlend && !gs.softMask;

// The box around the image of `box`.
function transformBox(m: Matrix, box: Box): Box {
  // The x of a corner is a·x + c·y + e: its extremes take each term's own extreme.
  const ax0 = m[0] * box.x0;
  const ax1 = m[0] * box.x1;
  const cy0 = m[2] * box.y0;
  const cy1 = m[2] * box.y1;
  const bx0 = m[1] * box.x0;
  const bx1 = m[1] * box.x1;
  const dy0 = m[3] * box.y0;
  const dy1 = m[3] * box.y1;
  return {
    x0: Math.min(ax0, ax1) + Math.min(cy0, cy1) + m[4],
    y0: Math.min(bx0, bx1) + Math.min(dy0, dy1) + m[5],
    x1: Math.max(ax0, ax1) + Math.max(cy0, cy1) + m[4],
    y1: Math.max(bx0, bx1) + Math.max(dy0, dy1) + m[5],
  };
}
const boxOf = (x0: number, y0: number, x1: number, y1: number): Box => ({
  x0: Math.min(x0, x1),
  y0: Math.min(y0, y1),
  x1: Math.max(x0, x1),
  y1: Math.max(y0, y1),
});
const isRect = (value: unknown): value is ArrayLike<number> =>
  typeof value === 'object' && value !== null && (value as ArrayLike<unknown>).length === 4 &&
  [0, 1, 2, 3].every((i) => isNumber((value as ArrayLike<unknown>)[i]));
const keepsRectangles = (m: Matrix) => (m[1] === 0 && m[2] === 0) || (m[0] === 0 && m[3] === 0);
const xScale = (m: Matrix) => Math.hypot(m[0], m[1]);
const yScale = (m: Matrix) => Math.hypot(m[2], m[3]);

// "#rrggbb", as the library hands every device colour over.
function colourOf(value: unknown): Colour {
  if (typeof value !== 'string' || !/^#[0-9a-f]{6}$/i.test(value)) return null;
  const channel = (at: number) => parseInt(value.slice(at, at + 2), 16) / 255;
  return [channel(1), channel(3), channel(5)];
}

// The rectangles a path buffer paints exactly, in its own space: each subpath a move and three
// or four lines along the axes. Null when the path is anything else, or when rectangles of
// opposite turning could leave holes.
function exactRectangles(buffer: ArrayLike<number>, evenOdd: boolean): Box[] | null {
  const rectangles: Box[] = [];
  let orientation = 0;
  let i = 0;
  while (i < buffer.length) {
    if (buffer[i] !== DrawOp.moveTo) return null;
    const xs = [buffer[i + 1]];
    const ys = [buffer[i + 2]];
    i += 3;
    while (i < buffer.length && buffer[i] === DrawOp.lineTo) {
      xs.push(buffer[i + 1]);
      ys.push(buffer[i + 2]);
      i += 3;
    }
    if (i < buffer.length && buffer[i] === DrawOp.closePath) i++;
    if (i < buffer.length && buffer[i] !== DrawOp.moveTo) return null;
    if (xs.length === 5 && xs[4] === xs[0] && ys[4] === ys[0]) {
      xs.pop();
      ys.pop();
    }
    if (xs.length !== 4) return null;
    const alongX = ys[0] === ys[1] && xs[1] === xs[2] && ys[2] === ys[3] && xs[3] === xs[0];
    const alongY = xs[0] === xs[1] && ys[1] === ys[2] && xs[2] === xs[3] && ys[3] === ys[0];
    if (!alongX && !alongY) return null;
    const turning = Math.sign((xs[1] - xs[0]) * (ys[2] - ys[1]) - (ys[1] - ys[0]) * (xs[2] - xs[1]));
    if (orientation !== 0 && turning !== orientation) return null;
    orientation = turning;
    rectangles.push(boxOf(Math.min(...xs), Math.min(...ys), Math.max(...xs), Math.max(...ys)));
  }
  if (rectangles.length === 0 || (evenOdd && rectangles.length > 1)) return null;
  return rectangles;
}

const numberAt = (args: unknown[] | null, i: number, otherwise = 0) =>
  args && isNumber(args[i]) ? (args[i] as number) : otherwise;

const kFills = new Set<number>([Op.fill, Op.eoFill, Op.fillStroke, Op.eoFillStroke, Op.closeFillStroke, Op.closeEOFillStroke]);
const kStrokes = new Set<number>([Op.stroke, Op.closeStroke, Op.fillStroke, Op.eoFillStroke, Op.closeFillStroke, Op.closeEOFillStroke]);
const kEvenOdd = new Set<number>([Op.eoFill, Op.eoFillStroke, Op.closeEOFillStroke]);
// Images drawn in the unit square of the current matrix.
const kImages = new Set<number>([
  Op.paintImageXObject,
  Op.paintImageMaskXObject,
  Op.paintInlineImageXObject,
  Op.paintSolidColorImageMask,
]);
// Images the library has gathered into one operation, each with its own place.
const kImageGroups = new Set<number>([
  Op.paintImageXObjectRepeat,
  Op.paintImageMaskXObjectRepeat,
  Op.paintInlineImageXObjectGroup,
  Op.paintImageMaskXObjectGroup,
]);

// `view` is the page's visible box [x0, y0, x1, y1] (its crop box), in user space.
export function hiddenTextOf(list: OperatorListLike, fonts: FontLookup, view: readonly number[]): HiddenText {
  const { fnArray, argsArray } = list;
  const hidden = new Uint8Array(fnArray.length);
  const paint = new PagePaint();
  const page: Box | null =
    view.length >= 4 && view.slice(0, 4).every(isNumber) ? boxOf(view[0], view[1], view[2], view[3]) : null;
  const drawn: { op: number; text: number }[] = [];
  let pieces = 0;
  const reasons: Partial<Record<HiddenReason, number>> = {};
  let gs = initialState();
  const stack: GraphicsState[] = [];
  let clipPending = false;
  let maskDepth = 0;

  const clipped = (box: Box) => (gs.clip ? intersection(box, gs.clip) : box);
  const clipTo = (box: Box, exact: boolean) => {
    gs.clip = gs.clip ? intersection(gs.clip, box) : box;
    gs.clipExact = gs.clipExact && exact;
  };

  const paintPath = (paintOp: number, buffer: ArrayLike<number> | null, minMax: ArrayLike<number> | null) => {
    const empty = !buffer || buffer.length === 0 || !minMax || !(minMax[0] <= minMax[2] && minMax[1] <= minMax[3]);
    const pathBox = empty ? null : transformBox(gs.ctm, { x0: minMax[0], y0: minMax[1], x1: minMax[2], y1: minMax[3] });
    const evenOdd = kEvenOdd.has(paintOp);
    if (pathBox && kFills.has(paintOp) && gs.fillAlpha >= kInvisibleAlpha) {
      const opaque = plain(gs) && gs.fillAlpha >= 1;
      const colour = opaque ? gs.fill : null;
      const rectangles = keepsRectangles(gs.ctm) ? exactRectangles(buffer!, evenOdd) : null;
      if (rectangles) {
        for (const rectangle of rectangles) {
          paint.add({ box: clipped(transformBox(gs.ctm, rectangle)), colour, solid: opaque && gs.clipExact });
        }
      } else {
        paint.add({ box: clipped(pathBox), colour, solid: false });
      }
    }
    if (pathBox && kStrokes.has(paintOp) && gs.strokeAlpha >= kInvisibleAlpha) {
      const half = Math.max(gs.lineWidth * Math.max(xScale(gs.ctm), yScale(gs.ctm)), 1);
      const box = { x0: pathBox.x0 - half, y0: pathBox.y0 - half, x1: pathBox.x1 + half, y1: pathBox.y1 + half };
      const colour = plain(gs) && gs.strokeAlpha >= 1 ? gs.stroke : null;
      paint.add({ box: clipped(box), colour, solid: false });
    }
    if (clipPending) {
      const rectangles = buffer && keepsRectangles(gs.ctm) ? exactRectangles(buffer, false) : null;
      clipTo(pathBox ?? { x0: 0, y0: 0, x1: 0, y1: 0 }, rectangles !== null && rectangles.length === 1);
    }
    clipPending = false;
  };

  // The colour the text is painted in: its fill, its outline, or unknown when they differ.
  const textColour = (): Colour => {
    const mode = gs.renderMode % 4;
    if (mode === 0) return gs.fill;
    if (mode === 1) return gs.stroke;
    return sameColour(gs.fill, gs.stroke) ? gs.fill : null;
  };

  const whyHidden = (ink: Box, reach: Box, em: number, textToPage: Matrix): HiddenReason | null => {
    const mode = gs.renderMode;
    if (mode === 3 || mode === 7) return 'unpainted';
    // A Type 3 font's glyphs are drawings of any size: their em says nothing.
    if (!gs.font?.isType3Font) {
      if (em * yScale(textToPage) < kSmallestReadableSize) return 'tooSmall';
      if (em * Math.abs(gs.hScale) * xScale(textToPage) < kSmallestReadableSize) return 'tooSmall';
    }
    if (page && !meets(page, reach)) return 'offPage';
    if (gs.clip && !meets(gs.clip, reach)) return 'clippedAway';
    const fills = mode % 4 === 0 || mode % 4 === 2;
    const strokes = mode % 4 === 1 || mode % 4 === 2;
    const painted = (alpha: number) => alpha >= kInvisibleAlpha;
    if (!(fills && painted(gs.fillAlpha)) && !(strokes && painted(gs.strokeAlpha))) return 'unpainted';
    const seen = (colour: Colour, alpha: number) =>
      painted(alpha) && (!plain(gs) || !paint.blendsIn(ink, colour));
    if (!(fills && seen(gs.fill, gs.fillAlpha)) && !(strokes && seen(gs.stroke, gs.strokeAlpha))) return 'sameColour';
    return null;
  };
  const hide = (op: number, reason: HiddenReason) => {
    hidden[op] = 1;
    pieces++;
    reasons[reason] = (reasons[reason] ?? 0) + 1;
  };

  const showText = (op: number, glyphs: unknown) => {
    const font = gs.font;
    if (!font || !Array.isArray(glyphs)) return;
    const fontSize = gs.fontSize;
    const widthScale = fontSize * (font.fontMatrix[0] ?? kFontIdentity[0]);
    let advance = 0;
    let blank = true;
    for (const glyph of glyphs) {
      if (typeof glyph === 'number') {
        advance -= (glyph * fontSize) / 1000;
      } else if (isGlyph(glyph)) {
        const width = font.vertical && glyph.vmetric ? glyph.vmetric[0] : glyph.width;
        advance += (isNumber(width) ? width : 0) * widthScale + gs.charSpacing + (glyph.isSpace ? gs.wordSpacing : 0);
        if (blank && glyph.unicode.trim() !== '') blank = false;
      }
    }
    advance *= gs.hScale;
    const em = Math.abs(fontSize);
    const textToPage = multiply(gs.ctm, gs.tm);
    gs.tm[4] += gs.tm[0] * advance;
    gs.tm[5] += gs.tm[1] * advance;
    if (blank) return;
    const along = font.vertical ? 0 : advance;
    const side = kReachSide * em;
    const ink = transformBox(textToPage, boxOf(0, gs.rise + kInkBottom * em, along, gs.rise + kInkTop * em));
    const reach = transformBox(
      textToPage,
      boxOf(Math.min(0, along) - side, gs.rise + kReachBottom * em, Math.max(0, along) + side, gs.rise + kReachTop * em),
    );
    if (font.vertical) {
      // Columns of vertical text are not measured here; only what needs no box is asked.
      if (gs.renderMode === 3 || gs.renderMode === 7) hide(op, 'unpainted');
      return;
    }
    const reason = whyHidden(ink, reach, em, textToPage);
    if (reason) {
      hide(op, reason);
      return;
    }
    drawn.push({ op, text: paint.addText(ink) });
    paint.add({ box: clipped(ink), colour: textColour(), solid: false });
  };

  const setFont = (loadedName: unknown, size: unknown) => {
    if (typeof loadedName !== 'string') return;
    gs.font = fonts(loadedName);
    gs.fontSize = isNumber(size) ? size : 0;
  };

  for (let index = 0; index < fnArray.length; index++) {
    const fn = fnArray[index];
    const args = argsArray[index] as unknown[] | null;
    if (maskDepth > 0) {
      if (fn === Op.beginGroup) maskDepth++;
      else if (fn === Op.endGroup) maskDepth--;
      continue;
    }
    switch (fn) {
      case Op.save:
        stack.push(gs);
        gs = cloneState(gs);
        break;
      case Op.restore:
        gs = stack.pop() ?? gs;
        break;
      case Op.transform:
        if (isMatrix(args)) gs.ctm = multiply(gs.ctm, args);
        break;
      case Op.setLineWidth:
        gs.lineWidth = Math.abs(numberAt(args, 0, gs.lineWidth));
        break;
      case Op.setGState:
        for (const entry of (Array.isArray(args?.[0]) ? args[0] : []) as unknown[]) {
          if (!Array.isArray(entry)) continue;
          const [key, value] = entry as [unknown, unknown];
          if (key === 'ca' && isNumber(value)) gs.fillAlpha = value;
          else if (key === 'CA' && isNumber(value)) gs.strokeAlpha = value;
          else if (key === 'BM') gs.normalBlend = value === 'source-over';
          else if (key === 'SMask') gs.softMask = value !== false;
          else if (key === 'LW' && isNumber(value)) gs.lineWidth = Math.abs(value);
          else if (key === 'Font' && Array.isArray(value)) setFont(value[0], value[1]);
        }
        break;
      case Op.setFillRGBColor:
        gs.fill = colourOf(args?.[0]);
        break;
      case Op.setStrokeRGBColor:
        gs.stroke = colourOf(args?.[0]);
        break;
      case Op.setFillColorN:
      case Op.setFillTransparent:
        gs.fill = null;
        break;
      case Op.setStrokeColorN:
      case Op.setStrokeTransparent:
        gs.stroke = null;
        break;
      case Op.constructPath: {
        const buffer = Array.isArray(args?.[1]) ? (args[1][0] as ArrayLike<number> | null) : null;
        paintPath(numberAt(args, 0), buffer, (args?.[2] as ArrayLike<number> | null) ?? null);
        break;
      }
      case Op.clip:
      case Op.eoClip:
        clipPending = true;
        break;
      case Op.shadingFill:
        paint.add({ box: clipped(gs.clip ?? kEverywhere), colour: null, solid: false });
        break;
      case Op.beginText:
        gs.tm = [...kIdentity];
        gs.tlm = [...kIdentity];
        break;
      case Op.setFont:
        setFont(args?.[0], args?.[1]);
        break;
      case Op.setTextRenderingMode:
        gs.renderMode = numberAt(args, 0);
        break;
      case Op.setCharSpacing:
        gs.charSpacing = numberAt(args, 0);
        break;
      case Op.setWordSpacing:
        gs.wordSpacing = numberAt(args, 0);
        break;
      case Op.setHScale:
        gs.hScale = numberAt(args, 0, 100) / 100;
        break;
      case Op.setLeading:
        gs.leading = numberAt(args, 0);
        break;
      case Op.setTextRise:
        gs.rise = numberAt(args, 0);
        break;
      case Op.setTextMatrix: {
        const m = args?.[0];
        if (isMatrix(m)) {
          gs.tm = Array.from(m);
          gs.tlm = Array.from(m);
        }
        break;
      }
      case Op.moveText:
      case Op.setLeadingMoveText:
        if (fn === Op.setLeadingMoveText) gs.leading = -numberAt(args, 1);
        gs.tlm = multiply(gs.tlm, [1, 0, 0, 1, numberAt(args, 0), numberAt(args, 1)]);
        gs.tm = gs.tlm.slice();
        break;
      case Op.nextLine:
        gs.tlm = multiply(gs.tlm, [1, 0, 0, 1, 0, -gs.leading]);
        gs.tm = gs.tlm.slice();
        break;
      case Op.showText:
        showText(index, args?.[0]);
        break;
      case Op.paintFormXObjectBegin: {
        stack.push(gs);
        gs = cloneState(gs);
        const matrix = args?.[0];
        if (isMatrix(matrix)) gs.ctm = multiply(gs.ctm, matrix);
        const b = args?.[1];
        if (isRect(b)) clipTo(transformBox(gs.ctm, boxOf(b[0], b[1], b[2], b[3])), keepsRectangles(gs.ctm));
        break;
      }
      case Op.paintFormXObjectEnd:
        gs = stack.pop() ?? gs;
        break;
      case Op.beginGroup: {
        const group = args?.[0] as { smask?: unknown; bbox?: ArrayLike<number>; matrix?: unknown } | undefined;
        if (group?.smask) {
          maskDepth = 1; // the drawing of a soft mask, never shown as such
          break;
        }
        stack.push(gs);
        gs = cloneState(gs);
        const b = group?.bbox;
        if (isRect(b)) {
          const m = isMatrix(group?.matrix) ? multiply(gs.ctm, group.matrix) : gs.ctm;
          clipTo(transformBox(m, boxOf(b[0], b[1], b[2], b[3])), keepsRectangles(m));
        }
        break;
      }
      case Op.endGroup:
        gs = stack.pop() ?? gs;
        break;
      default:
        if (kImages.has(fn)) paint.add({ box: clipped(transformBox(gs.ctm, kUnitSquare)), colour: null, solid: false });
        else if (kImageGroups.has(fn)) paint.add({ box: clipped(gs.clip ?? kEverywhere), colour: null, solid: false });
        break;
    }
  }
  // Text covered by paint drawn after it is known only once the page is drawn.
  for (const piece of drawn) {
    if (paint.covered(piece.text)) hide(piece.op, 'covered');
  }
  return { hidden, pieces, reasons };
}

// The statement's warning about text left out of the reading, worded as the engine words it.
export function hiddenTextWarning(pieces: number): string {
  return (
    `This PDF holds text that cannot be seen on the page (${pieces} ${pieces === 1 ? 'piece' : 'pieces'} ` +
    'hidden, covered, clipped, too small or off the page); it was left out of the reading.'
  );
}
