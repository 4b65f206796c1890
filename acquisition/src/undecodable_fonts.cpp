#include "undecodable_fonts.h"

#include <qpdf/QPDFObjectHandle.hh>

#include <algorithm>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace tallyvale {

namespace {

// Collections whose glyph numbers Poppler maps to characters with its own tables.
constexpr std::string_view kKnownCollections[] = {"Japan1", "GB1", "CNS1", "Korea1", "KR"};

std::string collection_ordering(QPDFObjectHandle type0_font) {
  QPDFObjectHandle descendants = type0_font.getKey("/DescendantFonts");
  if (!descendants.isArray() || descendants.getArrayNItems() < 1) return {};
  QPDFObjectHandle descendant = descendants.getArrayItem(0);
  if (!descendant.isDictionary()) return {};
  QPDFObjectHandle info = descendant.getKey("/CIDSystemInfo");
  if (!info.isDictionary()) return {};
  QPDFObjectHandle ordering = info.getKey("/Ordering");
  return ordering.isString() ? ordering.getUTF8Value() : std::string{};
}

bool is_undecodable(QPDFObjectHandle object) {
  if (!object.isDictionary() || !object.getKey("/Subtype").isNameAndEquals("/Type0")) {
    return false;
  }
  if (object.getKey("/ToUnicode").isStream()) return false;
  const std::string ordering = collection_ordering(object);
  return std::find(std::begin(kKnownCollections), std::end(kKnownCollections), ordering) ==
         std::end(kKnownCollections);
}

bool any_undecodable_in(QPDFObjectHandle fonts) {
  if (!fonts.isDictionary()) return false;
  for (const auto& [name, font] : fonts.ditems()) {
    if (is_undecodable(font)) return true;
  }
  return false;
}

// A font of its own, or one written straight into the resources of a page, a form or a pattern.
bool holds_undecodable_font(QPDFObjectHandle object) {
  QPDFObjectHandle dictionary = object.isStream() ? object.getDict() : object;
  if (!dictionary.isDictionary()) return false;
  if (is_undecodable(dictionary) || any_undecodable_in(dictionary.getKey("/Font"))) return true;
  QPDFObjectHandle resources = dictionary.getKey("/Resources");
  return resources.isDictionary() && any_undecodable_in(resources.getKey("/Font"));
}

}  // namespace

bool has_undecodable_font(QPDF& pdf) {
  try {
    const std::vector<QPDFObjectHandle> objects = pdf.getAllObjects();
    return std::any_of(objects.begin(), objects.end(), holds_undecodable_font);
  } catch (const std::exception&) {
    // A damaged object table says nothing about the fonts; the text is judged as it reads.
    return false;
  }
}

}  // namespace tallyvale
