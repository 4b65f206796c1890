# Dependencies of the WebAssembly build. zlib and libmd are compiled from the Debian source
# packages that scripts/setup.sh unpacks (pinned to the installed -dev versions, so both builds
# compress and hash alike); nlohmann/json is header-only. /usr/include itself is never on the
# include path, because it would shadow Emscripten's own system headers.

set(TALLYVALE_WASM_SOURCES "${PROJECT_SOURCE_DIR}/build-wasm-deps" CACHE PATH
    "Folder holding the unpacked zlib-* and libmd-* source packages")

function(tallyvale_find_source_dir out_var pattern)
  file(GLOB matches LIST_DIRECTORIES true "${TALLYVALE_WASM_SOURCES}/${pattern}")
  set(candidates "")
  foreach(match IN LISTS matches)
    if(IS_DIRECTORY "${match}")
      list(APPEND candidates "${match}")
    endif()
  endforeach()
  if(NOT candidates)
    message(FATAL_ERROR "No ${pattern} source in ${TALLYVALE_WASM_SOURCES}; run scripts/setup.sh")
  endif()
  list(GET candidates 0 dir)
  set(${out_var} "${dir}" PARENT_SCOPE)
endfunction()

# Private include folder with links to exactly the headers we need from the host.
set(wasm_include_dir "${CMAKE_BINARY_DIR}/host-include")
file(MAKE_DIRECTORY "${wasm_include_dir}")
file(CREATE_LINK /usr/include/nlohmann "${wasm_include_dir}/nlohmann" SYMBOLIC)
add_library(tallyvale_wasm_json INTERFACE)
target_include_directories(tallyvale_wasm_json SYSTEM INTERFACE "${wasm_include_dir}")
add_library(nlohmann_json::nlohmann_json ALIAS tallyvale_wasm_json)

tallyvale_find_source_dir(zlib_dir "zlib-*")
set(zlib_sources adler32 compress crc32 deflate infback inffast inflate inftrees trees uncompr zutil)
list(TRANSFORM zlib_sources PREPEND "${zlib_dir}/")
list(TRANSFORM zlib_sources APPEND ".c")
add_library(tallyvale_wasm_zlib STATIC ${zlib_sources})
target_include_directories(tallyvale_wasm_zlib SYSTEM PUBLIC "${zlib_dir}")
target_compile_options(tallyvale_wasm_zlib PRIVATE -w)
add_library(ZLIB::ZLIB ALIAS tallyvale_wasm_zlib)

tallyvale_find_source_dir(libmd_dir "libmd-*")
set(libmd_config_dir "${CMAKE_BINARY_DIR}/libmd-config")
file(WRITE "${libmd_config_dir}/config.h" "")
add_library(tallyvale_wasm_md STATIC "${libmd_dir}/src/sha2.c")
target_include_directories(tallyvale_wasm_md PRIVATE "${libmd_config_dir}")
target_include_directories(tallyvale_wasm_md SYSTEM PUBLIC "${libmd_dir}/include")
target_compile_options(tallyvale_wasm_md PRIVATE -w -include sys/types.h)
set(LIBMD_LIBRARY tallyvale_wasm_md)

# Size and speed of the page's engine. emcc's -Os also passes -fno-inline-functions, which
# leaves even one-line helpers as calls and makes parsing about a third slower;
# -finline-functions restores clang's own -Os for a tenth more code. Link-time optimisation
# (these flags reach the link too) drops another 17 KB at the same speed.
set(CMAKE_C_FLAGS_RELEASE "-Os -finline-functions -flto -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "-Os -finline-functions -flto -DNDEBUG")

# Exceptions as WebAssembly instructions. Without an exception mode every throw in the engine
# silently becomes an abort; Emscripten's JavaScript-based mode works too, but routes every call
# that may throw through JavaScript and makes the module a fifth larger.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
