# Quick start: `make run` and `make test`.  Both install what is missing.
.PHONY: all deps deps-legibility build run test test-plain test-sanitize bench legibility clean

BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
PACKAGES := g++ make cmake pkg-config libsdl2-dev libpng-dev libgtest-dev libgmock-dev \
            libbenchmark-dev xvfb xdotool xauth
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

run: build
	cd $(BUILD)/demo && ../khosop

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) test-sanitize

test-sanitize: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKHOSOP_SANITIZE=ON -DKHOSOP_BENCHMARKS=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

bench: build
	$(BUILD)/khosop_bench

# How well the built-in font reads against free Thai fonts: a measurement, not a test.
legibility: build deps-legibility
	python3 tools/legibility/legibility.py --build $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
