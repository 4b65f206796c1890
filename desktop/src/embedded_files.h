// The page's files, compiled into the executable at build time (see cmake/embed_files.cmake);
// nothing of the page is read from disk or network at run time.
#pragma once

#include <span>
#include <string_view>

namespace tallyvale::desktop {

struct EmbeddedFile {
  std::string_view path;  // "/index.html", "/assets/app.js"
  std::string_view bytes;
};

// Every embedded file, sorted by path. Defined by the generated source.
std::span<const EmbeddedFile> embedded_files();

}  // namespace tallyvale::desktop
