#include "page_content.h"

#include <qpdf/Pipeline.hh>

#include <cmath>
#include <exception>
#include <stdexcept>

namespace tallyvale {

namespace {

constexpr double kDefaultPageHeight = 792;  // US Letter
constexpr double kMinimumPageHeight = 10;
constexpr int kMaxInheritanceDepth = 64;  // page tree levels looked through for a box

// Collects stream data and stops the decoder once the page or the document has had its share.
class CappedSink : public Pipeline {
 public:
  CappedSink(std::string& out, std::size_t limit, ContentBudget* budget)
      : Pipeline("page content", nullptr), out_(out), limit_(limit), budget_(budget) {}

  using Pipeline::write;
  void write(unsigned char const* data, size_t length) override {
    if (budget_ != nullptr && !budget_->take(length)) {
      exceeded_ = true;
      throw std::length_error("document content exceeds its limit");
    }
    if (length > limit_ - out_.size()) {
      exceeded_ = true;
      throw std::length_error("page content exceeds its limit");
    }
    out_.append(reinterpret_cast<const char*>(data), length);
  }
  void finish() override {}

  bool exceeded() const { return exceeded_; }

 private:
  std::string& out_;
  std::size_t limit_;
  ContentBudget* budget_;
  bool exceeded_ = false;
};

// Appends one stream's data: decoded when its filters work, otherwise raw, and nothing when
// not even the raw data can be read.
void append_stream(QPDFObjectHandle stream, CappedSink& sink, std::string& out) {
  const std::size_t start = out.size();
  bool decoded = false;
  try {
    decoded = stream.pipeStreamData(&sink, nullptr, 0, qpdf_dl_specialized, true, true);
  } catch (const std::exception&) {
    decoded = false;
  }
  if (decoded || sink.exceeded()) return;
  out.resize(start);
  try {
    if (!stream.pipeStreamData(&sink, nullptr, 0, qpdf_dl_none, true, false)) out.resize(start);
  } catch (const std::exception&) {
    if (!sink.exceeded()) out.resize(start);
  }
}

}  // namespace

namespace {

// The page's own value of `key`, or the nearest ancestor's: a page inherits its MediaBox and
// CropBox from the page tree. The walk up is bounded, so a cycle of parents ends it.
QPDFObjectHandle inherited(QPDFObjectHandle node, const std::string& key) {
  for (int depth = 0; depth < kMaxInheritanceDepth && node.isDictionary(); ++depth) {
    if (node.hasKey(key)) return node.getKey(key);
    node = node.getKey("/Parent");
  }
  return QPDFObjectHandle::newNull();
}

}  // namespace

double page_height(QPDFObjectHandle page) {
  if (!page.isDictionary()) return kDefaultPageHeight;
  QPDFObjectHandle box = inherited(page, "/MediaBox");
  if (!box.isArray() || box.getArrayNItems() < 4) return kDefaultPageHeight;
  // Only direct numbers count; an element that is itself a reference is not followed.
  const auto number_at = [&box](int index, double fallback) {
    QPDFObjectHandle item = box.getArrayItem(index);
    return !item.isIndirect() && item.isNumber() ? item.getNumericValue() : fallback;
  };
  const double height = std::fabs(number_at(3, kDefaultPageHeight) - number_at(1, 0));
  return std::isfinite(height) && height > kMinimumPageHeight ? height : kDefaultPageHeight;
}

namespace {

std::optional<Box> box_value(QPDFObjectHandle box) {
  if (!box.isArray() || box.getArrayNItems() != 4) return std::nullopt;
  double v[4];
  for (int i = 0; i < 4; ++i) {
    QPDFObjectHandle item = box.getArrayItem(i);
    if (!item.isNumber()) return std::nullopt;
    v[i] = item.getNumericValue();
    if (!std::isfinite(v[i])) return std::nullopt;
  }
  return box_of(v[0], v[1], v[2], v[3]);
}

std::optional<Box> inherited_box(QPDFObjectHandle page, const std::string& key) {
  return box_value(inherited(page, key));
}

}  // namespace

std::optional<Box> page_crop_box(QPDFObjectHandle page) {
  // A box too small to be a page is a damaged one, as page_height takes it.
  const auto usable = [](const std::optional<Box>& box) {
    return box && box->x1 - box->x0 > kMinimumPageHeight && box->y1 - box->y0 > kMinimumPageHeight;
  };
  const std::optional<Box> media = inherited_box(page, "/MediaBox");
  const std::optional<Box> crop = inherited_box(page, "/CropBox");
  if (usable(media) && usable(crop) && usable(intersection(*media, *crop))) {
    return intersection(*media, *crop);
  }
  if (usable(media)) return media;
  return std::nullopt;
}

std::optional<std::string> stream_content(QPDFObjectHandle stream, std::size_t limit,
                                          ContentBudget* budget) {
  std::string content;
  CappedSink sink(content, limit, budget);
  if (stream.isStream()) append_stream(stream, sink, content);
  if (sink.exceeded()) return std::nullopt;
  return content;
}

std::optional<std::string> page_content(QPDFObjectHandle page, std::size_t limit,
                                        ContentBudget* budget) {
  std::string content;
  if (!page.isDictionary()) return content;
  CappedSink sink(content, limit, budget);
  QPDFObjectHandle contents = page.getKey("/Contents");
  if (contents.isStream()) {
    append_stream(contents, sink, content);
  } else if (contents.isArray()) {
    const int count = contents.getArrayNItems();
    for (int i = 0; i < count && !sink.exceeded(); ++i) {
      QPDFObjectHandle item = contents.getArrayItem(i);
      if (item.isIndirect() && item.isStream()) append_stream(item, sink, content);
    }
  }
  if (sink.exceeded()) return std::nullopt;
  return content;
}

}  // namespace tallyvale
