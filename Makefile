# Wendeldag: set-up, build, run and test on Debian 12.
BUILD_DIR ?= build
# Extra configure options, e.g. CMAKE_OPTS=-DWENDELDAG_WERROR=ON as CI uses.
CMAKE_OPTS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

# Debian packages the project needs to build, test and look at itself.
PACKAGES := cmake ninja-build g++ make pkg-config \
	qt6-base-dev qt6-qpa-plugins libgl-dev fonts-liberation \
	libgtest-dev libgmock-dev googletest libbenchmark-dev python3
# Printing: PDF checks and a private print server for the print tests.
PACKAGES += poppler-utils cups-daemon cups-client printer-driver-cups-pdf
# Qt's own dialog texts ("Annuleren") in the user's language.
PACKAGES += qt6-translations-l10n
# The diary: SQLite, and its shell for looking into a diary file.
PACKAGES += libsqlite3-dev sqlite3
# The window under a real X server and window manager: its X calls and the tests that drive it.
PACKAGES += libxcb1-dev libxcb-xkb-dev xvfb openbox xdotool x11-xserver-utils x11-utils

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps build run test bench clean

all: build

deps:
	@if ! command -v apt-get >/dev/null 2>&1 || ! command -v dpkg-query >/dev/null 2>&1; then \
		echo "Dit systeem heeft geen apt: installeer zelf $(PACKAGES)"; exit 1; fi; \
	missing=""; \
	for p in $(PACKAGES); do \
		dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
		echo "Installeren:$$missing"; \
		$(SUDO) apt-get update -q && \
		DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y --no-install-recommends $$missing; \
	fi

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_OPTS)

build: deps $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/bin/wendeldag

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# Every benchmark, then one table in $(BUILD_DIR)/bench/results.md.
bench: build
	python3 tools/bench_table.py $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR)

# iCalendar export checks, packaging checks, the fuzzers.
PACKAGES += python3-icalendar libical-dev tzdata desktop-file-utils lintian librsvg2-bin bash-completion man-db groff-base appstream dpkg-dev clang libclang-rt-14-dev clang-format

.PHONY: package
# Debian package in $(BUILD_DIR), installable with: apt install ./$(BUILD_DIR)/wendeldag_*.deb
package: build
	cmake --build $(BUILD_DIR) --target package

# Whole test suite under AddressSanitizer + UndefinedBehaviorSanitizer, in build-asan.
ASAN_BUILD_DIR ?= build-asan
SANITIZE := -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
.PHONY: test-asan
test-asan: deps
	cmake -S . -B $(ASAN_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWENDELDAG_BENCH=OFF $(CMAKE_OPTS) \
		-DCMAKE_CXX_FLAGS="$(SANITIZE)" -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE)"
	cmake --build $(ASAN_BUILD_DIR) -j $(JOBS)
	cd $(ASAN_BUILD_DIR) && QT_QPA_PLATFORM=offscreen \
		ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1 \
		UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan.supp:print_suppressions=0 \
		ctest --output-on-failure -j $(JOBS)

# libFuzzer with clang, in build-fuzz: each target for FUZZ_SECONDS. A crash input lands in
# build-fuzz/crash-<target>-*; copy it to fuzz/regressions/<target>/ so the tests keep it.
FUZZ_BUILD_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := year_answer cli_args ical
.PHONY: fuzz
fuzz: deps
	cmake -S . -B $(FUZZ_BUILD_DIR) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DWENDELDAG_TESTS=OFF -DWENDELDAG_BENCH=OFF \
		-DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
	cmake --build $(FUZZ_BUILD_DIR) --target fuzzers -j $(JOBS)
	@for t in $(FUZZ_TARGETS); do \
		mkdir -p $(FUZZ_BUILD_DIR)/corpus/$$t; \
		echo "== fuzz_$$t, $(FUZZ_SECONDS) s"; \
		QT_QPA_PLATFORM=offscreen $(FUZZ_BUILD_DIR)/bin/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
			-artifact_prefix=$(FUZZ_BUILD_DIR)/crash-$$t- $(FUZZ_BUILD_DIR)/corpus/$$t fuzz/corpus/$$t || exit 1; \
	done

# The C and C++ layout in .clang-format: format applies it to every source in place,
# format-check (CI) fails on a source it would change.
FORMAT_SOURCES = git ls-files '*.cpp' '*.h' '*.c'
.PHONY: format format-check
format:
	$(FORMAT_SOURCES) | xargs clang-format -i
format-check:
	$(FORMAT_SOURCES) | xargs clang-format --dry-run --Werror
