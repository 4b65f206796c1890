// Address checks for navigation, downloads and the command channel.
#include "origin_policy.h"

#include "app_identity.h"

namespace tallyvale::desktop {

namespace {

// The origin followed by the end of the address or by the start of a path.
bool starts_with_origin(std::string_view uri) {
  if (!uri.starts_with(kAppOrigin)) return false;
  const std::string_view rest = uri.substr(kAppOrigin.size());
  return rest.empty() || rest.front() == '/';
}

}  // namespace

bool is_app_origin(std::string_view uri) {
  return starts_with_origin(uri);
}

bool is_allowed_navigation(std::string_view uri) {
  if (starts_with_origin(uri)) return true;
  // The page makes no frames: a frame's document written into the page (about:srcdoc) is
  // refused like any other; about:blank is what every new frame and window starts with.
  if (uri == "about:blank") return true;
  constexpr std::string_view kBlob = "blob:";
  return uri.starts_with(kBlob) && starts_with_origin(uri.substr(kBlob.size()));
}

bool is_allowed_download(std::string_view uri) {
  return is_allowed_navigation(uri) || uri.starts_with("data:");
}

}  // namespace tallyvale::desktop
