export { api, type Api } from "./api";
export { call, flushBeforeQuit, inDesktop, setClipboard } from "./call";
export type * from "./records";
