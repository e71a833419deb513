# TalliskWatch: `make test` and `make run` are the two everyday commands.
BUILD_DIR   ?= build
DEBUG_DIR   := $(BUILD_DIR)/debug
RELEASE_DIR := $(BUILD_DIR)/release
FUZZ_DIR    := $(BUILD_DIR)/fuzz
JOBS        ?= $(shell nproc)
# WERROR=ON makes every compiler warning an error (CI builds that way).
WERROR      ?= OFF

.PHONY: all bootstrap test release bench fuzz crashloop run demo-server snapshots package package-check clean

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
# Then fails every I/O call of another scripted session in turn (ctest fails every second) and checks
# what the user was told, that nothing reported saved was lost and that the files reopen.
crashloop: bootstrap
	cmake -S . -B $(DEBUG_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DTALLISK_SANITIZE=ON -DTALLISK_BUILD_BENCH=OFF
	cmake --build $(DEBUG_DIR) -j $(JOBS) --target tallisk-crashloop tallisk-faultloop
	$(DEBUG_DIR)/tests/tallisk-crashloop $${CRASHLOOP_KILLS:-250}
	$(DEBUG_DIR)/tests/tallisk-faultloop

# Opens the watch window; without a display there is nothing to open it on.
run: bootstrap
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ] && [ "$$QT_QPA_PLATFORM" != offscreen ]; then \
	  echo "make run: no display here (DISPLAY and WAYLAND_DISPLAY are unset); use 'make snapshots' for PNGs of every screen, or run it under a virtual display (xvfb-run -a make run)"; \
	else \
	  cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLISK_BUILD_TESTS=OFF -DTALLISK_BUILD_APP=ON && \
	  cmake --build $(RELEASE_DIR) -j $(JOBS) --target TalliskWatch && \
	  $(RELEASE_DIR)/App/tallisk-watch; \
	fi

# A sync server on 127.0.0.1 to try the app against (README: "Try sync with a local server"). It
# keeps its data in build/demo-server/ across restarts; Ctrl-C stops it. DEMO_PORT picks the port.
DEMO_PORT ?= 8787
demo-server: bootstrap
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLISK_BUILD_TESTS=OFF -DTALLISK_BUILD_APP=ON
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target tallisk-demo-server
	$(RELEASE_DIR)/App/tools/tallisk-demo-server --port $(DEMO_PORT) --data $(BUILD_DIR)/demo-server/data.json

# Every screen as PNG, light and dark, rectangular and round, rendered offscreen; the README's
# picture of the home screen and the screenshots the package's metainfo names are refreshed from them.
# `SNAPSHOTS_LANG=en make snapshots` renders them in English into $(BUILD_DIR)/snapshots-en instead
# (the pictures in docs/ stay as they are).
SNAPSHOTS_LANG ?= ru
SNAPSHOTS_DIR  := $(if $(filter ru,$(SNAPSHOTS_LANG)),$(BUILD_DIR)/snapshots,$(BUILD_DIR)/snapshots-$(SNAPSHOTS_LANG))
snapshots: bootstrap
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLISK_BUILD_TESTS=OFF -DTALLISK_BUILD_APP=ON
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target tallisk-snapshots
	SNAPSHOTS_LANG=$(SNAPSHOTS_LANG) $(RELEASE_DIR)/App/tools/tallisk-snapshots $(SNAPSHOTS_DIR)
	@if [ "$(SNAPSHOTS_LANG)" = ru ]; then \
	  cp $(BUILD_DIR)/snapshots/home-overview.png docs/home-screen.png && mkdir -p docs/screenshots && \
	  cp $(BUILD_DIR)/snapshots/home-overview.png docs/screenshots/home.png && \
	  cp $(BUILD_DIR)/snapshots/analytics.png docs/screenshots/analytics.png && \
	  cp $(BUILD_DIR)/snapshots/budgets-set.png docs/screenshots/budgets.png; \
	fi

# A Debian package of the app and tallisk-report (build/release/tallisk-watch_<version>_<arch>.deb).
package: bootstrap
	@scripts/bootstrap package
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLISK_BUILD_TESTS=OFF -DTALLISK_BUILD_APP=ON
	cmake --build $(RELEASE_DIR) -j $(JOBS)
	cd $(RELEASE_DIR) && cpack -G DEB

# Installs that package into a clean Debian 12 root (debootstrap, as root), starts it there until its
# first frame and runs tallisk-report on the store it made.
package-check: package
	@scripts/bootstrap package-check
	scripts/package-check $$(ls -t $(RELEASE_DIR)/tallisk-watch_*.deb | head -n 1) $(BUILD_DIR)/package-check

clean:
	rm -rf $(BUILD_DIR)
