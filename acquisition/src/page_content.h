// What one page of a loaded document contributes to text extraction: its height and the
// bytes of its own content streams.
#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include <cstddef>
#include <optional>
#include <string>

namespace tallyvale {

// More decoded content than this on one page is treated as undecodable: no real statement
// page comes near it, a compression bomb does.
inline constexpr std::size_t kMaxPageContentBytes = std::size_t{256} << 20;

// Height from the page's own MediaBox (inherited boxes are not consulted); 792 when the box is
// missing, malformed or 10 points tall or less.
double page_height(QPDFObjectHandle page);

// The page's Contents: one stream, or the referenced streams of an array in order,
// concatenated. Each stream is decompressed, or taken raw when its filters fail. Nothing when
// the total would exceed `limit` bytes.
std::optional<std::string> page_content(QPDFObjectHandle page,
                                        std::size_t limit = kMaxPageContentBytes);

}  // namespace tallyvale
