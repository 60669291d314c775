# make run: install what is missing, build, start the program.
# make help-pictures: build, then make the help pictures again from the window (src/res/help).
# make test: install what is missing, build, run the test suite and a short fuzz run.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: deps build run test bench fuzz help-pictures

deps:
	./scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./scripts/run-program $(BUILD)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	./fuzz/run $(BUILD)-fuzz 60

bench: build
	./scripts/run-benchmarks $(BUILD)

fuzz: deps
	./fuzz/run $(BUILD)-fuzz 600

help-pictures: build
	./$(BUILD)/make_help_pictures src/res/help
