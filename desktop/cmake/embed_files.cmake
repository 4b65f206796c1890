# Writes a C++ source that places every file of a folder in the executable, for the page the
# executable serves: the assembler reads each file with .incbin, and a table gives {path, bytes}.
# Run as: cmake -DFOLDER=<page folder> -DOUTPUT=<file.cpp> -P embed_files.cmake
# It runs on every build and rewrites the source only when a path, a size or a content changed
# (each file's SHA-256 is written into it): a rebuilt folder with new hashed names is picked up,
# an edited file is assembled again, and an unchanged folder costs no compile.
# The files are listed in byte order of their paths, so the same folder gives the same source.
if(NOT FOLDER OR NOT OUTPUT)
  message(FATAL_ERROR "embed_files.cmake needs -DFOLDER=... and -DOUTPUT=...")
endif()
if(NOT EXISTS "${FOLDER}/index.html")
  message(FATAL_ERROR "The Workbench page is not built: ${FOLDER}/index.html is missing. "
                      "Build the page first: make build does it.")
endif()

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${FOLDER}" "${FOLDER}/*")
list(SORT files COMPARE STRING CASE SENSITIVE)

# Quotes and backslashes are escaped for both the assembler's and the compiler's strings; a
# line break cannot be written in either.
function(escape_string text out)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(assembly "")
set(digests "")
set(declarations "")
set(table "")
set(index 0)
foreach(name IN LISTS files)
  set(path "${FOLDER}/${name}")
  if(name MATCHES "[\r\n]" OR path MATCHES "\\)tallyvale_page\"")
    message(FATAL_ERROR "embed_files.cmake: cannot embed a file named '${name}'")
  endif()
  file(SIZE "${path}" size)
  file(SHA256 "${path}" digest)
  escape_string("${path}" quoted_path)
  escape_string("/${name}" quoted_name)
  set(symbol "tallyvale_page_file_${index}")
  # The size check stops the build if the file changed after this source was written.
  string(APPEND assembly "    .balign 16
    .type ${symbol}, %object
    .size ${symbol}, ${size}
${symbol}:
    .incbin \"${quoted_path}\"
    .if . - ${symbol} - ${size}
    .error \"${quoted_name} changed while the page was embedded; build again\"
    .endif
")
  string(APPEND digests "// ${digest} ${size} /${name}\n")
  string(APPEND declarations "extern const char ${symbol}[];\n")
  string(APPEND table "    {\"${quoted_name}\", std::string_view(${symbol}, ${size})},\n")
  math(EXPR index "${index} + 1")
endforeach()

set(source "// Generated at build time from the page folder by embed_files.cmake; do not edit.
// The files, with their SHA-256 and size:
${digests}
#include \"embedded_files.h\"

// Each file's bytes in read-only data, as they are on disk.
asm(R\"tallyvale_page(
    .pushsection .rodata.tallyvale_page, \"a\", %progbits
${assembly}    .popsection
)tallyvale_page\");

// Defined by the assembly above, in this file only.
extern \"C\" {
${declarations}}

namespace tallyvale::desktop {

namespace {

constexpr EmbeddedFile kFiles[] = {
${table}};

}  // namespace

std::span<const EmbeddedFile> embedded_files() { return kFiles; }

}  // namespace tallyvale::desktop
")

if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" previous)
  if(previous STREQUAL source)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${source}")
list(LENGTH files count)
message(STATUS "Embedded ${count} files of ${FOLDER}")
