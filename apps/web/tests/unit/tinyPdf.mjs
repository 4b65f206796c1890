// A tiny PDF writer for tests: one page per content string, Helvetica as /F1, optional form
// XObjects (/Fm1, /Fm2, ...) and graphics states (/GS1, ...), uncompressed streams, a classic
// cross-reference table.
export function tinyPdf(pages, { forms = [], graphicsStates = [], mediaBox = [0, 0, 612, 792], cropBox } = {}) {
  const objects = [];
  const add = (body) => {
    objects.push(body);
    return objects.length;
  };
  const stream = (dict, content) => `<< ${dict} /Length ${content.length} >>\nstream\n${content}\nendstream`;
  const catalog = add(null);
  const pageTree = add(null);
  const font = add('<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>');
  const fonts = `/Font << /F1 ${font} 0 R >>`;
  const formRefs = forms.map((form) =>
    add(stream(`/Type /XObject /Subtype /Form /BBox [${form.bbox.join(' ')}] /Resources << ${fonts} >>`, form.content)),
  );
  const gsRefs = graphicsStates.map((gs) => add(gs));
  const xobjects = formRefs.length ? `/XObject << ${formRefs.map((ref, i) => `/Fm${i + 1} ${ref} 0 R`).join(' ')} >>` : '';
  const extGStates = gsRefs.length ? `/ExtGState << ${gsRefs.map((ref, i) => `/GS${i + 1} ${ref} 0 R`).join(' ')} >>` : '';
  const pageRefs = pages.map((content) => {
    const contentRef = add(stream('', content));
    const crop = cropBox ? ` /CropBox [${cropBox.join(' ')}]` : '';
    return add(
      `<< /Type /Page /Parent ${pageTree} 0 R /MediaBox [${mediaBox.join(' ')}]${crop} /Contents ${contentRef} 0 R ` +
        `/Resources << ${fonts} ${xobjects} ${extGStates} >> >>`,
    );
  });
  objects[catalog - 1] = `<< /Type /Catalog /Pages ${pageTree} 0 R >>`;
  objects[pageTree - 1] = `<< /Type /Pages /Kids [${pageRefs.map((ref) => `${ref} 0 R`).join(' ')}] /Count ${pageRefs.length} >>`;
  let pdf = '%PDF-1.4\n';
  const offsets = objects.map((body, index) => {
    const offset = pdf.length;
    pdf += `${index + 1} 0 obj\n${body}\nendobj\n`;
    return offset;
  });
  const xref = pdf.length;
  pdf += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const offset of offsets) pdf += `${String(offset).padStart(10, '0')} 00000 n \n`;
  pdf += `trailer\n<< /Size ${objects.length + 1} /Root ${catalog} 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return new TextEncoder().encode(pdf);
}

// One line of text at (x, y) in Helvetica 10, inside its own text object.
export const line = (x, y, text, size = 10) => `BT /F1 ${size} Tf ${x} ${y} Td (${text}) Tj ET`;
