// Field text shared by every export writer: amounts, the file-name stem, CSV quoting and XML
// element text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tallyvale {

// Cents as "-1234.56": no thousands separators, exactly two decimals.
std::string format_cents(int64_t cents);
void append_cents(std::string& out, int64_t cents);

// The text of -cents, computed without overflow: the most negative amount gives
// "92233720368547758.08" instead of wrapping to a negative text.
std::string format_negated_cents(int64_t cents);
void append_negated_cents(std::string& out, int64_t cents);

// A non-negative magnitude in cents, such as a sum of debits that may exceed int64.
void append_unsigned_cents(std::string& out, uint64_t cents);

// "2024/Jan Statement.pdf" -> "Jan-Statement"; "statement" when nothing is left.
std::string export_stem(std::string_view file_name);

// One CSV field: quoted, with doubled quotes, only when it holds a comma, quote, CR or LF.
std::string csv_field(std::string_view text);
void append_csv_field(std::string& out, std::string_view text);

// Whether a spreadsheet would run the text as a formula: it starts with =, +, -, @, a tab or a CR.
bool starts_like_formula(std::string_view text);

// A text cell for a file that spreadsheets open: a leading apostrophe when the text starts like a
// formula, so a hostile description shows as text instead of running. Never for amounts or dates.
std::string spreadsheet_text(std::string_view text);

// One CSV text cell: spreadsheet_text, then quoted like csv_field.
std::string csv_text_field(std::string_view text);
void append_csv_text_field(std::string& out, std::string_view text);

// XML element text: the five markup characters escaped; characters that XML 1.0 forbids
// (controls other than tab, LF and CR; U+FFFE; U+FFFF) removed; bytes that are not UTF-8
// replaced by U+FFFD. Any of them would make the whole document unreadable.
std::string xml_escape(std::string_view text);

// Whether the double quote and the apostrophe are escaped too. Element text needs neither; the
// QBO keeps them plain because OFX readers with an SGML grammar (libofx, hence GnuCash) know no
// &quot; or &apos; and drop those characters.
enum class XmlQuotes { kEscape, kKeep };
void append_xml_escaped(std::string& out, std::string_view text,
                        XmlQuotes quotes = XmlQuotes::kEscape);

}  // namespace tallyvale
