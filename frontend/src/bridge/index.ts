export { api, type Api } from "./api";
export { call, inDesktop, setClipboard } from "./call";
export type * from "./records";
