// The real desktop app under its own Xvfb display, driven by WebKitWebDriver: what the
// WebDriver test files share. startDesktopApp() starts Xvfb, the driver and a session of the
// app with --automation and --dialog-answers (so no dialog is ever shown); stopDesktopApp()
// ends the session, which closes the window, and fails unless the app then exits with status 0.
// sessionId, dialogDir and answersFile are live bindings, set once the app runs.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { once } from "node:events";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import net from "node:net";
import { tmpdir } from "node:os";
import path from "node:path";

export const kEntryUrl = "tallyvale://localhost/index.html";
export const kWorkbenchTitle = "Tallyvale \u2014 100% Offline Bank Statement Reconciliation Workbench";
export const kElementKey = "element-6066-11e4-a52e-4f735466cecf";

const screenshotDir = process.env.TALLYVALE_SCREENSHOT_DIR;
const children = [];
let driverOutput = "";  // the driver's and the app's standard error
const outputWaiters = [];
let driverUrl;
let runtimeDir;
let exitStatusFile;  // written by the launcher once the app has exited
export let sessionId;
export let dialogDir;  // the dialog answers file and its record of questions
export let answersFile;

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

export async function webdriver(method, route, body) {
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

// The driver starts the app itself and never says how it ended, so it starts it through a
// launcher that writes the app's exit status to a file (128 + n after signal n).
function writeLauncher(appBinary) {
  const quote = (text) => `'${text.replaceAll("'", "'\\''")}'`;
  exitStatusFile = path.join(runtimeDir, "exit-status");
  const launcher = path.join(runtimeDir, "tallyvale-launcher");
  writeFileSync(launcher, `#!/bin/sh\n${quote(path.resolve(appBinary))} "$@"\n` +
    `echo $? > ${quote(exitStatusFile)}\n`, { mode: 0o755 });
  return launcher;
}

// The app's exit status once it has exited, or null when it is still running after `timeoutMs`.
async function appExitStatus(timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    if (existsSync(exitStatusFile)) {
      const text = readFileSync(exitStatusFile, "utf8");
      if (text.endsWith("\n")) return Number(text.trim());
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  return null;
}

// `extraArgs` follow the harness's own arguments on the app's command line.
export async function startDesktopApp(appBinary, extraArgs = []) {
  const display = await startXvfb();
  runtimeDir = mkdtempSync(path.join(tmpdir(), "tallyvale-webdriver-"));
  const launcher = writeLauncher(appBinary);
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
          binary: launcher,
          args: ["--automation", "--dialog-answers", answersFile, ...extraArgs],
        },
      },
    },
  });
  sessionId = session.sessionId;
  await webdriver("POST", `/session/${sessionId}/timeouts`, { script: 120000 });
}

// Ending the session closes the window, and the app then ends by itself; its display and the
// driver are stopped only after that, so that neither is the reason it ended.
export async function stopDesktopApp() {
  const hadSession = Boolean(sessionId);
  let status = null;
  if (hadSession) {
    await webdriver("DELETE", `/session/${sessionId}`).catch(() => {});
    status = await appExitStatus(60000);
  }
  for (const child of children.reverse()) {
    child.kill("SIGTERM");
    if (child.exitCode === null && child.signalCode === null) await once(child, "exit");
  }
  // A test file may start the app again, with other arguments.
  children.length = 0;
  sessionId = undefined;
  driverOutput = "";
  if (runtimeDir) rmSync(runtimeDir, { recursive: true, force: true });
  if (dialogDir) rmSync(dialogDir, { recursive: true, force: true });
  if (hadSession) {
    assert.notEqual(status, null, "the app was still running 60 s after its window was closed");
    assert.equal(status, 0, `the app exited with status ${status} after its window was closed`);
  }
}

// Resolves once the driver's or the app's standard error contains `text`.
export function stderrContains(text) {
  return new Promise((resolve) => {
    const check = () => driverOutput.includes(text) && resolve();
    outputWaiters.push(check);
    check();
  });
}

// Runs one command through the page's channel; resolves {value, keys} or {error}. The keys are
// read in the page: the driver's own serialisation does not keep their order.
export function invoke(command, args) {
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
export function askedQuestions() {
  const asked = `${answersFile}.asked`;
  if (!existsSync(asked)) return [];
  return readFileSync(asked, "utf8").split("\n").filter((line) => line !== "").map((line) => JSON.parse(line));
}

// Writes the answers the next dialogs take, one line each ("" cancels), and clears the record.
export function answerDialogs(...answers) {
  rmSync(`${answersFile}.asked`, { force: true });
  writeFileSync(answersFile, answers.map((answer) => `${answer}\n`).join(""));
}

export function execute(script, args = []) {
  return webdriver("POST", `/session/${sessionId}/execute/sync`, { script, args });
}

// The page's uncaught errors, refused loads and console errors from the moment this runs; read
// back with pageErrors() to say why the page did not get where a test waited for it to be.
export const kCollectErrors = `if (!window.__tallyvaleErrors) {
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

export async function pageErrors() {
  return execute("return window.__tallyvaleErrors || [];").catch((error) => [String(error)]);
}

// Polls `script` in the page until it returns true; on a timeout, fails with what the page
// reported and with `describe`'s account of the page.
export async function waitInPage(what, script, describe, timeoutMs = 60000) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    if ((await execute(script)) === true) return;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  const state = await execute(describe).catch((error) => String(error));
  assert.fail(`timed out waiting for ${what}; the page shows ${JSON.stringify(state)}; ` +
    `its errors: ${JSON.stringify(await pageErrors())}`);
}

// The element `value` names: a CSS selector, or an XPath expression when `using` says so.
export async function findElement(value, using = "css selector") {
  const element = await webdriver("POST", `/session/${sessionId}/element`, { using, value });
  return element[kElementKey];
}

export async function saveScreenshot(name) {
  const png = Buffer.from(await webdriver("GET", `/session/${sessionId}/screenshot`), "base64");
  assert.deepEqual([...png.subarray(0, 4)], [0x89, 0x50, 0x4e, 0x47]);
  if (!screenshotDir) return;
  mkdirSync(screenshotDir, { recursive: true });
  writeFileSync(path.join(screenshotDir, name), png);
}
