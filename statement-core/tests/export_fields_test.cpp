/*
 * Table-driven checks of the small text helpers the export writers share: cent formatting, file
 * stems and names, CSV quoting, XML escaping, format identifiers, the spreadsheet formula guard
 * and IIF field cleanup. Each test runs a Case array through a helper under SCOPED_TRACE, so a
 * failure names its input. In the spreadsheet test the expected CSV text of each case is the
 * guarded cell text with CSV quoting applied on top.
 */
#include "tallyvale/export_fields.h"

#include <gtest/gtest.h>

#include <limits>

#include "tallyvale/export_format.h"
#include "tallyvale/iif_export.h"

namespace tallyvale {
namespace {

// The int64 extremes show that formatting writes every digit. They also show that negating the
// minimum, which has no positive int64 counterpart, still gives a positive text.
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

TEST(FormatCents, SignMagnitudeAndTwoDecimals) {
  struct Case {
    int64_t cents;
    std::string text;
    std::string negated;
  };
  const Case cases[] = {
      {0, "0.00", "0.00"},
      {5, "0.05", "-0.05"},
      {-5, "-0.05", "0.05"},
      {123456, "1234.56", "-1234.56"},
      {-100000, "-1000.00", "1000.00"},
      {kMax, "92233720368547758.07", "-92233720368547758.07"},
      // The negation goes through unsigned arithmetic: no overflow, no wrap to a negative text.
      {kMin, "-92233720368547758.08", "92233720368547758.08"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cents);
    EXPECT_EQ(format_cents(c.cents), c.text);
    EXPECT_EQ(format_negated_cents(c.cents), c.negated);
  }
}

TEST(ExportStem, KeepsLettersDigitsAndUnderscoreOnly) {
  struct Case {
    std::string file_name;
    std::string stem;
  };
  // Only a lowercase .pdf ending drops both the directory and the extension. Any other name keeps
  // the whole path, and each byte outside letters, digits and underscore becomes a dash, with a
  // multi-byte character giving a single dash. An empty result falls back to statement.
  const Case cases[] = {
      {"My Statement (Jan).PDF", "My-Statement--Jan-"},
      {"jan.pdf", "jan"},
      {"2024/jan.pdf", "jan"},
      {"2024/jan.PDF", "2024-jan"},
      {"a/b.txt", "a-b-txt"},
      {"Z\u00fcrich.pdf", "Z-rich"},      // one character, one dash
      {"\U0001F4B0_2024.pdf", "-_2024"},  // four bytes, one dash
      {"Jan.Pdf", "Jan-Pdf"},
      {".pdf", "statement"},
      {"", "statement"},
      {"2024/.pdf", "statement"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file_name);
    EXPECT_EQ(export_stem(c.file_name), c.stem);
  }
}

TEST(CsvField, QuotesOnlyWhenNeeded) {
  struct Case {
    std::string text;
    std::string field;
  };
  // A field is quoted only when it holds a comma, double quote, CR or LF, and inner quotes are
  // doubled. Semicolons and tabs stay plain.
  const Case cases[] = {
      {"", ""},
      {"Plain payee", "Plain payee"},
      {"Smith, \"Jr\"", "\"Smith, \"\"Jr\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"carriage\rreturn", "\"carriage\rreturn\""},
      {"semi;colon\ttab", "semi;colon\ttab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(csv_field(c.text), c.field);
  }
}

TEST(XmlEscape, EscapesMarkupAndDropsWhatXmlForbids) {
  struct Case {
    std::string name;
    std::string text;
    std::string escaped;
  };
  // Forbidden controls, NUL included, are dropped, while tab, LF and CR are kept. U+FFFE and
  // U+FFFF are removed. Each byte of an invalid UTF-8 sequence becomes one U+FFFD: two for the
  // truncated and overlong cases, three for the surrogate.
  const Case cases[] = {
      {"markup", "AT&T <Business> \"q\" 'a'",
       "AT&amp;T &lt;Business&gt; &quot;q&quot; &apos;a&apos;"},
      {"forbidden controls", std::string("Pay\x01roll\x0C fee") + '\0' + "x", "Payroll feex"},
      {"allowed controls", "a\tb\nc\rd", "a\tb\nc\rd"},
      {"DEL and C1 are XML characters", "a\x7F b\u0085", "a\x7F b\u0085"},
      {"noncharacters", "a\uFFFEb\uFFFFc\uFFFDd", "abc\uFFFDd"},
      {"non-ASCII kept", "Z\u00fcrich \u20ac \U0001F4B0", "Z\u00fcrich \u20ac \U0001F4B0"},
      {"stray byte",
       "a\xFF"
       "b",
       "a\uFFFD"
       "b"},
      {"truncated sequence", "a\xE2\x82", "a\uFFFD\uFFFD"},
      {"surrogate", "\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},
      {"overlong", "\xC0\xAF", "\uFFFD\uFFFD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(xml_escape(c.text), c.escaped);
  }
}

TEST(XmlEscape, QuotesCanStayPlain) {
  std::string out;
  // With kKeep, quotes and apostrophes pass through unchanged. The &, < and > characters are still
  // escaped and the control byte is still dropped.
  append_xml_escaped(out, "O'Brien \"Rent\" & <Co>\x01", XmlQuotes::kKeep);
  EXPECT_EQ(out, "O'Brien \"Rent\" &amp; &lt;Co&gt;");
}

TEST(ParseExportFormat, TrimsLowersAndMatchesExactly) {
  struct Case {
    std::string identifier;
    std::optional<ExportFormat> format;
  };
  // Surrounding white space is trimmed, including a no-break space and a newline, and case is
  // ignored. Inner spaces and dashes are not mapped to underscores, so only the listed spellings
  // match.
  const Case cases[] = {
      {"qbo", ExportFormat::kQbo},
      {" QBO ", ExportFormat::kQbo},
      {"\u00a0iif\n", ExportFormat::kIif},
      {"csv", ExportFormat::kStandardCsv},
      {"standard_csv", ExportFormat::kStandardCsv},
      {"xero", ExportFormat::kXeroCsv},
      {"Xero_CSV", ExportFormat::kXeroCsv},
      {"XLSX", ExportFormat::kAuditXlsx},
      {"pdf", std::nullopt},
      {"json", std::nullopt},
      {"ofx", std::nullopt},
      {"", std::nullopt},
      {"xero csv", std::nullopt},
      {"standard-csv", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.identifier);
    EXPECT_EQ(parse_export_format(c.identifier), c.format);
  }
}

TEST(ExportFileName, StemAndSuffixPerFormat) {
  struct Case {
    ExportFormat format;
    std::string name;
    std::string mime_type;
  };
  const Case cases[] = {
      {ExportFormat::kQbo, "jan.qbo", "application/vnd.intu.qbo"},
      {ExportFormat::kIif, "jan.iif", "text/plain;charset=utf-8"},
      {ExportFormat::kStandardCsv, "jan.csv", "text/csv;charset=utf-8"},
      {ExportFormat::kXeroCsv, "jan-xero.csv", "text/csv;charset=utf-8"},
      {ExportFormat::kAuditXlsx, "jan-audit.xlsx",
       "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each name is the stem of 2024/jan.pdf, which is jan, plus the suffix of the format.
    EXPECT_EQ(export_file_name("2024/jan.pdf", c.format), c.name);
    EXPECT_EQ(export_mime_type(c.format), c.mime_type);
  }
}

TEST(SpreadsheetText, FormulaStartsGetALeadingApostrophe) {
  struct Case {
    std::string text;
    std::string cell;
    std::string csv;
  };
  // A leading =, @, +, -, tab or CR gets an apostrophe; a leading space or an existing apostrophe
  // does not. The CSV form quotes the guarded text when it then holds a quote, comma or CR.
  const Case cases[] = {
      {"=HYPERLINK(\"http://x\",\"Pay\")", "'=HYPERLINK(\"http://x\",\"Pay\")",
       "\"'=HYPERLINK(\"\"http://x\"\",\"\"Pay\"\")\""},
      {"@SUM(A1:A9)", "'@SUM(A1:A9)", "'@SUM(A1:A9)"},
      {"+1+1", "'+1+1", "'+1+1"},
      {"-2+3", "'-2+3", "'-2+3"},
      {"\t=1+1", "'\t=1+1", "'\t=1+1"},
      {"\r=1+1", "'\r=1+1", "\"'\r=1+1\""},
      {"=", "'=", "'="},
      {"", "", ""},
      {"Coffee shop", "Coffee shop", "Coffee shop"},
      {"1042 Main St", "1042 Main St", "1042 Main St"},
      {" =1+1", " =1+1", " =1+1"},
      {"'=1+1", "'=1+1", "'=1+1"},
      {"A=1, B=2", "A=1, B=2", "\"A=1, B=2\""},
      {"Caf\u00e9 -5", "Caf\u00e9 -5", "Caf\u00e9 -5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // starts_like_formula must be true exactly when the guard changed the text.
    EXPECT_EQ(starts_like_formula(c.text), c.cell != c.text);
    EXPECT_EQ(spreadsheet_text(c.text), c.cell);
    EXPECT_EQ(csv_text_field(c.text), c.csv);
  }
}

TEST(IifField, LineBreaksAndTabsBecomeSpacesThenTrimmed) {
  struct Case {
    std::string text;
    std::string field;
  };
  // Tab, CR and LF each become one space before trimming, so an inner CR LF turns into two spaces.
  // A trailing no-break space is trimmed as well.
  const Case cases[] = {
      {"Plain", "Plain"},   {"a\tb", "a b"}, {"a\r\nb", "a  b"}, {"  padded \u00a0", "padded"},
      {"\tedge\n", "edge"}, {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(iif_field(c.text), c.field);
  }
}

}  // namespace
}  // namespace tallyvale
