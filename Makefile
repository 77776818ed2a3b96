# The commands of the README. Each installs what is missing first.
.PHONY: deps build test bench run format clean effects-sheet

JOBS ?= $(shell nproc)

deps:
	@bash scripts/install-deps

build: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

test: deps
	cmake --preset test
	cmake --build --preset test -j $(JOBS)
	ctest --preset test -j $(JOBS)

bench: build
	@set -e; for b in build/release/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

# Every insertion effect at five moments, light and dark, in one picture.
effects-sheet: deps
	cmake --preset test
	cmake --build --preset test -j $(JOBS) --target effects_sheet
	./build/test/tests/expansion/effects_sheet build/effects-sheet.png

run: build
	./build/release/lumeno-zivadari

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
