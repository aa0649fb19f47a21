# Halvenor: two commands on a fresh Debian 12 machine.
#   make run   installs what is missing, builds, starts the local development service and the app
#   make test  installs what is missing, builds, runs every test (offscreen, in a private D-Bus
#              session with an unlocked gnome-keyring)
# Also: make build, make bench, make sanitize (the tests under ASan and UBSan), make fuzz,
# make deps, make clean.

BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
DEV_PORT ?= 8787

.PHONY: all deps configure build run test sanitize bench fuzz clean devservice

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DHV_DEV_SERVICE_PORT=$(DEV_PORT) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@bash scripts/run-dev.sh $(BUILD_DIR) $(DEV_PORT)

test: build
	@bash scripts/run-tests.sh $(BUILD_DIR) $(JOBS)

bench: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target bench_all
	@for b in $(BUILD_DIR)/bench/bench_*; do \
	  [ -x "$$b" ] || continue; echo "== $$b"; QT_QPA_PLATFORM=offscreen "$$b" --benchmark_min_time=0.2 || exit 1; \
	done
	@for s in bench/*.sh; do [ -e "$$s" ] || continue; echo "== $$s"; bash "$$s" $(BUILD_DIR) || exit 1; done

sanitize: deps
	@bash scripts/run-sanitizers.sh build-asan $(JOBS)

fuzz: deps
	@bash scripts/run-fuzz.sh build-asan $(or $(FUZZ_SECONDS),360)

clean:
	@rm -rf $(BUILD_DIR)
