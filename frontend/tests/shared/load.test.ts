import { describe, expect, it } from "vitest";
import { Loader, type LoadState, ViewGate } from "../../src/shared/load";

interface Pending<T> {
  promise: Promise<T>;
  resolve(value: T): void;
  reject(error: Error): void;
}

function pending<T>(): Pending<T> {
  let resolve!: (value: T) => void;
  let reject!: (error: Error) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("ViewGate", () => {
  it.each([
    { name: "an answer while open arrives", closeFirst: false, fails: false, expected: "answer" },
    { name: "a failure while open arrives", closeFirst: false, fails: true, expected: "failed: no" },
    { name: "an answer after closing never arrives", closeFirst: true, fails: false, expected: "nothing" },
    { name: "a failure after closing never arrives", closeFirst: true, fails: true, expected: "nothing" },
  ])("$name", async ({ closeFirst, fails, expected }) => {
    const gate = new ViewGate();
    const call = pending<string>();
    let seen = "nothing";
    gate.pass(call.promise).then(
      (value) => (seen = value),
      (error: Error) => (seen = `failed: ${error.message}`),
    );
    if (closeFirst) gate.close();
    if (fails) call.reject(new Error("no"));
    else call.resolve("answer");
    await settle();
    expect(seen).toBe(expected);
  });

  it("lets answers through again once reopened (a view shown anew)", async () => {
    const gate = new ViewGate();
    gate.close();
    gate.reopen();
    await expect(gate.pass(Promise.resolve(1))).resolves.toBe(1);
  });
});

describe("Loader", () => {
  function harness() {
    let state: LoadState<string> = { data: undefined, error: "", loading: true };
    const loader = new Loader<string>((change) => (state = change(state)));
    return { loader, state: () => state };
  }

  it("reports the answer, then a failure clears the data", async () => {
    const { loader, state } = harness();
    loader.run(() => Promise.resolve("lists"));
    await settle();
    expect(state()).toEqual({ data: "lists", error: "", loading: false });
    loader.run(() => Promise.reject(new Error("folder gone")));
    expect(state()).toEqual({ data: "lists", error: "", loading: true });
    await settle();
    expect(state()).toEqual({ data: undefined, error: "folder gone", loading: false });
  });

  it("drops the answer of a load overtaken by a newer one", async () => {
    const { loader, state } = harness();
    const older = pending<string>();
    const newer = pending<string>();
    loader.run(() => older.promise);
    loader.run(() => newer.promise);
    newer.resolve("new");
    await settle();
    older.resolve("old");
    await settle();
    expect(state()).toEqual({ data: "new", error: "", loading: false });
  });

  it("reports nothing once its view has closed", async () => {
    const { loader, state } = harness();
    const call = pending<string>();
    loader.run(() => call.promise);
    loader.gate.close();
    call.resolve("late");
    await settle();
    expect(state().data).toBeUndefined();
  });
});
