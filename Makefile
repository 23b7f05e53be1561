# Thin front door to CMake: `make demo` and `make test` do all the set-up.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# WERROR=ON makes compiler warnings errors (CI sets it); a user's build
# leaves them warnings.
WERROR ?= OFF
CTEST_FLAGS ?=

.PHONY: all build demo test test-sanitize fuzz install package bench screenshot clean check-sweep

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVIRON_WERROR=$(WERROR) $(CMAKE_FLAGS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# The Debian packages of tools/debian-packages.txt that a target needs are
# installed first when missing (apt-get as root or through sudo; without
# either, the apt-get line to run is printed and make stops).
PACKAGES := tools/debian-packages --install

# Opens the editor on a scratch copy of the bundled sample, which stays as it is.
demo:
	@$(PACKAGES) build
	@$(MAKE) --no-print-directory build
	@mkdir -p $(BUILD)/demo
	cp samples/doom1-e1m1.dsg $(BUILD)/demo/doomsav0.dsg
	$(BUILD)/talviron $(BUILD)/demo/doomsav0.dsg

test:
	@$(PACKAGES) build test
	@$(MAKE) --no-print-directory build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) $(CTEST_FLAGS)

# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer, but
# the game tests: those run the engines, and the program's part in them is
# the same --set and full-screen paths the other tests cover here; once
# (make test) is what CI's time allows.
test-sanitize:
	$(MAKE) test BUILD=build-sanitize CMAKE_FLAGS="-DTALVIRON_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug" \
	  CTEST_FLAGS="-LE game"

# Every Freedoom map saved fresh by every engine (Debian's and the current
# releases), each save checked with the map's WAD and without it; prints a
# table of the figures (about 15 minutes).
check-sweep: build
	tests/game/check-maps-test.sh $(BUILD)/talviron all

# Builds the libFuzzer targets with clang and runs each for FUZZ_SECONDS,
# from the corpus in tests/fuzz/corpus; inputs that break a property are
# left in $(FUZZ_BUILD)/fuzz-artifacts/.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 30
FUZZ_TARGETS := answer screen session wad walk
fuzz:
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DTALVIRON_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTALVIRON_WERROR=$(WERROR)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))
	@mkdir -p $(FUZZ_BUILD)/fuzz-artifacts
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_BUILD)/fuzz-corpus/$$t; \
	  log=$(FUZZ_BUILD)/fuzz-$$t.log; \
	  $(FUZZ_BUILD)/tests/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -max_len=9000 -timeout=10 \
	    -print_final_stats=1 -artifact_prefix=$(FUZZ_BUILD)/fuzz-artifacts/$$t- \
	    $(FUZZ_BUILD)/fuzz-corpus/$$t tests/fuzz/corpus/$$t >$$log 2>&1; status=$$?; \
	  echo "fuzz_$$t: $$(grep -E '^stat::number_of_executed_units' $$log) in $(FUZZ_SECONDS) s"; \
	  if [ $$status -ne 0 ]; then tail -n 40 $$log; exit 1; fi; \
	done

# The program and its manual page under PREFIX, inside DESTDIR when set.
PREFIX ?= /usr/local
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The Debian package $(BUILD)/talviron_<version>_<arch>.deb.
package: build
	cd $(BUILD) && cpack -G DEB

# Builds the benchmarks (optimised, in their own tree) and prints the table.
bench:
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVIRON_BENCH=ON -DTALVIRON_TESTS=OFF \
	  -DTALVIRON_WERROR=$(WERROR)
	cmake --build build-bench -j $(JOBS)
	bench/run.sh build-bench

# doc/screenshot.png from a real terminal capture of the status screen.
screenshot: build
	doc/make-screenshot.sh $(BUILD)/talviron doc/screenshot.png

clean:
	rm -rf build build-sanitize build-fuzz build-bench
