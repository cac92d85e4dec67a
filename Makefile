# Thin wrapper over CMake and CTest.
BUILD      ?= build
ASAN_BUILD ?= build-asan
BENCH_BUILD ?= build-bench
FUZZ_BUILD ?= build-fuzz
TOOLS_BUILD ?= build-tools
JOBS       ?= $(shell nproc)
FUZZ_SECONDS ?= 120
CMAKE      := cmake -G Ninja -Wno-dev
# The clang-format that scripts/install-deps installs.
CLANG_FORMAT ?= $(shell command -v clang-format-14 || command -v clang-format)
FORMAT_DIRS := src tests bench fuzz tools
# The tests run in a shuffled order; the seed is printed, and SEED=<n>
# (1 to 99999) repeats an order.
ifndef SEED
SEED       := $(shell expr $$(date +%s) % 99999 + 1)
endif
TEST_ENV   := GTEST_SHUFFLE=1 GTEST_RANDOM_SEED=$(SEED)
# Leaks fail the sanitizer run; the suppressions cover only the font
# libraries' own caches.
ASAN_ENV   := ASAN_OPTIONS=detect_leaks=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1

.PHONY: all build run test test-fast test-locales test-asan format-check format bench fuzz fuzz-smoke tools install clean

all: build

# The tools (the widget gallery) stay out of this build, which the tests use:
# `make tools` builds them in their own folder. The benchmarks are built here
# too: the tests run each of them once on small inputs (the figures come from
# `make bench`, in a release build of their own).
$(BUILD)/build.ninja:
	$(CMAKE) -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANE_TOOLS=OFF -DORVANE_BENCH=ON

build: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# Builds the program only (the tests and benchmarks of the same build folder
# are built by `make test`), then starts it.
run: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target orvane
	./$(BUILD)/orvane

# The full suite: the format check, a normal build and its tests (with one
# small run of every benchmark), the same tests under other locales, the
# suite under ASan and UBSan, then a few seconds of every fuzz target.
test: format-check test-fast test-locales test-asan fuzz-smoke

# scripts/run-ctest ends a failed run with the seed, the failed tests and the
# command that repeats them.
RUN_CTEST  := ./scripts/run-ctest

test-fast: build
	@echo "Test order seed: $(SEED)"
	$(RUN_CTEST) $(BUILD) "$(TEST_ENV)" --output-on-failure -j $(JOBS)

# The normal build's text suites again under a locale with a decimal comma
# and one whose "i" and "I" are not each other's case (scripts/install-deps
# generates both): the suites take their locale from the environment, as the
# program does. The suites labelled "text" (tests/CMakeLists.txt) are those
# whose code formats, parses or compares text and numbers; the locale
# end-to-end test tries both locales itself; the window suites, the other
# end-to-end cases, the benchmark smoke runs and the install checks run once.
TEST_LOCALES ?= de_DE.UTF-8 tr_TR.UTF-8
test-locales: build
	@for loc in $(TEST_LOCALES); do \
		echo "Tests under $$loc"; \
		$(RUN_CTEST) $(BUILD) "LANG=$$loc LC_ALL=$$loc $(TEST_ENV)" \
			--output-on-failure -j $(JOBS) -L '^text$$' || exit 1; \
	done

# The sanitizer build (clang, unoptimised) also holds the fuzz targets, so
# that the fuzz smoke run of `make test` needs no build of its own: the
# libraries carry libFuzzer's coverage instrumentation as well.
$(ASAN_BUILD)/build.ninja:
	CC=clang CXX=clang++ $(CMAKE) -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug \
		-DORVANE_SANITIZE=ON -DORVANE_FUZZ=ON -DORVANE_TOOLS=OFF

test-asan: $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	@echo "Test order seed: $(SEED)"
	$(RUN_CTEST) $(ASAN_BUILD) "$(TEST_ENV) $(ASAN_ENV)" --output-on-failure -j $(JOBS)

# Fails when a source file differs from what clang-format makes of it.
format-check:
	@test -n "$(CLANG_FORMAT)" || { echo "clang-format is missing: run scripts/install-deps"; exit 1; }
	@echo "Format check with $$($(CLANG_FORMAT) --version)"
	@find $(FORMAT_DIRS) -name '*.cpp' -o -name '*.h' | sort | \
		xargs $(CLANG_FORMAT) --dry-run --Werror

format:
	find $(FORMAT_DIRS) -name '*.cpp' -o -name '*.h' | xargs $(CLANG_FORMAT) -i

$(BENCH_BUILD)/build.ninja:
	$(CMAKE) -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DORVANE_TESTS=OFF -DORVANE_BENCH=ON \
		-DORVANE_TOOLS=OFF

# Runs every benchmark, also after one fails, and names the failed ones at
# the end.
bench: $(BENCH_BUILD)/build.ninja
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	@failed=""; \
	for b in $(BENCH_BUILD)/bench/bench_*; do \
		QT_QPA_PLATFORM=offscreen $$b || failed="$$failed $$(basename $$b)"; \
	done; \
	if [ -n "$$failed" ]; then echo "Benchmarks that failed:$$failed"; exit 1; fi

$(TOOLS_BUILD)/build.ninja:
	$(CMAKE) -S . -B $(TOOLS_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANE_TESTS=OFF \
		-DORVANE_TOOLS=ON

tools: $(TOOLS_BUILD)/build.ninja
	cmake --build $(TOOLS_BUILD) -j $(JOBS)

$(FUZZ_BUILD)/build.ninja:
	CC=clang CXX=clang++ $(CMAKE) -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DORVANE_TESTS=OFF -DORVANE_FUZZ=ON -DORVANE_TOOLS=OFF

# Runs every fuzz target for FUZZ_SECONDS seconds each (scripts/run-fuzzers:
# committed seeds and dictionaries, leak suppressions, every target run and
# the failed ones named at the end; corpora, crash inputs and logs stay in the
# fuzz build folder), in an optimised build of its own that builds only the
# fuzz targets and what they link. fuzz-smoke, part of `make test`, gives each
# target a few seconds from its seeds, in the sanitizer build, as many
# targets at a time as there are jobs (each run takes one core).
FUZZ_SMOKE_SECONDS ?= 5
fuzz: $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	./scripts/run-fuzzers $(FUZZ_BUILD) $(FUZZ_SECONDS)

fuzz-smoke: $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target fuzzers
	./scripts/run-fuzzers $(ASAN_BUILD) $(FUZZ_SMOKE_SECONDS) $(JOBS)

# Installs the program, its resources, its desktop entry, icons, metainfo
# and manual page under the CMake prefix (/usr/local unless configured
# otherwise); any failure stops it.
install: build
	cmake --install $(BUILD)

# ---- the Debian package ----
# Made with CPack from a release build of its own that builds the program
# only (no tests, benchmarks or tools), into
# $(PACKAGE_BUILD)/orvane_<version>_<arch>.deb.
PACKAGE_BUILD ?= build-package
.PHONY: package
$(PACKAGE_BUILD)/build.ninja:
	$(CMAKE) -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=Release -DORVANE_TESTS=OFF \
		-DORVANE_BENCH=OFF -DORVANE_TOOLS=OFF

package: $(PACKAGE_BUILD)/build.ninja
	cmake --build $(PACKAGE_BUILD) -j $(JOBS)
	cd $(PACKAGE_BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD) $(TOOLS_BUILD) $(PACKAGE_BUILD)
