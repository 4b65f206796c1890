// Builds the Workbench into dist/: index.html with relative addresses, the page's script and
// style sheet, and beside them the engine (from public/engine), the samples (public/samples)
// and pdf.js's worker, character maps and standard fonts, so that the page never loads
// anything from another origin.
import { cpSync, existsSync, readdirSync, rmSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

import react from '@vitejs/plugin-react';
import { defineConfig, type Plugin } from 'vite';

const here = (path: string) => fileURLToPath(new URL(path, import.meta.url));
const pdfjs = here('./node_modules/pdfjs-dist/');

function workbenchFiles(): Plugin {
  return {
    name: 'tallyvale-workbench-files',
    apply: 'build',
    buildStart() {
      if (!existsSync(here('./public/engine/statement-core.wasm'))) {
        this.error(
          'The WebAssembly engine is missing from apps/web/public/engine: build it first ' +
            '(make wasm, or make build).',
        );
      }
    },
    writeBundle(options) {
      const out = options.dir ?? here('./dist');
      cpSync(`${pdfjs}legacy/build/pdf.worker.min.mjs`, `${out}/pdfjs/pdf.worker.min.mjs`);
      cpSync(`${pdfjs}cmaps`, `${out}/pdfjs/cmaps`, { recursive: true });
      cpSync(`${pdfjs}standard_fonts`, `${out}/pdfjs/standard_fonts`, { recursive: true });
      // Repository files such as samples/.gitattributes are no part of the page.
      for (const entry of readdirSync(out, { recursive: true, withFileTypes: true })) {
        if (entry.name.startsWith('.')) rmSync(`${entry.parentPath}/${entry.name}`, { recursive: true });
      }
    },
  };
}

export default defineConfig({
  base: './',
  plugins: [react(), workbenchFiles()],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    target: 'es2022',
    // pdf.js is one large module; the page loads it once from the app's own origin.
    chunkSizeWarningLimit: 1200,
  },
});
