# Top-level entry points. Build folders: build (release with debug info), build-asan (sanitizers),
# build-release (the optimised build packagers make), build-fuzz (clang and libFuzzer).
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
RELEASE_BUILD ?= build-release
FUZZ_BUILD ?= build-fuzz
# Seconds each fuzz target runs, and which run (all when empty):
#   make fuzz FUZZ_TIME=600 FUZZ_TARGETS="JsonFuzz IniFuzz"
FUZZ_TIME ?= 60
FUZZ_TARGETS ?=
# Seconds the random user walk runs with fresh seeds: make walk WALK_SECONDS=600
WALK_SECONDS ?= 600
CMAKE ?= cmake
# Our own builds treat warnings as errors; plain CMake leaves them warnings.
OWN_BUILD = -G Ninja -DQB_WERROR=ON

.PHONY: all deps build run test test-asan release bench fuzz walk clean

all: build

deps:
	@bash scripts/deps.sh

# Configuring needs the packages, but must not re-run because of them. A folder configured
# before warnings became an option is configured again once, to turn them back into errors.
$(BUILD)/build.ninja: | deps
	$(CMAKE) -S . -B $(BUILD) $(OWN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/build.ninja
	@grep -q '^QB_WERROR:BOOL=ON' $(BUILD)/CMakeCache.txt || $(CMAKE) -S . -B $(BUILD) -DQB_WERROR=ON
	$(CMAKE) --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/src/app/quillborn

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

$(ASAN_BUILD)/build.ninja: | deps
	$(CMAKE) -S . -B $(ASAN_BUILD) $(OWN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQB_SANITIZE=ON

# The editor and its GUI tests run under the sanitizers as well (offscreen), and every fuzz
# target's seeds and former failures are replayed. Leaks of system libraries that no code of ours
# can free are suppressed in tests/lsan.supp, by the library's name only. A folder configured back when the editor was
# left out of this build is configured again once, with it.
test-asan: deps $(ASAN_BUILD)/build.ninja
	@grep -q '^QB_WERROR:BOOL=ON' $(ASAN_BUILD)/CMakeCache.txt || $(CMAKE) -S . -B $(ASAN_BUILD) -DQB_WERROR=ON
	@grep -q '^QB_BUILD_APP:BOOL=ON' $(ASAN_BUILD)/CMakeCache.txt || $(CMAKE) -S . -B $(ASAN_BUILD) -DQB_BUILD_APP=ON
	$(CMAKE) --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# The build type most packagers use, built whole so that no optimiser-only warning comes back.
$(RELEASE_BUILD)/build.ninja: | deps
	$(CMAKE) -S . -B $(RELEASE_BUILD) $(OWN_BUILD) -DCMAKE_BUILD_TYPE=Release

release: deps $(RELEASE_BUILD)/build.ninja
	$(CMAKE) --build $(RELEASE_BUILD) -j $(JOBS)

# The corpus package first, so that no two package installs run at once.
bench:
	@bash scripts/deps.sh --bench
	@$(MAKE) --no-print-directory build
	bash bench/run.sh $(BUILD)

$(FUZZ_BUILD)/build.ninja:
	@bash scripts/deps.sh --fuzz
	$(CMAKE) -S . -B $(FUZZ_BUILD) $(OWN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DQB_FUZZ=ON

fuzz: deps
	@bash scripts/deps.sh --fuzz
	@$(MAKE) --no-print-directory $(FUZZ_BUILD)/build.ninja
	@grep -q '^QB_WERROR:BOOL=ON' $(FUZZ_BUILD)/CMakeCache.txt || $(CMAKE) -S . -B $(FUZZ_BUILD) -DQB_WERROR=ON
	$(CMAKE) --build $(FUZZ_BUILD) -j $(JOBS)
	bash scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_TIME) $(FUZZ_TARGETS)

# The window walked through random user sequences for minutes; each failure is printed with
# its seed and the few steps that replay it (QB_WALK_SEED=... QB_WALK_STEPS=...).
walk: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen QB_WALK_SECONDS=$(WALK_SECONDS) \
	  ./tests/app/app_tests --gtest_filter='UserWalk*'

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(RELEASE_BUILD) $(FUZZ_BUILD)
