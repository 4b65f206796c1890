// Starts the real desktop app under its own Xvfb display and drives it with WebKitWebDriver:
// the Workbench loads from the app's origin and reconciles a sample with its own WebAssembly
// engine, the command channel answers the top frame only (frames neither load nor reach it), a
// parse of the Chase sample by path comes back through the worker thread once the open dialog
// chose it, the commands refuse files no dialog chose, and the three dialog commands reply
// what the dialog answers file says (the app runs with --dialog-answers, so no dialog is ever
// shown).
// Usage: node webdriver_test.mjs <path to tallyvale> <samples folder>
// With TALLYVALE_SCREENSHOT_DIR set, screenshots of the window are saved there.
import assert from "node:assert/strict";
import { copyFileSync, existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";

import {
  answerDialogs,
  answersFile,
  askedQuestions,
  dialogDir,
  execute,
  findElement,
  invoke,
  kCollectErrors,
  kElementKey,
  kEntryUrl,
  kWorkbenchTitle,
  pageErrors,
  saveScreenshot,
  sessionId,
  startDesktopApp,
  stderrContains,
  stopDesktopApp,
  waitInPage,
  webdriver,
} from "./webdriver_harness.mjs";

const [appBinary, samplesDir] = process.argv.slice(2);
if (!appBinary || !samplesDir) {
  console.error("usage: node webdriver_test.mjs <tallyvale binary> <samples folder>");
  process.exit(2);
}

before(() => startDesktopApp(appBinary));
after(stopDesktopApp);

test("the window shows the embedded Workbench from the app's origin", async () => {
  await webdriver("POST", `/session/${sessionId}/url`, { url: kEntryUrl });
  assert.equal(await webdriver("GET", `/session/${sessionId}/url`), kEntryUrl);
  assert.equal(await webdriver("GET", `/session/${sessionId}/title`), kWorkbenchTitle);
});

test("the Workbench reconciles the Chase sample with the page's own engine", async () => {
  await webdriver("POST", `/session/${sessionId}/window/rect`, { width: 1380, height: 900 });
  await webdriver("POST", `/session/${sessionId}/url`, { url: kEntryUrl });
  await execute(kCollectErrors);

  // The engine loads after the page: the samples wait for it.
  await waitInPage(
    "the engine and the samples",
    `const buttons = [...document.querySelectorAll("#ingest-panel button[data-sample]")];
     const pill = document.querySelector('[data-testid="engine-pill"]');
     return buttons.length > 0 && buttons.every((button) => !button.disabled) &&
       !!pill && pill.textContent.startsWith("statement-core/0.1.0 (");`,
    `const pill = document.querySelector('[data-testid="engine-pill"]');
     return { pill: pill && pill.textContent, body: document.body.innerText.slice(0, 600) };`,
  );
  await saveScreenshot("workbench-intake.png");

  const chase = await findElement('button[data-sample="chase"]');
  await webdriver("POST", `/session/${sessionId}/element/${chase}/click`, {});
  await waitInPage(
    "the Chase sample to reconcile",
    `const badge = document.querySelector('#recon-card [data-testid="recon-badge"]');
     return !!badge && badge.textContent.trim() === "RECONCILED \u00b7 $0.00" &&
       document.querySelectorAll("#ledger-table tbody tr[data-row]").length === 44;`,
    `const badge = document.querySelector('#recon-card [data-testid="recon-badge"]');
     return { badge: badge && badge.textContent,
       rows: document.querySelectorAll("#ledger-table tbody tr[data-row]").length,
       body: document.body.innerText.slice(0, 600) };`,
  );
  assert.deepEqual(await pageErrors(), []);
  await saveScreenshot("workbench-chase-reconciled.png");
});

// A statement that does not reconcile: the export note is amber, the first export asks first,
// and a balance shows the page where it was printed.
test("the window asks before exporting a statement that does not reconcile", async () => {
  for (const [width, height] of [[1380, 900], [1024, 700]]) {
    await webdriver("POST", `/session/${sessionId}/window/rect`, { width, height });
    await webdriver("POST", `/session/${sessionId}/url`, { url: kEntryUrl });
    await execute(kCollectErrors);
    await waitInPage(
      "the samples",
      `const button = document.querySelector('button[data-sample="tampered"]');
       return !!button && !button.disabled;`,
      `return document.body.innerText.slice(0, 600);`,
    );
    const tampered = await findElement('button[data-sample="tampered"]');
    await webdriver("POST", `/session/${sessionId}/element/${tampered}/click`, {});
    await waitInPage(
      "the tampered sample's amber export note",
      `const note = document.querySelector(".export-note");
       return !!note && note.textContent === "Not reconciled: 15 rows, variance $42.50";`,
      `const note = document.querySelector(".export-note");
       return { note: note && note.textContent, body: document.body.innerText.slice(0, 600) };`,
    );
    await saveScreenshot(`export-note-amber-${width}x${height}.png`);

    const qbo = await findElement('.export-buttons button[data-format="qbo"]');
    await webdriver("POST", `/session/${sessionId}/element/${qbo}/click`, {});
    await waitInPage(
      "the question before exporting",
      `const question = document.querySelector("#export-confirm-question");
       return !!question && question.textContent ===
         "This statement does not reconcile (DISCREPANCY $42.50). Export anyway?";`,
      `const question = document.querySelector("#export-confirm-question");
       return question && question.textContent;`,
    );
    await saveScreenshot(`export-confirm-${width}x${height}.png`);
    const cancel = await findElement(
      '//*[@data-testid="export-confirm"]//button[normalize-space()="Cancel"]', "xpath");
    await webdriver("POST", `/session/${sessionId}/element/${cancel}/click`, {});

    const source = await findElement('[data-balance-source="beginning"]');
    await webdriver("POST", `/session/${sessionId}/element/${source}/click`, {});
    await waitInPage(
      "the page where the beginning balance was printed",
      `const caption = document.querySelector('[data-testid="source-view"] .source-caption');
       return !!caption && caption.textContent.startsWith("Beginning Balance");`,
      `const view = document.querySelector('[data-testid="source-view"]');
       return view && view.innerText.slice(0, 300);`,
    );
    await new Promise((resolve) => setTimeout(resolve, 1500));  // the snapshot lags the paint
    await saveScreenshot(`balance-source-${width}x${height}.png`);
    assert.deepEqual(await pageErrors(), []);
  }
});

test("desktop_runtime_info answers through the channel", async () => {
  const reply = await invoke("desktop_runtime_info", {});
  assert.deepEqual(reply, {
    keys: ["appName", "version", "engineVersion", "os", "arch", "ocrEngine"],
    value: {
      appName: "Tallyvale",
      version: "0.1.0",
      engineVersion: "statement-core/0.1.0 (Native Desktop)",
      os: "linux",
      arch: process.arch === "x64" ? "x86_64" : process.arch === "arm64" ? "aarch64" : process.arch,
      ocrEngine: "Local Tesseract TSV (Configurable Path)",
    },
  });
});

test("native_parse_and_reconcile reads the Chase sample by path once it is chosen", async () => {
  const samplePath = path.resolve(samplesDir, "chase-business-3p.pdf");
  assert.ok(existsSync(samplePath), samplePath);
  answerDialogs(samplePath);
  assert.deepEqual(await invoke("pick_pdf_file", {}), { value: samplePath, keys: null });
  const reply = await invoke("native_parse_and_reconcile", {
    spans: null,
    filePath: samplePath,
    fileName: "chase-business-3p.pdf",
    forceOcr: false,
    tesseractPath: null,
  });
  assert.equal(reply.error, undefined);
  const parsed = reply.value;
  assert.deepEqual(reply.keys, ["statement", "extractionEngine", "usedOcr", "spanCount", "durationMs"]);
  assert.equal(parsed.extractionEngine, "pdf_vector");
  assert.equal(parsed.usedOcr, false);
  assert.ok(parsed.spanCount > 0);
  assert.equal(parsed.statement.metadata.fileName, "chase-business-3p.pdf");
  assert.equal(parsed.statement.metadata.bankProfile, "chase");
  assert.equal(parsed.statement.transactions.length, 44);
  assert.equal(parsed.statement.reconciliation.reconciled, true);
});

// The page names the files, but the native side reads only a PDF the user chose in the open
// dialog and writes only where the save dialog answered; every other path is refused before it
// is opened.
test("the parse, OCR and save commands touch only the files chosen in the dialogs", async () => {
  const refusedRead = (file) =>
    `Refused to read '${file}': the app reads only a PDF chosen in its open dialog`;
  const refusedWrite = (file) =>
    `Refused to save export to '${file}': the app writes only to a file chosen in its save dialog`;
  const statementPdf = path.join(dialogDir, "chase.pdf");
  copyFileSync(path.resolve(samplesDir, "chase-business-3p.pdf"), statementPdf);
  const month = path.resolve(samplesDir, "month-01.pdf");
  const parseArgs = (filePath) => ({ spans: null, filePath, fileName: "statement.pdf", forceOcr: false });

  assert.deepEqual(await invoke("native_parse_and_reconcile", parseArgs(statementPdf)),
    { error: refusedRead(statementPdf) });
  assert.deepEqual(await invoke("native_ocr_pdf_spans", { pdfPath: month }), { error: refusedRead(month) });
  answerDialogs(statementPdf);
  assert.deepEqual(await invoke("pick_pdf_file", {}), { value: statementPdf, keys: null });
  const parsed = await invoke("native_parse_and_reconcile", parseArgs(statementPdf));
  assert.equal(parsed.error, undefined);
  // Choosing one file opens no other.
  assert.deepEqual(await invoke("native_parse_and_reconcile", parseArgs(month)), { error: refusedRead(month) });

  // A memo that holds a key line is not planted in authorized_keys.
  const keys = path.join(dialogDir, ".ssh", "authorized_keys");
  mkdirSync(path.dirname(keys));
  writeFileSync(keys, "ssh-ed25519 AAAAC3Nza-own-key user@host\n");
  const statement = parsed.value.statement;
  statement.transactions[0].description = "\nssh-ed25519 AAAAC3Nza-planted-key x@y\n";
  const save = (outputPath) =>
    invoke("native_save_export", { statementJson: JSON.stringify(statement), format: "qbo", outputPath });
  assert.deepEqual(await save(keys), { error: refusedWrite(keys) });
  assert.equal(readFileSync(keys, "utf8"), "ssh-ed25519 AAAAC3Nza-own-key user@host\n");
  // The chosen statement is read, never written.
  assert.deepEqual(await save(statementPdf), { error: refusedWrite(statementPdf) });

  const target = path.join(dialogDir, "books", "chase.qbo");
  answerDialogs(target);
  assert.deepEqual(await invoke("pick_save_path", { defaultFilename: "chase.qbo", extension: "qbo" }),
    { value: target, keys: null });
  const saved = await save(target);
  assert.equal(saved.error, undefined);
  assert.equal(saved.value.outputPath, target);
  assert.equal(readFileSync(target).length, saved.value.byteSize);
  // The chosen target is written, never read.
  assert.deepEqual(await invoke("native_parse_and_reconcile", parseArgs(target)), { error: refusedRead(target) });
});

test("failures reject the page's call with the command's message", async () => {
  assert.deepEqual(await invoke("native_parse_and_reconcile", { spans: [] }), {
    error: "Command native_parse_and_reconcile: missing required argument 'fileName'",
  });
  assert.deepEqual(await invoke("native_parse_and_reconcile", { fileName: "x.pdf" }), {
    error: "native_parse_and_reconcile requires either non-empty spans or a local filePath",
  });
  assert.deepEqual(await invoke("open_everything", {}), { error: "Unrecognised command 'open_everything'" });
});

test("the page cannot open other windows", async () => {
  const opened = await webdriver("POST", `/session/${sessionId}/execute/sync`, {
    script: "return window.open(arguments[0]) === null;",
    args: [kEntryUrl],
  });
  assert.equal(opened, true);
  const handles = await webdriver("GET", `/session/${sessionId}/window/handles`);
  assert.equal(handles.length, 1);
});

// What a frame of the page shows and whether it reaches the command channel's handler, seen
// from inside the frame.
const kFrameProbe = `const done = arguments[arguments.length - 1];
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tallyvale;
  const seen = { url: location.href, text: document.body ? document.body.textContent : "",
    handler: typeof handler, channel: typeof window.tallyvaleDesktop };
  if (!handler) { done(seen); return; }
  handler.postMessage(["desktop_runtime_info", "{}"]).then(
    (reply) => done({ ...seen, reply: String(reply) }),
    (error) => done({ ...seen, reply: \`error: \${error}\` }));`;

// The page makes no frames. One made in it shows nothing, as the policy refuses frames and the
// shell refuses a document written into one, and no frame reaches the command channel: its
// handler lives in a script world that only the top frame's channel script enters.
test("frames of the page neither load nor reach the channel", async () => {
  await webdriver("POST", `/session/${sessionId}/url`, { url: kEntryUrl });
  await execute(kCollectErrors);
  // Even the page itself reaches the handler only through its channel.
  assert.deepEqual(
    await execute(`return { channel: typeof window.tallyvaleDesktop.invoke,
      handler: typeof (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tallyvale) };`),
    { channel: "function", handler: "undefined" });

  const frames = [
    ["frame-srcdoc", "srcdoc", "<p>framed</p>"],
    ["frame-page", "src", "/index.html"],
    ["frame-empty", null, null],
  ];
  await execute(`window.__framesLoaded = [];
    for (const [id, attribute, value] of arguments[0]) {
      const frame = document.createElement("iframe");
      frame.id = id;
      if (attribute) frame.setAttribute(attribute, value);
      frame.addEventListener("load", () => window.__framesLoaded.push(id));
      document.body.append(frame);
    }`, [frames]);
  await waitInPage(
    "the frames to settle",
    `return ["frame-page", "frame-empty"].every((id) => window.__framesLoaded.includes(id));`,
    `return window.__framesLoaded;`,
  );
  for (const [id] of frames) {
    await webdriver("POST", `/session/${sessionId}/frame`, { id: { [kElementKey]: await findElement(`#${id}`) } });
    const seen = await webdriver("POST", `/session/${sessionId}/execute/async`, { script: kFrameProbe, args: [] });
    await webdriver("POST", `/session/${sessionId}/frame/parent`, {});
    assert.deepEqual(seen, { url: "about:blank", text: "", handler: "undefined", channel: "undefined" }, id);
  }
  await stderrContains("refused navigation to about:srcdoc");
  assert.deepEqual(await pageErrors(), ["policy violation: frame-src tallyvale://localhost/index.html"]);

  await execute(`document.querySelectorAll("iframe").forEach((frame) => frame.remove());`);
  assert.equal((await invoke("desktop_runtime_info", {})).value.appName, "Tallyvale");
});

test("navigation away from the app's origin is refused", async () => {
  // The refused load never finishes, so the driver gives up on it after a short wait.
  await webdriver("POST", `/session/${sessionId}/timeouts`, { pageLoad: 2000 });
  await assert.rejects(webdriver("POST", `/session/${sessionId}/url`, { url: "http://127.0.0.1:9/" }));
  await stderrContains("refused navigation to http://127.0.0.1:9/");
  await webdriver("POST", `/session/${sessionId}/timeouts`, { pageLoad: 300000 });
  assert.equal(await webdriver("GET", `/session/${sessionId}/url`), kEntryUrl);
  assert.equal((await invoke("desktop_runtime_info", {})).value.appName, "Tallyvale");
});

test("the app says at start-up that its dialogs are answered from a file", async () => {
  await stderrContains(`dialogs are answered from the file '${answersFile}' and never shown`);
});

test("pick_pdf_file replies the answered path and asks for one PDF", async () => {
  const pdf = path.join(dialogDir, "Statements", "Relev\u00e9 jan.pdf");
  answerDialogs(pdf);
  assert.deepEqual(await invoke("pick_pdf_file", {}), { value: pdf, keys: null });
  assert.deepEqual(askedQuestions(), [{
    dialog: "open_file",
    title: "Select Local Bank Statement PDF",
    suggestedName: null,
    filter: { name: "PDF Bank Statement", extension: "pdf" },
    answer: pdf,
    error: null,
  }]);
  assert.equal(readFileSync(answersFile, "utf8"), "");
});

test("pick_directory asks with the page's title and replies null when cancelled", async () => {
  const inbox = path.join(dialogDir, "inbox");
  answerDialogs(inbox, "");
  assert.deepEqual(await invoke("pick_directory", { title: "Choose Watch Folder Inbox" }), {
    value: inbox,
    keys: null,
  });
  assert.deepEqual(await invoke("pick_directory", {}), { value: null, keys: null });
  assert.deepEqual(askedQuestions(), [
    { dialog: "choose_folder", title: "Choose Watch Folder Inbox", suggestedName: null, filter: null,
      answer: inbox, error: null },
    { dialog: "choose_folder", title: null, suggestedName: null, filter: null, answer: null, error: null },
  ]);
});

test("pick_save_path suggests the export's name with one extension filter", async () => {
  const target = path.join(dialogDir, "out", "chase-business-3p-xero.csv");
  answerDialogs(target, "");
  assert.deepEqual(
    await invoke("pick_save_path", { defaultFilename: "chase-business-3p-xero.csv", extension: ".csv" }),
    { value: target, keys: null },
  );
  assert.deepEqual(
    await invoke("pick_save_path", { defaultFilename: "chase-business-3p.qbo", extension: "qbo" }),
    { value: null, keys: null },
  );
  assert.deepEqual(askedQuestions(), [
    { dialog: "save_file", title: "Save Reconciled Accounting Export",
      suggestedName: "chase-business-3p-xero.csv", filter: { name: "CSV File", extension: "csv" },
      answer: target, error: null },
    { dialog: "save_file", title: "Save Reconciled Accounting Export",
      suggestedName: "chase-business-3p.qbo", filter: { name: "QBO File", extension: "qbo" },
      answer: null, error: null },
  ]);
});

test("a dialog with no answer left is cancelled and says why", async () => {
  answerDialogs();
  assert.deepEqual(await invoke("pick_pdf_file", {}), { value: null, keys: null });
  const cause = `the answers file ${answersFile}: no answer is left`;
  await stderrContains(`dialog open_file "Select Local Bank Statement PDF" cancelled: ${cause}`);
  assert.deepEqual(askedQuestions().map(({ answer, error }) => ({ answer, error })), [
    { answer: null, error: cause },
  ]);
});
