// "tallyvale FILE.pdf" in the real window, as a desktop's "Open With Tallyvale" starts it: the
// file named on the command line is open when the Workbench comes up, read by the native parse
// as if picked in the open dialog; a file that does not exist shows the error banner and the
// Workbench stays usable.
// Usage: node launch_file_webdriver_test.mjs <tallyvale binary> <samples folder>
import assert from "node:assert/strict";
import { copyFileSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";

import {
  askedQuestions,
  execute,
  kCollectErrors,
  kEntryUrl,
  pageErrors,
  sessionId,
  startDesktopApp,
  stopDesktopApp,
  waitInPage,
  webdriver,
} from "./webdriver_harness.mjs";

const [appBinary, samplesDir] = process.argv.slice(2);
if (!appBinary || !samplesDir) {
  console.error("usage: node launch_file_webdriver_test.mjs <tallyvale binary> <samples folder>");
  process.exit(2);
}

let scratch;

before(() => {
  scratch = mkdtempSync(path.join(tmpdir(), "tallyvale-launch-file-"));
});

after(async () => {
  await stopDesktopApp();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

const kDescribe = `const text = (selector) => {
    const element = document.querySelector(selector);
    return element ? element.textContent : null;
  };
  return {
    desktopBar: text("#desktop-bar"),
    loading: text(".loading-region"),
    error: text(".banner-error"),
    fileName: text("#file-bar .file-name"),
    chip: text("#file-bar .chip-muted"),
    rows: document.querySelectorAll("#ledger-table tr[data-row]").length,
  };`;

// The page as the app shows it on start-up, with its errors collected from then on.
async function showPage() {
  await webdriver("POST", `/session/${sessionId}/url`, { url: kEntryUrl });
  await execute(kCollectErrors);
}

test("a statement named on the command line is open when the Workbench comes up", async () => {
  // A name with a space, given relative to the folder the app starts in, as a file manager may.
  const pdf = path.join(scratch, "Chase March.pdf");
  copyFileSync(path.join(samplesDir, "chase-business-3p.pdf"), pdf);
  process.chdir(scratch);
  await startDesktopApp(appBinary, ["Chase March.pdf"]);
  await showPage();
  await waitInPage(
    "the launch file's statement",
    `return document.querySelector("#file-bar .file-name")?.textContent === "Chase March.pdf" &&
       document.querySelector(".loading-region").textContent === "";`,
    kDescribe,
  );
  const shown = await execute(kDescribe);
  assert.equal(shown.rows, 44);
  assert.match(shown.chip, / · 44 txns · .* · Native \(pdf_vector\)$/);
  assert.equal(shown.error, null);
  // No dialog was asked: the command line was the choice.
  assert.deepEqual(askedQuestions(), []);
  assert.deepEqual(await pageErrors(), []);
  await stopDesktopApp();
});

test("a missing file shows the error banner and the Workbench stays usable", async () => {
  const missing = path.join(scratch, "no such statement.pdf");
  await startDesktopApp(appBinary, [missing]);
  await showPage();
  await waitInPage(
    "the error banner",
    `return !!document.querySelector(".banner-error");`,
    kDescribe,
  );
  const shown = await execute(kDescribe);
  assert.ok(shown.error.startsWith("Native desktop PDF parse failed: "), shown.error);
  assert.ok(shown.error.includes(missing), shown.error);
  assert.equal(shown.rows, 0);
  // A sample still opens afterwards.
  await waitInPage(
    "the samples",
    `return !!document.querySelector('button[data-sample="chase"]:not([disabled])');`,
    kDescribe,
  );
  await execute(`document.querySelector('button[data-sample="chase"]').click();`);
  await waitInPage(
    "the Chase sample",
    `return document.querySelectorAll("#ledger-table tr[data-row]").length === 44;`,
    kDescribe,
  );
  assert.deepEqual(await pageErrors(), []);
});
