export { api, type Api } from "./api";
export { call, fetchFromBackend, flushBeforeQuit, inDesktop, setClipboard, takeLaunchProject } from "./call";
export type * from "./records";
