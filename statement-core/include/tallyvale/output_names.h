// Names of the export files written into an output folder by the Watch Folder and by
// `tallyvale-cli convert`: a safe stem of the PDF's name and a suffix per format.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "tallyvale/export_format.h"

namespace tallyvale {

// The file name up to its last dot ("a.b.pdf" -> "a.b", ".hidden" stays whole) with every
// character but ASCII letters, digits and "-" turned into one "_"; "statement" when empty.
std::string output_stem(std::string_view file_name);

// stem + ".qbo", ".iif", ".csv", "_audit.xlsx" or "_xero.csv".
std::string output_file_name(std::string_view stem, ExportFormat format);

// The export names taken so far in one run (one Watch Folder batch, one convert), so that no
// statement's export replaces another's: "a b.pdf" and "a_b.pdf" share a stem. Names are told
// apart only where they differ beyond ASCII case, as folders on Windows and macOS, and FAT or SMB
// shares anywhere, see them. A file left by an earlier run is not taken: it is replaced.
class OutputNames {
 public:
  // The name under which statement number `owner` writes `name`: `name` itself unless another
  // statement of the run took it, else the first free of "x_2.qbo", "x_3.qbo", ... A statement
  // asking again for a name gets the same answer, so a format listed twice writes one file.
  std::string claim(std::string_view name, std::size_t owner);

 private:
  std::map<std::string, std::size_t, std::less<>> owners_;  // name in lower case -> statement
};

}  // namespace tallyvale
