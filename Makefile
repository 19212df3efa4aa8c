# Vantor build entry points. Each target installs missing dependencies first.
#   make run    build the engine alone (no test suites) and boot a demo pack headless
#   make test   build and run every test suite (the CI configuration)
#   make dev    debug build for day-to-day work (fast to compile)
#   make bench  release build with the Google Benchmark programs
#   make fuzz   clang build of the libFuzzer targets (tests/fuzz)
#   make fuzz-run SECONDS=N   run the fuzz targets for N seconds each, one per
#               core at a time; crash inputs land in build/fuzz/crashes/<target>/

JOBS ?= $(shell nproc)
CMAKE_GEN = -G Ninja

.PHONY: deps dev release ci test run bench fuzz fuzz-run clean

deps:
	@bash scripts/install-deps

build/dev/build.ninja:
	cmake -S . -B build/dev $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DVANTOR_UNITY=ON

dev: deps build/dev/build.ninja
	cmake --build build/dev -j $(JOBS)

build/release/build.ninja:
	cmake -S . -B build/release $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DVANTOR_TESTS=OFF

release: deps build/release/build.ninja
	cmake --build build/release -j $(JOBS)

# The CI configuration: sanitizers, expensive checks on. -Og compiles about as
# fast as -O0 and runs the tests faster; -g1 keeps the line tables the
# sanitizer reports need, without the cost of full debug info.
build/ci/build.ninja:
	cmake -S . -B build/ci $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-Og -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-Og -g1" \
		-DVANTOR_SANITIZE=ON -DVANTOR_EXPENSIVE_CHECKS=ON

ci: deps build/ci/build.ninja
	@start=$$(date +%s); cmake --build build/ci -j $(JOBS) || exit 1; \
		echo "build wall time: $$(( $$(date +%s) - start )) s"
	@bash scripts/build-cost build/ci

test: ci
	bash scripts/check-layers
	cd build/ci && ctest --output-on-failure -j $(JOBS)

# Only the engine's own target: the test suites are built by `make dev` and
# `make test`, not by a first run.
# It then runs the engine as a game ships: a demo pack appended to a copy of
# the executable, three frames headless.
run: deps build/dev/build.ninja
	cmake --build build/dev -j $(JOBS) --target vantor
	python3 scripts/make-demo-pack build/dev/main/vantor build/dev/demo/vantor
	cd build/dev/demo && ./vantor --headless --fixed-fps 60 --quit-after 3 --verbose
	@echo "The demo pack ran: project settings and res://main.tscn (with the binary sub-scene child.scn) loaded from the pack inside build/dev/demo/vantor; the scripts main.vn and child.vn printed their ready lines and quit."

build/bench/build.ninja:
	cmake -S . -B build/bench $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DVANTOR_BENCH=ON -DVANTOR_TESTS=OFF

bench: deps build/bench/build.ninja
	cmake --build build/bench -j $(JOBS)

# Coverage-guided fuzzing needs clang's libFuzzer; the corpus replay runs in
# core_tests under the normal sanitizer build.
build/fuzz/build.ninja:
	@bash scripts/install-deps fuzz
	cmake -S . -B build/fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVANTOR_FUZZ=ON -DVANTOR_TESTS=OFF

fuzz: build/fuzz/build.ninja
	cmake --build build/fuzz -j $(JOBS) --target fuzz_all

SECONDS ?= 60
fuzz-run: fuzz
	bash scripts/fuzz-run $(SECONDS) $(JOBS)

clean:
	rm -rf build
