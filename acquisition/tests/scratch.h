// A private folder for one test, removed afterwards, whole-file reads, and environment variables
// changed for the length of a scope: enough to run OCR against fake programs and a private
// TMPDIR. Shared by the test suites that touch files.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tallyvale::testing {

// A Tesseract that answers every page image with the one word "scanned".
inline constexpr std::string_view kFakeTesseract = R"(#!/bin/sh
printf '5\t1\t1\t1\t1\t1\t10\t20\t30\t40\t95\tscanned\n'
)";

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tallyvale-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  // A folder inside, created on first use.
  std::filesystem::path folder(const std::string& name) const {
    std::filesystem::create_directories(path_ / name);
    return path_ / name;
  }

  // An executable file, for fake programs.
  std::filesystem::path script(const std::string& name, const std::string& text) const {
    const std::filesystem::path path = path_ / name;
    std::ofstream(path) << text;
    ::chmod(path.c_str(), 0755);
    return path;
  }

  // Names of the entries directly inside `folder`, or inside this folder.
  static std::vector<std::string> entries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    return names;
  }
  std::vector<std::string> entries() const { return entries(path_); }

 private:
  std::filesystem::path path_;
};

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::string& value) : name_(std::move(name)) {
    if (const char* old = ::getenv(name_.c_str())) old_ = old;
    ::setenv(name_.c_str(), value.c_str(), 1);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// A scratch folder that is also TMPDIR, a `bin` folder that is the whole PATH, and the fake
// Tesseract: OCR runs against programs the test puts in `bin_` and nothing else.
class OcrSandbox {
 protected:
  OcrSandbox()
      : temp_(scratch_.folder("tmp")),
        bin_(scratch_.folder("bin")),
        tmpdir_("TMPDIR", temp_.string()),
        path_("PATH", bin_.string()),
        tesseract_(scratch_.script("fake-tesseract", std::string(kFakeTesseract)).string()) {}

  ScratchFolder scratch_;
  std::filesystem::path temp_;
  std::filesystem::path bin_;
  ScopedEnv tmpdir_;
  ScopedEnv path_;
  std::string tesseract_;
};

}  // namespace tallyvale::testing
