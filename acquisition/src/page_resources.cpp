/*
 * Answers the content interpreter's questions about named resources by reducing each entry of the
 * Resources dictionary to a few facts, with defaults when QPDF throws. Fonts are remembered by
 * name. Form XObjects are decoded once per page through the shared FormCache and charged to the
 * shared ContentBudget at every use, and each carries a nested PageResources over its own
 * Resources.
 */
#include "page_resources.h"

#include <cmath>
#include <exception>
#include <optional>
#include <utility>

namespace tallyvale {

namespace {

constexpr double kUsualGlyphUnit = 0.001;

std::optional<double> number(QPDFObjectHandle value) {
  if (!value.isNumber()) return std::nullopt;
  const double number = value.getNumericValue();
  if (!std::isfinite(number)) return std::nullopt;
  return number;
}

std::optional<Matrix> matrix_value(QPDFObjectHandle value) {
  if (!value.isArray() || value.getArrayNItems() != 6) return std::nullopt;
  double m[6];
  for (int i = 0; i < 6; ++i) {
    const auto item = number(value.getArrayItem(i));
    if (!item) return std::nullopt;
    m[i] = *item;
  }
  return Matrix{m[0], m[1], m[2], m[3], m[4], m[5]};
}

std::optional<Box> box_value(QPDFObjectHandle value) {
  if (!value.isArray() || value.getArrayNItems() != 4) return std::nullopt;
  double v[4];
  for (int i = 0; i < 4; ++i) {
    const auto item = number(value.getArrayItem(i));
    if (!item) return std::nullopt;
    v[i] = *item;
  }
  return box_of(v[0], v[1], v[2], v[3]);
}

ColourSpace space_named(const std::string& name) {
  if (name == "/DeviceGray" || name == "/CalGray") return ColourSpace::kGray;
  if (name == "/DeviceRGB" || name == "/CalRGB") return ColourSpace::kRgb;
  if (name == "/DeviceCMYK") return ColourSpace::kCmyk;
  return ColourSpace::kUnknown;
}

// The object number goes to the high bits and the generation is XORed into the low 16, giving the
// key forms are cached under.
uint64_t id_of(QPDFObjectHandle object) {
  const QPDFObjGen og = object.getObjGen();
  return (static_cast<uint64_t>(static_cast<uint32_t>(og.getObj())) << 16) ^
         static_cast<uint64_t>(static_cast<uint32_t>(og.getGen()));
}

}  // namespace

QPDFObjectHandle PageResources::entry(const char* category, std::string_view name) {
  if (!resources_.isDictionary()) return QPDFObjectHandle::newNull();
  QPDFObjectHandle group = resources_.getKey(category);
  if (!group.isDictionary()) return QPDFObjectHandle::newNull();
  // Names come without the leading slash, which is added for the lookup.
  return group.getKey("/" + std::string(name));
}

FontFacts PageResources::font(std::string_view name) {
  // Facts are cached by name, including defaults from a damaged font, so each font is examined
  // once per PageResources.
  if (const auto found = fonts_.find(name); found != fonts_.end()) return found->second;
  FontFacts facts;
  try {
    QPDFObjectHandle font = entry("/Font", name);
    if (font.isDictionary()) {
      QPDFObjectHandle subtype = font.getKey("/Subtype");
      if (subtype.isNameAndEquals("/Type0")) facts.bytes_per_code = 2;
      if (subtype.isNameAndEquals("/Type3")) {
        if (const auto m = matrix_value(font.getKey("/FontMatrix"))) {
          const double scale = y_scale(*m) / kUsualGlyphUnit;
          if (scale > 0) facts.size_scale = scale;
        }
      }
    }
  } catch (const std::exception&) {
    // Facts set before the failure are discarded, so a damaged font is treated as an ordinary one.
    facts = FontFacts{};
  }
  fonts_.emplace(std::string(name), facts);
  return facts;
}

// Device spaces by name, calibrated ones as their device kin, ICC profiles by their number of
// components; anything else is unknown.
ColourSpace PageResources::colour_space(std::string_view name) {
  try {
    QPDFObjectHandle space = entry("/ColorSpace", name);
    if (space.isName()) return space_named(space.getName());
    if (!space.isArray() || space.getArrayNItems() < 1) return ColourSpace::kUnknown;
    QPDFObjectHandle family = space.getArrayItem(0);
    if (!family.isName()) return ColourSpace::kUnknown;
    // Arrays such as [/CalRGB <<...>>] are judged by their family name; Indexed, Separation and
    // other families are unknown.
    if (family.getName() != "/ICCBased") return space_named(family.getName());
    QPDFObjectHandle profile = space.getArrayItem(1);
    if (!profile.isStream()) return ColourSpace::kUnknown;
    const auto components = number(profile.getDict().getKey("/N"));
    // An absent or non-number /N is an empty optional, which equals none of these.
    if (components == 1.0) return ColourSpace::kGray;
    if (components == 3.0) return ColourSpace::kRgb;
    if (components == 4.0) return ColourSpace::kCmyk;
  } catch (const std::exception&) {
  }
  return ColourSpace::kUnknown;
}

GraphicsStateFacts PageResources::graphics_state(std::string_view name) {
  GraphicsStateFacts facts;
  try {
    QPDFObjectHandle state = entry("/ExtGState", name);
    if (!state.isDictionary()) return facts;
    facts.fill_alpha = number(state.getKey("/ca"));
    facts.stroke_alpha = number(state.getKey("/CA"));
    QPDFObjectHandle blend = state.getKey("/BM");
    QPDFObjectHandle mask = state.getKey("/SMask");
    // Without /BM or /SMask, plain keeps its default; with either, it holds only for the Normal or
    // Compatible blend and no soft mask.
    if (state.hasKey("/BM") || state.hasKey("/SMask")) {
      if (blend.isArray() && blend.getArrayNItems() > 0) blend = blend.getArrayItem(0);
      const bool plain_blend = !state.hasKey("/BM") || blend.isNameAndEquals("/Normal") ||
                               blend.isNameAndEquals("/Compatible");
      const bool no_mask = !state.hasKey("/SMask") || mask.isNameAndEquals("/None");
      facts.plain = plain_blend && no_mask;
    }
  } catch (const std::exception&) {
    return GraphicsStateFacts{};
  }
  return facts;
}

XObjectFacts PageResources::xobject(std::string_view name) {
  XObjectFacts facts;
  try {
    QPDFObjectHandle object = entry("/XObject", name);
    if (!object.isStream()) return facts;
    QPDFObjectHandle dict = object.getDict();
    QPDFObjectHandle subtype = dict.getKey("/Subtype");
    if (subtype.isNameAndEquals("/Image")) {
      facts.kind = XObjectKind::kImage;
      QPDFObjectHandle stencil = dict.getKey("/ImageMask");
      // An image is opaque only without a soft mask, without a colour-key or explicit mask, and
      // when it is not a stencil mask.
      facts.opaque = !dict.hasKey("/SMask") && !dict.hasKey("/Mask") &&
                     !(stencil.isBool() && stencil.getBoolValue());
      return facts;
    }
    if (!subtype.isNameAndEquals("/Form")) return facts;
    // A direct stream cannot be in a page's resources; one without an object number is drawn
    // under the number 0, which no object has.
    facts.id = object.isIndirect() ? id_of(object) : 0;
    // A missing key creates an empty entry here; key 0 is never served from the cache, so a direct
    // form is decoded at every use.
    std::shared_ptr<const std::string>& cached = cache_.contents[facts.id];
    if (!cached || facts.id == 0) {
      std::optional<std::string> content = stream_content(object, kMaxPageContentBytes, &budget_);
      // The budget, not an empty result, tells an overrun apart: unreadable data becomes empty
      // content and is still cached.
      if (budget_.exhausted()) {
        facts.over_budget = true;
        return facts;
      }
      cached = std::make_shared<const std::string>(content ? std::move(*content) : std::string());
    } else if (!budget_.take(cached->size())) {
      facts.over_budget = true;
      return facts;
    }
    facts.kind = XObjectKind::kForm;
    facts.content = cached;
    facts.matrix = matrix_value(dict.getKey("/Matrix")).value_or(Matrix{});
    facts.bbox = box_value(dict.getKey("/BBox"));
    QPDFObjectHandle own = dict.getKey("/Resources");
    if (own.isDictionary()) {
      // The nested PageResources shares the budget and cache, so forms within forms draw on the
      // same document budget.
      facts.resources = std::make_shared<PageResources>(own, budget_, cache_);
    }
  } catch (const std::exception&) {
    return XObjectFacts{};
  }
  return facts;
}

}  // namespace tallyvale
