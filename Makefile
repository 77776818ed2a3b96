# The commands of the README. Each installs what is missing first.
.PHONY: deps build test bench run format clean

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

run: build
	./build/release/lumeno-zivadari

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
