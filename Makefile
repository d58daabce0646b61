# The two commands a newcomer needs: `make play` and `make test`.
JOBS ?= $(shell nproc)

.PHONY: play test bench

play:
	@scripts/install-deps
	@cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build/release -j $(JOBS)
	./build/release/tarnwick $(ARGS)

test:
	@scripts/install-deps
	@cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Test >/dev/null
	@cmake --build build/test -j $(JOBS)
	@cd build/test && ctest --output-on-failure -j $(JOBS) --timeout 600

# Builds Release and runs every benchmark; each prints its figures next to their aims.
bench:
	@scripts/install-deps
	@cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build/release -j $(JOBS)
	@for b in build/release/bench/bench_*; do echo "== $$(basename $$b)"; $$b || exit 1; done
