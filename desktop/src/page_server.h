// Answers the web view's requests for the app's own origin from the embedded files, with the
// content type and security policy every response carries.
#pragma once

#include <span>
#include <string_view>

#include "embedded_files.h"

namespace tallyvale::desktop {

// Sent with every response of the app's origin. The command channel is a script message
// handler, so connect-src needs no channel origin. The page uses no frames: frame-src and
// child-src forbid any in it and frame-ancestors forbids framing it; its workers come under
// worker-src, which takes precedence over child-src.
inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self' blob: data:; "
    "script-src 'self' 'wasm-unsafe-eval' blob:; "
    "worker-src 'self' blob:; "
    "child-src 'none'; "
    "frame-src 'none'; "
    "style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob:; "
    "font-src 'self' data:; "
    "connect-src 'self' blob: data:; "
    "object-src 'none'; "
    "base-uri 'self'; "
    "frame-ancestors 'none'";

struct PageResponse {
  int status = 200;               // 200, or 404 for a path that is not embedded
  std::string_view content_type;  // always set: WebKit needs it for CSS, workers and WebAssembly
  std::string_view body;
};

// The content type for a file name's extension (UTF-8 text types carry their charset).
std::string_view content_type_for(std::string_view path);

// `path` is the request's path ("/" means "/index.html"); a query or fragment is not part of it.
PageResponse serve_page(std::span<const EmbeddedFile> files, std::string_view path);

}  // namespace tallyvale::desktop
