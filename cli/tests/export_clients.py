#!/usr/bin/python3
"""Opens tallyvale-cli's exports in independent readers, as an accountant's tools would.

Usage: export_clients.py ofxdump|ofxparse|openpyxl|unzip CLI STATEMENT_JSON

Each check compares what the reader found with the statement itself and exits 1 with the
differences, or when its reader is not installed (scripts/setup.sh installs them all). A card
statement ("statementType": "card") must be read as a credit-card account, its charges as
debits and its payments and refunds as credits.
"""
import codecs
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import warnings
from decimal import Decimal

# Characters that XML 1.0 forbids; the writers drop them.
FORBIDDEN = re.compile("[\x00-\x08\x0b\x0c\x0e-\x1f\ufffe\uffff]")


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def require(condition, message):
    if not condition:
        fail(message)


def same(label, found, expected):
    require(found == expected, f"{label}: found {found!r}, expected {expected!r}")


def xml_text(text):
    return FORBIDDEN.sub("", text)


def money(cents):
    return Decimal(cents) / 100


def export(cli, statement_path, fmt, folder):
    path = os.path.join(folder, "statement." + fmt)
    run = subprocess.run([cli, "export", statement_path, "--format", fmt, "-o", path],
                         capture_output=True, text=True)
    require(run.returncode == 0, f"export --format {fmt} failed: {run.stderr}")
    return path


def is_card(statement):
    return statement["metadata"].get("statementType") == "card"


def ofx_account_type(statement):
    """What an OFX reader should call the account: a card, else the bank account's type."""
    if is_card(statement):
        return "CREDITCARD"
    return "SAVINGS" if "savings" in statement["metadata"]["accountLabel"].lower() else "CHECKING"


def recomputed(statement):
    """The reconciliation the workbook shows: recomputed from the header balances and rows."""
    meta, txs = statement["metadata"], statement["transactions"]
    credits = sum(t["amountCents"] for t in txs if t["amountCents"] >= 0)
    debits = -sum(t["amountCents"] for t in txs if t["amountCents"] < 0)
    beginning = meta["beginningBalanceCents"] or 0
    computed = beginning + credits - debits
    stated = meta["endingBalanceCents"] if meta["endingBalanceCents"] is not None else computed
    return beginning, credits, debits, computed, stated


# ----------------------------------------------------------------------------------------------
# QBO in libofx's ofxdump (the OFX library behind GnuCash's import)

def parse_ofxdump(text):
    transactions, statement, account = [], {}, {}
    blocks = {"ofx_proc_statement():": statement, "ofx_proc_account():": account}
    current = None
    for line in text.splitlines():
        if line.startswith("ofx_proc_transaction():"):
            current = {}
            transactions.append(current)
            continue
        if line.startswith("ofx_proc_"):
            current = blocks.get(line.strip())
            continue
        if current is None or ":" not in line:
            continue
        key, _, value = line.strip().partition(": ")
        current[key] = value
    return transactions, statement, account


def check_ofxdump(cli, statement_path, statement, folder):
    tool = shutil.which("ofxdump")
    require(tool is not None, "ofxdump is not installed (Debian package ofx)")
    qbo = export(cli, statement_path, "qbo", folder)
    run = subprocess.run([tool, qbo], capture_output=True)
    # Parser errors are reported on standard error and in the exit status.
    require(run.returncode == 0, f"ofxdump exited {run.returncode}: "
            + "\n".join(l for l in run.stderr.decode("utf-8", "replace").splitlines() if "ERROR" in l))
    transactions, ledger, account = parse_ofxdump(run.stdout.decode("utf-8"))
    txs = statement["transactions"]
    same("account type", account.get("Account type"), ofx_account_type(statement))
    same("account number", account.get("Account #"), statement["metadata"]["accountLast4"])
    same("transaction count", len(transactions), len(txs))
    same("ledger balance", Decimal(ledger.get("Ledger balance", "nan")),
         money(statement["reconciliation"]["statementEndingBalanceCents"]))
    for i, (found, tx) in enumerate(zip(transactions, txs)):
        same(f"[{i}] amount", Decimal(found["Total money amount"]), money(tx["amountCents"]))
        same(f"[{i}] FITID", found["Financial institution's ID for this transaction"], tx["fitid"])
        same(f"[{i}] name", found["Name of payee or transaction description"],
             xml_text(tx["payee"][:32]))
        same(f"[{i}] memo", found.get("Extra transaction information (memo)"),
             xml_text(tx["description"][:255]))
        same(f"[{i}] check number", found.get("Check number"), tx["checkNumber"])
        if is_card(statement):
            # A charge is money the holder owes: a debit; a payment or refund a credit.
            kind = "DEBIT" if tx["amountCents"] < 0 else "CREDIT"
            same(f"[{i}] type", found["Transaction type"].split(":")[0], kind)


# ----------------------------------------------------------------------------------------------
# QBO in Python's ofxparse

def check_ofxparse(cli, statement_path, statement, folder):
    try:
        from ofxparse import AccountType, ofxparse
    except ImportError as e:
        fail(f"ofxparse is not installed (Debian package python3-ofxparse): {e}")
    # ofxparse 0.21 takes the encoding only from an OFX 1 SGML header and reads everything else
    # as ASCII; an OFX 2 document names its encoding in the XML declaration, so tell it.
    original = ofxparse.OfxFile.handle_encoding

    def handle_encoding(self):
        if self.headers:
            return original(self)
        self.fh = codecs.getreader("utf-8")(self.fh)

    ofxparse.OfxFile.handle_encoding = handle_encoding
    qbo = export(cli, statement_path, "qbo", folder)
    with open(qbo, "rb") as f:
        head = f.read(40)
        require(head.startswith(b'<?xml version="1.0" encoding="UTF-8"?>'), "not UTF-8 XML")
        f.seek(0)
        ofx = ofxparse.OfxParser.parse(f)
    meta, txs = statement["metadata"], statement["transactions"]
    account = ofx.account
    same("account kind", account.type,
         AccountType.CreditCard if is_card(statement) else AccountType.Bank)
    # A card account has no account type element; a bank account names its own.
    same("account type", account.account_type,
         "" if is_card(statement) else ofx_account_type(statement))
    same("account id", account.account_id, meta["accountLast4"])
    same("currency", account.statement.currency.upper(), meta["currency"])
    same("ledger balance", account.statement.balance,
         money(statement["reconciliation"]["statementEndingBalanceCents"]))
    found = account.statement.transactions
    same("transaction count", len(found), len(txs))
    for i, (t, tx) in enumerate(zip(found, txs)):
        same(f"[{i}] amount", t.amount, money(tx["amountCents"]))
        same(f"[{i}] FITID", t.id, tx["fitid"])
        same(f"[{i}] date", t.date.strftime("%Y-%m-%d"), tx["date"])
        same(f"[{i}] payee", t.payee, xml_text(tx["payee"][:32]))
        same(f"[{i}] memo", t.memo, xml_text(tx["description"][:255]))
        same(f"[{i}] check number", t.checknum, tx["checkNumber"] or "")
        if is_card(statement):
            same(f"[{i}] type", t.type, "debit" if tx["amountCents"] < 0 else "credit")


# ----------------------------------------------------------------------------------------------
# The audit workbook in openpyxl

def cents_of(value):
    require(isinstance(value, (int, float)), f"not a number: {value!r}")
    return round(Decimal(str(value)) * 100)


def check_openpyxl(cli, statement_path, statement, folder):
    try:
        import openpyxl
    except ImportError as e:
        fail(f"openpyxl is not installed (Debian package python3-openpyxl): {e}")
    xlsx = export(cli, statement_path, "xlsx", folder)
    formulas = openpyxl.load_workbook(xlsx)
    cached = openpyxl.load_workbook(xlsx, data_only=True)
    same("sheets", formulas.sheetnames, ["Transactions", "Reconciliation"])
    meta, txs = statement["metadata"], statement["transactions"]
    last = len(txs) + 1 if txs else 2

    sheet, values = formulas["Transactions"], cached["Transactions"]
    same("header", [c.value for c in sheet[1]],
         ["Date", "Payee", "Description", "Section", "Debit", "Credit", "Net Amount",
          "Running Balance", "FITID", "Page"])
    require(all(c.font.b for c in sheet[1]), "header row is not bold")
    for r, tx in enumerate(txs, start=2):
        amount = tx["amountCents"]
        same(f"A{r}", sheet[f"A{r}"].value, tx["date"])
        same(f"B{r}", sheet[f"B{r}"].value, xml_text(tx["payee"]))
        same(f"C{r}", sheet[f"C{r}"].value, xml_text(tx["description"]))
        same(f"D{r}", sheet[f"D{r}"].value, tx["section"])
        same(f"E{r}", cents_of(sheet[f"E{r}"].value), -amount if amount < 0 else 0)
        same(f"F{r}", cents_of(sheet[f"F{r}"].value), amount if amount >= 0 else 0)
        same(f"G{r}", cents_of(sheet[f"G{r}"].value), amount)
        balance = sheet[f"H{r}"].value
        same(f"H{r}", None if balance is None else cents_of(balance), tx["runningBalanceCents"])
        same(f"I{r}", sheet[f"I{r}"].value, tx["fitid"])
        same(f"J{r}", sheet[f"J{r}"].value, tx["page"])
        same(f"E{r} format", sheet[f"E{r}"].number_format, "#,##0.00")
    total = last + 1
    beginning, credits, debits, computed, stated = recomputed(statement)
    same(f"A{total}", sheet[f"A{total}"].value, "TOTAL")
    for column, cents in (("E", debits), ("F", credits), ("G", credits - debits)):
        same(f"{column}{total} formula", sheet[f"{column}{total}"].value,
             f"=SUM({column}2:{column}{last})")
        same(f"{column}{total} cached", cents_of(values[f"{column}{total}"].value), cents)

    sheet, values = formulas["Reconciliation"], cached["Reconciliation"]
    same("B1", sheet["B1"].value, meta["bankName"])
    same("B2", sheet["B2"].value, meta["fileName"])
    same("B3", sheet["B3"].value, f"{meta['accountLabel']} (****{meta['accountLast4']})")
    same("B4", sheet["B4"].value,
         f"{meta['periodStart'] or 'N/A'} to {meta['periodEnd'] or 'N/A'}")
    rows = {
        8: (None, beginning),
        9: (f"=SUM(Transactions!F2:F{last})", credits),
        10: (f"=SUM(Transactions!E2:E{last})", debits),
        11: ("=B9-B10", credits - debits),
        12: ("=B8+B9-B10", computed),
        13: (None, stated),
        14: ("=B12-B13", computed - stated),
    }
    for row, (formula, cents) in rows.items():
        cell = sheet[f"B{row}"].value
        if formula is None:
            same(f"B{row}", cents_of(cell), cents)
            same(f"C{row}", sheet[f"C{row}"].value, "Statement Header")
        else:
            same(f"B{row} formula", cell, formula)
            same(f"B{row} cached", cents_of(values[f"B{row}"].value), cents)
            same(f"C{row}", sheet[f"C{row}"].value, formula)
    same("B15 formula", sheet["B15"].value, '=IF(ROUND(B14,2)=0,"RECONCILED","DISCREPANCY")')
    same("B15 cached", values["B15"].value,
         "RECONCILED" if statement["reconciliation"]["reconciled"] else "DISCREPANCY")
    same("C15", sheet["C15"].value, statement["reconciliation"]["statusMessage"])


# ----------------------------------------------------------------------------------------------
# The workbook's ZIP container in Info-ZIP's unzip

def check_unzip(cli, statement_path, statement, folder):
    tool = shutil.which("unzip")
    require(tool is not None, "unzip is not installed (Debian package unzip)")
    xlsx = export(cli, statement_path, "xlsx", folder)
    run = subprocess.run([tool, "-t", xlsx], capture_output=True, text=True)
    require(run.returncode == 0 and "No errors detected" in run.stdout,
            f"unzip -t: {run.stdout}{run.stderr}")
    names = subprocess.run([tool, "-Z1", xlsx], capture_output=True, text=True).stdout.split()
    same("entries", names, ["[Content_Types].xml", "_rels/.rels", "xl/workbook.xml",
                            "xl/_rels/workbook.xml.rels", "xl/styles.xml",
                            "xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml"])
    listing = subprocess.run([tool, "-Z", "-l", xlsx], capture_output=True, text=True).stdout
    entries = [line for line in listing.splitlines() if line.startswith("-")]
    same("listed entries", len(entries), len(names))
    for line in entries:
        # Unix 0644, made by Unix 4.5, DEFLATE, 1980-01-01 00:00.
        require(re.match(r"-rw-r--r-- +4\.5 unx .* defN 80-Jan-01 00:00 ", line),
                f"entry header: {line}")


CHECKS = {"ofxdump": check_ofxdump, "ofxparse": check_ofxparse, "openpyxl": check_openpyxl,
          "unzip": check_unzip}


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in CHECKS:
        fail(__doc__)
    name, cli, statement_path = sys.argv[1:]
    with open(statement_path, encoding="utf-8") as f:
        statement = json.load(f)
    require(len(statement["transactions"]) > 0, "the statement has no transactions to compare")
    # The readers' remarks on our choices (HTML parser in ofxparse, no named cell styles for
    # openpyxl) are not findings about the files.
    warnings.simplefilter("ignore")
    with tempfile.TemporaryDirectory(prefix="tallyvale-clients-") as folder:
        CHECKS[name](cli, statement_path, statement, folder)
    print(f"{name}: {len(statement['transactions'])} transactions read back as written")


if __name__ == "__main__":
    main()
