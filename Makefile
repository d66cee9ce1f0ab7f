# The two commands a new machine needs: `make run` and `make test` (`./make.sh run` and `./make.sh test`
# where make itself is missing). Each target installs the Debian packages it needs first.
# CI=true selects the preset that turns warnings into errors.
PRESET ?= $(if $(filter true,$(CI)),ci,dev)

# The purposes of scripts/install-deps.sh each target installs; the targets they depend on install the same.
PURPOSES = run
test: PURPOSES = run test
bench: PURPOSES = run test release
format format-check: PURPOSES = release

.PHONY: all deps configure build run test bench package format format-check clean

all: build

deps:
	@scripts/install-deps.sh $(PURPOSES)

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

format: deps
	@scripts/format.sh

format-check: deps
	@scripts/format.sh --check

clean:
	rm -rf build build-asan
