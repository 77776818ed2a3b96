# The commands of the README. Each installs what is missing first: the program's commands (build, run, install)
# what the build and the program need, the others also what the tests, benchmarks and fuzzers use.
.PHONY: deps deps-run build test bench run install install-ibus-component deb format clean effects-sheet screenshots fuzz fuzz-build

JOBS ?= $(shell nproc)

deps:
	@bash scripts/install-deps --test

deps-run:
	@bash scripts/install-deps --run

# The release tree holds the program alone; `make bench` adds the benchmarks to the same tree.
build: deps-run
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

test: deps
	cmake --preset test
	cmake --build --preset test -j $(JOBS)
	ctest --preset test -j $(JOBS)

# The libFuzzer targets (clang). `make test` builds each target in its own tree with a replay main and runs it over
# its seeds; `make fuzz` builds the real fuzzers and runs each for FUZZ_SECONDS, keeping what it finds in
# build/fuzz/corpus and starting from the seeds in fuzz/corpus and the test fixtures fuzz/CMakeLists.txt names.
FUZZ_SECONDS ?= 60

fuzz-build: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS) --target fuzzers

fuzz: fuzz-build
	@set -e; for f in build/fuzz/fuzz/fuzz_*; do \
		[ -f "$$f" ] && [ -x "$$f" ] || continue; n=$$(basename "$$f"); mkdir -p "build/fuzz/corpus/$$n"; \
		seeds=""; [ -d "fuzz/corpus/$$n" ] && seeds="fuzz/corpus/$$n"; \
		fixtures=""; [ -s "build/fuzz/fuzz/seeds/$$n" ] && fixtures="-seed_inputs=@build/fuzz/fuzz/seeds/$$n"; \
		echo "== $$n ($(FUZZ_SECONDS) s)"; \
		"$$f" -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 $$fixtures "build/fuzz/corpus/$$n" $$seeds; \
	done

bench: deps
	cmake --preset bench
	cmake --build --preset bench -j $(JOBS)
	@set -e; for b in build/release/bench/bench_*; do if [ -f "$$b" ] && [ -x "$$b" ]; then "$$b"; fi; done

# Every insertion effect at five moments, light and dark, in one picture.
effects-sheet: deps
	cmake --preset test
	cmake --build --preset test -j $(JOBS) --target effects_sheet
	./build/test/tests/expansion/effects_sheet build/effects-sheet.png

# Every window and panel, light and dark, drawn offscreen into build/screenshots/ for review.
screenshots: deps
	cmake --preset test
	cmake --build --preset test -j $(JOBS) --target screenshots
	QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 ./build/test/tests/screenshots/screenshots build/screenshots

run: build
	./build/release/lumeno-zivadari

# The program, its desktop entry and its icon under PREFIX (bin/, share/applications/, share/icons/hicolor/), so
# that the desktop's application menu lists it, and IBus's component file (share/ibus/component/). The release
# tree is configured for the prefix, because the desktop entry and the component file name the installed program
# by its full path. IBus reads component files only from /usr/share/ibus/component: under another prefix,
# `sudo make install-ibus-component` copies the file there.
PREFIX ?= $(HOME)/.local
IBUS_COMPONENT_DIR ?= /usr/share/ibus/component

install: deps-run
	cmake --preset release -DCMAKE_INSTALL_PREFIX="$(PREFIX)"
	cmake --build --preset release -j $(JOBS) --target lumeno-zivadari man_page
	cmake --install build/release --component Unspecified
	@! command -v update-desktop-database >/dev/null || update-desktop-database "$(PREFIX)/share/applications"
	@! command -v gtk-update-icon-cache >/dev/null || gtk-update-icon-cache -q -t "$(PREFIX)/share/icons/hicolor"
	@[ "$(PREFIX)/share/ibus/component" = "$(IBUS_COMPONENT_DIR)" ] || \
		echo "For Wayland sessions IBus must find the input method: run 'sudo make install-ibus-component PREFIX=$(PREFIX)', then 'ibus restart' (or log in again)."
	@# An "Open at login" entry of another copy (the build tree's, after make run) now starts the installed one.
	"$(PREFIX)/bin/lumeno-zivadari" --update-login-item

# Needs root: IBus reads no component folder in the user's home. Run after `make install` with the same PREFIX.
install-ibus-component:
	install -D -m 644 "$(PREFIX)/share/ibus/component/lumeno-zivadari.xml" "$(IBUS_COMPONENT_DIR)/lumeno-zivadari.xml"
	@! command -v ibus >/dev/null || ibus write-cache --system

# The Debian package of the release, build/deb/lumeno-zivadari_<version>_<arch>.deb: the same files under /usr and
# the man page; `sudo apt install ./build/deb/lumeno-zivadari_*.deb` installs it with what it depends on.
deb: deps-run
	cmake --preset release -DCMAKE_INSTALL_PREFIX=/usr
	cmake --build --preset release -j $(JOBS)
	cpack --config build/release/CPackConfig.cmake -B build/deb

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
