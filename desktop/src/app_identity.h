// The desktop application's fixed identity and main-window settings, shared by the start-up
// modes, the runtime-info command and the web-view backend.
#pragma once

#include <string_view>

#include "tallyvale/version.h"

namespace tallyvale::desktop {

inline constexpr std::string_view kProductName = "Tallyvale";
inline constexpr std::string_view kAppVersion = tallyvale::kVersion;
inline constexpr std::string_view kApplicationId = "com.tallyvale.desktop";
inline constexpr std::string_view kVersionLine = "Tallyvale Desktop " TALLYVALE_VERSION;

inline constexpr std::string_view kWindowTitle =
    "Tallyvale \u2014 100% Offline Bank Statement Workbench";
inline constexpr int kWindowWidth = 1380;
inline constexpr int kWindowHeight = 900;
inline constexpr int kWindowMinWidth = 1024;
inline constexpr int kWindowMinHeight = 700;

// The page is served from the app's own origin; everything else is off-origin.
inline constexpr std::string_view kAppScheme = "tallyvale";
inline constexpr std::string_view kAppHost = "localhost";
inline constexpr std::string_view kAppOrigin = "tallyvale://localhost";
inline constexpr std::string_view kEntryUri = "tallyvale://localhost/index.html";

inline constexpr std::string_view kRunFailurePrefix = "error while running Tallyvale Desktop";

}  // namespace tallyvale::desktop
