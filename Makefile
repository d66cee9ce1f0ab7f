# The two commands a new machine needs: `make run` and `make test`. Both install what is missing first.
# CI=true selects the preset that turns warnings into errors.
PRESET ?= $(if $(filter true,$(CI)),ci,dev)
WINDOWS_PRESET ?= $(if $(filter true,$(CI)),windows-ci,windows)

.PHONY: all deps configure build run test bench package windows windows-test format format-check clean

all: build

deps:
	@scripts/install-deps.sh

configure: deps
	cmake --preset $(PRESET)

build: configure
	cmake --build --preset $(PRESET)

run: build
	./build/mensurio

test: build
	ctest --preset $(PRESET)

bench: build
	scripts/bench.sh

package: build
	cd build && cpack

# The Windows program and its installer in build-windows/, cross-built; the first run also builds Windows'
# Qt, once, into a cache outside the clone.
windows:
	scripts/windows/build.sh $(WINDOWS_PRESET)

windows-test:
	scripts/windows/build.sh $(WINDOWS_PRESET) test

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

format-check: deps
	clang-format --dry-run --Werror $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build build-asan build-windows
