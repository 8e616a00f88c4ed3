# Everyday entry points. `make run` sets up, builds the programs and starts the
# video club manager; `make test` sets up, builds everything and runs every test.
#
# Every build goes through a preset of CMakePresets.json, and `cmake --preset`
# writes the preset's options into an existing build folder too, so a build's
# options are always its preset's. dev, ci and run build in build/; package,
# sanitize, bench, fuzz and web in build-<preset>/.
JOBS ?= $(shell nproc)
# The preset of `make build` and `make test`: dev, or ci (the same with
# warnings as errors). `make install` and `make package` build with the
# package preset, which needs no test package.
PRESET ?= dev
PREFIX ?= /usr/local
FUZZ_SECONDS ?= 60

.PHONY: all build programs run demo test goldens tidy format-check package-build install uninstall package dist sanitize bench fuzz \
	web web-test clean

all: build

build:
	@scripts/setup test
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET) -j $(JOBS)

# The programs alone: no tests, no man pages, no icons.
programs:
	@scripts/setup run
	cmake --preset run
	cmake --build --preset run -j $(JOBS)

# "5.- Salir" ends veltris with status 1 by design: not a failure of make.
run: programs
	@build/bin/veltris || [ $$? -eq 1 ]

# The widget kit's sample screen: every widget, icon and font.
demo: programs
	build/bin/muestra

test: build
	ctest --preset $(PRESET) -j $(JOBS)

# clang-tidy with the checks of .clang-tidy over every source of the build
# (build/compile_commands.json) but the generated ones; any finding fails.
# Quiet when clean, else the findings from build/tidy.log.
tidy: build
	@scripts/setup tidy
	@echo "clang-tidy over build/compile_commands.json"
	@run-clang-tidy -p build -j $(JOBS) -quiet '^$(CURDIR)/(?!build/)' >build/tidy.log 2>&1 || \
	  { grep -v -e '^clang-tidy' -e ' warnings\? generated\.$$' build/tidy.log; exit 1; }
	@echo "tidy: no findings"

# Every tracked C++ file as .clang-format writes it; any difference fails,
# shown where it is.
format-check:
	@scripts/setup tidy
	git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror

# The programs, man pages and icons as installed and packaged: no tests, with
# Debian's hardening flags (build-package/).
package-build:
	@scripts/setup package
	cmake --preset package
	cmake --build --preset package -j $(JOBS)

# Programs, desktop entries, icons, man pages and documents under PREFIX
# (DESTDIR is honoured); build-package/install_manifest.txt lists what went where.
install: package-build
	cmake --install build-package --prefix $(PREFIX)

uninstall:
	cmake -P cmake/uninstall.cmake build-package/install_manifest.txt

# A Debian package under build-package/, the same bytes from every clone of
# one commit. CPack gives the package's own members the modes the umask gives
# new files, so it runs with Debian's usual 022, as dpkg-buildpackage does.
package: package-build
	umask 022 && cmake --build build-package --target package

# The source tarball of the last commit, build-package/dalvent-VERSION.tar.gz.
dist:
	packaging/dist build-package

# Writes every golden picture anew after an intended change (testing/README.md).
goldens: build
	SUITE_REGENERATE_GOLDENS=1 ctest --preset $(PRESET) -R Golden -j $(JOBS)

# Tests again under the address and undefined-behaviour sanitizers.
sanitize:
	@scripts/setup test
	cmake --preset sanitize
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize -j $(JOBS)

# Every benchmark in turn (bench/README.md); the window's present and the
# idle window programs in a virtual screen when there is no display.
bench:
	@scripts/setup bench
	cmake --preset bench
	cmake --build --preset bench -j $(JOBS)
	@for b in build-bench/bench/*_bench; do echo "== $$b"; \
	  case $$b in \
	    *display_bench) if [ -z "$${DISPLAY:-}" ]; then xvfb-run -a -s "-screen 0 1920x1080x24" $$b; else $$b; fi ;; \
	    *idle_bench) if [ -z "$${DISPLAY:-}" ]; then xvfb-run -a -s "-screen 0 1366x768x24" $$b; else $$b; fi ;; \
	    *) $$b ;; \
	  esac; done

# libFuzzer targets under the address and undefined-behaviour sanitizers (clang),
# each run for FUZZ_SECONDS.
fuzz:
	@scripts/setup fuzz
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	fuzz/run build-fuzz $(FUZZ_SECONDS)

# The suite in a web page (emscripten): build-web/site, a page per program.
# Serve it on localhost (the lock between tabs needs a secure page):
# `node web/test/server.mjs build-web/site`, or any static server.
web:
	@scripts/setup web build-web/deps
	cmake --preset web
	cmake --build --preset web -j $(JOBS)

# The pages in headless Chromium, compared byte for byte with the native build.
web-test: web build
	node web/test/run.mjs build-web/site build/bin

clean:
	rm -rf build build-package build-sanitize build-bench build-fuzz build-web
