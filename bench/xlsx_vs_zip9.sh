#!/usr/bin/env bash
# Compares the audit workbook of a 12 000-row statement with what `zip -9 -X` makes of the same
# seven entries, in the same order. Usage: bench/xlsx_vs_zip9.sh [path/to/tallyvale-cli]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$root/build-bench/cli/tallyvale-cli}
[ -x "$cli" ] || { echo "xlsx_vs_zip9: no tallyvale-cli at $cli (build it first)" >&2; exit 1; }
for tool in zip unzip; do
  command -v "$tool" >/dev/null || { echo "xlsx_vs_zip9: $tool is not installed" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tallyvale-xlsx-zip9-XXXXXX")
trap 'rm -rf "$work"' EXIT

# The same shape as the statement of bench/export_bench.cpp.
/usr/bin/python3 - >"$work/statement.json" <<'PY'
import json
payees = ["AMAZON WEB SERVICES", "Payroll ACME Café & Co", "AT&T <Wireless>", "Office Depot #221",
          "O'Brien Properties", "Stripe Transfer", "Zürich Versicherung", "Shell Oil 5741"]
rows, balance, txs = 12000, 10_000_000, []
for i in range(rows):
    payee = payees[i % len(payees)]
    amount = 250_000 + i % 97 if i % 3 == 0 else -4_510 - i % 5000
    balance += amount
    txs.append({
        "id": "tx-%04d" % (i + 1), "page": i // 40 + 1, "lineIndex": i % 40 + 1,
        "date": "2026-%02d-%02d" % (i * 12 // rows + 1, i % 28 + 1), "rawDate": "",
        "payee": payee, "description": f"{payee}, ref {100000 + i * 7} card ending 4821",
        "section": "Deposits and Additions" if i % 3 == 0 else "Electronic Withdrawals",
        "checkNumber": str(1000 + i) if i % 17 == 0 else None,
        "reference": f"PPD {8800 + i}" if i % 5 == 0 else None,
        "amountCents": amount, "direction": "credit" if amount >= 0 else "debit",
        "runningBalanceCents": balance if i % 10 != 0 else None,
        "fitid": "TV%d" % (10**18 + i * 7919), "sourceFile": "Chase Jan 2026 Statement.pdf",
    })
meta = {"fileName": "Chase Jan 2026 Statement.pdf", "bankProfile": "chase", "bankName": "Chase",
        "accountLabel": "Total Business Checking", "accountLast4": "4821", "currency": "USD",
        "periodStart": "2026-01-01", "periodEnd": "2026-12-31",
        "beginningBalanceCents": 10_000_000, "endingBalanceCents": balance,
        "pageCount": 300, "filteredNoiseLines": 0}
recon = {k: 0 for k in ["beginningBalanceCents", "totalCreditsCents", "totalDebitsCents",
                        "netChangeCents", "computedEndingBalanceCents",
                        "statementEndingBalanceCents", "discrepancyCents"]}
recon.update(hasStatementBalances=False, hasRunningBalance=False, reconciled=False,
             discrepancyRows=[], statusMessage="")
print(json.dumps({"metadata": meta, "transactions": txs, "reconciliation": recon, "warnings": []}))
PY

"$cli" export "$work/statement.json" --format xlsx -o "$work/ours.xlsx" >/dev/null
mkdir "$work/entries"
(cd "$work/entries" && unzip -q "$work/ours.xlsx")
entries=("[Content_Types].xml" _rels/.rels xl/workbook.xml xl/_rels/workbook.xml.rels
  xl/styles.xml xl/worksheets/sheet1.xml xl/worksheets/sheet2.xml)
(cd "$work/entries" && zip -q -9 -X "$work/zip9.xlsx" "${entries[@]}")

ours=$(stat -c %s "$work/ours.xlsx")
theirs=$(stat -c %s "$work/zip9.xlsx")
raw=$(cat "$work"/entries/xl/worksheets/sheet1.xml | wc -c)
echo "sheet1.xml uncompressed: $raw bytes"
echo "tallyvale xlsx:          $ours bytes"
echo "zip -9 -X, same entries: $theirs bytes"
awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "ratio ours / zip -9:     %.4f (%+.2f%%)\n", a / b, (a / b - 1) * 100 }'
