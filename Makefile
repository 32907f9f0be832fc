# The two entry points of the README: `make demo` and `make test`.
JOBS ?= $(shell nproc 2>/dev/null || echo 4)
CMAKE ?= cmake
CTEST ?= ctest

.PHONY: setup demo test build-release build-check build-sanitize clean

setup:
	sh scripts/setup

build-release: setup
	$(CMAKE) -S . -B build/release -DVORAN_BUILD_TESTS=OFF
	$(CMAKE) --build build/release -j $(JOBS)

# The bundled example study, run without a dialogue in build/demo/.
demo: build-release
	rm -rf build/demo && mkdir -p build/demo
	cp examples/first-study/* share/datasets.dat build/demo/
	cd build/demo && BRISEN="$(CURDIR)/share/" ../release/voran etude calc; \
	  status=$$?; \
	  echo; echo "Example study: listing build/demo/etude_calc.list, status file build/demo/etude_calc.mesg (exit status $$status)"; \
	  exit $$status

# Every test on the normal build with array bounds checks, then the unit
# tests again under the address and undefined-behaviour sanitizers.
build-check: setup
	$(CMAKE) -S . -B build/check -DVORAN_CHECK_BOUNDS=ON
	$(CMAKE) --build build/check -j $(JOBS)

build-sanitize: setup
	$(CMAKE) -S . -B build/sanitize -DVORAN_CHECK_BOUNDS=ON -DVORAN_SANITIZE=ON
	$(CMAKE) --build build/sanitize -j $(JOBS)

test: build-check build-sanitize
	$(CTEST) --test-dir build/check -j $(JOBS) --output-on-failure
	$(CTEST) --test-dir build/sanitize -L unit -j $(JOBS) --output-on-failure

clean:
	rm -rf build
