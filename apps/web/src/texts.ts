// Every text the Workbench shows in its own words, in one place. Texts with placeholders are
// functions so that a caller cannot forget a part.

export const kPageTitle = 'Tallyvale — 100% Offline Bank Statement Reconciliation Workbench';

export const kBrandMark = 'TV';
export const kBrandTitle = 'Tallyvale';
export const kBrandSubtitle = 'Offline Ledger Workbench';
export const kEngineLoading = 'Loading WASM…';
export const outboundTraffic = (bytes: number) => `Outbound Network Traffic: ${bytes} B`;
export const kOnlineHint = 'Turn off Wi-Fi to verify 100% local processing';
export const kOfflineVerified = 'OFFLINE VERIFIED · Wi-Fi Off, 100% Local WASM';

export const kDismiss = 'Dismiss';

export const kIntakeHeading = 'Reconcile Bank PDFs to Accounting Formats — 100% Locally';
export const kIntakeSentence =
  'Every byte is extracted and verified inside the in-page WebAssembly engine: zero uploads, ' +
  'zero cloud OCR, exact integer-cent math.';
export const kSelectPdfs = 'Select PDF Statement(s)';
export const kDropTitle =
  'Drop one or multiple PDF bank statements here, or press Enter to browse';
export const kDropSubtitle =
  'Supports Chase, Bank of America, Wells Fargo, Mercury, Stripe, Wise, Amex, and Universal ' +
  'Adaptive layouts · Multi-month batch merge supported';
export const kSamplesHeading = 'Instant Local Samples (Bundled Vector PDFs · Parses in <0.2s)';

export const kNoPdfFiles = 'Please select one or more .pdf bank statement files.';
export const kEngineInitializing = 'WASM engine is still initializing — please retry in a moment.';
export const engineLoadFailed = (reason: string) =>
  `The in-page WebAssembly engine failed to load: ${reason}`;
export const parsingOne = (name: string) =>
  `Parsing ${name} locally in the in-page WebAssembly engine…`;
export const parsingMany = (count: number) => `Parsing & merging ${count} PDF statements locally…`;
export const noTextGlyphs = (name: string) =>
  `${name} contains 0 text glyphs (image-only scanned PDF). Use the Tallyvale Desktop App for ` +
  '100% offline on-device OCR.';
export const kParseFailedPrefix = 'Could not parse PDF locally: ';
export const loadingSample = (title: string) => `Loading bundled local sample: ${title}…`;
export const sampleHttpFailure = (path: string, status: number) =>
  `Sample ${path} failed to load (HTTP ${status})`;
export const sampleFailed = (message: string) =>
  `Unable to load sample PDF (${message}). If offline, drag-and-drop a local PDF file directly.`;

export const kOpenOrMerge = 'Open / Merge PDFs…';
export const kChaseShortcut = 'Chase 44-row';
export const kTamperedShortcut = '$42.50 Discrepancy';
export const kClear = 'Clear';

export const kReconciledBadge = 'RECONCILED · $0.00';
export const kDiscrepancyBadge = 'DISCREPANCY · ';
export const kDiscrepancyStatus = 'DISCREPANCY ';
export const kBalancesNeeded = 'BALANCES NEEDED';
// The balances agree, yet the engine did not reconcile the statement; its status says why.
export const kNeedsReviewBadge = 'NEEDS REVIEW';
export const jumpToRow = (row: number, page: number) => `Jump to Row #${row} (Page ${page})`;
export const filterDiscrepancies = (count: number) => `Filter Discrepancies (${count})`;
export const kBeginningBalance = 'Beginning Balance';
export const kTotalCredits = '+ Total Credits';
export const kTotalDebits = '− Total Debits';
export const kComputedEnding = '= Computed Ending';
export const kStatementEnding = 'Statement Ending';
export const kVariance = 'Variance';
export const kEditMark = '✎';
export const kEditMarkTip = 'Click value to adjust';
export const kEditBeginningTip = 'Click to edit Beginning Balance';
export const kEditEndingTip = 'Click to edit Statement Ending Balance';
export const kContinuous = 'Continuous ($0.00 gap)';
export const kGap = 'Gap ';
export const duplicateWarning = (count: number) =>
  `⚠ ${count} potential overlapping duplicate transaction(s) across files`;

export const kExportButtons = [
  { format: 'qbo', label: 'Export QuickBooks (.qbo)' },
  { format: 'iif', label: 'QB Desktop (.iif)' },
  { format: 'xero', label: 'Xero (.csv)' },
  { format: 'xlsx', label: 'Audit Excel (.xlsx)' },
  { format: 'csv', label: 'Standard (.csv)' },
] as const;
export const rowsReady = (count: number) =>
  `${count} ${count === 1 ? 'row' : 'rows'} ready for export`;
export const kDatasetComplete = ' — Complete dataset exported locally.';
// A statement that does not reconcile can still be exported, once the user says so.
export const notReconciledNote = (count: number, variance: string) =>
  `Not reconciled: ${count} ${count === 1 ? 'row' : 'rows'}, variance ${variance}`;
export const notReconciledStatusNote = (count: number, badge: string) =>
  `Not reconciled: ${count} ${count === 1 ? 'row' : 'rows'} (${badge})`;
export const exportedWithVariance = (variance: string) =>
  ` — exported with a variance of ${variance}.`;
export const exportedUnreconciled = (badge: string) => ` — exported unreconciled (${badge}).`;
export const kExportConfirmTitle = 'Export an unreconciled statement?';
export const exportAnywayQuestion = (badge: string) =>
  `This statement does not reconcile (${badge}). Export anyway?`;
export const kExportConfirmHint =
  'You will not be asked again for this statement until it changes.';
export const kExportAnyway = 'Export anyway';
export const kNothingToExport =
  'Nothing to export: no transaction rows were read from this statement.';
export const kNothingToExportEmptyPeriod =
  'Nothing to export: the statement lists no transactions for its period.';
export const kWorkbookPreview = '2 worksheets (Transactions + live-formula Reconciliation)';
export const kExportFailedPrefix = 'Export failed: ';

export const kLedgerHint = 'Double-click any cell to edit & live-reconcile';
export const kSearchPlaceholder = 'Search payee, memo, check#, FITID…';
export const kNoMatchingRows = 'No transactions match the current filter.';
export const kColumns = {
  index: '#',
  date: 'Date',
  description: 'Description & Audit Metadata',
  type: 'Type',
  amount: 'Amount',
  running: 'Running Bal.',
  edit: 'Edit',
} as const;
export const kEdit = 'Edit';
export const kSave = 'Save';
export const kCancel = 'Cancel';
export const kEditedTag = 'Edited';
export const kFlipTip = 'Click to flip Credit / Debit sign';
export const kInvalidAmount = 'Enter a valid amount like -162.50 or 500.00';
export const kInvalidDate = 'Date must be YYYY-MM-DD';
export const kEmptyDescription = 'Description cannot be empty';
export const kReconcileFailedPrefix = 'Could not re-reconcile the statement: ';

// Desktop mode.
export const kDesktopBadge = 'DESKTOP NATIVE';
export const desktopPlatform = (os: string, arch: string, ocrEngine: string) =>
  `${os}/${arch} · OCR: ${ocrEngine}`;
export const kOpenNative = 'Open Disk PDF (Native)';
export const kOpenOcr = 'Offline OCR Scanned PDF…';
export const kOpenOcrTip =
  'Force 100% local on-device OCR on scanned image-only bank statements';
export const kDirectDiskSave = 'Direct Disk Save';
export const kWatchFolderToggle = 'Watch Folder';
export const kWatchFolderActive = 'Watch Folder: ACTIVE';
export const nativeOcrRunning = (name: string) => `Running 100% offline local OCR on ${name}…`;
export const nativeParsing = (name: string) =>
  `Parsing ${name} with the native desktop engine…`;
export const imageOnlyScan = (name: string) =>
  `Image-only scan detected (${name}) · Running 100% offline local OCR…`;
export const ocrLabel = (engine: string) => `Offline OCR (${engine})`;
export const nativeLabel = (engine: string) => `Native (${engine})`;
// The engine's second, careful reading of a layout its standard rules do not reconcile.
export const kCarefulEngine = 'pdf_text_layout';
export const kCarefulLabel = `Careful layout reading (${kCarefulEngine})`;
export const kNativeParseFailedPrefix = 'Native desktop PDF parse failed: ';
export const kNativeExportFailedPrefix = 'Native disk export failed: ';
export const savedTo = (outputPath: string, sha256: string) =>
  `Saved to ${outputPath} · SHA-256 ${sha256.slice(0, 12)}…`;

// Edit history.
export const kUndo = 'Undo';
export const kRedo = 'Redo';
export const kUndoTip = 'Undo the last edit (Ctrl+Z)';
export const kRedoTip = 'Redo the edit undone last (Ctrl+Shift+Z)';

// Source view.
export const kSourceHeading = 'Source PDF';
export const sourceCaption = (file: string, page: number, row: number) =>
  `Row #${row} · ${file} · page ${page}`;
export const kSourceNotHeld =
  'This statement was read by the desktop from its file on disk, so the page holds no copy to ' +
  'show. Drop or choose the PDF to see its pages here.';
export const kSourceLineNotFound = "The row's line could not be found on this page.";
export const balanceSourceCaption = (label: string, file: string, page: number) =>
  `${label} · ${file} · page ${page}`;
export const derivedSourceCaption = (label: string, file: string) => `${label} · ${file}`;
export const derivedFrom = (how: string) => `Derived: ${how}`;
export const kDerivedFromNothing = 'The figures it was derived from were not recorded.';
export const sourcePageLabel = (page: number) => `Page ${page}`;
export const kBalanceTypedIn = 'This balance was typed in: it has no printed source.';
export const balanceSourceButton = (page: number) => `Printed p.${page}`;
export const kBalanceSourceTip = 'Show where this balance was printed';
export const kDerivedSourceButton = 'Derived';
export const kDerivedSourceTip = 'Show how this balance was derived';
export const kSourceFailedPrefix = 'The page could not be drawn: ';
export const kSourceLocked =
  'This PDF is password-protected, and its password is not kept after reading: its pages are ' +
  'not drawn here.';
export const kCloseSource = 'Close';

// Read as…: a statement that needs review is read again as the user says.
export const kReadAs = 'Read as…';
export const kReadAsTip =
  'Say how to read this file when detection guessed wrong: its dates and amounts, its type, its bank';
export const kReadAsLocale = 'Dates & amounts';
export const kReadAsStatementType = 'Statement type';
export const kReadAsProfile = 'Bank';
export const kDetect = 'Detect';
export const kReadAsLocales = [
  { id: 'us', label: 'US · 03/31/2026 · 1,234.56' },
  { id: 'day-first-dot', label: 'Day first · 31/03/2026 · 1,234.56' },
  { id: 'day-first-comma', label: 'Day first, decimal comma · 31.03.2026 · 1.234,56' },
  { id: 'india', label: 'India · 31/03/2026 · 1,23,456.78' },
] as const;
export const kReadAsStatementTypes = [
  { id: 'bank', label: 'Bank account' },
  { id: 'card', label: 'Credit card' },
] as const;
// The engine's bank profiles, by id, with its names for them.
export const kReadAsProfiles = [
  { id: 'chase', label: 'Chase Business / Banking' },
  { id: 'bank_of_america', label: 'Bank of America' },
  { id: 'wells_fargo', label: 'Wells Fargo' },
  { id: 'mercury', label: 'Mercury' },
  { id: 'stripe', label: 'Stripe Balance' },
  { id: 'wise', label: 'Wise Business' },
  { id: 'amex', label: 'American Express' },
  { id: 'universal_adaptive', label: 'Universal Adaptive' },
] as const;
export const kReadAgain = 'Read again';
export const kReadAgainLosesEdits =
  'Reading again replaces the statement on screen: your edits to it are lost.';
export const readingAgain = (name: string) => `Reading ${name} again as chosen…`;
// The warning the engine gives a statement read with choices; the page shows it.
export const kChosenReadingPrefix = 'Read as chosen: ';

// Password-protected PDFs.
// The reasons the desktop's acquisition gives at the end of its message; the page reacts to them.
export const kNativePasswordRequired = 'the file is password-protected and no password was given';
export const kNativePasswordIncorrect = 'the password given does not open the file';
export const passwordNeeded = (name: string) =>
  `${name} is password-protected. Enter its password to read it: the password is used for this ` +
  'reading only and is not kept.';
export const passwordLabel = (name: string) => `Password for ${name}`;
export const kPasswordIncorrect = 'That password does not open the file. Check it and try again.';
export const kOpenWithPassword = 'Open';
export const readingWithPassword = (name: string) => `Reading ${name} with its password…`;
