// The Workbench's desktop mode in the real window, used as a person would: the tools bar,
// opening a PDF by path, forced offline OCR of a scan, an export written straight to disk, and
// the Watch Folder panel with one sweep and continuous watching. Every flow starts with a click
// on the page's own buttons; the dialogs are answered from the app's --dialog-answers file.
// Exports are compared with what tallyvale-cli writes for the same statement.
// Usage: node desktop_mode_webdriver_test.mjs <tallyvale binary> <samples folder> <tallyvale-cli>
// With TALLYVALE_SCREENSHOT_DIR set, screenshots of the window are saved there.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import {
  copyFileSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, renameSync, rmSync,
} from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";

import {
  answerDialogs,
  askedQuestions,
  execute,
  findElement,
  kCollectErrors,
  kEntryUrl,
  pageErrors,
  saveScreenshot,
  sessionId,
  startDesktopApp,
  stopDesktopApp,
  waitInPage,
  webdriver,
} from "./webdriver_harness.mjs";

const [appBinary, samplesDir, cliBinary] = process.argv.slice(2);
if (!appBinary || !samplesDir || !cliBinary) {
  console.error(
    "usage: node desktop_mode_webdriver_test.mjs <tallyvale binary> <samples folder> <tallyvale-cli>");
  process.exit(2);
}

const kArch = process.arch === "x64" ? "x86_64" : process.arch === "arm64" ? "aarch64" : process.arch;
const kOcrEngine = "Local Tesseract TSV (Configurable Path)";
const chasePdf = path.resolve(samplesDir, "chase-business-3p.pdf");
const scannedPdf = path.resolve(samplesDir, "scanned-chase-image.pdf");
const kOpenDialog = {
  dialog: "open_file",
  title: "Select Local Bank Statement PDF",
  suggestedName: null,
  filter: { name: "PDF Bank Statement", extension: "pdf" },
};
let scratch;  // exports, the Watch Folder's inbox and output

before(async () => {
  scratch = mkdtempSync(path.join(tmpdir(), "tallyvale-desktop-mode-"));
  await startDesktopApp(appBinary);
});

after(async () => {
  await stopDesktopApp();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

// The statement tallyvale-cli reads from the PDF's text layer, as JSON text.
function cliStatement(pdf) {
  const extraction = JSON.parse(execFileSync(cliBinary, ["spans", pdf], { maxBuffer: 1 << 26 }));
  return execFileSync(cliBinary, ["parse-spans", "-", "--file-name", path.basename(pdf)], {
    input: JSON.stringify(extraction.spans),
    maxBuffer: 1 << 26,
  });
}

// The bytes of one export of the statement, as tallyvale-cli renders it.
function cliExport(statementJson, format) {
  return execFileSync(cliBinary, ["export", "-", "--format", format], {
    input: statementJson,
    maxBuffer: 1 << 26,
  });
}

const sha256 = (bytes) => createHash("sha256").update(bytes).digest("hex");

async function click(element) {
  await webdriver("POST", `/session/${sessionId}/element/${element}/click`, {});
}

async function clickButton(selector) {
  await click(await findElement(selector));
}

// A button of the desktop's tools bar by its text.
async function clickToolsButton(text) {
  await click(await findElement(`//section[@id="desktop-bar"]//button[normalize-space()="${text}"]`, "xpath"));
}

async function type(selector, text) {
  const element = await findElement(selector);
  await webdriver("POST", `/session/${sessionId}/element/${element}/value`, { text });
}

// What the page shows, for the failure message of a wait.
const kDescribe = `const text = (selector) => {
    const element = document.querySelector(selector);
    return element ? element.textContent : null;
  };
  return {
    desktopBar: text("#desktop-bar"),
    loading: text(".loading-region"),
    fileName: text("#file-bar .file-name"),
    chip: text("#file-bar .chip-muted"),
    rows: document.querySelectorAll("#ledger-table tr[data-row]").length,
    badge: text('[data-testid="recon-badge"]'),
    receipt: text('[data-testid="receipt"]'),
    exportsEnabled: [...document.querySelectorAll("#export-bar button")].map((button) => !button.disabled),
    watchPanel: text("#watch-folder-panel"),
    body: document.body.innerText.slice(0, 800),
  };`;

// Collects every text the loading banner shows from now on.
const kRecordLoadingTexts = `window.__loadingTexts = [];
  const record = () => {
    const text = document.querySelector(".loading-region")?.textContent ?? "";
    const texts = window.__loadingTexts;
    if (text !== "" && texts[texts.length - 1] !== text) texts.push(text);
  };
  window.__loadingObserver?.disconnect();
  window.__loadingObserver = new MutationObserver(record);
  window.__loadingObserver.observe(document.body, { childList: true, subtree: true, characterData: true });`;

// Answers the open dialog with `pdf`, clicks the tools bar's `button`, and waits until the
// statement of that file is on screen with the given engine label; `pdf` is another file than
// the one on screen, so the old statement cannot pass for the new one. Resolves the loading
// texts the page showed meanwhile.
async function openThroughToolsBar(button, pdf, engineLabel, timeoutMs) {
  answerDialogs(pdf);
  await execute(kRecordLoadingTexts);
  await clickToolsButton(button);
  await waitInPage(
    `${path.basename(pdf)} opened with ${engineLabel}`,
    `const chip = document.querySelector("#file-bar .chip-muted");
     return !!document.querySelector("#ledger-panel") &&
       document.querySelector(".loading-region").textContent === "" &&
       document.querySelector("#file-bar .file-name").textContent === ${JSON.stringify(path.basename(pdf))} &&
       chip.textContent.endsWith(${JSON.stringify(` \u00b7 ${engineLabel}`)});`,
    kDescribe,
    timeoutMs,
  );
  assert.deepEqual(askedQuestions(), [{ ...kOpenDialog, answer: pdf, error: null }]);
  return execute("return window.__loadingTexts;");
}

const ledgerRows = () => execute(`return document.querySelectorAll("#ledger-table tr[data-row]").length;`);
const textOf = (selector) =>
  execute("const element = document.querySelector(arguments[0]); return element && element.textContent;",
    [selector]);

test("the page comes up in desktop mode with the tools bar and the native engine", async () => {
  await webdriver("POST", `/session/${sessionId}/window/rect`, { width: 1380, height: 900 });
  await webdriver("POST", `/session/${sessionId}/url`, { url: kEntryUrl });
  await execute(kCollectErrors);
  await waitInPage(
    "the desktop tools bar",
    `return !!document.querySelector("#desktop-bar .desktop-platform");`,
    kDescribe,
  );
  assert.equal(await textOf("#desktop-bar .badge"), "DESKTOP NATIVE");
  assert.equal(await textOf("#desktop-bar .desktop-platform"), `linux/${kArch} \u00b7 OCR: ${kOcrEngine}`);
  assert.equal(await textOf('[data-testid="engine-pill"]'), "statement-core/0.1.0 (Native Desktop)");
  const tools = await execute(`const bar = document.querySelector("#desktop-bar");
    return {
      buttons: [...bar.querySelectorAll("button")].map((button) => button.textContent),
      ocrTip: [...bar.querySelectorAll("button")][1].title,
      directDiskSave: bar.querySelector('input[type="checkbox"]').checked,
      checkBoxLabel: bar.querySelector("label.checkbox").textContent,
      watchExpanded: bar.querySelector('button[aria-controls="watch-folder-panel"]').getAttribute("aria-expanded"),
      watchPanelHidden: document.querySelector("#watch-folder-panel").hidden,
    };`);
  assert.deepEqual(tools, {
    buttons: ["Open Disk PDF (Native)", "Offline OCR Scanned PDF\u2026", "Watch Folder"],
    ocrTip: "Force 100% local on-device OCR on scanned image-only bank statements",
    directDiskSave: true,
    checkBoxLabel: "Direct Disk Save",
    watchExpanded: "false",
    watchPanelHidden: true,
  });
  assert.deepEqual(await pageErrors(), []);
});

test("Open Disk PDF (Native) reads the Chase statement by path and reconciles it", async () => {
  const loading = await openThroughToolsBar("Open Disk PDF (Native)", chasePdf, "Native (pdf_vector)", 60000);
  // The native parse may end before the page is next looked at; when seen, it names the file.
  for (const text of loading) {
    assert.equal(text, "Parsing chase-business-3p.pdf with the native desktop engine\u2026");
  }
  assert.match(await textOf("#file-bar .chip-muted"), /^3p · 44 txns · .* · Native \(pdf_vector\)$/);
  assert.equal(await ledgerRows(), 44);
  assert.equal((await textOf('[data-testid="recon-badge"]')).trim(), "RECONCILED \u00b7 $0.00");
  assert.deepEqual(await pageErrors(), []);
});

test("direct disk save writes the export where the save dialog says, as tallyvale-cli renders it", async () => {
  // The Chase statement opened natively is on screen.
  assert.equal(await textOf("#file-bar .file-name"), "chase-business-3p.pdf");
  assert.match(await textOf("#file-bar .chip-muted"), / · Native \(pdf_vector\)$/);
  assert.equal(
    await execute(`return document.querySelector('#desktop-bar input[type="checkbox"]').checked;`), true);

  const target = path.join(scratch, "exports", "Chase November books.qbo");
  mkdirSync(path.dirname(target));
  // The export buttons wait for the page's own engine, which loads beside the native one.
  await waitInPage(
    "the export buttons",
    `return !document.querySelector('#export-bar button[data-format="qbo"]').disabled;`,
    kDescribe,
  );
  answerDialogs(target);
  await clickButton('#export-bar button[data-format="qbo"]');
  await waitInPage(
    "the receipt of the saved export",
    `const receipt = document.querySelector('[data-testid="receipt"]');
     return !!receipt && receipt.textContent.includes("Saved to") &&
       !document.querySelector('#export-bar button[aria-busy="true"]');`,
    kDescribe,
  );
  assert.deepEqual(askedQuestions(), [{
    dialog: "save_file",
    title: "Save Reconciled Accounting Export",
    suggestedName: "chase-business-3p.qbo",
    filter: { name: "QBO File", extension: "qbo" },
    answer: target,
    error: null,
  }]);

  assert.ok(existsSync(target), target);
  const written = readFileSync(target);
  const expected = cliExport(cliStatement(chasePdf), "qbo");
  assert.ok(written.equals(expected),
    `the saved QBO (${written.length} bytes) differs from tallyvale-cli's (${expected.length} bytes)`);

  const receipt = await textOf('[data-testid="receipt"]');
  assert.ok(receipt.startsWith("Exported Chase November books.qbo \u00b7 44/44 rows ("), receipt);
  assert.ok(receipt.endsWith(`Saved to ${target} \u00b7 SHA-256 ${sha256(written).slice(0, 12)}\u2026`), receipt);
  assert.deepEqual(await pageErrors(), []);
});

test("Offline OCR Scanned PDF… reads the image-only scan with the local Tesseract", async () => {
  const loading = await openThroughToolsBar(
    "Offline OCR Scanned PDF\u2026", scannedPdf, "Offline OCR (tesseract_tsv)", 120000);
  // OCR takes seconds: the page says what it is doing meanwhile.
  assert.deepEqual(loading, ["Running 100% offline local OCR on scanned-chase-image.pdf\u2026"]);
  assert.match(await textOf("#file-bar .chip-muted"), /^1p · 10 txns · .*Offline OCR \(tesseract_tsv\)$/);
  assert.equal(await ledgerRows(), 10);
  assert.deepEqual(await pageErrors(), []);
});

// The Watch Folder report's entries as the page shows them, with their colours and the ones
// the page's --green and --red resolve to.
const kWatchEntries = `const resolved = (variable) => {
    const probe = document.createElement("span");
    probe.style.color = \`var(\${variable})\`;
    document.body.append(probe);
    const color = getComputedStyle(probe).color;
    probe.remove();
    return color;
  };
  const report = document.querySelector('[data-testid="watch-report"]');
  return {
    green: resolved("--green"),
    red: resolved("--red"),
    line: report && report.querySelector(".watch-report-line").textContent,
    entries: report ? [...report.querySelectorAll("li.watch-entry")].map((entry) => ({
      fileName: entry.querySelector("strong").textContent,
      status: entry.dataset.status,
      tone: [...entry.classList].filter((name) => name.startsWith("tone-")),
      color: getComputedStyle(entry).color,
      text: entry.textContent,
    })) : [],
  };`;

const kWatchState = `const bar = document.querySelector("#desktop-bar");
  return {
    barToggle: bar.querySelector('button[aria-controls="watch-folder-panel"]').textContent,
    panelToggle: document.querySelector('[data-testid="watch-toggle"]').textContent,
    running: document.querySelector("#watch-folder-panel .watch-running").textContent,
    entries: document.querySelectorAll('[data-testid="watch-report"] li.watch-entry').length,
    error: document.querySelector("#watch-folder-panel .banner-text")?.textContent ?? null,
  };`;

test("the Watch Folder sweeps an inbox once, then watches it until stopped", async () => {
  const inbox = path.join(scratch, "inbox");
  const output = path.join(scratch, "reconciled-out");
  mkdirSync(inbox);
  mkdirSync(output);
  copyFileSync(chasePdf, path.join(inbox, "chase-business-3p.pdf"));
  copyFileSync(path.join(samplesDir, "tampered-discrepancy.pdf"), path.join(inbox, "tampered-discrepancy.pdf"));

  // The tools bar's toggle opens the panel.
  await clickToolsButton("Watch Folder");
  await waitInPage("the Watch Folder panel", `return !!document.querySelector("#watch-inbox");`, kDescribe);
  assert.equal(await execute(`return document.querySelector('#desktop-bar button[aria-controls="watch-folder-panel"]')
    .getAttribute("aria-expanded");`), "true");
  assert.deepEqual(await execute(`return [...document.querySelectorAll("#watch-folder-panel input[data-format]")]
    .filter((box) => box.checked).map((box) => box.dataset.format);`), ["qbo", "xlsx"]);

  // The inbox is typed, the output folder chosen through Browse….
  await type("#watch-inbox", inbox);
  answerDialogs(output);
  await clickButton(
    '#watch-folder-panel button[aria-label="Browse\u2026 Output Folder (Exports + Audit Manifest)"]');
  await waitInPage(
    "the chosen output folder in its field",
    `return document.querySelector("#watch-output").value === ${JSON.stringify(output)};`,
    `return { inbox: document.querySelector("#watch-inbox").value,
      output: document.querySelector("#watch-output").value };`,
  );
  assert.deepEqual(askedQuestions(), [{
    dialog: "choose_folder", title: "Select Output Folder", suggestedName: null, filter: null,
    answer: output, error: null,
  }]);
  assert.equal(await execute(`return document.querySelector("#watch-inbox").value;`), inbox);

  await clickButton('[data-testid="watch-process-once"]');
  await waitInPage(
    "the report of one sweep",
    `const once = document.querySelector('[data-testid="watch-process-once"]');
     return document.querySelectorAll('[data-testid="watch-report"] li.watch-entry').length === 2 &&
       !once.disabled && once.textContent === "Process Inbox Once";`,
    kWatchState,
  );
  const swept = await execute(kWatchEntries);
  const manifestPath = path.join(output, "reconciliation-manifest.json");
  assert.equal(swept.line,
    `Manifest: ${manifestPath} \u00b7 Total: 2 \u00b7 Reconciled: 1 \u00b7 Needs Review: 1`);
  const byName = Object.fromEntries(swept.entries.map((entry) => [entry.fileName, entry]));
  assert.deepEqual(Object.keys(byName).sort(), ["chase-business-3p.pdf", "tampered-discrepancy.pdf"]);
  const chase = byName["chase-business-3p.pdf"];
  const tampered = byName["tampered-discrepancy.pdf"];
  assert.equal(chase.status, "reconciled");
  assert.deepEqual(chase.tone, ["tone-green"]);
  assert.equal(chase.color, swept.green);
  assert.match(chase.text, /^chase-business-3p\.pdf \(RECONCILED · 44 txns\) RECONCILED \(\$0\.00 diff\)/);
  assert.equal(tampered.status, "needs_review");
  assert.deepEqual(tampered.tone, ["tone-red"]);
  assert.equal(tampered.color, swept.red);
  assert.match(tampered.text, /^tampered-discrepancy\.pdf \(NEEDS_REVIEW · 15 txns\) NEEDS REVIEW: /);
  assert.notEqual(swept.green, swept.red);

  // Only the reconciled statement is exported, in the two formats ticked by default.
  assert.deepEqual(readdirSync(output).sort(),
    ["chase-business-3p.qbo", "chase-business-3p_audit.xlsx", "reconciliation-manifest.json"]);
  const manifest = JSON.parse(readFileSync(manifestPath, "utf8"));
  assert.deepEqual(manifest.entries.map(({ fileName, status }) => ({ fileName, status })), [
    { fileName: "chase-business-3p.pdf", status: "reconciled" },
    { fileName: "tampered-discrepancy.pdf", status: "needs_review" },
  ]);
  assert.ok(readFileSync(path.join(output, "chase-business-3p.qbo"))
    .equals(cliExport(cliStatement(chasePdf), "qbo")));

  // Continuous watching: the start sweeps at once, then again whenever the inbox changes.
  await clickButton('[data-testid="watch-toggle"]');
  await waitInPage(
    "the watcher to run",
    `const running = document.querySelector("#watch-folder-panel .watch-running").textContent;
     return /^Watching active · \\d+ sweep\\(s\\) completed$/.test(running) &&
       document.querySelector('#desktop-bar button[aria-controls="watch-folder-panel"]').textContent ===
         "Watch Folder: ACTIVE" &&
       document.querySelector('[data-testid="watch-toggle"]').textContent === "Stop Auto-Watching";`,
    kWatchState,
  );
  const sweepsOf = (state) => Number(/· (\d+) sweep/.exec(state.running)[1]);
  const started = sweepsOf(await execute(kWatchState));
  assert.ok(started >= 1, `${started} sweeps`);

  // Copied beside the inbox, then moved in whole.
  const part = path.join(scratch, "month-01.pdf.part");
  copyFileSync(path.join(samplesDir, "month-01.pdf"), part);
  renameSync(part, path.join(inbox, "month-01.pdf"));
  await waitInPage(
    "the watcher's sweep of the new statement",
    `const running = document.querySelector("#watch-folder-panel .watch-running").textContent;
     const match = /· (\\d+) sweep/.exec(running);
     return !!match && Number(match[1]) > ${started} &&
       document.querySelectorAll('[data-testid="watch-report"] li.watch-entry').length === 3;`,
    kWatchState,
    30000,
  );
  const watched = await execute(kWatchEntries);
  assert.deepEqual(watched.entries.map(({ fileName, status }) => ({ fileName, status })).sort(
    (a, b) => a.fileName.localeCompare(b.fileName)), [
    { fileName: "chase-business-3p.pdf", status: "reconciled" },
    { fileName: "month-01.pdf", status: "reconciled" },
    { fileName: "tampered-discrepancy.pdf", status: "needs_review" },
  ]);
  assert.equal(watched.line,
    `Manifest: ${manifestPath} \u00b7 Total: 3 \u00b7 Reconciled: 2 \u00b7 Needs Review: 1`);
  assert.ok(existsSync(path.join(output, "month-01.qbo")));
  assert.ok(existsSync(path.join(output, "month-01_audit.xlsx")));

  await clickButton('[data-testid="watch-toggle"]');
  await waitInPage(
    "the watcher to stop",
    `return document.querySelector('#desktop-bar button[aria-controls="watch-folder-panel"]').textContent ===
         "Watch Folder" &&
       document.querySelector('[data-testid="watch-toggle"]').textContent === "Start Continuous Watch" &&
       document.querySelector("#watch-folder-panel .watch-running").textContent === "";`,
    kWatchState,
  );
  // The last report stays on screen.
  assert.equal((await execute(kWatchState)).entries, 3);
  assert.equal((await execute(kWatchState)).error, null);
  assert.deepEqual(await pageErrors(), []);
});

test("the tools bar and the Watch Folder panel fit the window at 1380x900 and at 1024x700", async () => {
  for (const [width, height] of [[1380, 900], [1024, 700]]) {
    await webdriver("POST", `/session/${sessionId}/window/rect`, { width, height });
    await waitInPage(
      `the page laid out at ${width}x${height}`,
      `return Math.abs(window.innerWidth - ${width}) <= 40;`,
      `return { width: window.innerWidth, height: window.innerHeight };`,
    );
    await execute("window.scrollTo(0, 0);");
    // Nothing of the bar or the panel is cut off or scrolls sideways.
    const layout = await execute(`const page = document.documentElement;
      const right = (selector) => document.querySelector(selector).getBoundingClientRect().right;
      return {
        sideways: page.scrollWidth > page.clientWidth,
        barInside: right("#desktop-bar") <= page.clientWidth,
        panelInside: right("#watch-folder-panel") <= page.clientWidth,
        barButtonsInside: [...document.querySelectorAll("#desktop-bar button, #watch-folder-panel button")]
          .every((button) => button.getBoundingClientRect().right <= page.clientWidth),
      };`);
    assert.deepEqual(layout, { sideways: false, barInside: true, panelInside: true, barButtonsInside: true },
      `at ${width}x${height}`);
    await saveScreenshot(`desktop-mode-watch-folder-${width}x${height}.png`);
  }
  assert.deepEqual(await pageErrors(), []);
});
