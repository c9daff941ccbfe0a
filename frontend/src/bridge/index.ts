export { api, type Api } from "./api";
export { call, callWatched, fetchFromBackend, flushBeforeQuit, inDesktop, setClipboard, takeLaunchProject } from "./call";
export type * from "./records";
export { CANCELLED, type Progress, type Watch } from "./transport";
