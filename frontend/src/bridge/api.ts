// One typed wrapper per backend operation, named like the operation.
// Operations without a result resolve with null.
import { call, callWatched } from "./call";
import type { Watch } from "./transport";
import type {
  ChapterInfo,
  CompileContact,
  CompileOutcome,
  CompileSettings,
  CompileSetup,
  GitCommitInfo,
  GitHubAccount,
  GitHubLogin,
  GitHubRepo,
  GitState,
  IndexCounts,
  ManuscriptPart,
  Project,
  ProjectMeta,
  ReplaceChoice,
  ReplaceOutcome,
  ReplacePreview,
  RestoreResult,
  SearchResults,
  TipProduct,
  TrashItem,
  UndoReplaceOutcome,
} from "./records";
import type { SearchOptions } from "../model/find";

function op<T>(operation: string, ...args: unknown[]): Promise<T> {
  return call(operation, ...args) as Promise<T>;
}

function watched<T>(operation: string, args: unknown[], watch: Watch): Promise<T> {
  return callWatched(operation, args, watch) as Promise<T>;
}

export const api = {
  // Projects
  CreateProject: (name: string) => op<Project | null>("CreateProject", name),
  OpenProject: () => op<Project | null>("OpenProject"),
  LoadProject: (path: string) => op<Project>("LoadProject", path),
  SaveProjectMeta: (path: string, meta: ProjectMeta) => op<ProjectMeta>("SaveProjectMeta", path, meta),

  // Manuscript
  /** Watched: reports each converted document; aborting stops it before the next. */
  SetManuscriptFormat: (path: string, format: string, watch: Watch = {}) =>
    watched<ProjectMeta>("SetManuscriptFormat", [path, format], watch),
  ExportManuscript: (path: string, format: string) => op<string>("ExportManuscript", path, format),

  // Compile
  ReadCompileSettings: (path: string) => op<CompileSetup>("ReadCompileSettings", path),
  /** Writes compile.json (making its identifier once) and the contact block; answers them as read back. */
  WriteCompileSettings: (path: string, settings: CompileSettings, contact: CompileContact) =>
    op<CompileSetup>("WriteCompileSettings", path, settings, contact),
  /**
   * Watched: asks where the file goes, then reports "Compiling… N of M chapters";
   * aborting stops it between chapters and leaves no file (an old one untouched).
   * Null when the writer cancelled the dialog.
   */
  Compile: (path: string, settings: CompileSettings, watch: Watch = {}) =>
    watched<CompileOutcome | null>("Compile", [path, settings], watch),
  ListChapters: (path: string) => op<ChapterInfo[]>("ListChapters", path),
  ReadChapter: (path: string, filename: string) => op<string>("ReadChapter", path, filename),
  /** Answers the stamp of this write, for a later WriteDocumentChange. */
  WriteChapter: (path: string, filename: string, content: string) =>
    op<string>("WriteChapter", path, filename, content),
  ListScenes: (path: string) => op<ChapterInfo[]>("ListScenes", path),
  ReadScene: (path: string, filename: string) => op<string>("ReadScene", path, filename),
  WriteScene: (path: string, filename: string, content: string) =>
    op<string>("WriteScene", path, filename, content),
  /**
   * Replaces the UTF-16 units [from, to) of the text last written, if `stamp`
   * is that write's and the file is unchanged since: the new stamp, or "" when refused.
   */
  WriteDocumentChange: (
    path: string,
    kind: "chapter" | "scene",
    filename: string,
    stamp: string,
    from: number,
    to: number,
    insert: string,
  ) => op<string>("WriteDocumentChange", path, kind, filename, stamp, from, to, insert),
  SetManuscriptOrder: (path: string, kind: "chapter" | "scene", filenames: string[]) =>
    op<null>("SetManuscriptOrder", path, kind, filenames),
  ListParts: (path: string) => op<ManuscriptPart[]>("ListParts", path),
  SetParts: (path: string, parts: ManuscriptPart[]) => op<null>("SetParts", path, parts),
  PromoteSceneToChapter: (path: string, filename: string) =>
    op<string>("PromoteSceneToChapter", path, filename),

  // Planning and world files
  ReadOutline: (path: string) => op<string>("ReadOutline", path),
  WriteOutline: (path: string, content: string) => op<null>("WriteOutline", path, content),
  ReadNoteBoard: (path: string) => op<string>("ReadNoteBoard", path),
  WriteNoteBoard: (path: string, content: string) => op<null>("WriteNoteBoard", path, content),
  ListCharacters: (path: string) => op<string[]>("ListCharacters", path),
  ReadCharacter: (path: string, filename: string) => op<string>("ReadCharacter", path, filename),
  WriteCharacter: (path: string, filename: string, content: string) =>
    op<null>("WriteCharacter", path, filename, content),
  ListCodexEntries: (path: string) => op<string[]>("ListCodexEntries", path),
  ReadCodexEntry: (path: string, filename: string) => op<string>("ReadCodexEntry", path, filename),
  /** Each listed file with the named text members of its content, in order ("" when missing). */
  ListEntryFields: (path: string, kind: "character" | "codex", keys: string[]) =>
    op<{ filename: string; values: string[] }[]>("ListEntryFields", path, kind, keys),
  WriteCodexEntry: (path: string, filename: string, content: string) =>
    op<null>("WriteCodexEntry", path, filename, content),
  ReadWorldFile: (path: string, name: string) => op<string>("ReadWorldFile", path, name),
  WriteWorldFile: (path: string, name: string, content: string) =>
    op<null>("WriteWorldFile", path, name, content),
  ReadAtlas: (path: string) => op<string>("ReadAtlas", path),
  WriteAtlas: (path: string, content: string) => op<null>("WriteAtlas", path, content),
  /** The stored image's file name; "" when the writer cancelled. */
  ImportMapImage: (path: string) => op<string>("ImportMapImage", path),
  /** The chosen file's content; "" when the writer cancelled. */
  ImportNotesText: () => op<string>("ImportNotesText"),

  // Search
  /** Builds the book's index, or brings it up to date, reading only the files that changed. */
  IndexBook: (path: string) => op<IndexCounts>("IndexBook", path),
  /** Against the index as the book's own writes left it; builds it first when there is none. */
  SearchBook: (path: string, query: string, options: SearchOptions) =>
    op<SearchResults>("SearchBook", path, query, options),

  // Replace across the book
  /** Chapters and scenes only. */
  PreviewReplace: (path: string, query: string, replacement: string, options: SearchOptions) =>
    op<ReplacePreview>("PreviewReplace", path, query, replacement, options),
  /** Documents not chosen, and those changed since the preview, are left alone. */
  ReplaceInBook: (
    path: string,
    query: string,
    replacement: string,
    options: SearchOptions,
    choices: ReplaceChoice[],
  ) => op<ReplaceOutcome>("ReplaceInBook", path, query, replacement, options, choices),
  UndoReplace: (path: string) => op<UndoReplaceOutcome>("UndoReplace", path),

  // Trash
  DeleteChapter: (path: string, filename: string) => op<null>("DeleteChapter", path, filename),
  DeleteScene: (path: string, filename: string) => op<null>("DeleteScene", path, filename),
  DeleteCharacter: (path: string, filename: string) => op<null>("DeleteCharacter", path, filename),
  DeleteCodexEntry: (path: string, filename: string) =>
    op<null>("DeleteCodexEntry", path, filename),
  DeleteItem: (path: string, kind: string, title: string, payload: string) =>
    op<null>("DeleteItem", path, kind, title, payload),
  ListTrash: (path: string) => op<TrashItem[]>("ListTrash", path),
  RestoreTrashItem: (path: string, id: string) => op<RestoreResult>("RestoreTrashItem", path, id),
  /** A board item's stored text; the entry stays in the trash. */
  ReadTrashItem: (path: string, id: string) => op<RestoreResult>("ReadTrashItem", path, id),
  DiscardTrashItem: (path: string, id: string) => op<null>("DiscardTrashItem", path, id),
  EmptyTrash: (path: string) => op<null>("EmptyTrash", path),

  // Version history and backup
  GitStatus: (path: string) => op<GitState>("GitStatus", path),
  GitInit: (path: string) => op<GitState>("GitInit", path),
  GitCommit: (path: string, message: string) => op<GitState>("GitCommit", path, message),
  GitLog: (path: string, limit: number) => op<GitCommitInfo[]>("GitLog", path, limit),
  GitSetRemote: (path: string, url: string) => op<GitState>("GitSetRemote", path, url),
  GitPush: (path: string) => op<GitState>("GitPush", path),
  GitPull: (path: string) => op<GitState>("GitPull", path),
  GitClone: (url: string) => op<Project | null>("GitClone", url),
  GitHubStartLogin: () => op<GitHubLogin>("GitHubStartLogin"),
  GitHubFinishLogin: (deviceCode: string, interval: number) =>
    op<GitHubAccount>("GitHubFinishLogin", deviceCode, interval),
  GitHubStatus: () => op<GitHubAccount>("GitHubStatus"),
  GitHubListRepos: () => op<GitHubRepo[]>("GitHubListRepos"),
  GitCreateRepo: (path: string) => op<GitState>("GitCreateRepo", path),

  // Shell and support
  OpenURL: (url: string) => op<null>("OpenURL", url),
  SupportURL: () => op<string>("SupportURL"),
  TipProducts: () => op<TipProduct[]>("TipProducts"),
  Tip: (productId: string) => op<boolean>("Tip", productId),
};

export type Api = typeof api;
