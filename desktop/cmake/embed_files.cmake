# Writes a C++ source that holds every file of a folder, for the page the executable serves.
# Run as: cmake -DFOLDER=<page folder> -DOUTPUT=<file.cpp> -P embed_files.cmake
# The files are listed in byte order of their paths, so the same folder gives the same source.
if(NOT FOLDER OR NOT OUTPUT)
  message(FATAL_ERROR "embed_files.cmake needs -DFOLDER=... and -DOUTPUT=...")
endif()

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${FOLDER}" "${FOLDER}/*")
list(SORT files)
if(NOT files)
  message(FATAL_ERROR "embed_files.cmake: no files in ${FOLDER}")
endif()

set(body "")
set(table "")
set(index 0)
foreach(name IN LISTS files)
  file(READ "${FOLDER}/${name}" hex HEX)
  file(SIZE "${FOLDER}/${name}" size)
  # Every byte as a \x escape: the next character is always a backslash or the closing quote,
  # so no escape can swallow a following hex digit.
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
  string(APPEND body "const char kFile${index}[] = \"${escaped}\";\n")
  string(APPEND table "      {\"/${name}\", std::string_view(kFile${index}, ${size})},\n")
  math(EXPR index "${index} + 1")
endforeach()

set(source "// Generated at build time from the page folder by embed_files.cmake; do not edit.
#include \"embedded_files.h\"

namespace tallyvale::desktop {

namespace {

${body}
}  // namespace

std::span<const EmbeddedFile> embedded_files() {
  static const EmbeddedFile kFiles[] = {
${table}  };
  return kFiles;
}

}  // namespace tallyvale::desktop
")

file(WRITE "${OUTPUT}" "${source}")
