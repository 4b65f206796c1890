// Which addresses belong to the app's own page. The web view loads nothing else, and only the
// app's own page reaches the command channel or starts downloads.
#pragma once

#include <string_view>

namespace tallyvale::desktop {

// "tallyvale://localhost/..." exactly (scheme and host compared as written by WebKit).
bool is_app_origin(std::string_view uri);

// The view may show the app's own files, blob data the app's page made, or an empty document.
bool is_allowed_navigation(std::string_view uri);

// A download may come from the app's own files or from blob or data addresses of its page.
bool is_allowed_download(std::string_view uri);

}  // namespace tallyvale::desktop
