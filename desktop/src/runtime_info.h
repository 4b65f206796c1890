// What the desktop build runs on, as the page shows it.
#pragma once

#include <string_view>

namespace tallyvale::desktop {

inline constexpr std::string_view kDesktopEngineVersion = "statement-core/0.1.0 (Native Desktop)";
inline constexpr std::string_view kOcrEngineName = "Local Tesseract TSV (Configurable Path)";

// The build target's operating system and processor architecture.
constexpr std::string_view target_os() {
#if defined(_WIN32)
  return "windows";
#elif defined(__APPLE__)
  return "macos";
#elif defined(__linux__)
  return "linux";
#else
  return "unknown";
#endif
}

constexpr std::string_view target_arch() {
#if defined(__x86_64__) || defined(_M_X64)
  return "x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
  return "aarch64";
#elif defined(__i386__) || defined(_M_IX86)
  return "x86";
#elif defined(__arm__)
  return "arm";
#elif defined(__riscv) && __riscv_xlen == 64
  return "riscv64";
#else
  return "unknown";
#endif
}

}  // namespace tallyvale::desktop
