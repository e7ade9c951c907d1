# Entry points for people and CI. `make run` and `make test` set up everything
# they need (Debian packages, configure, build) before they start.
BUILD      ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS       ?= $(shell nproc)
SANITIZE   ?= OFF
WERROR     ?= $(if $(CI),ON,OFF)

CMAKE_FLAGS = -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
              -DFOTAVEL_SANITIZE=$(SANITIZE) -DFOTAVEL_WERROR=$(WERROR)

.PHONY: all deps configure build run test bench sanitize-test clean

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

clean:
	rm -rf build build-asan
