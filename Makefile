# Entry points for people and CI. `make run` and `make test` set up everything
# they need (Debian packages, configure, build) before they start.
BUILD      ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS       ?= $(shell nproc)
SANITIZE   ?= OFF
WERROR     ?= $(if $(CI),ON,OFF)

CMAKE_FLAGS = -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
              -DFOTAVEL_SANITIZE=$(SANITIZE) -DFOTAVEL_WERROR=$(WERROR)

FUZZ_TIME  ?= 600

.PHONY: all deps configure build run test bench sanitize-test fuzz clean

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

# The EXIF reader's libFuzzer target under AddressSanitizer and UBSan, for
# FUZZ_TIME seconds, from the committed seeds; findings land in build-fuzz/.
fuzz:
	@bash tools/setup-deps.sh clang libclang-rt-14-dev
	@cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	       -DCMAKE_CXX_COMPILER=clang++ -DFOTAVEL_FUZZ=ON -DFOTAVEL_BUILD_TESTS=OFF -DFOTAVEL_BUILD_BENCH=OFF >/dev/null
	@cmake --build build-fuzz --target fuzz_exif_reader
	@mkdir -p build-fuzz/corpus
	./build-fuzz/bin/fuzz_exif_reader -max_total_time=$(FUZZ_TIME) -dict=fuzz/exif.dict \
	    -artifact_prefix=build-fuzz/ build-fuzz/corpus fuzz/exif_seeds

clean:
	rm -rf build build-asan build-fuzz
