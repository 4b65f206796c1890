// Fixtures of the Watch Folder tests: the shipped samples and small PDFs.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "scratch.h"
#include "test_pdf.h"

namespace tallyvale::testing {

inline std::filesystem::path sample(const std::string& name) {
  return std::filesystem::path(TALLYVALE_SAMPLES_DIR) / name;
}

// The reconciling three-page sample under another name.
inline void copy_sample(const std::string& sample_name, const std::filesystem::path& target) {
  std::filesystem::copy_file(sample(sample_name), target,
                             std::filesystem::copy_options::overwrite_existing);
}

// A readable PDF without any balance: it parses but can never reconcile.
inline void write_text_pdf(const std::filesystem::path& path) {
  TestPdf pdf;
  pdf.add_page("BT /F1 12 Tf 72 700 Td (Quarterly newsletter) Tj ET");
  pdf.write(path);
}

// A statement page encrypted (AES-256) with a user password, which no reader opens without it.
inline void write_password_protected_pdf(const std::filesystem::path& path,
                                         const std::string& user_password) {
  TestPdf pdf;
  pdf.add_page("BT /F1 12 Tf 72 700 Td (Opening balance 100.00) Tj ET");
  pdf.write(path, user_password, "owner-" + user_password);
}

// Runs `work` on a thread that has given up the capabilities that let root ignore file
// permissions, so a read-only folder refuses new files even when the tests run as root. The raw
// capset call changes only the calling thread; the rest of the process keeps its rights.
inline void run_as_ordinary_user(const std::function<void()>& work) {
  std::thread([&work] {
    __user_cap_header_struct header{.version = _LINUX_CAPABILITY_VERSION_3, .pid = 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) == 0) {
      for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
        data[0].effective &= ~(1u << capability);
      }
      (void)::syscall(SYS_capset, &header, data);
    }
    work();
  }).join();
}

}  // namespace tallyvale::testing
