// The in-page statement engine: the WebAssembly build of statement-core behind a small API.
// The module is loaded once on first use; concurrent callers share that load, and a failed load
// is tried again by the next call. Every entry takes and returns JSON text; a failure rejects
// with an Error whose message is the engine's own text.

export interface ExportBinaryResult {
  bytes: Uint8Array;
  filename: string;
  mimeType: string;
  exportedCount: number;
  totalCount: number;
}

// JSON handed to the module: embind copies UTF-8 bytes into the engine's strings directly,
// where a JavaScript string would be converted character by character.
type Utf8 = string | Uint8Array;

// The whole reading chain's answer: the statement, and whether the careful reading gave it.
export interface StatementReading {
  statement: string;
  careful: boolean;
}

// The raw entries of the embind module.
export interface EngineModule {
  engine_version(): string;
  parse_statement_spans(spansJson: Utf8, fileName: string): string;
  // The third argument, the user's reading choices as a JSON object, is optional.
  read_statement_spans(spansJson: Utf8, fileName: string, choicesJson?: string): StatementReading;
  reconcile_statement_json(statementJson: Utf8): string;
  merge_statements_json(statementsJson: Utf8): string;
  export_statement_text(statementJson: Utf8, format: string): string;
  export_statement_xlsx(statementJson: Utf8): ExportBinaryResult;
}

export type EngineModuleLoader = () => Promise<EngineModule>;

export interface StatementEngine {
  engineVersion(): Promise<string>;
  parseStatementSpans(spansJson: string, fileName: string): Promise<string>;
  // `choicesJson`: how the user says to read the file ({"locale": "india", ...}), or none to
  // detect everything.
  readStatementSpans(
    spansJson: string,
    fileName: string,
    choicesJson?: string,
  ): Promise<StatementReading>;
  reconcileStatementJson(statementJson: string): Promise<string>;
  mergeStatementsJson(statementsJson: string): Promise<string>;
  exportStatementText(statementJson: string, format: string): Promise<string>;
  exportStatementXlsx(statementJson: string): Promise<ExportBinaryResult>;
}

// Errors thrown across the embind boundary are plain JS Errors already; anything else is
// wrapped so that callers can always read `.message`.
function asError(thrown: unknown): Error {
  return thrown instanceof Error ? thrown : new Error(String(thrown));
}

export function createStatementEngine(load: EngineModuleLoader): StatementEngine {
  // Browsers encode into a buffer at hand several times faster than into a new one; embind
  // copies the bytes into the module, so one buffer serves every call.
  const encoder = new TextEncoder();
  let scratch = new Uint8Array(0);
  const utf8 = (json: string) => {
    if (scratch.length < json.length * 3) scratch = new Uint8Array(json.length * 3);
    const { written } = encoder.encodeInto(json, scratch);
    return scratch.subarray(0, written);
  };
  let pending: Promise<EngineModule> | null = null;

  const module = (): Promise<EngineModule> => {
    if (!pending) {
      pending = load().catch((error: unknown) => {
        pending = null; // the next request tries again
        throw asError(error);
      });
    }
    return pending;
  };

  const call = async <T>(entry: (m: EngineModule) => T): Promise<T> => {
    const m = await module();
    try {
      return entry(m);
    } catch (error) {
      throw asError(error);
    }
  };

  return {
    engineVersion: () => call((m) => m.engine_version()),
    parseStatementSpans: (spansJson, fileName) =>
      call((m) => m.parse_statement_spans(utf8(spansJson), fileName)),
    // Without choices the entry is called with two arguments, as an engine without them takes.
    readStatementSpans: (spansJson, fileName, choicesJson) =>
      call((m) =>
        choicesJson === undefined
          ? m.read_statement_spans(utf8(spansJson), fileName)
          : m.read_statement_spans(utf8(spansJson), fileName, choicesJson),
      ),
    reconcileStatementJson: (statementJson) =>
      call((m) => m.reconcile_statement_json(utf8(statementJson))),
    mergeStatementsJson: (statementsJson) =>
      call((m) => m.merge_statements_json(utf8(statementsJson))),
    exportStatementText: (statementJson, format) =>
      call((m) => m.export_statement_text(utf8(statementJson), format)),
    exportStatementXlsx: (statementJson) =>
      call((m) => m.export_statement_xlsx(utf8(statementJson))),
  };
}

type ModuleFactory = (options: Record<string, unknown>) => Promise<EngineModule>;

// Loads statement-core.js and its .wasm from `baseUrl` (the folder beside the page).
export function browserModuleLoader(baseUrl: string): EngineModuleLoader {
  return async () => {
    const url = new URL('statement-core.js', baseUrl).href;
    const factory = (await import(/* @vite-ignore */ url)).default as ModuleFactory;
    return factory({ locateFile: (file: string) => new URL(file, baseUrl).href });
  };
}

// Loads the module from bytes already at hand (Node, tests).
export function binaryModuleLoader(
  factory: ModuleFactory,
  wasmBinary: Uint8Array | ArrayBuffer,
): EngineModuleLoader {
  return () => factory({ wasmBinary });
}
