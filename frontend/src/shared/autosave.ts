// The one autosave mechanism of every editing view. Each change marks the
// data dirty, shows "Saving…" and restarts a single 800 ms timer; the timer
// writes the whole file or record. A write clears the dirty mark and shows
// "Saved" only when no change arrived while it ran; a failed write shows the
// error and keeps the data dirty. Closing with a change pending writes it at
// once and ignores a failure of that write. Before the program quits it
// flushes every live autosave, so nothing typed waits on a timer then.
// Writes of one saver run one after another: each call runs on its own
// thread in the backend, so two at once could leave the older text on disk.
// While files change behind the views (change-behind-views.ts), writes wait.

import { useEffect, useRef, useState } from "react";
import { errorMessage } from "./errors";
import { serialQueue } from "./serial-queue";

export type SaveStatus = "idle" | "unsaved" | "saved" | "error";

export interface SaveState {
  status: SaveStatus;
  /** The message of the last failed write; empty unless the status is error. */
  error: string;
}

export const AUTOSAVE_DELAY_MS = 800;
export const IDLE: SaveState = { status: "idle", error: "" };

/** What a view shows for its save state. */
export function saveStatusText({ status, error }: SaveState): string {
  switch (status) {
    case "idle":
      return "";
    case "unsaved":
      return "Saving…";
    case "saved":
      return "Saved";
    case "error":
      return "Could not save: " + error;
  }
}

export { errorMessage };

export interface Timers {
  set(run: () => void, ms: number): unknown;
  clear(handle: unknown): void;
}

const windowTimers: Timers = {
  set: (run, ms) => setTimeout(run, ms),
  clear: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

/**
 * The autosave rules apart from any view. `write` writes the latest data
 * whole (the view keeps that data itself); `report` receives each new state
 * while the saver is open.
 */
export class Autosaver {
  private dirty = false;
  private changes = 0;
  // Bumped by discard: a write still waiting its turn from before then is dropped.
  private discards = 0;
  private timer: unknown = null;
  private open = true;
  private shown: SaveState = IDLE;
  private readonly writes = new Set<Promise<void>>();
  private readonly inTurn = serialQueue();

  constructor(
    private readonly write: () => Promise<void>,
    private readonly report: (state: SaveState) => void,
    private readonly timers: Timers = windowTimers,
    private readonly delayMs: number = AUTOSAVE_DELAY_MS,
  ) {}

  get isDirty(): boolean {
    return this.dirty;
  }

  get isOpen(): boolean {
    return this.open;
  }

  changed(): void {
    this.dirty = true;
    this.changes++;
    this.show({ status: "unsaved", error: "" });
    this.cancelTimer();
    this.timer = this.timers.set(() => void this.save(), this.delayMs);
  }

  async save(): Promise<void> {
    this.cancelTimer();
    const seen = this.changes;
    try {
      await this.writeInTurn();
      if (this.changes === seen) {
        this.dirty = false;
        this.show({ status: "saved", error: "" });
      }
    } catch (error) {
      this.show({ status: "error", error: errorMessage(error) });
    }
  }

  /**
   * Forgets the pending change, so that closing writes nothing, and drops a
   * write waiting its turn. Resolves once a write already running has
   * settled: after that nothing of this saver reaches the file.
   */
  discard(): Promise<void> {
    this.cancelTimer();
    this.dirty = false;
    this.discards++;
    return this.settled();
  }

  /** Writes a pending change at once; later results are no longer shown. */
  close(): void {
    this.cancelTimer();
    this.open = false;
    if (this.dirty) this.writeInTurn().catch(() => undefined);
  }

  /**
   * Lets every running write settle, then writes a change still pending (a
   * change waiting on its timer, or one whose write failed) unless closed.
   * Never rejects: a failure shows as with any write.
   */
  async flush(): Promise<void> {
    await this.settled();
    if (this.open && this.dirty) await this.save();
  }

  /** Opens the saver again (a view mounted anew keeps its data). */
  reopen(): void {
    this.open = true;
  }

  // A state is reported only when it differs from the last one, so that
  // typing reports "unsaved" once rather than on every keystroke.
  private show(state: SaveState): void {
    if (!this.open || (state.status === this.shown.status && state.error === this.shown.error)) return;
    this.shown = state;
    this.report(state);
  }

  private async settled(): Promise<void> {
    while (this.writes.size > 0) await Promise.allSettled([...this.writes]);
  }

  private writeInTurn(): Promise<void> {
    const discards = this.discards;
    const write = this.inTurn(() => (discards === this.discards ? this.write() : Promise.resolve()));
    this.writes.add(write);
    const forget = () => void this.writes.delete(write);
    write.then(forget, forget);
    return write;
  }

  private cancelTimer(): void {
    if (this.timer !== null) this.timers.clear(this.timer);
    this.timer = null;
  }
}

/** The autosaves of the page, kept until their last write has settled. */
export class AutosaveRegistry {
  private readonly savers = new Set<Autosaver>();
  private readonly holds = new Set<Promise<void>>();

  /** `write`, waiting first for every hold in place when it starts (see holdWhile). */
  gated(write: () => Promise<void>): () => Promise<void> {
    return () => (this.holds.size === 0 ? write() : Promise.all([...this.holds]).then(write));
  }

  /**
   * Runs `work` while every gated write that starts meanwhile waits: files
   * changed behind the views must not meet a write of what a view held before.
   */
  async holdWhile<T>(work: () => Promise<T>): Promise<T> {
    let release!: () => void;
    const hold = new Promise<void>((resolve) => (release = resolve));
    this.holds.add(hold);
    try {
      return await work();
    } finally {
      this.holds.delete(hold);
      release();
    }
  }

  add(saver: Autosaver): void {
    this.savers.add(saver);
  }

  /** Forgets a closed saver once its closing write is done. */
  release(saver: Autosaver): void {
    void saver.flush().then(() => {
      if (!saver.isOpen) this.savers.delete(saver);
    });
  }

  /** Writes every pending change now; resolves when all writes have settled. */
  async flush(): Promise<void> {
    await Promise.all([...this.savers].map((saver) => saver.flush()));
  }
}

export const liveAutosaves = new AutosaveRegistry();

/** What the desktop program waits on before it quits. */
export function flushPendingSaves(): Promise<void> {
  return liveAutosaves.flush();
}

export interface Autosave extends SaveState {
  /** Call after every change of the view's data. */
  changed(): void;
  /** Drops the pending change (nothing is written on close); resolves once no write of it runs. */
  discard(): Promise<void>;
  /** Writes a pending change now, after any running write; never rejects. */
  flush(): Promise<void>;
  /** Whether the data holds a change not yet written (pending, or its write failed). */
  isDirty(): boolean;
}

/**
 * Autosave for a view. `write` is read afresh at each save, so it may close
 * over the latest state; keep that state in refs when a timer must see it.
 */
export function useAutosave(write: () => Promise<void>): Autosave {
  const [state, setState] = useState<SaveState>(IDLE);
  const writeRef = useRef(write);
  writeRef.current = write;
  const saverRef = useRef<({ saver: Autosaver } & Omit<Autosave, keyof SaveState>) | null>(null);
  if (saverRef.current === null) {
    const saver = new Autosaver(liveAutosaves.gated(() => writeRef.current()), setState);
    saverRef.current = {
      saver,
      changed: () => saver.changed(),
      discard: () => saver.discard(),
      flush: () => saver.flush(),
      isDirty: () => saver.isDirty,
    };
  }
  const { saver, ...actions } = saverRef.current;
  useEffect(() => {
    saver.reopen();
    liveAutosaves.add(saver);
    return () => {
      saver.close();
      liveAutosaves.release(saver);
    };
  }, [saver]);
  return { ...state, ...actions };
}
