# The two entry points of the README: `make demo` and `make test`.
JOBS ?= $(shell nproc 2>/dev/null || echo 4)
CMAKE ?= cmake
CTEST ?= ctest

.PHONY: setup demo examples test build-release build-check build-sanitize clean

setup:
	sh scripts/setup

build-release: setup
	$(CMAKE) -S . -B build/release -DVORAN_BUILD_TESTS=OFF
	$(CMAKE) --build build/release -j $(JOBS)

# The bundled example study (examples/first-study: a strip footing on a soil
# layer, three load cases through LINE), run without a dialogue in build/demo/.
demo: build-release
	rm -rf build/demo && mkdir -p build/demo
	cp examples/first-study/* share/datasets.dat build/demo/
	cd build/demo && BRISEN="$(CURDIR)/share/" ../release/voran etude calc; \
	  status=$$?; \
	  echo; \
	  echo "Example study (examples/first-study), run in build/demo/, exit status $$status:"; \
	  echo "  listing            build/demo/etude_calc.list"; \
	  echo "  status file        build/demo/etude_calc.mesg"; \
	  echo "  results file       build/demo/etude_calc.rsv4 (direct access)"; \
	  echo "  Gmsh file          build/demo/etude_calc.msh (mesh, displacements, stresses: gmsh etude_calc.msh)"; \
	  printf '%s\n' "  results as text:   cd build/demo && printf 'etude\ncalc\nrsv4\n' | ../release/tabout   (writes etude_calc.tabo)"; \
	  exit $$status

# Every study of examples/, each run in its own copy under build/examples/NAME/.
examples: build-release
	sh scripts/run_examples build/release/voran

# Every test on the normal build with array bounds checks, then the unit
# tests and the runs of faulty and mutated data files (label hardening) again
# under the address and undefined-behaviour sanitizers (a tree without the
# whole-run tests and the benchmarks, which it does not run).  Both trees
# load the program as one shared library (VORAN_SHARED_LIBRARY), so that
# their dozen test programs do not each hold a copy of it.
build-check: setup
	$(CMAKE) -S . -B build/check -DVORAN_CHECK_BOUNDS=ON -DVORAN_DEBUG_FLAGS=-g1 -DVORAN_SHARED_LIBRARY=ON
	$(CMAKE) --build build/check -j $(JOBS)

build-sanitize: setup
	$(CMAKE) -S . -B build/sanitize -DVORAN_CHECK_BOUNDS=ON -DVORAN_SANITIZE=ON -DVORAN_DEBUG_FLAGS=-g1 -DVORAN_SHARED_LIBRARY=ON \
	  -DVORAN_BUILD_WHOLE_RUN_TESTS=OFF -DVORAN_BUILD_BENCH=OFF
	$(CMAKE) --build build/sanitize -j $(JOBS)

# The tests run side by side, each with teams of up to a thread per core,
# and a waiting thread of the OpenMP runtime spins for milliseconds on a
# core that the other tests lack: a test whose team meets at many barriers
# (the skyline factorisation's steps) took a minute instead of seconds.
# Their threads therefore sleep while they wait; no result depends on it.
test: build-check build-sanitize
	OMP_WAIT_POLICY=passive $(CTEST) --test-dir build/check -j $(JOBS) --output-on-failure
	OMP_WAIT_POLICY=passive $(CTEST) --test-dir build/sanitize -L 'unit|hardening' -j $(JOBS) --output-on-failure

clean:
	rm -rf build
