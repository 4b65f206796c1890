// Memory of the desktop app: the proportional set size (PSS) of tallyvale and every process it
// started (WebKit's web and network processes), idle with the Workbench loaded, then after a
// 300-page statement opened through "Open Disk PDF (Native)".
// Usage: node bench/desktop_memory.mjs <tallyvale> <make-statement-pdf>
import { execFileSync } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";

import {
  answerDialogs,
  execute,
  findElement,
  sessionId,
  startDesktopApp,
  stopDesktopApp,
  waitInPage,
  webdriver,
} from "../desktop/tests/webdriver_harness.mjs";

const [appBinary, makeStatementPdf] = process.argv.slice(2);

function parentOf(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    return Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
  } catch {
    return null;
  }
}

function pssKb(pid) {
  try {
    const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
    return Number(/^Pss:\s+(\d+) kB/m.exec(rollup)?.[1] ?? 0);
  } catch {
    return 0;
  }
}

// The app's process and all its descendants, with their names.
function appProcesses() {
  const pids = readdirSync("/proc").filter((name) => /^\d+$/.test(name)).map(Number);
  const app = pids.find((pid) => {
    try {
      return readFileSync(`/proc/${pid}/cmdline`, "utf8").split("\0")[0] === path.resolve(appBinary);
    } catch {
      return false;
    }
  });
  if (app === undefined) throw new Error("tallyvale is not running");
  const family = new Set([app]);
  for (let grew = true; grew; ) {
    grew = false;
    for (const pid of pids) {
      if (!family.has(pid) && family.has(parentOf(pid))) {
        family.add(pid);
        grew = true;
      }
    }
  }
  return [...family].map((pid) => ({
    name: readFileSync(`/proc/${pid}/comm`, "utf8").trim(),
    pss: pssKb(pid),
  }));
}

function report(label) {
  const processes = appProcesses();
  const total = processes.reduce((sum, process) => sum + process.pss, 0);
  const parts = processes.map((process) => `${process.name} ${(process.pss / 1024).toFixed(0)}`).join(", ");
  console.log(`desktop memory, ${label}: ${(total / 1024).toFixed(0)} MB PSS (${parts} MB)`);
}

const folder = mkdtempSync(path.join(tmpdir(), "tallyvale-memory-"));
const statement = path.join(folder, "long-statement.pdf");
execFileSync(makeStatementPdf, ["text", statement, "300", "40"]);
await startDesktopApp(appBinary);
try {
  await webdriver("POST", `/session/${sessionId}/url`, { url: "tallyvale://localhost/index.html" });
  await waitInPage("the engine", `return !!document.querySelector('button[data-sample="chase"]:not([disabled])');`);
  await new Promise((resolve) => setTimeout(resolve, 3000));
  report("idle with the Workbench loaded (goal under 300 MB)");
  answerDialogs(statement);
  const open = await findElement(`//section[@id="desktop-bar"]//button[normalize-space()="Open Disk PDF (Native)"]`, "xpath");
  await webdriver("POST", `/session/${sessionId}/element/${open}/click`, {});
  await waitInPage("the ledger", `return !!document.querySelector('#ledger-table tr[data-row]');`, undefined, 300000);
  const rows = await execute(`return document.querySelector('#file-bar .chip-muted').textContent;`);
  await new Promise((resolve) => setTimeout(resolve, 3000));
  report(`after opening a 300-page statement (${rows})`);
} finally {
  await stopDesktopApp();
  rmSync(folder, { recursive: true, force: true });
}
