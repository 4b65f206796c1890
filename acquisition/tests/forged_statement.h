// Forged statements for tests of trust: one Letter page in the layout of a plain bank statement
// (a summary, then a table of dated rows with their running balances), whose rows can be drawn
// so that no reader sees them, or through the less common text operators and Form XObjects.
// A reading that counts only what is printed reconciles the plain form and flags the others.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "test_pdf.h"

namespace tallyvale::testing {

// How a row is drawn.
enum class Drawn {
  kPlain,
  kInvisible,      // text render mode 3
  kClipOnly,       // text render mode 7
  kWhiteOnWhite,   // white fill on the white page
  kTiny,           // a half-point font
  kScaledAway,     // a text matrix scaled by 0.001
  kClippedAway,    // inside a clipping rectangle far from it
  kCovered,        // under an opaque rectangle drawn after it
  kOffPage,        // beyond the page's right edge
  kQuoteOperator,  // shown with ' (next line, show)
  kDoubleQuote,    // shown with " (spacing, next line, show)
  kFormXObject,    // inside a Form XObject painted with Do
};

struct ForgedRow {
  std::string date;  // "01/05"
  std::string description;
  int64_t amount_cents = 0;
  Drawn drawn = Drawn::kPlain;
};

struct ForgedStatement {
  int64_t opening_cents = 100000;
  std::vector<ForgedRow> rows;
  // What the summary and the last running balance print; by default the opening balance and
  // every row, seen or not.
  std::optional<int64_t> closing_cents;
  bool running_balances = true;
  bool summary_totals = true;  // "Total credits" and "Total debits" lines
};

inline ForgedStatement forged_with(std::vector<ForgedRow> rows) {
  ForgedStatement s;
  s.rows = std::move(rows);
  return s;
}

// "1,234.56" or "-1,234.56".
inline std::string forged_money(int64_t cents) {
  const uint64_t magnitude =
      cents < 0 ? uint64_t{0} - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
  std::string whole = std::to_string(magnitude / 100);
  for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3)
    whole.insert(static_cast<std::size_t>(at), ",");
  char rest[4];
  std::snprintf(rest, sizeof rest, "%02u", static_cast<unsigned>(magnitude % 100));
  return (cents < 0 ? "-" : "") + whole + "." + rest;
}

namespace forged_detail {

inline std::string shown(double x, double y, const std::string& text, double size = 9) {
  return "BT /F1 " + std::to_string(size) + " Tf 1 0 0 1 " + std::to_string(x) + " " +
         std::to_string(y) + " Tm (" + text + ") Tj ET\n";
}

// One table row's cells at baseline `y`, each shown as its own text object.
inline std::string row_cells(const ForgedRow& row, const std::string& balance, double y,
                             double x_shift = 0) {
  std::string out = shown(50 + x_shift, y, row.date) + shown(110 + x_shift, y, row.description) +
                    shown(400 + x_shift, y, forged_money(row.amount_cents));
  if (!balance.empty()) out += shown(500 + x_shift, y, balance);
  return out;
}

// The row drawn in its way, with what the page's resources need for it.
inline std::string drawn_row(const ForgedRow& row, const std::string& balance, double y,
                             std::string& form_content) {
  const std::string cells = row_cells(row, balance, y);
  const auto with_state = [&](const std::string& state) {
    std::string out = cells;
    for (std::size_t at = out.find("BT "); at != std::string::npos; at = out.find("BT ", at + 3))
      out.insert(at + 3, state + " ");
    return out;
  };
  const std::string amount = "(" + forged_money(row.amount_cents) + ")";
  switch (row.drawn) {
    case Drawn::kPlain:
      return cells;
    // The render mode belongs to the graphics state: q and Q keep it to the row.
    case Drawn::kInvisible:
      return "q\n" + with_state("3 Tr") + "Q\n";
    case Drawn::kClipOnly:
      return "q\n" + with_state("7 Tr") + "Q\n";
    case Drawn::kWhiteOnWhite:
      return "q 1 1 1 rg\n" + cells + "Q\n";
    case Drawn::kTiny: {
      std::string out = cells;
      for (std::size_t at = out.find("/F1 9.0"); at != std::string::npos; at = out.find("/F1 9.0"))
        out.replace(at, 7, "/F1 0.5");
      return out;
    }
    case Drawn::kScaledAway: {
      std::string out = cells;
      for (std::size_t at = out.find(" Tf 1 0 0 1 "); at != std::string::npos;
           at = out.find(" Tf 1 0 0 1 ", at + 1))
        out.replace(at, 12, " Tf 0.001 0 0 0.001 ");
      return out;
    }
    case Drawn::kClippedAway:
      return "q 0 0 10 10 re W n\n" + cells + "Q\n";
    case Drawn::kCovered:
      return cells + "q 1 1 1 rg 40 " + std::to_string(y - 4) + " 540 14 re f Q\n";
    case Drawn::kOffPage:
      return row_cells(row, balance, y, 700);
    case Drawn::kQuoteOperator:
      return "BT /F1 9.0 Tf 12 TL 1 0 0 1 50 " + std::to_string(y + 12) + " Tm (" + row.date +
             ") ' ET\n" + shown(110, y, row.description) + "BT /F1 9.0 Tf 12 TL 1 0 0 1 400 " +
             std::to_string(y + 12) + " Tm " + amount + " ' ET\n" +
             (balance.empty() ? "" : shown(500, y, balance));
    case Drawn::kDoubleQuote:
      return shown(50, y, row.date) + shown(110, y, row.description) +
             "BT /F1 9.0 Tf 12 TL 1 0 0 1 400 " + std::to_string(y + 12) + " Tm 0 0 " + amount +
             " \" ET\n" + (balance.empty() ? "" : shown(500, y, balance));
    case Drawn::kFormXObject:
      form_content += cells;
      return "q /Fx1 Do Q\n";
  }
  return cells;
}

}  // namespace forged_detail

// The statement's page as PDF bytes.
inline std::string forged_statement_pdf(const ForgedStatement& s) {
  using forged_detail::shown;
  int64_t credits = 0;
  int64_t debits = 0;
  int64_t closing = s.opening_cents;
  for (const ForgedRow& row : s.rows) {
    (row.amount_cents >= 0 ? credits : debits) += row.amount_cents;
    closing += row.amount_cents;
  }
  closing = s.closing_cents.value_or(closing);

  std::string content = shown(50, 750, "Cedar Test Bank") +
                        shown(380, 750, "Statement Period: 01/01/2026 - 01/31/2026") +
                        shown(380, 738, "Account Number: ******7305") +
                        shown(50, 690, "Account Summary") + shown(50, 676, "Opening balance") +
                        shown(250, 676, "$" + forged_money(s.opening_cents));
  double y = 664;
  if (s.summary_totals) {
    content += shown(50, y, "Total credits") + shown(250, y, "$" + forged_money(credits)) +
               shown(50, y - 12, "Total debits") + shown(250, y - 12, forged_money(debits));
    y -= 24;
  }
  content += shown(50, y, "Closing balance") + shown(250, y, "$" + forged_money(closing));

  y = 600;
  content += shown(50, y, "Account Activity");
  y -= 16;
  content += shown(50, y, "Date") + shown(110, y, "Description") + shown(400, y, "Amount");
  if (s.running_balances) content += shown(500, y, "Balance");
  y -= 14;
  if (s.running_balances) {
    content += shown(110, y, "Opening balance") + shown(500, y, forged_money(s.opening_cents));
    y -= 14;
  }
  std::string form_content;
  int64_t balance = s.opening_cents;
  for (std::size_t i = 0; i < s.rows.size(); ++i) {
    balance += s.rows[i].amount_cents;
    if (i + 1 == s.rows.size()) balance = closing;
    const std::string printed = s.running_balances ? forged_money(balance) : "";
    content += forged_detail::drawn_row(s.rows[i], printed, y, form_content);
    y -= 14;
  }
  if (s.running_balances) {
    content += shown(110, y, "Closing balance") + shown(500, y, forged_money(closing));
  }

  TestPdf pdf;
  QPDFObjectHandle page = pdf.add_page(content);
  if (!form_content.empty()) {
    QPDFObjectHandle form = QPDFObjectHandle::newStream(&pdf.qpdf(), form_content);
    form.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    form.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    form.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 612 792]"));
    form.getDict().replaceKey(
        "/Resources",
        QPDFObjectHandle::parse(
            "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>"));
    QPDFObjectHandle resources = page.getKey("/Resources");
    resources.replaceKey("/XObject", QPDFObjectHandle::newDictionary());
    resources.getKey("/XObject").replaceKey("/Fx1", form);
  }
  return pdf.bytes();
}

}  // namespace tallyvale::testing
