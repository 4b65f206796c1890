// The bounds every reading of a PDF keeps, whatever the file holds: each is far beyond what a
// real statement reaches and far below what a hostile file needs to exhaust the machine.
// A document that exceeds one fails with a message that names it ("more than 5000 pages").
#pragma once

#include <cstddef>
#include <cstdint>

namespace tallyvale {

// Pages of one document, counted in its page tree before any page is read (a page listed twice
// counts twice): statements run to hundreds of pages, a tree that lists one page 200,000 times
// costs gigabytes.
inline constexpr uint32_t kMaxPdfPages = 5000;

// Operands of one content-stream operation: real operators take at most a few dozen (a colour
// with its components, an inline image's dictionary).
inline constexpr std::size_t kMaxContentOperands = 1000;

// Direct items of the array operands of one operation: a TJ array holds a line of text with its
// spacing, a few hundred items.
inline constexpr std::size_t kMaxContentArrayItems = 100000;

// Decoded content of one page. A page beyond it reads as undecodable: it gives no spans, and the
// rest of the document is read.
inline constexpr std::size_t kMaxPageContentBytes = std::size_t{256} << 20;

// Decoded content of all pages together, every byte a decoder delivers counted (also those of a
// page that turned out to be over its own limit): one stream shared by many pages is read once
// for each of them.
inline constexpr std::size_t kMaxDocumentContentBytes = std::size_t{512} << 20;

// Text spans of one document: a 300-page statement has some 100,000.
inline constexpr std::size_t kMaxDocumentSpans = 1000000;

// Forms drawn inside one another: real documents nest a few, and a chain of forms each drawing
// the next costs a stack frame per form.
inline constexpr std::size_t kMaxFormDepth = 32;

// Comparisons of text boxes with the boxes painted under and over them, over the whole
// document: a statement page needs thousands, a page of a million overlapping fills and texts
// needs a million times a million.
inline constexpr uint64_t kMaxPaintComparisons = uint64_t{400} << 20;

// Pages OCR renders and reads, checked before any page is rendered: at several seconds a page,
// more is not a statement someone waits for.
inline constexpr uint32_t kMaxOcrPages = 200;

}  // namespace tallyvale
