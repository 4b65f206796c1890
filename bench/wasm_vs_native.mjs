// parse_statement_spans in Node's WebAssembly engine against the native engine, on the spans
// of a generated 300-page statement (bench/make_statement_pdf.cpp, read by tallyvale-cli spans).
// Times the entry in process on both sides (parse-spans-entry-timing natively), interleaved in
// rounds so that load on the machine hits both alike, and reports the module load and the whole
// `tallyvale-cli parse-spans` process beside them. Run by `make bench`:
//   node bench/wasm_vs_native.mjs BENCH_BUILD_DIR ENGINE_DIR [--rounds N] [--runs N] [--pages N]
//                                 [--rows N]
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { performance } from 'node:perf_hooks';
import { pathToFileURL } from 'node:url';

const kGoal = 2.5; // the WebAssembly entry may take at most this many times the native one

function parseArgs(argv) {
  const options = { rounds: 6, runs: 2, pages: 300, rows: 40 }; // runs: timed calls a round
  const positionals = [];
  for (let i = 0; i < argv.length; ++i) {
    const name = argv[i].startsWith('--') ? argv[i].slice(2) : null;
    if (name === null) {
      positionals.push(argv[i]);
      continue;
    }
    const value = Number(argv[++i]);
    if (!(name in options) || !Number.isInteger(value) || value < 1) {
      throw new Error(`--${name} is not an option taking a positive whole number ` +
                      '(options: --rounds, --runs, --pages, --rows)');
    }
    options[name] = value;
  }
  if (positionals.length !== 2) {
    throw new Error('Usage: node bench/wasm_vs_native.mjs BENCH_BUILD_DIR ENGINE_DIR ' +
                    '[--rounds N] [--runs N] [--pages N] [--rows N]');
  }
  return { ...options, buildDir: resolve(positionals[0]), engineDir: resolve(positionals[1]) };
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const ms = (value) => `${value.toFixed(1).padStart(8)} ms`;

const options = parseArgs(process.argv.slice(2));
const tool = (...parts) => join(options.buildDir, ...parts);
const cli = tool('cli', 'tallyvale-cli');
const entryTiming = tool('bench', 'parse-spans-entry-timing');

const work = mkdtempSync(join(tmpdir(), 'tallyvale-wasm-bench-'));
try {
  // The span list: the text layer of the generated statement, as the page would hand it over.
  const pdf = join(work, 'statement.pdf');
  execFileSync(tool('bench', 'make-statement-pdf'),
               ['text', pdf, String(options.pages), String(options.rows)]);
  const extraction = JSON.parse(execFileSync(cli, ['spans', pdf], { maxBuffer: 1 << 30 }));
  const spansJson = JSON.stringify(extraction.spans);
  const spansFile = join(work, 'spans.json');
  writeFileSync(spansFile, spansJson);

  const importStart = performance.now();
  const factory = (await import(pathToFileURL(join(options.engineDir, 'statement-core.js')).href))
                      .default;
  const wasmBinary = readFileSync(join(options.engineDir, 'statement-core.wasm'));
  const importMs = performance.now() - importStart;

  // Both sides must produce the same statement, or the timing compares different work.
  const nativeStatementFile = join(work, 'native-statement.json');
  execFileSync(entryTiming, [spansFile, '1', nativeStatementFile]);
  const nativeStatement = readFileSync(nativeStatementFile, 'utf8');
  const transactions = JSON.parse(nativeStatement).transactions.length;

  // Timings differ from one process (or module instance) to the next by up to a third, with
  // where the heap happens to lie, so every round starts a fresh native process and a fresh
  // module instance, and each side's first call is reported apart: the module's first call
  // runs in V8's baseline tier until the optimised code is ready.
  const native = [];
  const wasm = [];
  const wasmFirst = [];
  const loads = [];
  const cliRuns = [];
  for (let round = 0; round < options.rounds; ++round) {
    const runs = JSON.parse(
        execFileSync(entryTiming, [spansFile, String(options.runs + 1)], { encoding: 'utf8' }));
    native.push(...runs.slice(1));

    const loadStart = performance.now();
    const engine = await factory({ wasmBinary });
    loads.push(performance.now() - loadStart);
    for (let i = 0; i <= options.runs; ++i) {
      const start = performance.now();
      const statement = engine.parse_statement_spans(spansJson, 'statement.pdf');
      (i === 0 ? wasmFirst : wasm).push(performance.now() - start);
      if (statement !== nativeStatement) {
        throw new Error('the WebAssembly and native statements differ; the timing would mislead');
      }
    }

    const start = performance.now();
    execFileSync(cli, ['parse-spans', spansFile, '--file-name', 'statement.pdf'],
                 { stdio: ['ignore', 'ignore', 'inherit'] });
    cliRuns.push(performance.now() - start);
  }

  const wasmKb = statSync(join(options.engineDir, 'statement-core.wasm')).size / 1024;
  const ratio = median(wasm) / median(native);
  console.log(`\nparse_statement_spans of a ${options.pages}-page statement ` +
              `(${extraction.spans.length} spans, ${(spansJson.length / 1e6).toFixed(1)} MB of JSON, ` +
              `${transactions} transactions); medians of ${native.length} runs over ` +
              `${options.rounds} rounds, each with a fresh process and module instance:`);
  const row = (label, value, note = '') => console.log(`  ${label.padEnd(48)} ${ms(value)}  ${note}`);
  row('native entry, in process', median(native));
  row(`WebAssembly entry in Node ${process.version}, in process`, median(wasm),
      `${ratio.toFixed(2)}x native (goal: at most ${kGoal}x)`);
  row('WebAssembly entry, first call of an instance', median(wasmFirst),
      "(V8's baseline code until the optimised code is ready)");
  row(`module import and .wasm read (${wasmKb.toFixed(0)} KB), once`, importMs);
  row('module compile and instantiate', median(loads));
  row('tallyvale-cli parse-spans, whole process', median(cliRuns), '(start, read, parse, write)');
} finally {
  rmSync(work, { recursive: true, force: true });
}
