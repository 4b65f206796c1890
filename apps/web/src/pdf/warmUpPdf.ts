// A one-page PDF with a few lines of text in a standard font, written at start-up so that the
// PDF library's worker and the engine compile their code before the user's first file.
const kLines = [
  'Statement Period: 01/01/2026 through 01/31/2026',
  'Beginning Balance $1,000.00',
  '01/05 Deposit 250.00 1,250.00',
  '01/09 Card Purchase -50.00 1,200.00',
  'Ending Balance $1,200.00',
];

export function warmUpPdf(): Uint8Array {
  // The first line in bold: statements set their headings so.
  const text = kLines.map(
    (line, index) => `BT /F${index === 0 ? 2 : 1} 10 Tf 72 ${720 - 14 * index} Td (${line}) Tj ET`,
  );
  const content = text.join('\n');
  const objects = [
    '<< /Type /Catalog /Pages 2 0 R >>',
    '<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
    '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R ' +
      '/Resources << /Font << /F1 5 0 R /F2 6 0 R >> >> >>',
    `<< /Length ${content.length} >>\nstream\n${content}\nendstream`,
    '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>',
    '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>',
  ];
  let pdf = '%PDF-1.4\n';
  const offsets: number[] = [];
  objects.forEach((body, index) => {
    offsets.push(pdf.length);
    pdf += `${index + 1} 0 obj\n${body}\nendobj\n`;
  });
  const xref = pdf.length;
  pdf += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const offset of offsets) pdf += `${String(offset).padStart(10, '0')} 00000 n \n`;
  pdf += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return new TextEncoder().encode(pdf);
}
