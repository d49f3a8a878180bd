# Two entry points for a fresh Debian machine: `make run` and `make test`.
# Each installs what is missing first, so nothing else needs doing by hand: `make run` (and
# build, install, package) what building and running need, `make test` (and bench) what the
# tests add as well.

BUILD      ?= build
ASAN_BUILD ?= build-asan
BENCH_BUILD ?= build-bench
JOBS       ?= $(shell nproc)
SCREENSHOT ?= $(BUILD)/orbisk-screenshot.png
# CI fails the build on any compiler warning; at a desk a warning is only shown.
WERROR     ?= $(if $(filter true 1,$(CI)),ON,OFF)
CONFIGURE  = cmake -S . -G Ninja -DORBISK_WERROR=$(WERROR)
PREFIX     ?= /usr/local
# Wide enough that a 3840x2160 capture in one corner stays clear of the window in the other.
BENCH_SCREEN ?= 7680x2400

# The packages are installed once, and again only when the scripts that name them change:
# a build with nothing to do neither asks apt nor sudo. `make deps` looks again regardless.
DEPS_STAMP      = $(BUILD)/.deps-stamp
TEST_DEPS_STAMP = $(BUILD)/.test-deps-stamp

.PHONY: all deps build build-tests build-asan run install package test test-plain test-asan test-matrix bench clean

all: build

deps:
	rm -f $(DEPS_STAMP) $(TEST_DEPS_STAMP)
	$(MAKE) --no-print-directory $(DEPS_STAMP) $(TEST_DEPS_STAMP)

$(DEPS_STAMP): scripts/install-deps
	scripts/install-deps
	@mkdir -p $(@D) && touch $@

# The tests' list holds the other, so its stamp stands for both.
$(TEST_DEPS_STAMP): scripts/install-deps scripts/build-screencast-backend
	scripts/install-deps --tests
	@mkdir -p $(@D) && touch $@ $(DEPS_STAMP)

# The tests are built along with the program where their packages are there; `make test`
# installs them and switches them on.
$(BUILD)/build.ninja: | $(DEPS_STAMP)
	$(CONFIGURE) -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DBUILD_TESTING=$$(scripts/install-deps --tests --check && echo ON || echo OFF)

$(ASAN_BUILD)/build.ninja: | $(TEST_DEPS_STAMP)
	$(CONFIGURE) -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DORBISK_SANITIZE=ON

$(BENCH_BUILD)/build.ninja: | $(TEST_DEPS_STAMP)
	$(CONFIGURE) -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DORBISK_BENCH=ON

build: $(DEPS_STAMP) $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

build-tests: $(TEST_DEPS_STAMP) $(BUILD)/build.ninja
	@grep -qx 'BUILD_TESTING:BOOL=ON' $(BUILD)/CMakeCache.txt || cmake -B $(BUILD) -DBUILD_TESTING=ON
	cmake --build $(BUILD) -j $(JOBS)

build-asan: $(TEST_DEPS_STAMP) $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# On a desktop the magnifier runs on the user's display; with none it runs on a
# private virtual display for a few seconds and leaves a screenshot behind.
run: build
	@scripts/run-orbisk $(BUILD)/orbisk $(SCREENSHOT)

# `make install PREFIX=/opt/orbisk`; DESTDIR works as usual for staging.
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# A Debian package in build/, for `apt install ./build/orbisk_*.deb`.
package: build
	cd $(BUILD) && cpack

test: test-plain test-asan test-matrix

# Each display test starts a server of its own, so the tests run side by side; the matrix's
# rows too, each on its own display. TEST_JOBS bounds how many at a time.
TEST_JOBS ?= 4
CTEST = ctest --output-on-failure --no-tests=error -j $(TEST_JOBS)

test-plain: build-tests
	scripts/with-xvfb -- $(CTEST) --test-dir $(BUILD) -LE bed

# The checks of the source tree find the same in every build: the plain pass has them.
test-asan: build-asan
	ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  scripts/with-xvfb -- $(CTEST) --test-dir $(ASAN_BUILD) -LE 'bed|source'

# The display table: window managers, depths, monitors, compositors (scripts/test-matrix).
test-matrix: build-tests
	scripts/test-matrix -j $(TEST_JOBS) $(BUILD)

bench: $(TEST_DEPS_STAMP) $(BENCH_BUILD)/build.ninja
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	scripts/with-xvfb --size $(BENCH_SCREEN) -- $(BENCH_BUILD)/bench/orbisk_bench

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD)
