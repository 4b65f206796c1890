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

// The raw entries of the embind module.
export interface EngineModule {
  engine_version(): string;
  parse_statement_spans(spansJson: string, fileName: string): string;
  reconcile_statement_json(statementJson: string): string;
  merge_statements_json(statementsJson: string): string;
  export_statement_text(statementJson: string, format: string): string;
  export_statement_xlsx(statementJson: string): ExportBinaryResult;
}

export type EngineModuleLoader = () => Promise<EngineModule>;

export interface StatementEngine {
  engineVersion(): Promise<string>;
  parseStatementSpans(spansJson: string, fileName: string): Promise<string>;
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
      call((m) => m.parse_statement_spans(spansJson, fileName)),
    reconcileStatementJson: (statementJson) =>
      call((m) => m.reconcile_statement_json(statementJson)),
    mergeStatementsJson: (statementsJson) => call((m) => m.merge_statements_json(statementsJson)),
    exportStatementText: (statementJson, format) =>
      call((m) => m.export_statement_text(statementJson, format)),
    exportStatementXlsx: (statementJson) => call((m) => m.export_statement_xlsx(statementJson)),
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
