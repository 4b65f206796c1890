# QPDF 11.3's JSON.hh (Debian 12) declares JSON::JSON_array, which holds a std::vector<JSON>,
# inside class JSON. Clang in C++20 mode defines its defaulted virtual destructor while JSON is
# still incomplete and stops; gcc accepts it, and QPDF 11.4 moved the struct behind the class.
# For the clang build only, this writes a copy of the header with that same move into
# <binary dir>/qpdf-cxx20/qpdf/JSON.hh and puts the folder ahead of the system headers; a
# header without the problem is left alone.
set(qpdf_json_header "/usr/include/qpdf/JSON.hh")
set(qpdf_json_fixed_dir "${PROJECT_BINARY_DIR}/qpdf-cxx20")
set(array_start "    struct JSON_array: public JSON_value\n")
set(class_end "\n};\n\n#endif // JSON_HH")
if(EXISTS "${qpdf_json_header}")
  file(READ "${qpdf_json_header}" text)
  string(FIND "${text}" "${array_start}" start)
  if(start GREATER -1)
    string(SUBSTRING "${text}" ${start} -1 from_array)
    string(FIND "${from_array}" "\n    };\n" length)
    string(FIND "${text}" "${class_end}" end)
    if(length EQUAL -1 OR end EQUAL -1)
      message(FATAL_ERROR "Cannot move JSON_array out of class JSON in ${qpdf_json_header}")
    endif()
    math(EXPR length "${length} + 8")
    string(SUBSTRING "${text}" ${start} ${length} array_struct)
    # The struct's text, unindented and named as a member of JSON, after the class.
    string(REPLACE "${array_start}" "struct JSON::JSON_array: public JSON::JSON_value\n" outside
                   "${array_struct}")
    string(REPLACE "\n    " "\n" outside "${outside}")
    string(REPLACE "${array_struct}" "    struct JSON_array;\n" fixed "${text}")
    string(REPLACE "${class_end}" "\n};\n\n${outside}\n#endif // JSON_HH" fixed "${fixed}")
    file(CONFIGURE OUTPUT "${qpdf_json_fixed_dir}/qpdf/JSON.hh" CONTENT "${fixed}" @ONLY)
    include_directories(BEFORE SYSTEM "${qpdf_json_fixed_dir}")
  endif()
endif()
