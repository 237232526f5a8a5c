# Thin wrapper over the CMake presets: `make test` and `make run` are the two commands of the README.
JOBS ?= $(shell nproc)
# Installs what a command needs; DEPS=true where the packages come some other way.
DEPS ?= scripts/deps
# Warnings as errors in the release build of `make run` and `make package` (CI sets ON).
WERROR ?= OFF

.PHONY: test run package screenshots fuzz

# Seconds per fuzz target; the targets run side by side.
SECONDS ?= 30

test:
	$(DEPS) test
	cmake --preset dev
	cmake --build --preset dev
	ctest --preset dev -j $(JOBS)
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan -j $(JOBS)

# The demo game directory is made by our own tools; KOR-BOT.SET in it survives a refresh.
# Only what the demo needs is built, so a first run does not wait for the rest.
run:
	$(DEPS) build
	cmake --preset release -DKORBOT_WERROR=$(WERROR)
	cmake --build --preset release --target korbot-setup korbot-demo
	./build/release/bin/korbot-demo build/demo-game
	cd build/demo-game && ../release/bin/korbot-setup

# build/release/korbot-setup_<version>_<arch>.deb
package:
	$(DEPS) package
	cmake --preset release -DKORBOT_WERROR=$(WERROR)
	cmake --build --preset release --target package

# Draws the pictures of docs/screens anew from what the program shows now.
screenshots:
	$(DEPS) test
	cmake --preset dev
	cmake --build --preset dev --target e2e_tests
	KORBOT_RENEW_SCREENS=1 ./build/dev/bin/e2e_tests --gtest_filter='Screens/Gallery.*'

fuzz:
	$(DEPS) test
	scripts/fuzz $(SECONDS)
