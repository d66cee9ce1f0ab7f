# The two commands a new machine needs: `make run` and `make test` (`./make.sh run` and `./make.sh test`
# where make itself is missing). Each target installs the Debian packages it needs first.
# CI=true selects the preset that turns warnings into errors.
PRESET ?= $(if $(filter true,$(CI)),ci,dev)
WINDOWS_PRESET ?= $(if $(filter true,$(CI)),windows-ci,windows)

# Every time stamp a build writes, in the program's resources and in the package, is the date of the
# latest changelog entry, so that the same sources give the same package.
SOURCE_DATE_EPOCH ?= $(shell sed -n 's/^ -- .*  \(.*\)$$/\1/p' packaging/changelog.in | head -n 1 | \
	xargs -r -d '\n' date +%s -d)
ifeq ($(SOURCE_DATE_EPOCH),)
$(error the latest entry of packaging/changelog.in has no date in its trailer line)
endif
export SOURCE_DATE_EPOCH

# The purposes of scripts/install-deps.sh each target installs; the targets they depend on install the same.
# The targets that run tests configure them; the others leave them out on a machine without their tools.
PURPOSES = run
test: PURPOSES = run test
test: TESTING = -DBUILD_TESTING=ON
bench: PURPOSES = run test bench
bench: TESTING = -DBUILD_TESTING=ON
package: PURPOSES = run package
format format-check: PURPOSES = format
# More options for the configure step, for example CMAKE_ARGS=-DMENSURIO_DPKG_BUILDFLAGS=OFF.
CMAKE_ARGS ?=
# The tests run as many side by side as the machine has cores, which a test preset cannot count.
TEST_JOBS ?= $(shell nproc)
export TEST_JOBS

.PHONY: all deps configure build run test bench package windows windows-test windows-test-trixie \
	windows-bench windows-same-bytes windows-same-bytes-new-qt format format-check clean test-trixie \
	test-unstable

all: build

deps:
	@scripts/install-deps.sh $(PURPOSES)

configure: deps
	cmake --preset $(PRESET) $(TESTING) $(CMAKE_ARGS)

build: configure
	cmake --build --preset $(PRESET)

run: build
	./build/mensurio

test: build
	ctest --preset $(PRESET) --parallel $(TEST_JOBS)

bench: build
	scripts/bench.sh

package: build
	cd build && cpack

# The README's commands as a newcomer types them, run first, then the formatting check and the test command,
# in a fresh minimal root of Debian 13 and of Debian unstable, made from this machine's Debian mirror and
# kept in the cache outside the clone; CI runs the first.
test-trixie:
	scripts/debian-root.sh trixie scripts/first-commands.sh

test-unstable:
	scripts/debian-root.sh unstable scripts/first-commands.sh

# The Windows program and its installer in build-windows/, cross-built; the first run also builds Windows'
# Qt, once, into a cache outside the clone. On a host other than Debian 12 both are built in a Debian 12
# root, in this tree. windows-test runs the tests under Debian 12's Wine 8, as CI does; windows-test-trixie
# runs them under Debian 13's Wine 10 in a fresh Debian 13 root; windows-bench measures start-up and the
# viewer's memory under Wine. windows-same-bytes builds the program file and the installer a second time,
# from another folder with another cache and as another user, and compares the bytes;
# windows-same-bytes-new-qt builds Windows' Qt anew for that second build too.
windows:
	scripts/windows/build.sh $(WINDOWS_PRESET)

windows-test:
	scripts/windows/build.sh $(WINDOWS_PRESET) test

windows-test-trixie: windows
	scripts/debian-root.sh --in-place trixie scripts/windows/test.sh $(WINDOWS_PRESET)

windows-bench:
	scripts/windows/build.sh $(WINDOWS_PRESET) bench

windows-same-bytes:
	scripts/windows/same-bytes.sh $(WINDOWS_PRESET)

windows-same-bytes-new-qt:
	scripts/windows/same-bytes.sh $(WINDOWS_PRESET) --new-qt

format: deps
	@scripts/format.sh

format-check: deps
	@scripts/format.sh --check

clean:
	rm -rf build build-asan build-tsan build-windows
