# Entry points for people and CI. `make run` and `make test` set up everything
# they need (Debian packages, configure, build) before they start.
BUILD      ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS       ?= $(shell nproc)
SANITIZE   ?= OFF
TSAN       ?= OFF
WERROR     ?= $(if $(CI),ON,OFF)

CMAKE_FLAGS = -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
              -DFOTAVEL_SANITIZE=$(SANITIZE) -DFOTAVEL_TSAN=$(TSAN) -DFOTAVEL_WERROR=$(WERROR)

FUZZ_TIME  ?= 600

.PHONY: all deps configure build run test bench sanitize-test tsan-test fuzz clean

all: build

deps:
	@bash tools/setup-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/bin/fotavel

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: build
	./$(BUILD)/bin/fotavel-bench

sanitize-test:
	$(MAKE) test BUILD=build-asan BUILD_TYPE=Debug SANITIZE=ON

# The core library's tests and fotavel-cli over a small batch under
# ThreadSanitizer (in build-tsan/): every hand-over between threads goes
# through the task runner, which TSan can check. A reported race fails.
TSAN_OPTIONS ?= halt_on_error=1 second_deadlock_stack=1 die_after_fork=0 suppressions=$(CURDIR)/tools/tsan.supp
tsan-test:
	$(MAKE) configure BUILD=build-tsan TSAN=ON
	cmake --build build-tsan -j $(JOBS) --target core-tests core-link-check
	cd build-tsan && TSAN_OPTIONS="$(TSAN_OPTIONS)" QT_QPA_PLATFORM=offscreen ctest -L core --output-on-failure -j $(JOBS)
	TSAN_OPTIONS="$(TSAN_OPTIONS)" bash tools/tsan-cli-batch.sh build-tsan

# Every libFuzzer target under AddressSanitizer and UBSan, each for FUZZ_TIME
# seconds from its committed seeds; a finding (a crash, a sanitizer report, an
# input slower than the time limit) stops with an error and lands in
# build-fuzz/. The EXIF reader takes any APP1 segment (up to 64 KB) in well
# under a second, so a slower input counts as a finding.
fuzz:
	@bash tools/setup-deps.sh clang libclang-rt-14-dev
	@cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	       -DCMAKE_CXX_COMPILER=clang++ -DFOTAVEL_FUZZ=ON -DFOTAVEL_BUILD_TESTS=OFF -DFOTAVEL_BUILD_BENCH=OFF >/dev/null
	@cmake --build build-fuzz --target fuzz_exif_reader fuzz_jpeg_decoder -j $(JOBS)
	@mkdir -p build-fuzz/corpus/exif build-fuzz/corpus/jpeg
	./build-fuzz/bin/fuzz_exif_reader -max_total_time=$(FUZZ_TIME) -max_len=65536 -timeout=1 \
	    -dict=fuzz/exif.dict -artifact_prefix=build-fuzz/ build-fuzz/corpus/exif fuzz/exif_seeds
	./build-fuzz/bin/fuzz_jpeg_decoder -max_total_time=$(FUZZ_TIME) -max_len=65536 -timeout=10 \
	    -artifact_prefix=build-fuzz/ build-fuzz/corpus/jpeg fuzz/jpeg_seeds

clean:
	rm -rf build build-asan build-tsan build-fuzz
