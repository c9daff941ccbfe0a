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
