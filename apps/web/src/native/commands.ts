// The desktop app's command channel, typed. The shell injects `window.tallyvaleDesktop` into
// its own page only; in a browser there is none and the page runs in browser mode.
import type { ExportFormat, PageSpan, ReadingChoices, StatementResult } from '../records.js';

export interface DesktopRuntimeInfo {
  appName: string;
  version: string;
  engineVersion: string;
  os: string;
  arch: string;
  ocrEngine: string;
}

export interface ParseResponse {
  statement: StatementResult;
  extractionEngine: string;
  usedOcr: boolean;
  spanCount: number;
  durationMs: number;
}

export interface SpanExtraction {
  spans: PageSpan[];
  pageCount: number;
  engine: string;
  usedOcr: boolean;
  vectorSpanCount: number;
}

export interface SaveExportResult {
  format: string;
  outputPath: string;
  filename: string;
  sha256: string;
  byteSize: number;
  exportedCount: number;
  totalCount: number;
}

// The reading choices ("locale", "statementType", "profile") are sent only when chosen.
export interface WatchFolderConfig extends Partial<ReadingChoices> {
  inboxDir: string;
  outputDir: string;
  exportFormats: ExportFormat[];
  tesseractPath: string | null;
  pollIntervalMs: number;
}

export type ManifestStatus = 'reconciled' | 'needs_review' | 'error';

export interface ManifestEntry {
  fileName: string;
  sourcePath: string;
  sourceSha256: string;
  processedAtUnix: number;
  extractionEngine: string;
  usedOcr: boolean;
  bankProfile: string;
  transactionCount: number;
  beginningBalanceCents: number;
  computedEndingBalanceCents: number;
  statementEndingBalanceCents: number;
  discrepancyCents: number;
  status: ManifestStatus;
  exportedFiles: string[];
  message: string;
}

export interface ReconciliationManifest {
  schemaVersion: number;
  generatedAtUnix: number;
  inboxDir: string;
  outputDir: string;
  totalFiles: number;
  reconciledCount: number;
  needsReviewCount: number;
  errorCount: number;
  entries: ManifestEntry[];
}

export interface WatchFolderRunResult {
  manifestPath: string;
  manifest: ReconciliationManifest;
}

export interface WatchFolderStatus {
  running: boolean;
  inboxDir: string | null;
  outputDir: string | null;
  exportFormats: string[];
  lastRunUnix: number | null;
  totalRuns: number;
  lastReport: WatchFolderRunResult | null;
  lastError: string | null;
}

// A statement PDF named on the desktop app's command line, opened at start-up.
export interface LaunchFile {
  filePath: string;
  fileName: string;
}

export interface DesktopChannel {
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
}

// Every command the page uses; each rejects with the command's own message.
export interface NativeCommands {
  desktopRuntimeInfo(): Promise<DesktopRuntimeInfo>;
  pickPdfFile(): Promise<string | null>;
  pickDirectory(title: string): Promise<string | null>;
  pickSavePath(defaultFilename: string, extension: string): Promise<string | null>;
  // The reading choices are sent only when the user chose them (Read as…).
  parseAndReconcile(
    args: {
      spans: PageSpan[] | null;
      filePath: string | null;
      fileName: string;
      forceOcr: boolean;
      tesseractPath: string | null;
      // An encrypted file's password, for this reading only.
      password?: string;
    } & Partial<ReadingChoices>,
  ): Promise<ParseResponse>;
  ocrPdfSpans(
    pdfBytesBase64: string,
    tesseractPath: string | null,
    password?: string,
  ): Promise<SpanExtraction>;
  saveExport(statementJson: string, format: ExportFormat, outputPath: string): Promise<SaveExportResult>;
  watchFolderProcessOnce(config: WatchFolderConfig): Promise<WatchFolderRunResult>;
  startWatchFolder(config: WatchFolderConfig): Promise<WatchFolderStatus>;
  stopWatchFolder(): Promise<WatchFolderStatus>;
  getWatchFolderStatus(): Promise<WatchFolderStatus>;
  launchFile(): Promise<LaunchFile | null>;
}

// Messages arrive as Errors from the shell; anything else is made one so callers read .message.
async function call<T>(channel: DesktopChannel, command: string, args: Record<string, unknown>) {
  try {
    return (await channel.invoke(command, args)) as T;
  } catch (error) {
    throw error instanceof Error ? error : new Error(String(error));
  }
}

export function nativeCommands(channel: DesktopChannel): NativeCommands {
  return {
    desktopRuntimeInfo: () => call(channel, 'desktop_runtime_info', {}),
    pickPdfFile: () => call(channel, 'pick_pdf_file', {}),
    pickDirectory: (title) => call(channel, 'pick_directory', { title }),
    pickSavePath: (defaultFilename, extension) =>
      call(channel, 'pick_save_path', { defaultFilename, extension }),
    parseAndReconcile: (args) => call(channel, 'native_parse_and_reconcile', args),
    ocrPdfSpans: (pdfBytesBase64, tesseractPath, password) =>
      call(channel, 'native_ocr_pdf_spans', {
        pdfPath: null,
        pdfBytesBase64,
        tesseractPath,
        ...(password === undefined ? {} : { password }),
      }),
    saveExport: (statementJson, format, outputPath) =>
      call(channel, 'native_save_export', { statementJson, format, outputPath }),
    watchFolderProcessOnce: (config) => call(channel, 'watch_folder_process_once', { config }),
    startWatchFolder: (config) => call(channel, 'start_watch_folder', { config }),
    stopWatchFolder: () => call(channel, 'stop_watch_folder', {}),
    getWatchFolderStatus: () => call(channel, 'get_watch_folder_status', {}),
    launchFile: () => call(channel, 'native_launch_file', {}),
  };
}

// The channel the desktop shell injected, if any.
export function desktopChannel(): DesktopChannel | null {
  const channel = (globalThis as { tallyvaleDesktop?: DesktopChannel }).tallyvaleDesktop;
  return channel && typeof channel.invoke === 'function' ? channel : null;
}

// Standard base64 of a file's bytes, in chunks so that large files do not overflow the
// argument list of String.fromCharCode.
export function base64Of(bytes: Uint8Array): string {
  let binary = '';
  for (let at = 0; at < bytes.length; at += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
  }
  return btoa(binary);
}

// The last segment of a path, split at either separator.
export function lastPathSegment(path: string): string {
  return path.split(/[\\/]/).pop() ?? '';
}
