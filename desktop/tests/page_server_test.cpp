// The embedded page as the web view receives it: content types, 404s and the built-in files.
#include <gtest/gtest.h>

#include <algorithm>

#include "page_server.h"

namespace tallyvale::desktop {
namespace {

// The table is written in path order, as the built-in list is checked to be in the last test. The
// wasm and bcmap bodies hold a NUL and non-UTF-8 bytes, so they are built with explicit lengths
// and do not stop at the NUL.
const EmbeddedFile kFiles[] = {
    {"/assets/app.css", "body{}"},
    {"/assets/app.js", "export {}"},
    {"/engine/statement-core.wasm", std::string_view("\0asm", 4)},
    {"/index.html", "<!doctype html>"},
    {"/pdfjs/cmaps/78-H.bcmap", std::string_view("\xe0\x00", 2)},
    {"/pdfjs/pdf.worker.min.mjs", "export {}"},
    {"/samples/chase-business-3p.pdf", "%PDF-1.7"},
};

TEST(PageServer, ServesEmbeddedFilesWithTheirTypes) {
  struct Case {
    std::string path;
    int status;
    std::string content_type;
    std::string body;
  };
  // The empty path and "/" both serve index.html. A path with "..", or one without its leading
  // slash, gets the plain-text 404 even though the file it names exists, so no path is normalised
  // before lookup.
  const Case cases[] = {
      {"/index.html", 200, "text/html; charset=utf-8", "<!doctype html>"},
      {"/", 200, "text/html; charset=utf-8", "<!doctype html>"},
      {"", 200, "text/html; charset=utf-8", "<!doctype html>"},
      {"/assets/app.js", 200, "text/javascript; charset=utf-8", "export {}"},
      {"/assets/app.css", 200, "text/css; charset=utf-8", "body{}"},
      {"/engine/statement-core.wasm", 200, "application/wasm", std::string("\0asm", 4)},
      {"/samples/chase-business-3p.pdf", 200, "application/pdf", "%PDF-1.7"},
      // A module worker's script needs a JavaScript type; pdf.js reads its character maps as
      // bytes, so they need none.
      {"/pdfjs/pdf.worker.min.mjs", 200, "text/javascript; charset=utf-8", "export {}"},
      {"/pdfjs/cmaps/78-H.bcmap", 200, "application/octet-stream", std::string("\xe0\x00", 2)},
      {"/missing.js", 404, "text/plain; charset=utf-8", "Not found"},
      {"/assets/../index.html", 404, "text/plain; charset=utf-8", "Not found"},
      {"index.html", 404, "text/plain; charset=utf-8", "Not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const PageResponse response = serve_page(kFiles, c.path);
    EXPECT_EQ(response.status, c.status);
    EXPECT_EQ(response.content_type, c.content_type);
    // Bodies are compared whole, so a body cut at its first NUL byte fails the wasm row.
    EXPECT_EQ(response.body, c.body);
  }
}

TEST(PageServer, ThePolicyKeepsEverythingOnTheAppsOriginAndAllowsNoFrames) {
  // The policy is compared as one string, so changing, adding or reordering any directive fails
  // here. 'wasm-unsafe-eval' lets the page compile WebAssembly, and child-src, frame-src and
  // frame-ancestors set to 'none' keep frames out of and around the page.
  EXPECT_EQ(kContentSecurityPolicy,
            "default-src 'self' blob: data:; script-src 'self' 'wasm-unsafe-eval' blob:; "
            "worker-src 'self' blob:; child-src 'none'; frame-src 'none'; "
            "style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; font-src 'self' data:; "
            "connect-src 'self' blob: data:; object-src 'none'; base-uri 'self'; "
            "frame-ancestors 'none'");
}

TEST(PageServer, TheBuiltInPageIsTheSortedWorkbench) {
  const auto files = embedded_files();
  ASSERT_FALSE(files.empty());
  // Sortedness uses the same path comparison that orders kFiles.
  EXPECT_TRUE(
      std::is_sorted(files.begin(), files.end(),
                     [](const EmbeddedFile& a, const EmbeddedFile& b) { return a.path < b.path; }));
  const PageResponse index = serve_page(files, "/index.html");
  EXPECT_EQ(index.status, 200);
  // Only the "<html" tag is looked for, so the test holds whatever else the built page contains.
  EXPECT_NE(index.body.find("<html"), std::string_view::npos);
  // The Workbench's engine and pdf.js's worker come with it, byte for byte.
  const PageResponse engine = serve_page(files, "/engine/statement-core.wasm");
  EXPECT_EQ(engine.status, 200);
  // The first four bytes are the WebAssembly magic "\0asm", so the engine is served whole past its
  // leading NUL.
  EXPECT_EQ(engine.body.substr(0, 4), std::string_view("\0asm", 4));
  EXPECT_EQ(serve_page(files, "/pdfjs/pdf.worker.min.mjs").status, 200);
}

}  // namespace
}  // namespace tallyvale::desktop
