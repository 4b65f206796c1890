// What has been painted on one page so far, kept as boxes and colours: enough to tell text
// painted in the colour of what lies under it, and text that something opaque painted later
// covers whole. Boxes are in the page's user space (y upwards). The desktop reader keeps the
// same record, so that both leave out the same text.

export interface Box {
  x0: number;
  y0: number;
  x1: number;
  y1: number;
}

// Red, green and blue from 0 to 1; null for a colour no one can name (patterns, images,
// shadings, paint that blends with what is under it).
export type Colour = readonly [number, number, number] | null;

export interface Paint {
  box: Box; // around everything the paint may have touched, clipping applied
  colour: Colour;
  solid: boolean; // the whole box is painted opaquely, in `colour` when that is known
}

export const kWhite: Colour = [1, 1, 1];
export const kBlack: Colour = [0, 0, 0];

// Two colours closer than this in every channel look the same on any screen or paper.
const kIndistinguishable = 0.02;

export function sameColour(a: Colour, b: Colour): boolean {
  if (a === null || b === null) return false;
  for (let i = 0; i < 3; i++) if (Math.abs(a[i] - b[i]) >= kIndistinguishable) return false;
  return true;
}

export const meets = (a: Box, b: Box) => a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
export const contains = (outer: Box, inner: Box) =>
  outer.x0 <= inner.x0 && outer.y0 <= inner.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1;
export const intersection = (a: Box, b: Box): Box => ({
  x0: Math.max(a.x0, b.x0),
  y0: Math.max(a.y0, b.y0),
  x1: Math.min(a.x1, b.x1),
  y1: Math.min(a.y1, b.y1),
});
export const isFiniteBox = (box: Box) =>
  Number.isFinite(box.x0) && Number.isFinite(box.y0) && Number.isFinite(box.x1) && Number.isFinite(box.y1);
const area = (box: Box) => Math.max(0, box.x1 - box.x0) * Math.max(0, box.y1 - box.y0);

// Paint and text are filed by horizontal bands of the page, so that a page of many rows compares
// each box with its neighbours only.
const kBandHeight = 32;
const kFirstBand = -64;
const kBands = 256;

function bandsOf(box: Box): [number, number] {
  const band = (y: number) => {
    const index = Math.floor(y / kBandHeight) - kFirstBand;
    if (!(index > 0)) return 0; // also what is not a number
    return index >= kBands - 1 ? kBands - 1 : index;
  };
  return [band(box.y0), band(box.y1)];
}

export class PagePaint {
  private readonly paints: Paint[] = [];
  private readonly texts: Box[] = [];
  private readonly coveredTexts: boolean[] = [];
  private readonly paintBands: number[][] = Array.from({ length: kBands }, () => []);
  private readonly textBands: number[][] = Array.from({ length: kBands }, () => []);

  // Paint in drawing order. Solid paint covers the text already drawn inside its box.
  add(paint: Paint): void {
    if (!isFiniteBox(paint.box) || area(paint.box) <= 0) return;
    const index = this.paints.length;
    this.paints.push(paint);
    const [first, last] = bandsOf(paint.box);
    for (let band = first; band <= last; band++) {
      this.paintBands[band].push(index);
      if (!paint.solid) continue;
      for (const text of this.textBands[band]) {
        if (!this.coveredTexts[text] && contains(paint.box, this.texts[text])) this.coveredTexts[text] = true;
      }
    }
  }

  // True when everything painted so far under the whole of `box`, over the white page, has
  // exactly `colour`, so that text of that colour there cannot be seen.
  blendsIn(box: Box, colour: Colour): boolean {
    if (colour === null) return false;
    const [first, last] = bandsOf(box);
    let candidates = this.paintBands[first];
    if (first !== last) {
      const all = new Set<number>();
      for (let band = first; band <= last; band++) for (const index of this.paintBands[band]) all.add(index);
      candidates = [...all].sort((a, b) => a - b);
    }
    // From the top down: the first paint of another colour shows, and solid paint of the same
    // colour under the whole box hides everything below it.
    for (let i = candidates.length - 1; i >= 0; i--) {
      const paint = this.paints[candidates[i]];
      if (!meets(paint.box, box)) continue;
      if (!sameColour(paint.colour, colour)) return false;
      if (paint.solid && contains(paint.box, box)) return true;
    }
    return sameColour(kWhite, colour);
  }

  // Remembers text drawn in `box`; its number is the count of texts before it.
  addText(box: Box): number {
    const index = this.texts.length;
    this.texts.push(box);
    this.coveredTexts.push(false);
    const [first, last] = bandsOf(box);
    for (let band = first; band <= last; band++) this.textBands[band].push(index);
    return index;
  }

  // True when solid paint drawn after the text covers its whole box.
  covered(text: number): boolean {
    return this.coveredTexts[text];
  }
}
