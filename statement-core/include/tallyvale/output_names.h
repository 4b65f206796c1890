// Names of the export files written into an output folder by the Watch Folder and by
// `tallyvale-cli convert`: a safe stem of the PDF's name and a suffix per format.
#pragma once

#include <string>
#include <string_view>

#include "tallyvale/export_format.h"

namespace tallyvale {

// The file name up to its last dot ("a.b.pdf" -> "a.b", ".hidden" stays whole) with every
// character but ASCII letters, digits and "-" turned into one "_"; "statement" when empty.
std::string output_stem(std::string_view file_name);

// stem + ".qbo", ".iif", ".csv", "_audit.xlsx" or "_xero.csv".
std::string output_file_name(std::string_view stem, ExportFormat format);

}  // namespace tallyvale
