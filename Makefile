# Ruvuvov1: `make run` and `make test` are all a newcomer needs.
# Each target installs what is missing (scripts/install-deps.sh), then builds.

BUILD       ?= build
WINDOWS     ?= build-windows
ASAN_BUILD  ?= build-asan
TSAN_BUILD  ?= build-tsan
FUZZ_BUILD  ?= build-fuzz
WEB         ?= build-web
PREFIX      ?= /usr/local
JOBS        ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 60
# Where users report problems, as a release names it: make dist CONTACT=https://…
CONTACT     ?=

CONTACT_OPTION = $(if $(CONTACT),-DRUVUVOV1_CONTACT=$(CONTACT))
CONFIGURE_LINUX = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(CONTACT_OPTION)
# Debian's Emscripten finds its JavaScript modules in Debian's node path.
EMSCRIPTEN_ENV = NODE_PATH=/usr/share/nodejs
CONFIGURE_WEB = $(EMSCRIPTEN_ENV) emcmake cmake -S . -B $(WEB) -DCMAKE_BUILD_TYPE=Release \
	-DRUVUVOV1_WEB_DEPS=$(CURDIR)/$(WEB)/deps/prefix -DRUVUVOV1_WINDOW=OFF -DRUVUVOV1_TESTS=OFF -DRUVUVOV1_BENCH=OFF \
	$(CONTACT_OPTION)
CONFIGURE_WINDOWS = cmake -S . -B $(WINDOWS) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-x86_64.cmake \
	-DRUVUVOV1_WINDOWS_DEPS=$(CURDIR)/$(WINDOWS)/deps/prefix -DCMAKE_BUILD_TYPE=Release \
	-DRUVUVOV1_WINDOW=OFF -DRUVUVOV1_BENCH=OFF $(CONTACT_OPTION)

.PHONY: all deps build run test test-unit test-sanitizers test-threads test-fuzz test-windows windows web test-web bench \
	fuzz install dist test-dist \
	screenshot clean

all: build

deps:
	@bash scripts/install-deps.sh

build: deps
	$(CONFIGURE_LINUX)
	cmake --build $(BUILD) -j $(JOBS)

# Starts the window beside copies of the examples; without a display,
# converts them with the command-line tool instead.
run: build
	@bash scripts/run-examples.sh $(BUILD)

test: test-unit test-sanitizers test-threads test-fuzz test-windows test-web test-dist

test-unit: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The core and its tests again, with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitizers: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DRUVUVOV1_WINDOW=OFF -DRUVUVOV1_BENCH=OFF \
	  -DRUVUVOV1_SANITIZE=address,undefined
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# The exports' tests with ThreadSanitizer: both exports work on several threads.
test-threads: deps
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRUVUVOV1_WINDOW=OFF -DRUVUVOV1_BENCH=OFF \
	  -DRUVUVOV1_SANITIZE=thread
	cmake --build $(TSAN_BUILD) -j $(JOBS)
	TSAN_OPTIONS=halt_on_error=1 ctest --test-dir $(TSAN_BUILD) --output-on-failure -j $(JOBS) \
	  -R 'WosExport|WosMatching|ExcelExport|SavedWorkbook|BadInput|Failures|ReadingInParts|EiExportReader'

$(FUZZ_BUILD)/bin/.built: deps
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DRUVUVOV1_WINDOW=OFF -DRUVUVOV1_TESTS=OFF -DRUVUVOV1_BENCH=OFF \
	  -DRUVUVOV1_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@touch $@

# Replays every corpus, then fuzzes each target for a few seconds.
test-fuzz: $(FUZZ_BUILD)/bin/.built
	bash tests/fuzz/run.sh $(FUZZ_BUILD)/bin 5

# Fuzzes each target for FUZZ_SECONDS; new inputs that crash are kept in the corpus.
fuzz: $(FUZZ_BUILD)/bin/.built
	bash tests/fuzz/run.sh $(FUZZ_BUILD)/bin $(FUZZ_SECONDS)

# The command-line tool and the core tests for Windows, cross-built with
# MinGW-w64 against ICU and libxlsxwriter built from Debian's sources.
windows: deps
	JOBS=$(JOBS) bash scripts/build-windows-deps.sh $(CURDIR)/$(WINDOWS)/deps
	$(CONFIGURE_WINDOWS)
	cmake --build $(WINDOWS) -j $(JOBS)

# Runs them under Wine and compares their outputs with the Linux build's.
test-windows: windows build
	bash scripts/test-windows.sh $(CURDIR)/$(WINDOWS) $(CURDIR)/$(BUILD)

# The web page, Ruvuvov1.html: the core compiled to WebAssembly with Debian's
# Emscripten against ICU, libxlsxwriter, expat and zlib built from Debian's sources.
web: deps
	JOBS=$(JOBS) bash scripts/build-web-deps.sh $(CURDIR)/$(WEB)/deps
	$(CONFIGURE_WEB)
	$(EMSCRIPTEN_ENV) cmake --build $(WEB) -j $(JOBS)

# The page in headless Chromium and in WebKit, to the Linux build's bytes.
test-web: web build
	bash scripts/test-web.sh $(CURDIR)/$(WEB) $(CURDIR)/$(BUILD)

# The downloads in dist/: the web page, the Windows zip and the Debian package. Only the
# programs are built, their output kept in dist-build.log and shown where a step fails.
DIST_LOG = $(CURDIR)/$(BUILD)/dist-build.log
dist: deps
	@JOBS=$(JOBS) bash scripts/build-windows-deps.sh $(CURDIR)/$(WINDOWS)/deps
	@JOBS=$(JOBS) bash scripts/build-web-deps.sh $(CURDIR)/$(WEB)/deps
	@echo "== building the programs for Windows and for Debian"
	@mkdir -p $(BUILD) && : >$(DIST_LOG)
	@{ $(CONFIGURE_WINDOWS) && cmake --build $(WINDOWS) -j $(JOBS) --target Ruvuvov1 ruvuvov1-convert && \
	   $(CONFIGURE_LINUX) && cmake --build $(BUILD) -j $(JOBS) --target Ruvuvov1 ruvuvov1-convert ruvuvov1_packaged && \
	   $(CONFIGURE_WEB) && $(EMSCRIPTEN_ENV) cmake --build $(WEB) -j $(JOBS); \
	 } >>$(DIST_LOG) 2>&1 || { tail -n 60 $(DIST_LOG); exit 1; }
	@echo "== packing dist/"
	@bash scripts/make-dist.sh $(CURDIR)/$(BUILD) $(CURDIR)/$(WINDOWS) $(CURDIR)/$(WEB)

# Unpacks the zip into a folder with a Chinese name and converts the examples
# with its tool under Wine, to the Linux bytes; lists the Debian package.
test-dist: dist
	@bash scripts/test-dist.sh $(CURDIR)/dist $(CURDIR)/$(BUILD) $(CURDIR)/$(WINDOWS)

# Then how soon the window answers Cancel and its close box during a long
# export. Where Wine is installed, also the Windows tool beside the Linux one
# on the same 20,000 records, on one core and on all, Wine's start-up subtracted;
# then the web page in headless Chromium beside the tool on one core.
bench: build
	$(BUILD)/bin/ruvuvov1-bench
	bash bench/judge-instructions.sh $(BUILD)
	QT_QPA_PLATFORM=offscreen $(BUILD)/bin/ruvuvov1-window-bench
	if command -v wine >/dev/null; then $(MAKE) windows && bash bench/windows-beside-linux.sh $(BUILD) $(WINDOWS); fi
	$(MAKE) web && bash bench/page-bench.sh $(WEB) $(BUILD)

install: build
	cmake --install $(BUILD)

# Remakes docs/window.png, docs/window-export.png (a long export with its
# progress dialog over the window) and docs/chooser-zh.png (the folder chooser
# under a Chinese locale) from the window's own tests.
screenshot: build
	QT_QPA_PLATFORM=offscreen RUVUVOV1_SCREENSHOT=$(CURDIR)/docs/window.png \
	  RUVUVOV1_PROGRESS_SCREENSHOT=$(CURDIR)/docs/window-export.png \
	  RUVUVOV1_CHOOSER_SCREENSHOT=$(CURDIR)/docs/chooser-zh.png \
	  $(BUILD)/bin/window_tests screenshot aLongExportShowsProgressAndCancelLeavesTheEarlierOutput speaksTheUsersLanguage

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD) $(WINDOWS)
