# The two commands of the quick start:
#   make run   - set up, build, bake the assets and start the game (a window when there is a
#                display, otherwise a headless demo that writes screenshots and a trace under
#                build/demo/)
#   make test  - set up, build and run the whole test suite
#   make fuzz  - build the fuzz targets (clang, build/fuzz) and run each a fixed number of
#                executions from its seeds in tests/fuzz/seeds/ (tools/run-fuzzers)
#   make soak  - build the game with ASan, UBSan and the leak check (build/asan) and play 20
#                whole lessons of every character in it; fails on any report (tools/soak/soak)
BUILD ?= build/dev
JOBS ?= $(shell nproc)

.PHONY: run test fuzz soak build configure setup demo clean

setup:
	./setup

configure: setup
	cmake --preset dev >/dev/null

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./tools/run-game $(BUILD)

test: build
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure

fuzz: setup
	cmake --preset fuzz >/dev/null
	cmake --build build/fuzz --target fuzzers -j $(JOBS)
	./tools/run-fuzzers build/fuzz

# The game alone in build/asan, on the assets of the dev build: they are the same files, and a
# clean bake by a baker built with the sanitizers took 29 minutes on two cores. Prints how long
# the soak took, and the whole target with the builds.
soak: configure
	@start=$$(date +%s); \
	cmake --build $(BUILD) --target assets -j $(JOBS) && \
	cmake --preset asan >/dev/null && \
	cmake --build build/asan --target glebnik -j $(JOBS) && \
	./tools/soak/soak build/asan $(BUILD)/assets && \
	echo "make soak: $$(( $$(date +%s) - start )) s with the sanitizer build"

clean:
	rm -rf build
