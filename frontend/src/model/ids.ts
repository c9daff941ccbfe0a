// Identifiers of board items, outlines, part dividers, attributes and beats:
// the time in base 36, then a few random base-36 characters so that two
// items made in the same millisecond still differ.
export function newId(now: number = Date.now(), random: number = Math.random()): string {
  return `${now.toString(36)}-${random.toString(36).slice(2, 8)}`;
}
