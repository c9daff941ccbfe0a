// Reading the whole book for the search index in two parallel waves: the
// lists and board files, then every document and record file. A failed read
// counts as missing content; building never fails.

import type { Api } from "../bridge/api";
import type { Project } from "../bridge/records";
import { docFormat } from "../model/document";
import type { SearchRecord } from "./matching";
import { indexRecords, type ReadFile } from "./records";

export type IndexApi = Pick<
  Api,
  | "ListChapters"
  | "ListScenes"
  | "ReadOutline"
  | "ListCharacters"
  | "ListCodexEntries"
  | "ReadAtlas"
  | "ReadNoteBoard"
  | "ReadChapter"
  | "ReadScene"
  | "ReadCharacter"
  | "ReadCodexEntry"
>;

const list = <T,>(call: Promise<T[] | null>): Promise<T[]> => call.then((value) => value ?? [], () => []);
const text = (call: Promise<string | null>): Promise<string> => call.then((value) => value ?? "", () => "");

export async function buildSearchIndex(api: IndexApi, project: Project): Promise<SearchRecord[]> {
  const path = project.path;
  const [chapterList, sceneList, outline, characterFiles, codexFiles, atlas, noteBoard] = await Promise.all([
    list(api.ListChapters(path)),
    list(api.ListScenes(path)),
    text(api.ReadOutline(path)),
    list(api.ListCharacters(path)),
    list(api.ListCodexEntries(path)),
    text(api.ReadAtlas(path)),
    text(api.ReadNoteBoard(path)),
  ]);
  const files = (names: string[], read: (name: string) => Promise<string>): Promise<ReadFile>[] =>
    names.map((filename) => text(read(filename)).then((content) => ({ filename, text: content })));
  const [chapters, scenes, characters, codex] = await Promise.all([
    Promise.all(chapterList.map((info) => text(api.ReadChapter(path, info.filename)).then((content) => ({ info, text: content })))),
    Promise.all(sceneList.map((info) => text(api.ReadScene(path, info.filename)).then((content) => ({ info, text: content })))),
    Promise.all(files(characterFiles, (name) => api.ReadCharacter(path, name))),
    Promise.all(files(codexFiles, (name) => api.ReadCodexEntry(path, name))),
  ]);
  return indexRecords({
    format: docFormat(project.meta.manuscriptFormat),
    chapters,
    scenes,
    outline,
    characters,
    codex,
    atlas,
    noteBoard,
  });
}
