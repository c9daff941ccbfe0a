# The two commands a newcomer needs: `make run` and `make test`.
# `make install` (PREFIX, DESTDIR) and `make package` (a .deb in the build
# folder) are for putting Oakscribe on a machine.
BUILD ?= build
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)

.PHONY: run test deps interface backend install package check-formats

deps:
	@scripts/install-deps.sh

interface: deps
	@cd frontend && npm run --silent build

backend: interface
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: backend
	@scripts/run.sh $(BUILD)

test: backend
	@scripts/test.sh $(BUILD)

# The compiled formats before their outside judges; not part of `make test`.
check-formats: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target compile_sample
	@scripts/check-formats.sh $(BUILD)

install: backend
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" --strip

package: backend
	@cd $(BUILD) && cpack -G DEB
