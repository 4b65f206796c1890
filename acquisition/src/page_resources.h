// A page's or form's Resources dictionary as the content interpreter asks it: fonts, colour
// spaces, graphics-state dictionaries and XObjects, forms decoded within the document's budget.
#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include <map>
#include <memory>
#include <string>

#include "content_interpreter.h"
#include "page_content.h"

namespace tallyvale {

// Decoded forms of one page, by object, so that a form drawn many times is decoded once; it
// is still charged to the budget every time it is drawn, since it is read every time.
struct FormCache {
  std::map<uint64_t, std::shared_ptr<const std::string>> contents;
};

class PageResources : public ContentResources {
 public:
  // `resources` may be anything; what is not a dictionary has no names. `budget` and `cache`
  // outlive this.
  PageResources(QPDFObjectHandle resources, ContentBudget& budget, FormCache& cache)
      : resources_(std::move(resources)), budget_(budget), cache_(cache) {}

  FontFacts font(std::string_view name) override;
  ColourSpace colour_space(std::string_view name) override;
  GraphicsStateFacts graphics_state(std::string_view name) override;
  XObjectFacts xobject(std::string_view name) override;

 private:
  QPDFObjectHandle entry(const char* category, std::string_view name);

  QPDFObjectHandle resources_;
  ContentBudget& budget_;
  FormCache& cache_;
  std::map<std::string, FontFacts, std::less<>> fonts_;
};

}  // namespace tallyvale
