# make run: install what is missing, build, start the program.
# make help-pictures: build, then make the help pictures again from the window (src/res/help, and
#   in English src/res/help/en).
# make test: install what is missing, build, run the test suite, the unit tests under
#   AddressSanitizer and UndefinedBehaviorSanitizer (in $(BUILD)-sanitize) and under
#   ThreadSanitizer (in $(BUILD)-tsan), and a short fuzz run of every target from a fixed seed.
# make package: build, then the Debian package pallvane_<version>_<arch>.deb in the build folder.
# make screenshot: build, then the window's screenshot of the desktop metadata again.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: deps build run test bench fuzz help-pictures package screenshot

deps:
	./scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./scripts/run-program $(BUILD)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	./scripts/run-sanitized-tests $(BUILD)-sanitize address
	./scripts/run-sanitized-tests $(BUILD)-tsan thread
	./fuzz/run $(BUILD)-fuzz 60

bench: build
	./scripts/run-benchmarks $(BUILD)

fuzz: deps
	./fuzz/run --keep $(BUILD)-fuzz 600

help-pictures: build
	./$(BUILD)/make_help_pictures src/res/help
	./$(BUILD)/make_help_pictures --lang en src/res/help/en

package: build
	cd $(BUILD) && cpack -G DEB

screenshot: build
	mkdir -p data/screenshots
	./$(BUILD)/make_help_pictures --screenshot data/screenshots/main-window.png
