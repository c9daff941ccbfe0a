// The one way a view loads and hears back from the backend. An answer that
// arrives after its view closed, or after a newer load started, is dropped:
// calls run concurrently and may finish in any order.

import { type DependencyList, useCallback, useEffect, useRef, useState } from "react";
import { errorMessage } from "./errors";

/** Holds back the answers of a closed view: they never settle, so nothing after their await runs. */
export class ViewGate {
  private open = true;

  close(): void {
    this.open = false;
  }

  reopen(): void {
    this.open = true;
  }

  pass<T>(call: Promise<T>): Promise<T> {
    return new Promise<T>((resolve, reject) => {
      call.then(
        (value) => this.open && resolve(value),
        (error: unknown) => this.open && reject(error),
      );
    });
  }
}

export interface LoadState<T> {
  /** The last answer; kept while a reload runs, gone after a failed load. */
  data: T | undefined;
  /** The message of the last failed load, else empty. */
  error: string;
  loading: boolean;
}

const NOT_LOADED: LoadState<never> = { data: undefined, error: "", loading: true };

/** Runs loads and reports only the newest one's answer, and nothing once closed. */
export class Loader<T> {
  private round = 0;
  readonly gate = new ViewGate();

  constructor(private readonly report: (change: (state: LoadState<T>) => LoadState<T>) => void) {}

  run(load: () => Promise<T>): void {
    const round = ++this.round;
    const current = () => round === this.round;
    this.report((state) => ({ ...state, loading: true }));
    this.gate.pass(load()).then(
      (data) => current() && this.report(() => ({ data, error: "", loading: false })),
      (failure: unknown) =>
        current() && this.report(() => ({ data: undefined, error: errorMessage(failure), loading: false })),
    );
  }
}

export interface Load<T> extends LoadState<T> {
  /** Loads again (the answer of a load still running is then dropped). */
  reload(): void;
  /** Changes the loaded data in place; does nothing before it has loaded. */
  update(change: (data: T) => T): void;
}

/**
 * Loads when the view is shown and again whenever `deps` change. `load` is
 * read afresh at each run, so it may close over the latest props.
 */
export function useLoad<T>(load: () => Promise<T>, deps: DependencyList): Load<T> {
  const [state, setState] = useState<LoadState<T>>(NOT_LOADED);
  const loadRef = useRef(load);
  loadRef.current = load;
  const [loader] = useState(() => new Loader<T>(setState));
  const [round, setRound] = useState(0);

  useEffect(() => {
    loader.gate.reopen();
    return () => loader.gate.close();
  }, [loader]);

  useEffect(() => {
    loader.run(() => loadRef.current());
    // The caller's deps decide when to load again, as with an effect.
  }, [loader, round, ...deps]);

  const reload = useCallback(() => setRound((n) => n + 1), []);
  const update = useCallback(
    (change: (data: T) => T) =>
      setState((held) => (held.data === undefined ? held : { ...held, data: change(held.data) })),
    [],
  );
  return { ...state, reload, update };
}

/**
 * For a view's own calls (create, delete, …): `whileShown(api.X(…))` settles
 * like the call while the view is shown and never once it has closed, so the
 * steps after the await touch no closed view. Calls whose follow-up must
 * happen anyway are simply not passed through it.
 */
export function useWhileShown(): <T>(call: Promise<T>) => Promise<T> {
  const [gate] = useState(() => new ViewGate());
  useEffect(() => {
    gate.reopen();
    return () => gate.close();
  }, [gate]);
  return useCallback(<T,>(call: Promise<T>) => gate.pass(call), [gate]);
}
