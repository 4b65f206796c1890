// The Workbench's flows: they read the store, call the in-page engine and the PDF library, and
// dispatch what came back. Results are tagged with the intake or revision they started from, so
// a late answer never replaces a newer statement (the reducer drops it).
import type { StatementEngine } from '../engine/engine.js';
import { base64Of, lastPathSegment } from '../native/commands.js';
import type { LaunchFile, NativeCommands } from '../native/commands.js';
import type { PdfText } from '../pdf/pdfText.js';
import { hiddenTextWarning } from '../pdf/visibleText.js';
import type {
  ExportFormat,
  ExportResult,
  MergeResult,
  PageSpan,
  ReadingChoices,
  StatementResult,
} from '../records.js';
import * as texts from '../texts.js';
import { applyBalanceEdit, applyRowEdit, flipSign } from './edits.js';
import { nativePasswordProblem, PasswordNeeded, pdfPasswordProblem } from './password.js';
import { anyChoice, chosenMembers, kDetectAll } from './readAs.js';
import type { HeldReading } from './readAs.js';
import { canExport, exportNeedsConfirmation } from './reducer.js';
import type { ExportReceipt } from './state.js';
import type { Store } from './store.js';

export interface PdfFile {
  name: string;
  bytes: Uint8Array;
}

export interface Services {
  engine: StatementEngine;
  // Shared by every caller; a failed preparation is tried again by the next call.
  pdfText(): Promise<PdfText>;
  // The bytes at a path beside the page, or the HTTP status that refused them.
  fetchBytes(path: string): Promise<{ status: number; bytes: Uint8Array | null }>;
  download(bytes: Uint8Array, filename: string, mimeType: string): void;
  now(): number;
  // A small PDF read once at start-up (see startEngine).
  warmUpPdf?(): Uint8Array;
  // The desktop app's commands, when the page runs in its window.
  native?: NativeCommands | null;
}

// The name and extension a save dialog suggests for each export.
export function suggestedSaveName(fileName: string, format: ExportFormat) {
  const base = fileName.replace(/\.pdf$/i, '') || 'statement';
  const names: Record<ExportFormat, [string, string]> = {
    qbo: [`${base}.qbo`, 'qbo'],
    iif: [`${base}.iif`, 'iif'],
    xero: [`${base}_xero.csv`, 'csv'],
    xlsx: [`${base}_audit.xlsx`, 'xlsx'],
    csv: [`${base}.csv`, 'csv'],
  };
  const [name, extension] = names[format];
  return { name, extension };
}

export interface Sample {
  id: string;
  title: string;
  caption: string;
  files: string[];
  discrepancy?: boolean;
}

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

export function isPdfFile(file: { name: string; type: string }): boolean {
  return file.type === 'application/pdf' || file.name.toLowerCase().endsWith('.pdf');
}

// First line of an export, without a byte-order mark, cut to 72 characters.
export function previewLine(content: string): string {
  const text = content.startsWith('\uFEFF') ? content.slice(1) : content;
  return text.split(/\r?\n/, 1)[0].slice(0, 72);
}

export function createWorkbench(store: Store, services: Services) {
  const { dispatch, getState } = store;
  const { engine } = services;

  // Desktop mode: the shell's channel is there and answered at load.
  const desktop = (): NativeCommands | null =>
    services.native && getState().runtimeInfo ? services.native : null;
  // The Tesseract program named in the Watch Folder panel, if any.
  const tesseractPath = (): string | null => getState().watch.tesseractPath.trim() || null;

  // Start-up in the desktop window: the runtime information decides the mode once, then a
  // file named on the app's command line opens.
  async function startDesktop(): Promise<void> {
    if (!services.native) return;
    try {
      dispatch({ type: 'runtimeInfo', info: await services.native.desktopRuntimeInfo() });
    } catch {
      return; // browser mode
    }
    await openLaunchFile();
  }

  // "tallyvale FILE.pdf" (a desktop's "Open With"): the file opens as if picked in the dialog,
  // and a file that cannot be read shows the same banner. A shell that cannot tell gave none.
  async function openLaunchFile(): Promise<void> {
    const native = desktop();
    if (!native) return;
    let file: LaunchFile | null;
    try {
      file = await native.launchFile();
    } catch {
      return;
    }
    if (file) await openPath(native, file.filePath, file.fileName, false);
  }

  // The first file's parse also compiles the engine's and the PDF library's code: a small
  // statement read once at start-up takes that cost before the user is waiting.
  async function warmUp(): Promise<void> {
    if (!services.warmUpPdf) return;
    try {
      const { spans } = await pageTextOf(services.warmUpPdf());
      await engine.readStatementSpans(JSON.stringify(spans), 'warm-up.pdf');
    } catch {
      // only a head start; the user's own files report their failures
    }
  }

  // Resolves true once the engine and the PDF library are both ready.
  async function startEngine(): Promise<boolean> {
    try {
      const [version] = await Promise.all([engine.engineVersion(), services.pdfText()]);
      await warmUp();
      dispatch({ type: 'engineLoaded', version });
      return true;
    } catch (error) {
      const reason = messageOf(error);
      dispatch({ type: 'engineFailed', reason });
      dispatch({ type: 'error', text: texts.engineLoadFailed(reason) });
      return false;
    }
  }

  async function engineForIntake(): Promise<boolean> {
    const state = getState();
    if (state.engineReady) return true;
    if (state.engineLoadFailure === null) {
      dispatch({ type: 'error', text: texts.kEngineInitializing });
      return false;
    }
    // The last load failed: this intake tries once more.
    dispatch({ type: 'engineRetrying' });
    return startEngine();
  }

  async function pageTextOf(bytes: Uint8Array, password?: string) {
    const pdf = await services.pdfText();
    return pdf.pageText(bytes, password);
  }

  // One file's spans: the page's own, or for a file without text the desktop's OCR, which a
  // browser does not have. A file that needs a password (or another one) fails with
  // PasswordNeeded.
  async function spansOf(
    file: PdfFile,
    intake: number,
    password?: string,
  ): Promise<{ spans: PageSpan[]; ocrEngine: string | null; hiddenPieces: number }> {
    let spans: PageSpan[];
    let hiddenPieces: number;
    try {
      ({ spans, hiddenPieces } = await pageTextOf(file.bytes, password));
    } catch (error) {
      const problem = pdfPasswordProblem(error);
      throw problem ? new PasswordNeeded(file.name, problem) : error;
    }
    if (spans.length > 0) return { spans, ocrEngine: null, hiddenPieces };
    const native = desktop();
    if (!native) throw new Error(texts.noTextGlyphs(file.name));
    if (getState().intake === intake) {
      dispatch({ type: 'loading', text: texts.imageOnlyScan(file.name) });
    }
    try {
      const extraction = await native.ocrPdfSpans(base64Of(file.bytes), tesseractPath(), password);
      return { spans: extraction.spans, ocrEngine: extraction.engine, hiddenPieces };
    } catch (error) {
      const problem = nativePasswordProblem(error);
      throw problem ? new PasswordNeeded(file.name, problem) : error;
    }
  }

  // The reading that waits for a password: it runs again with the password the user gives.
  // Only the latest intake's counts; the passwords given so far live in it alone, until that
  // reading ends or another takes its place.
  let awaitingPassword: { intake: number; retry(password: string): Promise<void> } | null = null;

  function askForPassword(
    intake: number,
    needed: PasswordNeeded,
    retry: (password: string) => Promise<void>,
  ): void {
    if (getState().intake !== intake) return;
    awaitingPassword = { intake, retry };
    dispatch({
      type: 'passwordRequested',
      intake,
      fileName: needed.fileName,
      incorrect: needed.problem === 'incorrect',
    });
  }

  // The password typed into the field: the waiting reading goes on with it. An empty one is
  // no answer.
  async function submitPassword(password: string): Promise<void> {
    const pending = awaitingPassword;
    const { passwordRequest, intake } = getState();
    if (!pending || !passwordRequest || pending.intake !== intake || password === '') return;
    awaitingPassword = null;
    dispatch({ type: 'passwordSubmitted', loading: texts.readingWithPassword(passwordRequest.fileName) });
    await pending.retry(password);
  }

  function cancelPassword(): void {
    awaitingPassword = null;
    dispatch({ type: 'passwordCancelled' });
  }

  // One file's statement as JSON text, read from its spans with the user's choices: the desktop
  // parses natively what the page read, a browser in the in-page engine.
  async function statementOfSpans(
    held: Extract<HeldReading, { kind: 'spans' }>,
    choices: ReadingChoices,
  ): Promise<{ json: string; engineLabel: string | null }> {
    const ocrLabel = held.ocrEngine === null ? null : texts.ocrLabel(held.ocrEngine);
    const native = desktop();
    if (!native) {
      const spansJson = JSON.stringify(held.spans);
      const reading = anyChoice(choices)
        ? await engine.readStatementSpans(spansJson, held.fileName, JSON.stringify(chosenMembers(choices)))
        : await engine.readStatementSpans(spansJson, held.fileName);
      return {
        json: withHiddenTextWarning(reading.statement, held.hiddenPieces),
        engineLabel: reading.careful ? texts.kCarefulLabel : ocrLabel,
      };
    }
    const reply = await native.parseAndReconcile({
      spans: held.spans,
      filePath: null,
      fileName: held.fileName,
      forceOcr: false,
      tesseractPath: null,
      ...chosenMembers(choices),
    });
    const careful = reply.extractionEngine === texts.kCarefulEngine;
    return {
      json: withHiddenTextWarning(JSON.stringify(reply.statement), held.hiddenPieces),
      engineLabel: careful ? texts.kCarefulLabel : ocrLabel,
    };
  }

  // The page's spans leave out text no reader can see; the statement says it was there, as the
  // desktop's own reading of a file does.
  function withHiddenTextWarning(json: string, hiddenPieces: number): string {
    if (hiddenPieces === 0) return json;
    const statement = JSON.parse(json) as StatementResult;
    statement.warnings.push(hiddenTextWarning(hiddenPieces));
    return JSON.stringify(statement);
  }

  // Starts an intake: every later result of an older intake is dropped from here on.
  function beginIntake(loading: string): number {
    dispatch({ type: 'intakeStarted', loading });
    return getState().intake;
  }

  // `passwords` holds, by file name, those the user gave for this intake's password-protected
  // files; a file that needs one it does not hold asks for it and the intake is read again.
  async function parseInto(
    intake: number,
    files: PdfFile[],
    passwords: ReadonlyMap<string, string> = new Map(),
  ): Promise<void> {
    const started = services.now();
    try {
      const statements: string[] = [];
      let engineLabel: string | null = null;
      let held: HeldReading | null = null;
      for (const file of files) {
        const spans = await spansOf(file, intake, passwords.get(file.name));
        held = { kind: 'spans', fileName: file.name, ...spans };
        const read = await statementOfSpans(held, kDetectAll);
        statements.push(read.json);
        engineLabel = read.engineLabel ?? engineLabel;
      }
      let result;
      if (statements.length === 1) {
        const statement = JSON.parse(statements[0]) as StatementResult;
        result = { statement, merged: false, continuityChecks: [], duplicateHints: [] };
      } else {
        const merge = JSON.parse(
          await engine.mergeStatementsJson(`[${statements.join(',')}]`),
        ) as MergeResult;
        result = {
          statement: merge.merged,
          merged: true,
          continuityChecks: merge.continuityChecks,
          duplicateHints: merge.duplicateHints,
        };
      }
      const parseDurationMs = Math.max(1, Math.round(services.now() - started));
      dispatch({
        type: 'intakeSucceeded',
        intake,
        result: {
          ...result,
          parseDurationMs,
          engineLabel,
          sources: Object.fromEntries(files.map((file) => [file.name, file.bytes])),
          // Read as… reads one file again; a merge is read again by dropping its files.
          held: files.length === 1 ? held : null,
        },
      });
    } catch (error) {
      if (error instanceof PasswordNeeded) {
        askForPassword(intake, error, (password) =>
          parseInto(intake, files, new Map(passwords).set(error.fileName, password)),
        );
        return;
      }
      dispatch({ type: 'intakeFailed', intake, error: texts.kParseFailedPrefix + messageOf(error) });
    }
  }

  // Open a PDF by path through the desktop's dialog; the desktop reads it (with OCR when asked).
  async function nativeOpen(forceOcr: boolean): Promise<void> {
    const native = desktop();
    if (!native) return;
    let path: string | null;
    try {
      path = await native.pickPdfFile();
    } catch (error) {
      dispatch({ type: 'error', text: texts.kNativeParseFailedPrefix + messageOf(error) });
      return;
    }
    if (!path) return;
    await openPath(native, path, lastPathSegment(path), forceOcr);
  }

  // The desktop reads the file at `path` (with OCR when asked, as the user chose when given
  // choices) and the statement replaces the one shown.
  async function openPath(
    native: NativeCommands,
    path: string,
    fileName: string,
    forceOcr: boolean,
    choices: ReadingChoices = kDetectAll,
  ): Promise<void> {
    const name = fileName || 'statement.pdf';
    let loadingText = forceOcr ? texts.nativeOcrRunning(name) : texts.nativeParsing(name);
    if (anyChoice(choices)) loadingText = texts.readingAgain(name);
    const intake = beginIntake(loadingText);
    await readPath(intake, native, path, name, forceOcr, choices);
  }

  // The desktop's reading of the file at `path` for the intake under way, with the password
  // the user gave when the file needs one.
  async function readPath(
    intake: number,
    native: NativeCommands,
    path: string,
    name: string,
    forceOcr: boolean,
    choices: ReadingChoices,
    password?: string,
  ): Promise<void> {
    try {
      const reply = await native.parseAndReconcile({
        spans: null,
        filePath: path,
        fileName: name,
        forceOcr,
        tesseractPath: tesseractPath(),
        ...chosenMembers(choices),
        ...(password === undefined ? {} : { password }),
      });
      const label = reply.usedOcr ? texts.ocrLabel : texts.nativeLabel;
      dispatch({
        type: 'intakeSucceeded',
        intake,
        result: {
          statement: reply.statement,
          merged: false,
          continuityChecks: [],
          duplicateHints: [],
          parseDurationMs: Math.max(1, reply.durationMs),
          engineLabel: label(reply.extractionEngine),
          sources: {},
          held: { kind: 'path', filePath: path, fileName: name, forceOcr },
          choices,
        },
      });
    } catch (error) {
      const problem = nativePasswordProblem(error);
      if (problem) {
        askForPassword(intake, new PasswordNeeded(name, problem), (given) =>
          readPath(intake, native, path, name, forceOcr, choices, given),
        );
        return;
      }
      dispatch({
        type: 'intakeFailed',
        intake,
        error: texts.kNativeParseFailedPrefix + messageOf(error),
      });
    }
  }

  const parsingText = (files: PdfFile[]) =>
    files.length === 1 ? texts.parsingOne(files[0].name) : texts.parsingMany(files.length);

  async function parseFiles(files: PdfFile[]): Promise<void> {
    if (!(await engineForIntake())) return;
    if (files.length === 0) return;
    await parseInto(beginIntake(parsingText(files)), files);
  }

  async function intakeFiles(files: readonly File[]): Promise<void> {
    const pdfs = files.filter(isPdfFile);
    if (pdfs.length === 0) {
      dispatch({ type: 'error', text: texts.kNoPdfFiles });
      return;
    }
    let read: PdfFile[];
    try {
      read = await Promise.all(
        pdfs.map(async (file) => ({
          name: file.name,
          bytes: new Uint8Array(await file.arrayBuffer()),
        })),
      );
    } catch (error) {
      dispatch({ type: 'error', text: texts.kParseFailedPrefix + messageOf(error) });
      return;
    }
    await parseFiles(read);
  }

  // The sample's intake starts before its files are fetched, so that a file dropped or a
  // Clear pressed meanwhile wins over the sample.
  async function loadSample(sample: Sample): Promise<void> {
    if (!(await engineForIntake())) return;
    const intake = beginIntake(texts.loadingSample(sample.title));
    const files: PdfFile[] = [];
    try {
      for (const name of sample.files) {
        const path = `./samples/${name}`;
        const { status, bytes } = await services.fetchBytes(path);
        if (!bytes) throw new Error(texts.sampleHttpFailure(path, status));
        files.push({ name, bytes });
      }
    } catch (error) {
      dispatch({ type: 'intakeFailed', intake, error: texts.sampleFailed(messageOf(error)) });
      return;
    }
    if (getState().intake !== intake) return;
    dispatch({ type: 'loading', text: parsingText(files) });
    await parseInto(intake, files);
  }

  // Read as…: the file of the statement on screen read again with the choices of the form, as
  // it was read the first time (its spans, or the desktop's reading of its path). The new
  // reading is a new intake: it replaces the statement, edits and all.
  async function readAgain(): Promise<void> {
    const { held, readAs, sources } = getState();
    if (!held) return;
    if (held.kind === 'path') {
      const native = desktop();
      if (native) await openPath(native, held.filePath, held.fileName, held.forceOcr, readAs);
      return;
    }
    if (!desktop() && !(await engineForIntake())) return;
    const intake = beginIntake(texts.readingAgain(held.fileName));
    const started = services.now();
    try {
      const read = await statementOfSpans(held, readAs);
      dispatch({
        type: 'intakeSucceeded',
        intake,
        result: {
          statement: JSON.parse(read.json) as StatementResult,
          merged: false,
          continuityChecks: [],
          duplicateHints: [],
          parseDurationMs: Math.max(1, Math.round(services.now() - started)),
          engineLabel: read.engineLabel,
          sources,
          held,
          choices: readAs,
        },
      });
    } catch (error) {
      dispatch({ type: 'intakeFailed', intake, error: texts.kParseFailedPrefix + messageOf(error) });
    }
  }

  async function reconcile(statement: StatementResult, rowSaved = false): Promise<void> {
    dispatch({ type: 'statementEdited', statement, rowSaved });
    await reconcileShown();
  }

  // Re-reconciles the statement on screen; the answer is dropped if it changed meanwhile.
  async function reconcileShown(): Promise<void> {
    const { statement, revision } = getState();
    if (!statement) return;
    try {
      const json = await engine.reconcileStatementJson(JSON.stringify(statement));
      dispatch({ type: 'reconciled', revision, statement: JSON.parse(json) as StatementResult });
    } catch (error) {
      dispatch({
        type: 'reconcileFailed',
        revision,
        error: texts.kReconcileFailedPrefix + messageOf(error),
      });
    }
  }

  // Undo and redo restore the statement of a step and reconcile it again.
  function stepHistory(back: boolean): Promise<void> | undefined {
    const { revision } = getState();
    dispatch({ type: 'historyStep', back });
    if (getState().revision !== revision) return reconcileShown();
  }

  function saveRowEdit(): Promise<void> | undefined {
    const { statement, rowEdit } = getState();
    if (!statement || !rowEdit) return;
    const outcome = applyRowEdit(statement, rowEdit);
    if ('error' in outcome) {
      dispatch({ type: 'rowEditRefused', message: outcome.error });
      return;
    }
    return reconcile(outcome.statement, true);
  }

  function flipRow(rowIndex: number): Promise<void> | undefined {
    const { statement } = getState();
    if (!statement || !statement.transactions[rowIndex]) return;
    return reconcile(flipSign(statement, rowIndex));
  }

  // Enter and leaving the field commit; Escape does not.
  function closeBalanceEdit(commit: boolean): Promise<void> | undefined {
    const { statement, balanceEdit } = getState();
    if (!balanceEdit) return;
    dispatch({ type: 'balanceEditClosed' });
    if (!commit || !statement) return;
    const next = applyBalanceEdit(statement, balanceEdit);
    if (next) return reconcile(next);
  }

  // Desktop mode with direct disk save: a save dialog, then the desktop writes the file.
  async function saveToDisk(
    native: NativeCommands,
    statement: StatementResult,
    format: ExportFormat,
  ): Promise<ExportReceipt | null> {
    const { name, extension } = suggestedSaveName(statement.metadata.fileName, format);
    const path = await native.pickSavePath(name, extension);
    if (!path) return null;
    const reply = await native.saveExport(JSON.stringify(statement), format, path);
    return {
      // The file the user saved, which need not carry the writer's suggested name.
      filename: lastPathSegment(reply.outputPath),
      exportedCount: reply.exportedCount,
      totalCount: reply.totalCount,
      byteSize: reply.byteSize,
      preview: texts.savedTo(reply.outputPath, reply.sha256),
    };
  }

  // A statement that does not reconcile is exported only after the user's yes (answerExport),
  // asked once per revision.
  async function exportAs(format: ExportFormat): Promise<void> {
    const state = getState();
    if (!canExport(state) || !state.statement) return;
    if (exportNeedsConfirmation(state)) {
      dispatch({ type: 'exportConfirmAsked', format });
      return;
    }
    const { revision, statement } = state;
    const native = state.directDiskSave ? desktop() : null;
    dispatch({ type: 'exportStarted', format });
    if (native) {
      try {
        const receipt = await saveToDisk(native, statement, format);
        if (receipt) dispatch({ type: 'exported', revision, receipt });
        else dispatch({ type: 'exportCancelled' });
      } catch (error) {
        dispatch({ type: 'exportFailed', error: texts.kNativeExportFailedPrefix + messageOf(error) });
      }
      return;
    }
    const json = JSON.stringify(statement);
    try {
      let receipt: ExportReceipt;
      if (format === 'xlsx') {
        const workbook = await engine.exportStatementXlsx(json);
        services.download(workbook.bytes, workbook.filename, workbook.mimeType);
        receipt = {
          filename: workbook.filename,
          exportedCount: workbook.exportedCount,
          totalCount: workbook.totalCount,
          byteSize: workbook.bytes.length,
          preview: texts.kWorkbookPreview,
        };
      } else {
        const file = JSON.parse(await engine.exportStatementText(json, format)) as ExportResult;
        const bytes = new TextEncoder().encode(file.content);
        services.download(bytes, file.filename, file.mimeType);
        receipt = {
          filename: file.filename,
          exportedCount: file.exportedCount,
          totalCount: file.totalCount,
          byteSize: bytes.length,
          preview: previewLine(file.content),
        };
      }
      dispatch({ type: 'exported', revision, receipt });
    } catch (error) {
      dispatch({ type: 'exportFailed', error: texts.kExportFailedPrefix + messageOf(error) });
    }
  }

  // The user's answer to the question of exportAs: yes runs the export that waited.
  function answerExport(confirmed: boolean): Promise<void> | undefined {
    const { exportQuestion } = getState();
    if (exportQuestion === null) return;
    dispatch({ type: 'exportConfirmAnswered', confirmed });
    if (confirmed) return exportAs(exportQuestion);
  }

  return {
    undo: () => stepHistory(true),
    redo: () => stepHistory(false),
    startDesktop,
    nativeOpen,
    startEngine,
    parseFiles,
    intakeFiles,
    loadSample,
    saveRowEdit,
    flipRow,
    closeBalanceEdit,
    exportAs,
    answerExport,
    readAgain,
    submitPassword,
    cancelPassword,
    clear: () => dispatch({ type: 'cleared' }),
  };
}

export type Workbench = ReturnType<typeof createWorkbench>;
