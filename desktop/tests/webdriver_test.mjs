// Starts the real desktop app under its own Xvfb display and drives it with WebKitWebDriver:
// the Workbench loads from the app's origin and reconciles a sample with its own WebAssembly
// engine, the command channel answers, a parse of the Chase sample by path comes back
// through the worker thread, and the three dialog commands reply what the dialog answers file
// says (the app runs with --dialog-answers, so no dialog is ever shown).
// Usage: node webdriver_test.mjs <path to tallyvale> <samples folder>
// With TALLYVALE_SCREENSHOT_DIR set, screenshots of the window are saved there.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { once } from "node:events";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import net from "node:net";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";

const [appBinary, samplesDir] = process.argv.slice(2);
const screenshotDir = process.env.TALLYVALE_SCREENSHOT_DIR;
const kEntryUrl = "tallyvale://localhost/index.html";
const kWorkbenchTitle = "Tallyvale \u2014 100% Offline Bank Statement Reconciliation Workbench";
const kElementKey = "element-6066-11e4-a52e-4f735466cecf";
if (!appBinary || !samplesDir) {
  console.error("usage: node webdriver_test.mjs <tallyvale binary> <samples folder>");
  process.exit(2);
}

const children = [];
let driverOutput = "";  // the driver's and the app's standard error
const outputWaiters = [];
let driverUrl;
let sessionId;
let runtimeDir;
let dialogDir;  // the dialog answers file and its record of questions
let answersFile;

// Xvfb picks a free display itself and writes its number to the given descriptor.
async function startXvfb() {
  const xvfb = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1600x1000x24", "-nolisten", "tcp"], {
    stdio: ["ignore", "ignore", "pipe", "pipe"],
  });
  children.push(xvfb);
  let stderr = "";
  xvfb.stderr.on("data", (chunk) => (stderr += chunk));
  let text = "";
  for await (const chunk of xvfb.stdio[3]) {
    text += chunk;
    if (text.includes("\n")) break;
  }
  const display = text.trim();
  assert.match(display, /^\d+$/, `Xvfb did not report a display: ${stderr}`);
  return `:${display}`;
}

async function freePort() {
  const server = net.createServer();
  server.listen(0, "127.0.0.1");
  await once(server, "listening");
  const { port } = server.address();
  server.close();
  await once(server, "close");
  return port;
}

async function webdriver(method, route, body) {
  const response = await fetch(`${driverUrl}${route}`, {
    method,
    headers: { "Content-Type": "application/json; charset=utf-8" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const json = await response.json();
  if (!response.ok) {
    throw new Error(`${method} ${route}: ${response.status} ${JSON.stringify(json.value)}`);
  }
  return json.value;
}

async function waitForDriver() {
  for (let attempt = 0; attempt < 200; attempt++) {
    try {
      const status = await webdriver("GET", "/status");
      if (status.ready) return;
    } catch {
      // not listening yet
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error("WebKitWebDriver did not start");
}

// Resolves once the driver's or the app's standard error contains `text`.
function stderrContains(text) {
  return new Promise((resolve) => {
    const check = () => driverOutput.includes(text) && resolve();
    outputWaiters.push(check);
    check();
  });
}

// Runs one command through the page's channel; resolves {value, keys} or {error}. The keys are
// read in the page: the driver's own serialisation does not keep their order.
function invoke(command, args) {
  return webdriver("POST", `/session/${sessionId}/execute/async`, {
    script: `const done = arguments[arguments.length - 1];
      const [command, args] = arguments;
      if (!window.tallyvaleDesktop) { done({ error: "no channel" }); return; }
      window.tallyvaleDesktop.invoke(command, args).then(
        (value) => done({ value, keys: value && typeof value === "object" ? Object.keys(value) : null }),
        (error) => done({ error: error instanceof Error ? error.message : String(error) }));`,
    args: [command, args],
  });
}

// The questions the dialogs were asked since the record was last cleared, one object per dialog.
function askedQuestions() {
  const asked = `${answersFile}.asked`;
  if (!existsSync(asked)) return [];
  return readFileSync(asked, "utf8").split("\n").filter((line) => line !== "").map((line) => JSON.parse(line));
}

// Writes the answers the next dialogs take, one line each ("" cancels), and clears the record.
function answerDialogs(...answers) {
  rmSync(`${answersFile}.asked`, { force: true });
  writeFileSync(answersFile, answers.map((answer) => `${answer}\n`).join(""));
}

function execute(script, args = []) {
  return webdriver("POST", `/session/${sessionId}/execute/sync`, { script, args });
}

// The page's uncaught errors, refused loads and console errors from the moment this runs; read
// back with pageErrors() to say why the page did not get where a test waited for it to be.
const kCollectErrors = `if (!window.__tallyvaleErrors) {
  const errors = (window.__tallyvaleErrors = []);
  window.addEventListener("error", (event) => errors.push(event.message
    ? \`error: \${event.message} (\${event.filename}:\${event.lineno})\`
    : \`failed to load: \${event.target && (event.target.src || event.target.href)}\`), true);
  window.addEventListener("unhandledrejection", (event) =>
    errors.push(\`unhandled rejection: \${event.reason && (event.reason.stack || event.reason)}\`));
  document.addEventListener("securitypolicyviolation", (event) =>
    errors.push(\`policy violation: \${event.violatedDirective} \${event.blockedURI}\`));
  const consoleError = console.error.bind(console);
  console.error = (...args) => {
    errors.push(\`console.error: \${args.map((arg) => (arg && arg.stack) || String(arg)).join(" ")}\`);
    consoleError(...args);
  };
}`;

async function pageErrors() {
  return execute("return window.__tallyvaleErrors || [];").catch((error) => [String(error)]);
}

// Polls `script` in the page until it returns true; on a timeout, fails with what the page
// reported and with `describe`'s account of the page.
async function waitInPage(what, script, describe, timeoutMs = 60000) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    if ((await execute(script)) === true) return;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  const state = await execute(describe).catch((error) => String(error));
  assert.fail(`timed out waiting for ${what}; the page shows ${JSON.stringify(state)}; ` +
    `its errors: ${JSON.stringify(await pageErrors())}`);
}

async function findElement(selector) {
  const element = await webdriver("POST", `/session/${sessionId}/element`, {
    using: "css selector",
    value: selector,
  });
  return element[kElementKey];
}

async function saveScreenshot(name) {
  const png = Buffer.from(await webdriver("GET", `/session/${sessionId}/screenshot`), "base64");
  assert.deepEqual([...png.subarray(0, 4)], [0x89, 0x50, 0x4e, 0x47]);
  if (!screenshotDir) return;
  mkdirSync(screenshotDir, { recursive: true });
  writeFileSync(path.join(screenshotDir, name), png);
}

before(async () => {
  const display = await startXvfb();
  runtimeDir = mkdtempSync(path.join(tmpdir(), "tallyvale-webdriver-"));
  dialogDir = mkdtempSync(path.join(tmpdir(), "tallyvale-dialogs-"));
  answersFile = path.join(dialogDir, "answers");
  writeFileSync(answersFile, "");
  const port = await freePort();
  const driver = spawn("WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1"], {
    stdio: ["ignore", "inherit", "pipe"],
    env: { ...process.env, DISPLAY: display, XDG_RUNTIME_DIR: runtimeDir, NO_AT_BRIDGE: "1" },
  });
  children.push(driver);
  driver.stderr.on("data", (chunk) => {
    process.stderr.write(chunk);
    driverOutput += chunk;
    for (const waiter of outputWaiters) waiter();
  });
  driverUrl = `http://127.0.0.1:${port}`;
  await waitForDriver();
  const session = await webdriver("POST", "/session", {
    capabilities: {
      alwaysMatch: {
        "webkitgtk:browserOptions": {
          binary: path.resolve(appBinary),
          args: ["--automation", "--dialog-answers", answersFile],
        },
      },
    },
  });
  sessionId = session.sessionId;
  await webdriver("POST", `/session/${sessionId}/timeouts`, { script: 120000 });
});

after(async () => {
  if (sessionId) await webdriver("DELETE", `/session/${sessionId}`).catch(() => {});
  for (const child of children.reverse()) {
    child.kill("SIGTERM");
    if (child.exitCode === null && child.signalCode === null) await once(child, "exit");
  }
  if (runtimeDir) rmSync(runtimeDir, { recursive: true, force: true });
  if (dialogDir) rmSync(dialogDir, { recursive: true, force: true });
});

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

test("native_parse_and_reconcile reads the Chase sample by path", async () => {
  const samplePath = path.resolve(samplesDir, "chase-business-3p.pdf");
  assert.ok(existsSync(samplePath), samplePath);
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
