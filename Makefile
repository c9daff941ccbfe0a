# The two commands a newcomer needs: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: run test deps interface backend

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
