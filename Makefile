# Wendeldag: set-up, build, run and test on Debian 12.
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

# Debian packages the project needs to build, test and look at itself.
PACKAGES := cmake ninja-build g++ make pkg-config \
	qt6-base-dev qt6-qpa-plugins libgl-dev fonts-liberation \
	libgtest-dev libgmock-dev googletest libbenchmark-dev
# Printing: PDF checks and a private print server for the print tests.
PACKAGES += poppler-utils cups-daemon cups-client printer-driver-cups-pdf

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
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release

build: deps $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/bin/wendeldag

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD_DIR)/bin/bench_*; do [ -x "$$b" ] && "$$b" || exit 1; done

clean:
	rm -rf $(BUILD_DIR)

# iCalendar export checks, packaging checks, the fuzzers.
PACKAGES += python3-icalendar desktop-file-utils appstream dpkg-dev clang libclang-rt-14-dev

.PHONY: package
# Debian package in $(BUILD_DIR), installable with: apt install ./$(BUILD_DIR)/wendeldag_*.deb
package: build
	cmake --build $(BUILD_DIR) --target package
