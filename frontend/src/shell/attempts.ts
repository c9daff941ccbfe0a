// Steps of the start screen's GitHub mode note the attempt they began in;
// once a new attempt starts (or the mode is cancelled) their answers are dropped.
export class AttemptCounter {
  private current = 0;

  start(): number {
    this.current += 1;
    return this.current;
  }

  now(): number {
    return this.current;
  }

  isCurrent(attempt: number): boolean {
    return attempt === this.current;
  }
}
