#include "page_content.h"

#include <qpdf/Pipeline.hh>

#include <cmath>
#include <exception>
#include <stdexcept>

namespace tallyvale {

namespace {

constexpr double kDefaultPageHeight = 792;  // US Letter
constexpr double kMinimumPageHeight = 10;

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

double page_height(QPDFObjectHandle page) {
  if (!page.isDictionary()) return kDefaultPageHeight;
  QPDFObjectHandle box = page.getKey("/MediaBox");
  if (!box.isArray() || box.getArrayNItems() < 4) return kDefaultPageHeight;
  // Only direct numbers count; an element that is itself a reference is not followed.
  const auto number_at = [&box](int index, double fallback) {
    QPDFObjectHandle item = box.getArrayItem(index);
    return !item.isIndirect() && item.isNumber() ? item.getNumericValue() : fallback;
  };
  const double height = std::fabs(number_at(3, kDefaultPageHeight) - number_at(1, 0));
  return std::isfinite(height) && height > kMinimumPageHeight ? height : kDefaultPageHeight;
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
