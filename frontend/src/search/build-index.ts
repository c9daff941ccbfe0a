// Reading the whole book for the search index in two waves: the lists and
// board files, then every document and record file, a few at a time, each
// made into its record as it arrives. A failed read counts as missing
// content; building never fails.

import type { Api } from "../bridge/api";
import type { Project } from "../bridge/records";
import { docFormat } from "../model/document";
import { mapAtMost } from "./bounded";
import type { SearchRecord } from "./matching";
import { characterRecord, codexRecord, documentRecord, indexRecords } from "./records";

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

/**
 * Files read at once. Every read is a call of its own, and a book of 100,000
 * chapters asked for all of them together held every call, its thread and
 * its answer at the same time.
 */
export const READS_AT_ONCE = 16;

const list = <T,>(call: Promise<T[] | null>): Promise<T[]> => call.then((value) => value ?? [], () => []);
const text = (call: Promise<string | null>): Promise<string> => call.then((value) => value ?? "", () => "");

type Read = () => Promise<SearchRecord>;

export async function buildSearchIndex(api: IndexApi, project: Project): Promise<SearchRecord[]> {
  const path = project.path;
  const format = docFormat(project.meta.manuscriptFormat);
  const [chapterList, sceneList, outline, characterFiles, codexFiles, atlas, noteBoard] = await Promise.all([
    list(api.ListChapters(path)),
    list(api.ListScenes(path)),
    text(api.ReadOutline(path)),
    list(api.ListCharacters(path)),
    list(api.ListCodexEntries(path)),
    text(api.ReadAtlas(path)),
    text(api.ReadNoteBoard(path)),
  ]);
  // One queue for every file, so that the few reads at a time are shared.
  const reads: Read[][] = [
    chapterList.map((info) => async () => documentRecord({ info, text: await text(api.ReadChapter(path, info.filename)) }, "chapter", format)),
    sceneList.map((info) => async () => documentRecord({ info, text: await text(api.ReadScene(path, info.filename)) }, "scene", format)),
    characterFiles.map((filename) => async () => characterRecord({ filename, text: await text(api.ReadCharacter(path, filename)) })),
    codexFiles.map((filename) => async () => codexRecord({ filename, text: await text(api.ReadCodexEntry(path, filename)) })),
  ];
  const records = await mapAtMost(reads.flat(), READS_AT_ONCE, (read) => read());
  const [chapters = [], scenes = [], characters = [], codex = []] = reads.map((group) => records.splice(0, group.length));
  const listed = [...chapterList, ...sceneList];
  return indexRecords({ chapters, scenes, listed, outline, characters, codex, atlas, noteBoard });
}
