// Only the app's own origin may be shown, reach the channel or start downloads.
#include <gtest/gtest.h>

#include "origin_policy.h"

namespace tallyvale::desktop {
namespace {

// Each URI is checked against three rules of widening reach. The app origin is only the tallyvale
// scheme on the bare host localhost. Navigation also admits about:blank and blob URLs whose inner
// origin is the app's. Downloads further admit data: URLs. about:srcdoc passes none of them.
TEST(OriginPolicy, KeepsTheViewOnTheAppsOrigin) {
  struct Case {
    std::string uri;
    bool app_origin;
    bool navigation;
    bool download;
  };
  const Case cases[] = {
      {"tallyvale://localhost/index.html", true, true, true},
      {"tallyvale://localhost", true, true, true},
      {"tallyvale://localhost/samples/chase-business-3p.pdf", true, true, true},
      {"blob:tallyvale://localhost/4f0c-11", false, true, true},
      {"about:blank", false, true, true},
      {"about:srcdoc", false, false, false},
      {"data:text/csv;base64,YQ==", false, false, true},
      {"tallyvale://localhost.evil.example/", false, false, false},
      {"tallyvale://localhost:8080/", false, false, false},
      {"tallyvale://localhost@evil.example/", false, false, false},
      {"tallyvale://other/index.html", false, false, false},
      {"https://localhost/index.html", false, false, false},
      {"http://127.0.0.1:5173/", false, false, false},
      {"file:///etc/passwd", false, false, false},
      {"blob:https://evil.example/1", false, false, false},
      {"", false, false, false},
  };
  for (const Case& c : cases) {
    // All rows share one loop, so the trace names the failing URI.
    SCOPED_TRACE(c.uri);
    EXPECT_EQ(is_app_origin(c.uri), c.app_origin);
    EXPECT_EQ(is_allowed_navigation(c.uri), c.navigation);
    EXPECT_EQ(is_allowed_download(c.uri), c.download);
  }
}

}  // namespace
}  // namespace tallyvale::desktop
