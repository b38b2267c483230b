# Quick start: `make run` and `make test`.  Both install what is missing.
.PHONY: all deps deps-legibility build run test test-plain test-sanitize test-release package bench legibility clean \
        web-deps web run-web test-web figures-web figures-records format test-format test-tidy test-fuzz

BUILD ?= build
ASAN_BUILD ?= build-asan
RELEASE_BUILD ?= build-release
WEB_BUILD ?= build-web
FUZZ_BUILD ?= build-fuzz
# How long make test runs each fuzz target.
FUZZ_SECONDS ?= 5
WEB_PORT ?= 8000
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Warnings are errors for make test (and so for CI); for `make package` only when asked.
WERROR ?= OFF
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
# python3-numpy and python3-scipy: the results tests check the figures against them.
PACKAGES := g++ make cmake pkg-config libsdl2-dev libpng-dev libgtest-dev libgmock-dev \
            libbenchmark-dev libthai-dev libzip-dev libxml2-dev xvfb xdotool xauth mount x11-apps \
            dpkg-dev file lintian appstream desktop-file-utils \
            clang libclang-rt-14-dev clang-format clang-tidy \
            python3-numpy python3-scipy libzip-dev libxml2-dev
# Only `make legibility` needs these: the OCR engine, its Thai model and the anchor fonts.
LEGIBILITY_PACKAGES := python3 tesseract-ocr tesseract-ocr-tha pango1.0-tools \
            fonts-tlwg-loma-otf fonts-tlwg-typist-otf
# The browser build: Debian's emscripten (its node and binaryen too) and terser
# (node-terser), which minifies the pages' scripts; chromium for its tests, and
# nginx (its WebDAV module) serving the page and a results collection to them.
WEB_PACKAGES := emscripten binaryen node-terser chromium nginx
# Debian's emscripten finds its JavaScript modules here when node is not Debian's.
WEB_ENV := NODE_PATH=/usr/share/nodejs

all: build

# $(call install-missing,PACKAGE...)
define install-missing
	@missing=""; for p in $(1); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  $(SUDO) apt-get update && $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y $$missing; \
	fi
endef

deps:
	$(call install-missing,$(PACKAGES))

deps-legibility:
	$(call install-missing,$(LEGIBILITY_PACKAGES))

# npm is looked for as a command: a node from elsewhere brings its own.
web-deps:
	$(call install-missing,$(WEB_PACKAGES))
	@command -v npm >/dev/null 2>&1 || { echo "installing: npm"; \
	  $(SUDO) apt-get update && $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y npm; }

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# make run ARGS=3: the opening tune four times slower.
run: build
	cd $(BUILD)/demo && ../khosop $(ARGS)

test: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKHOSOP_WERROR=ON
	$(MAKE) test-plain
	$(MAKE) test-format
	$(MAKE) test-tidy
	$(MAKE) test-fuzz
	$(MAKE) test-web
	$(MAKE) test-sanitize
	$(MAKE) test-release

test-plain: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The C++ files clang-format keeps in shape (.clang-format): the .cpp and .h
# files of src/, platform/, tools/ and tests/ but the generated table of Unicode
# names; the glyph pictures of src/ui/glyph_designs.inc stay as drawn.  The
# layout is that of Debian 12's clang-format (14), the one CI runs.
FORMAT_FILES = $(shell find src platform tools tests -type f \( -name '*.cpp' -o -name '*.h' \) \
                 ! -path tools/tst/unicode_names.cpp | LC_ALL=C sort)

format: deps
	clang-format -i $(FORMAT_FILES)

test-format: deps
	clang-format --dry-run --Werror $(FORMAT_FILES)

# clang-tidy (.clang-tidy, and tests/.clang-tidy for the tests) over every file
# of the native build, $(JOBS) at once; fails on any finding.  Only the
# findings are shown, not clang-tidy's counts of what it left out.
test-tidy: build
	sed -n 's/^  "file": "\(.*\)"$$/\1/p' $(BUILD)/compile_commands.json | \
	  xargs -P $(JOBS) -n 1 sh -c 'out=$$(clang-tidy -p $(BUILD) --quiet --warnings-as-errors="*" \
	    --extra-arg=-Wno-unknown-warning-option "$$0" 2>&1); status=$$?; \
	    printf "%s\n" "$$out" | grep -v "^[0-9]* warnings\{0,1\} generated\.$$"; exit $$status'

# The libFuzzer targets of tests/fuzz, built with clang in $(FUZZ_BUILD) and
# each run for $(FUZZ_SECONDS) s from an empty corpus; a crash fails, and its
# input stays in $(FUZZ_BUILD)/fuzz-run/TARGET/crashes.
FUZZ_TARGETS = $(patsubst tests/fuzz/%.cpp,fuzz_%,$(wildcard tests/fuzz/*.cpp))

test-fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKHOSOP_FUZZ=ON -DKHOSOP_BENCHMARKS=OFF -DKHOSOP_WERROR=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(FUZZ_TARGETS)
	rm -rf $(FUZZ_BUILD)/fuzz-run
	JOBS=$(JOBS) FUZZ_WORK=$(abspath $(FUZZ_BUILD))/fuzz-run tests/fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) \
	  $(patsubst fuzz_%,%,$(FUZZ_TARGETS))

# The program in a browser: build-web/site/ (index.html and its files, and
# khosop.html in one file), made from the native build's demo directory.
$(WEB_BUILD)/CMakeCache.txt:
	$(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DKHOSOP_WERROR=ON \
	  -DKHOSOP_WEB_FILES=$(abspath $(BUILD))/demo -DCMAKE_CROSSCOMPILING_EMULATOR=$$(command -v node)

web: build web-deps $(WEB_BUILD)/CMakeCache.txt
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)

run-web: web
	@echo "khosop in the browser: http://127.0.0.1:$(WEB_PORT)/  (Ctrl-C stops the server)"
	cd $(WEB_BUILD)/site && python3 -m http.server --bind 127.0.0.1 $(WEB_PORT)

# puppeteer-core from npm drives the installed chromium; no browser is downloaded.
$(WEB_BUILD)/npm/node_modules/.package-lock.json: tests/web/package.json tests/web/package-lock.json
	mkdir -p $(WEB_BUILD)/npm
	cp tests/web/package.json tests/web/package-lock.json $(WEB_BUILD)/npm/
	cd $(WEB_BUILD)/npm && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund

WEB_RUN := KHOSOP_NATIVE_BUILD=$(abspath $(BUILD)) KHOSOP_WEB_SITE=$(abspath $(WEB_BUILD))/site \
           NODE_PATH=$(abspath $(WEB_BUILD))/npm/node_modules

# The browser tests run with a temporary folder of their own, which must be
# empty when they are done: what a test makes there, it removes.
test-web: web $(WEB_BUILD)/npm/node_modules/.package-lock.json
	@tmp=$$(mktemp -d -t khosop-test-web-XXXXXX) && status=0 && \
	  { TMPDIR=$$tmp $(WEB_RUN) node tests/web/web_test.js && \
	    TMPDIR=$$tmp $(WEB_RUN) node tests/web/records_test.js || status=$$?; } && \
	  left=$$(ls -A $$tmp) && rm -rf $$tmp && \
	  if [ -n "$$left" ]; then echo "test-web: the browser tests left in the temporary folder: $$left"; exit 1; fi && \
	  exit $$status

figures-web: web $(WEB_BUILD)/npm/node_modules/.package-lock.json
	$(WEB_RUN) node tests/web/figures.js
	$(WEB_RUN) node tests/web/word_breaks_figures.js
	$(WEB_RUN) node tests/web/records_figures.js

# What recording costs headless programs: one station, and rooms of 30 and 300.
figures-records: build
	tests/bench/records_figures.py --program $(BUILD)/khosop

test-sanitize: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKHOSOP_SANITIZE=ON -DKHOSOP_BENCHMARKS=OFF -DKHOSOP_WERROR=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# The Release build, its tests, and the package built from it and checked.
test-release:
	$(MAKE) package WERROR=ON
	cd $(RELEASE_BUILD) && ctest --output-on-failure -j $(JOBS)

# The Debian package, build-release/khosop_VERSION_ARCH.deb, checked by lintian; built
# with Debian's hardening flags (no -g: the package's programs are stripped).
BUILDFLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CFLAGS_MAINT_STRIP=-g DEB_CXXFLAGS_MAINT_STRIP=-g \
             dpkg-buildflags --get
package: deps
	cmake -S . -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
	  -DKHOSOP_BENCHMARKS=OFF -DKHOSOP_WERROR=$(WERROR) \
	  -DCMAKE_C_FLAGS="$$($(BUILDFLAGS) CPPFLAGS) $$($(BUILDFLAGS) CFLAGS)" \
	  -DCMAKE_CXX_FLAGS="$$($(BUILDFLAGS) CPPFLAGS) $$($(BUILDFLAGS) CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$($(BUILDFLAGS) LDFLAGS)" \
	  -DCMAKE_MODULE_LINKER_FLAGS="$$($(BUILDFLAGS) LDFLAGS)"
	cmake --build $(RELEASE_BUILD) -j $(JOBS)
	rm -f $(RELEASE_BUILD)/khosop_*.deb
	cd $(RELEASE_BUILD) && cpack
	lintian --fail-on error $(RELEASE_BUILD)/khosop_*.deb

# One table of figures, each against its reference in the same run (tests/bench/bench_table.py).
bench: build
	tests/bench/bench_table.py --bench $(BUILD)/khosop_bench --program $(BUILD)/khosop

# How well the built-in font reads against free Thai fonts: a measurement, not a test.
legibility: build deps-legibility
	python3 tools/legibility/legibility.py --build $(BUILD)

clean:
	# A test stopped half-way may have left a folder without write permission.
	-chmod -R u+rwX $(BUILD) $(ASAN_BUILD) $(RELEASE_BUILD) 2>/dev/null
	rm -rf $(BUILD) $(ASAN_BUILD) $(RELEASE_BUILD) $(WEB_BUILD) $(FUZZ_BUILD)
