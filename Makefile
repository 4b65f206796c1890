# The README's commands. Each one installs what is missing first.
BUILD_DIR ?= build
BENCH_DIR ?= build-bench
WASM_DIR ?= $(BUILD_DIR)-wasm
# The page picks the engine up beside itself; other build folders keep theirs private.
WASM_OUT ?= $(if $(filter build,$(BUILD_DIR)),apps/web/public/engine,$(WASM_DIR)/engine)
JOBS ?= $(shell nproc)
# Extra build folders (make test BUILD_DIR=build-x) skip the WebAssembly build unless WASM=1.
WASM ?= $(if $(filter build,$(BUILD_DIR)),1,0)
# Debian's emcc runs its JavaScript tools with the distribution's Node.js modules.
EMSCRIPTEN_ENV = NODE_PATH=/usr/share/nodejs

.PHONY: all setup build native wasm web test run bench corpus samples format clean

all: build

setup:
	@scripts/setup.sh

# The desktop app embeds the built page, so the page is built before the native code.
build: setup $(if $(filter 1,$(WASM)),wasm web) native

native:
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# The engine for the page: statement-core compiled to WebAssembly with Emscripten.
wasm:
	@$(EMSCRIPTEN_ENV) emcmake cmake -S . -B $(WASM_DIR) -DCMAKE_BUILD_TYPE=Release \
	  -DTALLYVALE_WASM_OUTPUT=$(abspath $(WASM_OUT)) >/dev/null
	@$(EMSCRIPTEN_ENV) cmake --build $(WASM_DIR) -j $(JOBS)

# The Workbench page: apps/web/dist, with the engine from public/engine beside it.
web:
	@cd apps/web && npm run --silent build -- --logLevel warn

test: build
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)
	@cd apps/web && $(if $(filter 1,$(WASM)),TALLYVALE_ENGINE_DIR=$(abspath $(WASM_OUT))) \
	  TALLYVALE_CLI=$(abspath $(BUILD_DIR))/cli/tallyvale-cli npm run --silent test:unit
	@if [ "$(WASM)" = 1 ]; then \
	  cd apps/web && TALLYVALE_ENGINE_DIR=$(abspath $(WASM_OUT)) TALLYVALE_CLI=$(abspath $(BUILD_DIR))/cli/tallyvale-cli \
	  npm run --silent test:browser; fi
	@$(MAKE) --no-print-directory test-fuzz

# The workbench window when there is a display; without one, the command-line tool as before.
ifneq ($(DISPLAY)$(WAYLAND_DISPLAY),)
run: build
	@$(BUILD_DIR)/desktop/tallyvale
else
run: build
	@echo "run: no display to open the workbench window on (DISPLAY is not set); converting the bundled samples into ./out instead"
	@$(BUILD_DIR)/cli/tallyvale-cli convert apps/web/public/samples/*.pdf -o out || [ $$? -eq 3 ]
endif

bench: setup
	@cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DTALLYVALE_BENCH=ON >/dev/null
	@cmake --build $(BENCH_DIR) -j $(JOBS) --target statement-core-bench
	@$(BENCH_DIR)/bench/statement-core-bench
	@cmake --build $(BENCH_DIR) -j $(JOBS) --target watch-batch-bench
	@$(BENCH_DIR)/bench/watch-batch-bench
	@scripts/setup.sh --bench
	@cmake --build $(BENCH_DIR) -j $(JOBS) --target tallyvale-cli make-statement-pdf ocr-parallel-bench
	@/usr/bin/python3 bench/spans_peers.py $(BENCH_DIR)
	@cmake --build $(BENCH_DIR) -j $(JOBS) --target parse-spans-entry-timing
	@$(MAKE) --no-print-directory wasm WASM_DIR=$(BENCH_DIR)-wasm WASM_OUT=$(BENCH_DIR)-wasm/engine
	@node bench/wasm_vs_native.mjs $(BENCH_DIR) $(BENCH_DIR)-wasm/engine
	@$(MAKE) --no-print-directory wasm web
	@node bench/workbench_bench.mjs $(BENCH_DIR)/bench/make-statement-pdf
	@$(MAKE) --no-print-directory native
	@node bench/desktop_memory.mjs $(BUILD_DIR)/desktop/tallyvale $(BENCH_DIR)/bench/make-statement-pdf

# Real statements kept outside the repository (CORPUS=DIR): each PDF read with tallyvale-cli
# parse, its status, rows and, where an expected-output file sits beside it, whether the rows
# match; then a total.
corpus: native
	@if [ -z "$(CORPUS)" ]; then echo "corpus: name the folder of statements, make corpus CORPUS=DIR" >&2; exit 2; fi
	@/usr/bin/python3 scripts/corpus.py $(BUILD_DIR)/cli/tallyvale-cli "$(CORPUS)"

# The bundled sample statements, written again by their generator. scanned-chase-image.pdf is
# made once by tools/samplegen/make_scanned_sample.sh and kept as committed.
samples: setup
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target samplegen
	@$(BUILD_DIR)/tools/samplegen/samplegen apps/web/public/samples

format:
	@git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format -i

# The folders come from the command line (make clean BUILD_DIR=...): an empty one, the root,
# the home folder or one that holds this repository is refused rather than removed.
clean:
	@for dir in "$(BUILD_DIR)" "$(BENCH_DIR)" "$(BENCH_DIR)-wasm" "$(WASM_DIR)"; do \
	  full=$$(realpath -m -- "$$dir" 2>/dev/null); \
	  case "$$full" in \
	    ""|/|"$$HOME"|"$(CURDIR)"|"$(CURDIR)"/apps|"$(CURDIR)"/apps/*) \
	      echo "clean: refusing to remove '$$dir'" >&2; exit 2;; \
	  esac; \
	  case "$(CURDIR)/" in "$$full"/*) echo "clean: refusing to remove '$$dir'" >&2; exit 2;; esac; \
	done
	@rm -rf -- "$(BUILD_DIR)" "$(BENCH_DIR)" "$(BENCH_DIR)-wasm" "$(WASM_DIR)"

# --- Debian package ---
# make package: tallyvale_<version>_<arch>.deb in PACKAGE_DIR, from a Release build of its own
# with Debian's hardening flags. The page is built first, as for make build. Only what the
# package holds is built (packing builds nothing else), so the tools stay out of it.
PACKAGE_DIR ?= build-package
debian_flags = $(shell DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get $(1))

.PHONY: package
package: setup $(if $(filter 1,$(WASM)),wasm web)
	@cmake -S . -B $(PACKAGE_DIR) -DCMAKE_BUILD_TYPE=Release -DTALLYVALE_TESTS=OFF \
	  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
	  "-DCMAKE_C_FLAGS=$(call debian_flags,CFLAGS) $(call debian_flags,CPPFLAGS)" \
	  "-DCMAKE_CXX_FLAGS=$(call debian_flags,CXXFLAGS) $(call debian_flags,CPPFLAGS)" \
	  "-DCMAKE_EXE_LINKER_FLAGS=$(call debian_flags,LDFLAGS)" >/dev/null
	@cmake --build $(PACKAGE_DIR) -j $(JOBS) --target tallyvale tallyvale-cli package-files
	@cd $(PACKAGE_DIR) && cpack -G DEB >/dev/null
	@deb=$$(ls -t $(PACKAGE_DIR)/tallyvale_*.deb | head -n 1) && echo "package: $$deb; install it with apt-get install $$(realpath $$deb)"
# --- end of Debian package ---

# --- Fuzzing and sanitizers ---
# make fuzz: the libFuzzer targets of fuzz/, built with clang in FUZZ_DIR, each run for
# FUZZ_SECONDS over its corpus, then a table of executions per target. make test runs each one
# for a few seconds (test-fuzz). make test-sanitize builds and tests the native code with
# AddressSanitizer and UndefinedBehaviorSanitizer in ASAN_DIR.
FUZZ_DIR ?= build-fuzz
ASAN_DIR ?= build-asan
FUZZ_SECONDS ?= 600
# Any report fails the test that shows it; the leak suppressions name libraries only, with why.
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_init_order=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tools/sanitizers/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

.PHONY: fuzz fuzz-build test-fuzz test-sanitize

fuzz-build:
	@scripts/setup.sh --fuzz
	@cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DTALLYVALE_FUZZ=ON -DTALLYVALE_TESTS=OFF >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzzers

fuzz: fuzz-build
	@fuzz/run_fuzzers.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

test-fuzz: fuzz-build
	@ctest --test-dir $(FUZZ_DIR) --output-on-failure -j $(JOBS)

# The desktop app embeds the page: it is built first only when it is not there yet. The
# package tests check what make test packs; they run none of our code the sanitizers would see.
test-sanitize: setup $(if $(wildcard apps/web/dist/index.html),,wasm web)
	@scripts/setup.sh --fuzz
	@cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DTALLYVALE_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_DIR) -j $(JOBS)
	@$(SANITIZER_ENV) ctest --test-dir $(ASAN_DIR) --output-on-failure -j $(JOBS) -E '^package-'
# --- end of fuzzing and sanitizers ---
