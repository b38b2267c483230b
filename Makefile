# Quick start: `make run` and `make test`.  Both install what is missing.
.PHONY: all deps deps-legibility build run test test-plain test-sanitize test-release package bench legibility clean

BUILD ?= build
ASAN_BUILD ?= build-asan
RELEASE_BUILD ?= build-release
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Warnings are errors for make test (and so for CI); for `make package` only when asked.
WERROR ?= OFF
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
PACKAGES := g++ make cmake pkg-config libsdl2-dev libpng-dev libgtest-dev libgmock-dev \
            libbenchmark-dev libthai-dev xvfb xdotool xauth mount \
            dpkg-dev file lintian appstream desktop-file-utils
# Only `make legibility` needs these: the OCR engine, its Thai model and the anchor fonts.
LEGIBILITY_PACKAGES := python3 tesseract-ocr tesseract-ocr-tha pango1.0-tools \
            fonts-tlwg-loma-otf fonts-tlwg-typist-otf

all: build

# $(call install-missing,PACKAGE...)
define install-missing
	@missing=""; for p in $(1); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  $(SUDO) apt-get update && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y $$missing; \
	fi
endef

deps:
	$(call install-missing,$(PACKAGES))

deps-legibility:
	$(call install-missing,$(LEGIBILITY_PACKAGES))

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
	$(MAKE) test-sanitize
	$(MAKE) test-release

test-plain: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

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
	  -DCMAKE_EXE_LINKER_FLAGS="$$($(BUILDFLAGS) LDFLAGS)"
	cmake --build $(RELEASE_BUILD) -j $(JOBS)
	rm -f $(RELEASE_BUILD)/khosop_*.deb
	cd $(RELEASE_BUILD) && cpack
	lintian --fail-on error $(RELEASE_BUILD)/khosop_*.deb

bench: build
	$(BUILD)/khosop_bench

# How well the built-in font reads against free Thai fonts: a measurement, not a test.
legibility: build deps-legibility
	python3 tools/legibility/legibility.py --build $(BUILD)

clean:
	# A test stopped half-way may have left a folder without write permission.
	-chmod -R u+rwX $(BUILD) $(ASAN_BUILD) $(RELEASE_BUILD) 2>/dev/null
	rm -rf $(BUILD) $(ASAN_BUILD) $(RELEASE_BUILD)
