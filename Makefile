# The two commands of the quick start:
#   make run   - set up, build, bake the assets and start the game (a window when there is a
#                display, otherwise a headless demo that writes screenshots and a trace under
#                build/demo/)
#   make test  - set up, build and run the whole test suite
#   make fuzz  - build the fuzz targets (clang, build/fuzz) and run each a fixed number of
#                executions from its seeds in tests/fuzz/seeds/ (tools/run-fuzzers)
BUILD ?= build/dev
JOBS ?= $(shell nproc)

.PHONY: run test fuzz build configure setup demo clean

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

clean:
	rm -rf build
