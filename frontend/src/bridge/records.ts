// The records that cross the service surface, field names as their JSON keys.

export interface FocusSettings {
  dimSentences: boolean;
  typewriter: boolean;
  dimTitle: boolean;
  hideWordCount: boolean;
  dimSentencesAlways: boolean;
  typewriterAlways: boolean;
  dimTitleAlways: boolean;
  hideWordCountAlways: boolean;
}

export interface ProjectMeta {
  name: string;
  author: string;
  description: string;
  wordCountGoal: number;
  dailyWordGoal: number;
  createdAt: string;
  updatedAt: string;
  /** Left out of the JSON when the project has no focus settings. */
  focus?: FocusSettings;
  /** "md" or "txt". */
  manuscriptFormat: string;
}

export interface Project {
  path: string;
  meta: ProjectMeta;
}

export interface ChapterInfo {
  filename: string;
  title: string;
  wordCount: number;
}

export interface ManuscriptPart {
  id: string;
  label: string;
  /** The file name of the chapter the divider stands before. */
  before: string;
}

export interface TrashItem {
  id: string;
  kind: string;
  filename: string;
  title: string;
  deletedAt: string;
  projectPath: string;
  stored: string;
}

export interface RestoreResult {
  kind: string;
  filename: string;
  content: string;
}

export interface GitState {
  isRepo: boolean;
  branch: string;
  hasRemote: boolean;
  remoteUrl: string;
  dirty: boolean;
  changeCount: number;
  ahead: number;
  behind: number;
  signedIn: boolean;
  githubUser: string;
}

export interface GitCommitInfo {
  hash: string;
  date: string;
  message: string;
}

export interface GitHubAccount {
  signedIn: boolean;
  login: string;
}

export interface GitHubLogin {
  userCode: string;
  verificationUri: string;
  deviceCode: string;
  /** Seconds between polls. */
  interval: number;
}

export interface GitHubRepo {
  name: string;
  fullName: string;
  private: boolean;
  cloneUrl: string;
  updatedAt: string;
}

export interface TipProduct {
  id: string;
  title: string;
  price: string;
}

/** A match with its context, white-space runs shown as one space. */
export interface Snippet {
  before: string;
  match: string;
  after: string;
}

/** What an index holds: its records, and the files they were made from. */
export interface IndexCounts {
  records: number;
  files: number;
}

/** A record of the book holding the query. */
export interface SearchHit {
  /** Section, focus target and field, joined with ":". */
  id: string;
  section: string;
  focusTarget: string;
  kind: string;
  title: string;
  /** The label of the field holding the first match, which the snippet shows. */
  field: string;
  snippet: Snippet;
  /** Matches in the whole record. */
  count: number;
}

export interface SearchResults {
  /** The first 80, best first. */
  hits: SearchHit[];
  /** Records with a match, shown or not. */
  records: number;
  /** Every match in the book. */
  matches: number;
}

/** A chapter or scene named in the answers of a replace. */
export interface DocumentRef {
  /** "chapter" or "scene". */
  kind: string;
  filename: string;
}

export interface ReplacePreviewMatch {
  /** "title" or "text". */
  field: string;
  snippet: Snippet;
}

export interface ReplacePreviewDocument {
  /** "chapter" or "scene". */
  kind: string;
  filename: string;
  title: string;
  /** The file's bytes as previewed; the replace leaves the file alone when they changed. */
  stamp: string;
  /** The first 500 matches, in order; a match is named by its place here. */
  matches: ReplacePreviewMatch[];
  /** Every match, listed or not. */
  count: number;
  /** With every match replaced, the title or the whole file would be blank. */
  emptiesTitle: boolean;
  emptiesFile: boolean;
}

export interface ReplacePreview {
  /** Documents with a match, chapters then scenes in the writer's order. */
  documents: ReplacePreviewDocument[];
  matches: number;
}

export interface ReplaceChoice {
  /** "chapter" or "scene". */
  kind: string;
  filename: string;
  stamp: string;
  /** Places of the matches left unticked. */
  skip: number[];
}

export interface ReplaceOutcome {
  replaced: number;
  documents: number;
  /** Changed since the preview, and left alone. */
  changed: DocumentRef[];
  versionSaved: boolean;
  /** Whether UndoReplace can put the old texts back. */
  undo: boolean;
}

export interface UndoReplaceOutcome {
  restored: number;
  /** Edited since the replace, and left alone. */
  changed: DocumentRef[];
}

/** compile.json: a blank text field stands for its default, given in CompileSetup.defaults. */
export interface CompileSettings {
  /** "docx", "odt", "epub" or "pdf". */
  format: string;
  /** "manuscript" or "book". */
  preset: string;
  titlePage: boolean;
  /** What a scene break is drawn as. */
  sceneBreak: string;
  font: string;
  /** Of the running header. */
  surname: string;
  shortTitle: string;
  /** BCP 47, e.g. "en-GB". */
  language: string;
  /** "urn:uuid:…", made once when first written, then kept. */
  identifier: string;
}

/** The manuscript title page's contact block: kept in the user's own settings, never in the book. */
export interface CompileContact {
  realName: string;
  addressLines: string[];
  email: string;
  phone: string;
}

export interface CompileSetup {
  settings: CompileSettings;
  contact: CompileContact;
  /** What each blank field of settings stands for in this book (font: the preset's). */
  defaults: CompileSettings;
}

export interface CompileOutcome {
  /** The file written. */
  path: string;
  /** To show the writer, e.g. "Compiled 12 chapters. The font “X” is not installed, so “Y” was used.". */
  message: string;
}
