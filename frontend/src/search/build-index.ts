// Reading the whole book for the search index in two waves: the lists and
// board files, then every document and record file, a few at a time, each
// made into its record as it arrives. A failed read counts as missing
// content; building never fails.

import type { Api } from "../bridge/api";
import type { Project } from "../bridge/records";
import { docFormat } from "../model/document";
import { searchedKinds, type SearchOps } from "../model/kinds";
import type { SearchRecord } from "../model/search-record";
import { mapAtMost } from "./bounded";
import { documentRecord, indexRecords } from "./records";

export type IndexApi = Pick<Api, "ListChapters" | "ListScenes" | "ReadChapter" | "ReadScene"> & SearchOps;

/**
 * Files read at once. Every read is a call of its own, and a book of 100,000
 * chapters asked for all of them together held every call, its thread and
 * its answer at the same time.
 */
export const READS_AT_ONCE = 16;

const list = <T,>(call: Promise<T[] | null>): Promise<T[]> => call.then((value) => value ?? [], () => []);
const text = (call: Promise<string | null>): Promise<string> => call.then((value) => value ?? "", () => "");

type Read = () => Promise<SearchRecord>;

/** A board kind after the first wave: its file's text, or the reads of its entry files still to come. */
interface Gathered {
  name: string;
  text: string;
  entryReads: Read[] | null;
}

async function gather(api: IndexApi, path: string, { entry, search }: (typeof searchedKinds)[number]): Promise<Gathered> {
  if (!("list" in search)) return { name: entry.name, text: await text(search.read(api, path)), entryReads: null };
  const names = await list(search.list(api, path));
  const entryReads = names.map((filename) => async () => search.record({ filename, text: await text(search.read(api, path, filename)) }));
  return { name: entry.name, text: "", entryReads };
}

export async function buildSearchIndex(api: IndexApi, project: Project): Promise<SearchRecord[]> {
  const path = project.path;
  const format = docFormat(project.meta.manuscriptFormat);
  const [chapterList, sceneList, gathered] = await Promise.all([
    list(api.ListChapters(path)),
    list(api.ListScenes(path)),
    Promise.all(searchedKinds.map((kind) => gather(api, path, kind))),
  ]);
  // One queue for every file, so that the few reads at a time are shared.
  const reads: Read[][] = [
    chapterList.map((info) => async () => documentRecord({ info, text: await text(api.ReadChapter(path, info.filename)) }, "chapter", format)),
    sceneList.map((info) => async () => documentRecord({ info, text: await text(api.ReadScene(path, info.filename)) }, "scene", format)),
    ...gathered.map((kind) => kind.entryReads ?? []),
  ];
  const records = await mapAtMost(reads.flat(), READS_AT_ONCE, (read) => read());
  const [chapters = [], scenes = [], ...entries] = reads.map((group) => records.splice(0, group.length));
  const boards = Object.fromEntries(gathered.map((kind, at) => [kind.name, kind.entryReads ? (entries[at] ?? []) : kind.text]));
  const listed = [...chapterList, ...sceneList];
  return indexRecords({ chapters, scenes, listed, boards });
}
