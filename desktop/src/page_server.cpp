// Embedded-file lookup and content types for the app's origin.
#include "page_server.h"

#include <algorithm>

#include "tallyvale/text.h"

namespace tallyvale::desktop {

namespace {

struct TypeOfExtension {
  std::string_view extension;
  std::string_view content_type;
};

// Extensions are matched against the end of the file name, ignoring letter case, so "APP.JS" gets
// the JavaScript type. A name with no listed extension falls through to application/octet-stream.
constexpr TypeOfExtension kContentTypes[] = {
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".mjs", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".json", "application/json"},
    {".map", "application/json"},
    {".wasm", "application/wasm"},
    {".pdf", "application/pdf"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
    {".ico", "image/x-icon"},
    {".woff2", "font/woff2"},
    {".woff", "font/woff"},
    {".txt", "text/plain; charset=utf-8"},
};

// A missing file gets a short plain-text body and not the page, so a wrong asset path fails
// visibly.
constexpr std::string_view kNotFoundType = "text/plain; charset=utf-8";
constexpr std::string_view kNotFoundBody = "Not found";

}  // namespace

std::string_view content_type_for(std::string_view path) {
  // Only the part after the last slash is tested. A dot in a folder name therefore never decides
  // the type: "/a.js/x" has no match, and "/assets/App.JS" gives "App.JS", which is
  // text/javascript.
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  for (const TypeOfExtension& entry : kContentTypes) {
    if (text::ends_with_ignore_case(name, entry.extension)) return entry.content_type;
  }
  return "application/octet-stream";
}

PageResponse serve_page(std::span<const EmbeddedFile> files, std::string_view path) {
  if (path.empty() || path == "/") path = "/index.html";
  // The binary search relies on `files` being sorted by path with the same byte-wise ordering as
  // this comparison. The body views the embedded bytes and is not copied.
  const auto it = std::lower_bound(
      files.begin(), files.end(), path,
      [](const EmbeddedFile& file, std::string_view wanted) { return file.path < wanted; });
  // lower_bound returns the first path not less than the request, which may be a longer neighbour
  // such as "/index.html.map". Only exact equality serves the file.
  if (it == files.end() || it->path != path) {
    return PageResponse{.status = 404, .content_type = kNotFoundType, .body = kNotFoundBody};
  }
  return PageResponse{.status = 200, .content_type = content_type_for(path), .body = it->bytes};
}

}  // namespace tallyvale::desktop
