// The text items of a page built from its operator list the way pdf.js's getTextContent builds
// them (glyphs joined into runs, spaces put where the gaps are, runs broken at line changes), so
// that one pass of the library over the page serves both the reading and the question of what
// can be seen. Glyphs of the showing operations marked hidden are passed over as the library
// passes over glyphs beyond the page, which leaves the items of a page without hidden text
// exactly the library's own.
import {
  isGlyph,
  isMatrix,
  isNumber,
  kFontIdentity,
  kIdentity,
  multiply,
  Op,
  type FontFacts,
  type FontLookup,
  type GlyphLike,
  type OperatorListLike,
} from './opList.js';

export interface TextItem {
  str: string;
  dir: string;
  width: number;
  height: number;
  transform: number[];
  fontName: string | null;
  hasEOL: boolean;
}

// The library's thresholds, in units of the font size.
const kTrackingSpaceFactor = 0.102;
const kNotASpaceFactor = 0.03;
const kNegativeSpaceFactor = -0.2;
const kSpaceInFlowMinFactor = 0.102;
const kSpaceInFlowMaxFactor = 0.6;
const kVerticalShiftRatio = 0.25;

interface Category {
  isWhitespace: boolean;
  isZeroWidthDiacritic: boolean;
  isInvisibleFormatMark: boolean;
}
const kSpecialChar = /^(\s)|(\p{Mn})|(\p{Cf})$/u;
const categories = new Map<string, Category>();
const kPlain: Category = { isWhitespace: false, isZeroWidthDiacritic: false, isInvisibleFormatMark: false };
function categoryOf(char: string): Category {
  // Printable ASCII, most of any statement, is none of the three.
  if (char.length === 1) {
    const code = char.charCodeAt(0);
    if (code > 0x20 && code < 0x7f) return kPlain;
  }
  let category = categories.get(char);
  if (category) return category;
  const groups = char.match(kSpecialChar);
  category = {
    isWhitespace: !!groups?.[1],
    isZeroWidthDiacritic: !!groups?.[2],
    isInvisibleFormatMark: !!groups?.[3],
  };
  categories.set(char, category);
  return category;
}

// Right-to-left letters: an item holding them is reordered by the library's bidi step, which
// the caller takes from getTextContent itself.
const kRightToLeft = /[\u0590-\u05f4\u0600-\u06ff\u0700-\u08ac\ufb50-\ufdff\ufe70-\ufeff]/;
export const needsBidi = (text: string) => kRightToLeft.test(text);

const kNoFont: FontFacts = { fontMatrix: kFontIdentity, vertical: false, isType3Font: false, bbox: null };

class TextState {
  ctm: number[] = [...kIdentity];
  fontName: string | null = null;
  fontSize = 0;
  font: FontFacts | null = null;
  fontMatrix: readonly number[] = kFontIdentity;
  textMatrix: number[] = [...kIdentity];
  textLineMatrix: number[] = [...kIdentity];
  charSpacing = 0;
  wordSpacing = 0;
  leading = 0;
  textHScale = 1;
  textRise = 0;

  clone(): TextState {
    const copy = Object.assign(new TextState(), this);
    copy.textMatrix = this.textMatrix.slice();
    copy.textLineMatrix = this.textLineMatrix.slice();
    return copy;
  }
  translateTextMatrix(x: number, y: number) {
    const m = this.textMatrix;
    m[4] = m[0] * x + m[2] * y + m[4];
    m[5] = m[1] * x + m[3] * y + m[5];
  }
  translateTextLineMatrix(x: number, y: number) {
    const m = this.textLineMatrix;
    m[4] = m[0] * x + m[2] * y + m[4];
    m[5] = m[1] * x + m[3] * y + m[5];
  }
  carriageReturn() {
    this.translateTextLineMatrix(0, -this.leading);
    this.textMatrix = this.textLineMatrix.slice();
  }
}

// The run being built and the last two characters seen: each content stream (the page, every
// form) has its own, as each has its own call of getTextContent in the library.
class Run {
  initialized = false;
  str: string[] = [];
  totalWidth = 0;
  totalHeight = 0;
  width = 0;
  height = 0;
  vertical = false;
  prevTransform: number[] | null = null;
  textAdvanceScale = 0;
  spaceInFlowMin = 0;
  spaceInFlowMax = 0;
  trackingSpaceMin = Infinity;
  negativeSpaceMax = -Infinity;
  notASpace = -Infinity;
  transform: number[] | null = null;
  fontName: string | null = null;
  hasEOL = false;
  twoLastChars = [' ', ' '];
  twoLastCharsPos = 0;
}

const numberAt = (args: unknown[] | null, i: number) => (args && isNumber(args[i]) ? (args[i] as number) : 0);

const sameMatrix = (a: readonly number[], b: readonly number[]) =>
  a.length === b.length && a.every((value, i) => value === b[i]);

export interface TextItemOptions {
  fonts: FontLookup;
  // The page's view box [x0, y0, x1, y1]: glyphs whose origin lies beyond it are left out.
  view: readonly number[];
  // The library's Unicode normalisation of an item's text (pdf.js exports it).
  normalize: (text: string) => string;
  // Showing operations (by index in the list) whose glyphs no reader can see.
  hidden?: ArrayLike<number>;
}

export function textItemsOf(list: OperatorListLike, options: TextItemOptions): TextItem[] {
  const { fonts, view, normalize, hidden } = options;
  const items: TextItem[] = [];
  let state = new TextState();
  const stack: TextState[] = [];
  let run = new Run();
  const runs: { run: Run; state: TextState; stack: TextState[] }[] = [];

  const saveLastChar = (char: string) => {
    const nextPos = (run.twoLastCharsPos + 1) % 2;
    const ret = run.twoLastChars[run.twoLastCharsPos] !== ' ' && run.twoLastChars[nextPos] === ' ';
    run.twoLastChars[run.twoLastCharsPos] = char;
    run.twoLastCharsPos = nextPos;
    return ret;
  };
  const shouldAddWhitespace = () =>
    run.twoLastChars[run.twoLastCharsPos] !== ' ' && run.twoLastChars[(run.twoLastCharsPos + 1) % 2] === ' ';
  const resetLastChars = () => {
    run.twoLastChars[0] = run.twoLastChars[1] = ' ';
    run.twoLastCharsPos = 0;
  };

  const pushWhitespace = (width = 0, height = 0, transform = run.prevTransform, fontName = run.fontName) => {
    items.push({ str: ' ', dir: 'ltr', width, height, transform: transform ?? [...kIdentity], fontName, hasEOL: false });
  };

  // ctm × (text matrix × [size × scale, 0, 0, size, 0, rise]), as the library computes it.
  const currentTextTransform = () => {
    const font = state.font ?? kNoFont;
    const sx = state.fontSize * state.textHScale;
    let sy = state.fontSize;
    const rise = state.textRise;
    if (font.isType3Font && state.fontSize <= 1 && !sameMatrix(state.fontMatrix, kFontIdentity) && font.bbox) {
      const glyphHeight = font.bbox[3] - font.bbox[1];
      if (glyphHeight > 0) sy *= glyphHeight * state.fontMatrix[3];
    }
    const t = state.textMatrix;
    const a = t[0] * sx;
    const b = t[1] * sx;
    const c = t[2] * sy;
    const d = t[3] * sy;
    const e = t[2] * rise + t[4];
    const f = t[3] * rise + t[5];
    const m = state.ctm;
    return [
      m[0] * a + m[2] * b,
      m[1] * a + m[3] * b,
      m[0] * c + m[2] * d,
      m[1] * c + m[3] * d,
      m[0] * e + m[2] * f + m[4],
      m[1] * e + m[3] * f + m[5],
    ];
  };

  const ensureRun = () => {
    if (run.initialized) return run;
    const font = state.font ?? kNoFont;
    run.fontName = state.fontName;
    const trm = (run.transform = currentTextTransform());
    if (!font.vertical) {
      run.width = run.totalWidth = 0;
      run.height = run.totalHeight = Math.sqrt(trm[2] * trm[2] + trm[3] * trm[3]);
      run.vertical = false;
    } else {
      run.width = run.totalWidth = Math.sqrt(trm[0] * trm[0] + trm[1] * trm[1]);
      run.height = run.totalHeight = 0;
      run.vertical = true;
    }
    const scaleLineX = Math.sqrt(state.textLineMatrix[0] * state.textLineMatrix[0] + state.textLineMatrix[1] * state.textLineMatrix[1]);
    const scaleCtmX = Math.sqrt(state.ctm[0] * state.ctm[0] + state.ctm[1] * state.ctm[1]);
    run.textAdvanceScale = scaleCtmX * scaleLineX;
    const { fontSize } = state;
    run.trackingSpaceMin = fontSize * kTrackingSpaceFactor;
    run.notASpace = fontSize * kNotASpaceFactor;
    run.negativeSpaceMax = fontSize * kNegativeSpaceFactor;
    run.spaceInFlowMin = fontSize * kSpaceInFlowMinFactor;
    run.spaceInFlowMax = fontSize * kSpaceInFlowMaxFactor;
    run.hasEOL = false;
    run.initialized = true;
    return run;
  };

  const updateAdvanceScale = () => {
    if (!run.initialized) return;
    const scaleLineX = Math.sqrt(state.textLineMatrix[0] * state.textLineMatrix[0] + state.textLineMatrix[1] * state.textLineMatrix[1]);
    const scaleCtmX = Math.sqrt(state.ctm[0] * state.ctm[0] + state.ctm[1] * state.ctm[1]);
    const scaleFactor = scaleCtmX * scaleLineX;
    if (scaleFactor === run.textAdvanceScale) return;
    if (!run.vertical) {
      run.totalWidth += run.width * run.textAdvanceScale;
      run.width = 0;
    } else {
      run.totalHeight += run.height * run.textAdvanceScale;
      run.height = 0;
    }
    run.textAdvanceScale = scaleFactor;
  };

  const flush = () => {
    if (!run.initialized) return;
    if (!run.vertical) run.totalWidth += run.width * run.textAdvanceScale;
    else run.totalHeight += run.height * run.textAdvanceScale;
    items.push({
      str: normalize(run.str.join('')),
      dir: run.vertical ? 'ttb' : 'ltr',
      width: Math.abs(run.totalWidth),
      height: Math.abs(run.totalHeight),
      transform: run.transform ?? [...kIdentity],
      fontName: run.fontName,
      hasEOL: run.hasEOL,
    });
    run.initialized = false;
    run.str.length = 0;
  };

  const appendEOL = () => {
    resetLastChars();
    if (run.initialized) {
      run.hasEOL = true;
      flush();
    } else {
      items.push({ str: '', dir: 'ltr', width: 0, height: 0, transform: currentTextTransform(), fontName: state.fontName, hasEOL: true });
    }
  };

  const addFakeSpaces = (width: number, transf: number[] | null, textOrientation: number) => {
    if (textOrientation * run.spaceInFlowMin <= width && width <= textOrientation * run.spaceInFlowMax) {
      if (run.initialized) {
        resetLastChars();
        run.str.push(' ');
      }
      return false;
    }
    const fontName = run.fontName;
    let height = 0;
    if (run.vertical) {
      height = width;
      width = 0;
    }
    flush();
    resetLastChars();
    pushWhitespace(Math.abs(width), Math.abs(height), transf || currentTextTransform(), fontName);
    return true;
  };

  const applyInverseRotation = (x: number, y: number, matrix: number[]) => {
    const scale = Math.sqrt(matrix[0] * matrix[0] + matrix[1] * matrix[1]);
    return [(matrix[0] * x + matrix[1] * y) / scale, (matrix[2] * x + matrix[3] * y) / scale];
  };

  const compareWithLastPosition = (glyphWidth: number) => {
    const currentTransform = currentTextTransform();
    let posX = currentTransform[4];
    let posY = currentTransform[5];
    const vertical = state.font?.vertical ?? false;
    if (vertical) {
      if (posX < view[0] || posX > view[2] || posY + glyphWidth < view[1] || posY > view[3]) return false;
    } else if (posX + glyphWidth < view[0] || posX > view[2] || posY < view[1] || posY > view[3]) {
      return false;
    }
    if (!state.font || !run.prevTransform) return true;
    let lastPosX = run.prevTransform[4];
    let lastPosY = run.prevTransform[5];
    if (lastPosX === posX && lastPosY === posY) return true;
    let rotate = -1;
    if (currentTransform[0] && currentTransform[1] === 0 && currentTransform[2] === 0) {
      rotate = currentTransform[0] > 0 ? 0 : 180;
    } else if (currentTransform[1] && currentTransform[0] === 0 && currentTransform[3] === 0) {
      rotate = currentTransform[1] > 0 ? 90 : 270;
    }
    switch (rotate) {
      case 0:
        break;
      case 90:
        [posX, posY] = [posY, posX];
        [lastPosX, lastPosY] = [lastPosY, lastPosX];
        break;
      case 180:
        [posX, posY, lastPosX, lastPosY] = [-posX, -posY, -lastPosX, -lastPosY];
        break;
      case 270:
        [posX, posY] = [-posY, -posX];
        [lastPosX, lastPosY] = [-lastPosY, -lastPosX];
        break;
      default:
        [posX, posY] = applyInverseRotation(posX, posY, currentTransform);
        [lastPosX, lastPosY] = applyInverseRotation(lastPosX, lastPosY, run.prevTransform);
    }
    if (vertical) {
      const advanceY = (lastPosY - posY) / run.textAdvanceScale;
      const advanceX = posX - lastPosX;
      const textOrientation = Math.sign(run.height);
      if (advanceY < textOrientation * run.negativeSpaceMax) {
        if (Math.abs(advanceX) > 0.5 * run.width) {
          appendEOL();
          return true;
        }
        resetLastChars();
        flush();
        return true;
      }
      if (Math.abs(advanceX) > run.width) {
        appendEOL();
        return true;
      }
      if (advanceY <= textOrientation * run.notASpace) resetLastChars();
      if (advanceY <= textOrientation * run.trackingSpaceMin) {
        if (shouldAddWhitespace()) {
          resetLastChars();
          flush();
          pushWhitespace(0, Math.abs(advanceY));
        } else {
          run.height += advanceY;
        }
      } else if (!addFakeSpaces(advanceY, run.prevTransform, textOrientation)) {
        if (run.str.length === 0) {
          resetLastChars();
          pushWhitespace(0, Math.abs(advanceY));
        } else {
          run.height += advanceY;
        }
      }
      if (Math.abs(advanceX) > run.width * kVerticalShiftRatio) flush();
      return true;
    }
    const advanceX = (posX - lastPosX) / run.textAdvanceScale;
    const advanceY = posY - lastPosY;
    const textOrientation = Math.sign(run.width);
    if (advanceX < textOrientation * run.negativeSpaceMax) {
      if (Math.abs(advanceY) > 0.5 * run.height) {
        appendEOL();
        return true;
      }
      resetLastChars();
      flush();
      return true;
    }
    if (Math.abs(advanceY) > run.height) {
      appendEOL();
      return true;
    }
    if (advanceX <= textOrientation * run.notASpace) resetLastChars();
    if (advanceX <= textOrientation * run.trackingSpaceMin) {
      if (shouldAddWhitespace()) {
        resetLastChars();
        flush();
        pushWhitespace(Math.abs(advanceX));
      } else {
        run.width += advanceX;
      }
    } else if (!addFakeSpaces(advanceX, run.prevTransform, textOrientation)) {
      if (run.str.length === 0) {
        resetLastChars();
        pushWhitespace(Math.abs(advanceX));
      } else {
        run.width += advanceX;
      }
    }
    if (Math.abs(advanceY) > run.height * kVerticalShiftRatio) flush();
    return true;
  };

  const advance = (font: FontFacts, distance: number) => {
    if (!font.vertical) state.translateTextMatrix(distance * state.textHScale, 0);
    else state.translateTextMatrix(0, distance);
  };

  // One string of a showing operation: the glyphs between two TJ adjustments.
  const buildRun = (glyphs: GlyphLike[], extraSpacing: number, hiddenGlyphs: boolean) => {
    const font = state.font ?? kNoFont;
    if (glyphs.length === 0) {
      const charSpacing = state.charSpacing + extraSpacing;
      if (charSpacing) advance(font, font.vertical ? -charSpacing : charSpacing);
      return;
    }
    const scale = state.fontMatrix[0] * state.fontSize;
    for (let i = 0, ii = glyphs.length; i < ii; i++) {
      const glyph = glyphs[i];
      const category = categoryOf(glyph.unicode);
      if (category.isInvisibleFormatMark) continue;
      let charSpacing = state.charSpacing + (i + 1 === ii ? extraSpacing : 0);
      let glyphWidth = glyph.width;
      if (font.vertical) glyphWidth = glyph.vmetric ? glyph.vmetric[0] : -glyphWidth;
      let scaledDim = glyphWidth * scale;
      if (glyph.originalCharCode === 0x20) charSpacing += state.wordSpacing;
      if (category.isWhitespace) {
        if (!font.vertical) {
          charSpacing += scaledDim;
          state.translateTextMatrix(charSpacing * state.textHScale, 0);
        } else {
          charSpacing += -scaledDim;
          state.translateTextMatrix(0, -charSpacing);
        }
        saveLastChar(' ');
        continue;
      }
      if (hiddenGlyphs) {
        // Drawn where it stands, read by no one: the position moves on as the drawing does.
        advance(font, scaledDim);
        if (charSpacing) advance(font, font.vertical ? -charSpacing : charSpacing);
        continue;
      }
      if (!category.isZeroWidthDiacritic && !compareWithLastPosition(scaledDim)) {
        advance(font, scaledDim);
        continue;
      }
      const chunk = ensureRun();
      if (category.isZeroWidthDiacritic) scaledDim = 0;
      if (!font.vertical) {
        scaledDim *= state.textHScale;
        state.translateTextMatrix(scaledDim, 0);
        chunk.width += scaledDim;
      } else {
        state.translateTextMatrix(0, scaledDim);
        scaledDim = Math.abs(scaledDim);
        chunk.height += scaledDim;
      }
      if (scaledDim) chunk.prevTransform = currentTextTransform();
      if (saveLastChar(glyph.unicode)) chunk.str.push(' ');
      chunk.str.push(glyph.unicode);
      if (charSpacing) advance(font, font.vertical ? -charSpacing : charSpacing);
    }
  };

  const showText = (args: unknown, hiddenGlyphs: boolean) => {
    if (!state.font || !Array.isArray(args)) return;
    const spaceFactor = ((state.font.vertical ? 1 : -1) * state.fontSize) / 1000;
    let segment: GlyphLike[] = [];
    let pending = false;
    for (const entry of args) {
      if (isGlyph(entry)) {
        segment.push(entry);
        pending = true;
      } else if (typeof entry === 'number' && entry !== 0) {
        buildRun(segment, entry * spaceFactor, hiddenGlyphs);
        segment = [];
        pending = false;
      }
    }
    if (pending) buildRun(segment, 0, hiddenGlyphs);
  };

  const setFont = (loadedName: unknown, size: unknown) => {
    if (typeof loadedName !== 'string') return;
    const fontSize = isNumber(size) ? size : 0;
    if (state.font && loadedName === state.fontName && fontSize === state.fontSize) return;
    flush();
    state.fontName = loadedName;
    state.fontSize = fontSize;
    state.font = fonts(loadedName);
    state.fontMatrix = state.font.fontMatrix ?? kFontIdentity;
  };

  const { fnArray, argsArray } = list;
  let maskDepth = 0; // inside the drawing of a soft mask, which the page never shows as such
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
        stack.push(state);
        state = state.clone();
        break;
      case Op.restore: {
        const previous = state;
        const restored = stack.pop();
        if (restored) state = restored;
        if (previous.font !== state.font || previous.fontSize !== state.fontSize || previous.fontName !== state.fontName) {
          flush();
        }
        break;
      }
      case Op.transform:
        if (isMatrix(args)) state.ctm = multiply(state.ctm, args);
        break;
      case Op.setFont:
        setFont(args?.[0], args?.[1]);
        break;
      case Op.setGState:
        for (const entry of (Array.isArray(args?.[0]) ? args[0] : []) as unknown[]) {
          if (!Array.isArray(entry) || entry[0] !== 'Font' || !Array.isArray(entry[1])) continue;
          flush();
          state.fontName = null;
          state.font = null;
          setFont(entry[1][0], entry[1][1]);
        }
        break;
      case Op.setTextRise:
        state.textRise = numberAt(args, 0);
        break;
      case Op.setHScale:
        state.textHScale = numberAt(args, 0) / 100;
        break;
      case Op.setLeading:
        state.leading = numberAt(args, 0);
        break;
      case Op.moveText:
        state.translateTextLineMatrix(numberAt(args, 0), numberAt(args, 1));
        state.textMatrix = state.textLineMatrix.slice();
        break;
      case Op.setLeadingMoveText:
        state.leading = -numberAt(args, 1);
        state.translateTextLineMatrix(numberAt(args, 0), numberAt(args, 1));
        state.textMatrix = state.textLineMatrix.slice();
        break;
      case Op.nextLine:
        state.carriageReturn();
        break;
      case Op.setTextMatrix: {
        const m = args?.[0];
        if (isMatrix(m)) {
          state.textMatrix = Array.from(m);
          state.textLineMatrix = Array.from(m);
          updateAdvanceScale();
        }
        break;
      }
      case Op.setCharSpacing:
        state.charSpacing = numberAt(args, 0);
        break;
      case Op.setWordSpacing:
        state.wordSpacing = numberAt(args, 0);
        break;
      case Op.beginText:
        state.textMatrix = [...kIdentity];
        state.textLineMatrix = [...kIdentity];
        break;
      case Op.showText:
        showText(args?.[0], hidden !== undefined && hidden[index] === 1);
        break;
      case Op.paintFormXObjectBegin: {
        flush();
        runs.push({ run, state, stack: [...stack] });
        run = new Run();
        state = state.clone();
        stack.length = 0;
        const matrix = args?.[0];
        if (isMatrix(matrix)) state.ctm = multiply(state.ctm, matrix);
        break;
      }
      case Op.paintFormXObjectEnd: {
        flush();
        const outer = runs.pop();
        if (outer) {
          run = outer.run;
          state = outer.state;
          stack.length = 0;
          stack.push(...outer.stack);
        }
        break;
      }
      case Op.beginGroup: {
        const group = args?.[0] as { smask?: unknown } | undefined;
        if (group?.smask) maskDepth = 1;
        break;
      }
      case Op.paintImageXObject:
      case Op.paintImageMaskXObject:
      case Op.paintImageXObjectRepeat:
      case Op.paintImageMaskXObjectRepeat:
      case Op.paintSolidColorImageMask:
      case Op.beginMarkedContent:
      case Op.beginMarkedContentProps:
      case Op.endMarkedContent:
        flush();
        break;
      default:
        break;
    }
  }
  flush();
  return items;
}
