// Word totals at which each project's writing session started. Kept for as
// long as the interface runs: across sections and reopening the project.
export const sessionBaselines = new Map<string, number>();
