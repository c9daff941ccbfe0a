export { api, type Api } from "./api";
export { call, flushBeforeQuit, inDesktop, setClipboard, takeLaunchProject } from "./call";
export type * from "./records";
