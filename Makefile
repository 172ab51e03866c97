# Wendeldag: set-up, build, run and test on Debian 12.
BUILD_DIR ?= build
# Extra configure options, e.g. CMAKE_OPTS=-DWENDELDAG_WERROR=ON as CI uses.
CMAKE_OPTS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

# Debian packages, in two lists. RUN_PACKAGES: what building and running the calendar and
# wendeldag-cli needs (make run). TEST_PACKAGES: what the tests, benchmarks, packaging checks
# and fuzzers add on top (make test, make deps). A package the programs need at run time goes
# in RUN_PACKAGES; one only a test or a developer tool needs goes in TEST_PACKAGES.
RUN_PACKAGES := cmake ninja-build g++ make pkg-config dpkg-dev \
	qt6-base-dev qt6-qpa-plugins libgl-dev fonts-liberation
# Qt's own dialog texts ("Annuleren") in the user's language.
RUN_PACKAGES += qt6-translations-l10n
# The diary in SQLite.
RUN_PACKAGES += libsqlite3-dev
# The window's X calls (keyboard repeat, frame, mouse buttons).
RUN_PACKAGES += libxcb1-dev libxcb-xkb-dev
# The font configuration, read beside the start-up.
RUN_PACKAGES += libfontconfig-dev
# Coming to the front on a Wayland desktop: Qt's connection to the compositor and the
# activation protocol.
RUN_PACKAGES += libwayland-dev wayland-protocols qt6-base-private-dev
# Time zones of the iCalendar export.
RUN_PACKAGES += tzdata
# The calendar sync's password in the desktop's secret store: QtKeychain over the Secret Service.
RUN_PACKAGES += qtkeychain-qt6-dev libsecret-1-0

# Unit tests and benchmarks.
TEST_PACKAGES := libgtest-dev libgmock-dev googletest libbenchmark-dev python3
# The command-line benchmark: peak memory of a run.
TEST_PACKAGES += time
# Printing: PDF checks and a private print server for the print tests.
TEST_PACKAGES += poppler-utils cups-daemon cups-client printer-driver-cups-pdf
# The diary's shell, for looking into a diary file.
TEST_PACKAGES += sqlite3
# The window under a real X server and window manager, and the tests that drive it.
TEST_PACKAGES += xvfb openbox xdotool x11-xserver-utils x11-utils
# The sheet as a screen reader reads it: AT-SPI in a private D-Bus session.
TEST_PACKAGES += dbus-daemon at-spi2-core python3-pyatspi
# The diary's files killed at the very system call that names a new one.
TEST_PACKAGES += strace
# The start-up benchmark: when the window's first pixels reach the X server, and keys typed to it.
TEST_PACKAGES += libxcb-damage0-dev libxcb-xtest0-dev
# Wayland: weston (headless) with XWayland, and Qt's Wayland platform plugin.
TEST_PACKAGES += weston xwayland qt6-wayland
# A resize drag on weston inside an Xvfb, read back from the Xvfb's pixels (xwd).
TEST_PACKAGES += x11-apps
# KDE Plasma's compositor (virtual, no screen), which hands out activation tokens; GNOME's
# (nested in an Xvfb).
TEST_PACKAGES += kwin-wayland mutter
# iCalendar export checks, packaging checks, the fuzzers, the layout check.
TEST_PACKAGES += python3-icalendar libical-dev desktop-file-utils lintian librsvg2-bin \
	bash-completion man-db groff-base appstream clang libclang-rt-14-dev clang-format

# The calendar sync: a CalDAV server, an independent CalDAV client, certificates, and a private
# session bus with a keyring.
TEST_PACKAGES += radicale python3-caldav openssl dbus-daemon gnome-keyring

PACKAGES = $(RUN_PACKAGES) $(TEST_PACKAGES)

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps deps-run build run test bench clean

all: build

# Installs the missing packages of the list $(1) through apt-get.
define install_missing
	@if ! command -v apt-get >/dev/null 2>&1 || ! command -v dpkg-query >/dev/null 2>&1; then \
		echo "Dit systeem heeft geen apt: installeer zelf $(1)"; exit 1; fi; \
	missing=""; \
	for p in $(1); do \
		dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
		echo "Installeren:$$missing"; \
		$(SUDO) apt-get update -q && \
		DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y --no-install-recommends $$missing; \
	fi
endef

deps:
	$(call install_missing,$(PACKAGES))

deps-run:
	$(call install_missing,$(RUN_PACKAGES))

# make run configures a new build folder without the tests and benchmarks (their packages are
# not installed then); make build and make test switch them on in an existing one.
define configure
	@if [ ! -f $(BUILD_DIR)/build.ninja ]; then \
		echo cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DWENDELDAG_TESTS=$(1) -DWENDELDAG_BENCH=$(1) $(CMAKE_OPTS); \
		cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DWENDELDAG_TESTS=$(1) -DWENDELDAG_BENCH=$(1) $(CMAKE_OPTS); \
	elif [ "$(1)" = ON ] && grep -q '^WENDELDAG_\(TESTS\|BENCH\):BOOL=OFF' $(BUILD_DIR)/CMakeCache.txt; then \
		cmake -S . -B $(BUILD_DIR) -DWENDELDAG_TESTS=ON -DWENDELDAG_BENCH=ON $(CMAKE_OPTS); \
	fi
endef

build: deps
	$(call configure,ON)
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: deps-run
	$(call configure,OFF)
	cmake --build $(BUILD_DIR) -j $(JOBS) --target wendeldag wendeldag-cli
	$(BUILD_DIR)/bin/wendeldag

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# Every benchmark, then one table in $(BUILD_DIR)/bench/results.md.
bench: build
	python3 tools/bench_table.py $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR)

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
