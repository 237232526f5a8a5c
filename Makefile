# Thin wrapper over the CMake presets: `make test` and `make run` are the two commands of the README.
JOBS ?= $(shell nproc)

.PHONY: test run deps fuzz

# Seconds per fuzz target; the targets run side by side.
SECONDS ?= 30

deps:
	@scripts/deps

test: deps
	cmake --preset dev
	cmake --build --preset dev
	ctest --preset dev -j $(JOBS)
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan -j $(JOBS)

# The demo game directory is made by our own tools; KOR-BOT.SET in it survives a refresh.
# Only what the demo needs is built, so a first run does not wait for the tests.
run: deps
	cmake --preset release
	cmake --build --preset release --target korbot-setup korbot-demo
	./build/release/bin/korbot-demo build/demo-game
	cd build/demo-game && ../release/bin/korbot-setup

fuzz: deps
	scripts/fuzz $(SECONDS)
