# TalliskWatch: `make test` and `make run` are the two everyday commands.
BUILD_DIR   ?= build
DEBUG_DIR   := $(BUILD_DIR)/debug
RELEASE_DIR := $(BUILD_DIR)/release
FUZZ_DIR    := $(BUILD_DIR)/fuzz
JOBS        ?= $(shell nproc)
# WERROR=ON makes every compiler warning an error (CI builds that way).
WERROR      ?= OFF

.PHONY: all bootstrap test release bench fuzz crashloop run snapshots clean

all: test

bootstrap:
	@scripts/bootstrap

test: bootstrap
	cmake -S . -B $(DEBUG_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DTALLISK_SANITIZE=ON -DTALLISK_BUILD_BENCH=OFF -DTALLISK_WERROR=$(WERROR)
	cmake --build $(DEBUG_DIR) -j $(JOBS)
	cd $(DEBUG_DIR) && ctest --output-on-failure --timeout 600 -j $(JOBS)

release: bootstrap
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLISK_BUILD_TESTS=OFF
	cmake --build $(RELEASE_DIR) -j $(JOBS)

bench:
	@scripts/bootstrap bench
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLISK_BUILD_TESTS=OFF -DTALLISK_BUILD_BENCH=ON
	cmake --build $(RELEASE_DIR) -j $(JOBS)
	@scripts/run-benchmarks $(RELEASE_DIR)

fuzz:
	@scripts/bootstrap fuzz
	CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTALLISK_FUZZ=ON -DTALLISK_BUILD_TESTS=OFF -DTALLISK_BUILD_BENCH=OFF -DTALLISK_BUILD_APP=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS)
	@scripts/run-fuzzers $(FUZZ_DIR)
	# Many more random two-watch sync histories than the test suite runs, with the server forwarding
	# the writes that lost (CONVERGENCE_HISTORIES, default 10000, cut off after CONVERGENCE_SECONDS).
	cmake -S . -B $(DEBUG_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DTALLISK_SANITIZE=ON -DTALLISK_BUILD_BENCH=OFF
	cmake --build $(DEBUG_DIR) -j $(JOBS) --target test_core
	@scripts/run-convergence $(DEBUG_DIR)/tests/test_core

# Kills a scripted session with SIGKILL at random moments, CRASHLOOP_KILLS times (250 unless set), and
# checks after each kill that both stores and the preferences open and nothing reported saved was lost.
crashloop: bootstrap
	cmake -S . -B $(DEBUG_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DTALLISK_SANITIZE=ON -DTALLISK_BUILD_BENCH=OFF
	cmake --build $(DEBUG_DIR) -j $(JOBS) --target tallisk-crashloop
	$(DEBUG_DIR)/tests/tallisk-crashloop $${CRASHLOOP_KILLS:-250}

# Opens the watch window; without a display there is nothing to open it on.
run: bootstrap
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ] && [ "$$QT_QPA_PLATFORM" != offscreen ]; then \
	  echo "make run: no display here (DISPLAY and WAYLAND_DISPLAY are unset); use 'make snapshots' for PNGs of every screen, or run it under a virtual display (xvfb-run -a make run)"; \
	else \
	  cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLISK_BUILD_TESTS=OFF -DTALLISK_BUILD_APP=ON && \
	  cmake --build $(RELEASE_DIR) -j $(JOBS) --target TalliskWatch && \
	  $(RELEASE_DIR)/App/TalliskWatch; \
	fi

# Every screen as PNG, light and dark, rectangular and round, rendered offscreen; the README's
# picture of the home screen is refreshed from them. `SNAPSHOTS_LANG=en make snapshots` renders
# them in English into $(BUILD_DIR)/snapshots-en instead (the README keeps its picture).
SNAPSHOTS_LANG ?= ru
SNAPSHOTS_DIR  := $(if $(filter ru,$(SNAPSHOTS_LANG)),$(BUILD_DIR)/snapshots,$(BUILD_DIR)/snapshots-$(SNAPSHOTS_LANG))
snapshots: bootstrap
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLISK_BUILD_TESTS=OFF -DTALLISK_BUILD_APP=ON
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target tallisk-snapshots
	SNAPSHOTS_LANG=$(SNAPSHOTS_LANG) $(RELEASE_DIR)/App/tools/tallisk-snapshots $(SNAPSHOTS_DIR)
	@if [ "$(SNAPSHOTS_LANG)" = ru ]; then cp $(BUILD_DIR)/snapshots/home-overview.png docs/home-screen.png; fi

clean:
	rm -rf $(BUILD_DIR)
