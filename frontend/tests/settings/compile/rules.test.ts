import { describe, expect, it } from "vitest";
import {
  addressLines,
  addressText,
  endOfAnswer,
  endOfFailure,
  endText,
  hasProblems,
  problemsOf,
  progressText,
  shownDefaults,
} from "../../../src/sections/settings/compile/rules";
import type { CompileContact, CompileSettings } from "../../../src/bridge/records";

const settings: CompileSettings = {
  format: "docx",
  preset: "manuscript",
  titlePage: true,
  sceneBreak: "#",
  font: "",
  surname: "",
  shortTitle: "",
  language: "",
  identifier: "urn:uuid:1",
};
const contact: CompileContact = { realName: "", addressLines: [], email: "", phone: "" };
const backend: CompileSettings = { ...settings, font: "Courier Prime", surname: "Old", language: "en-GB" };

describe("shownDefaults", () => {
  it.each([
    { author: "Ursula K. Le Guin", title: "The Left Hand of Darkness", surname: "Guin", shortTitle: "The Left Hand" },
    { author: "  Homer ", title: "Odyssey", surname: "Homer", shortTitle: "Odyssey" },
    { author: "", title: "", surname: "", shortTitle: "" },
    {
      author: "Mary\tShelley\n",
      title: "Frankenstein;\u00a0or, the  Modern",
      surname: "Shelley",
      shortTitle: "Frankenstein; or, the",
    },
    { author: "村上 春樹", title: "海辺の カフカ", surname: "春樹", shortTitle: "海辺の カフカ" },
  ])("$author / $title give '$surname' and '$shortTitle'", ({ author, title, surname, shortTitle }) => {
    expect(shownDefaults(backend, { title, author }, "manuscript")).toEqual({
      sceneBreak: "#",
      font: "Courier Prime",
      surname,
      shortTitle,
      language: "en-GB",
    });
  });

  it("does not show the font of a preset the backend has not yet worked out", () => {
    expect(shownDefaults(backend, { title: "", author: "" }, "book").font).toBe("");
  });
});

describe("address lines", () => {
  it.each([
    { text: "", lines: [] },
    { text: "12 Quay Street", lines: ["12 Quay Street"] },
    { text: "\n12 Quay Street\r\nPortsmouth\n\n", lines: ["12 Quay Street", "Portsmouth"] },
    { text: "Flat 2\n\nHarbour Row", lines: ["Flat 2", "", "Harbour Row"] },
    { text: "  \n \t", lines: [] },
  ])("'$text' is stored as $lines", ({ text, lines }) => {
    expect(addressLines(text)).toEqual(lines);
    expect(addressLines(addressText(lines))).toEqual(lines);
  });
});

describe("problemsOf", () => {
  it.each([
    { change: {}, contactChange: {}, fields: [] },
    { change: { sceneBreak: "" }, contactChange: {}, fields: [] },
    { change: { sceneBreak: "❦ ❦ ❦" }, contactChange: {}, fields: [] },
    { change: { sceneBreak: "#\n#" }, contactChange: {}, fields: ["sceneBreak"] },
    { change: { sceneBreak: "*".repeat(21) }, contactChange: {}, fields: ["sceneBreak"] },
    { change: { language: "pt-BR" }, contactChange: {}, fields: [] },
    { change: { language: "zh-Hant-TW" }, contactChange: {}, fields: [] },
    { change: { language: "English" }, contactChange: {}, fields: ["language"] },
    { change: { language: "en_GB" }, contactChange: {}, fields: ["language"] },
    { change: {}, contactChange: { email: "ada@example.org" }, fields: [] },
    { change: {}, contactChange: { email: "ada at example" }, fields: ["email"] },
    { change: { language: "e" }, contactChange: { email: "@" }, fields: ["language", "email"] },
  ])("$change $contactChange: $fields", ({ change, contactChange, fields }) => {
    const problems = problemsOf({ ...settings, ...change }, { ...contact, ...contactChange });
    expect(Object.keys(problems).sort()).toEqual([...fields].sort());
    expect(hasProblems(problems)).toBe(fields.length > 0);
  });
});

describe("progressText", () => {
  const counted = "Compiling… 120 of 300 chapters";
  it.each([
    { progress: null, text: "Compiling…" },
    { progress: { done: 0, total: 0, label: "" }, text: "Compiling…" },
    { progress: { done: 120, total: 300, label: counted }, text: counted },
  ])("$progress", ({ progress, text }) => {
    expect(progressText(progress)).toBe(text);
  });
});

describe("how a compile ends", () => {
  it.each([
    {
      end: endOfAnswer({ path: "/home/ada/Salt.epub", message: "" }),
      said: { text: "Compiled to /home/ada/Salt.epub", alert: false, note: "" },
    },
    {
      end: endOfAnswer({ path: "/tmp/a.pdf", message: "Courier Prime is not installed; used Liberation Mono." }),
      said: {
        text: "Compiled to /tmp/a.pdf",
        alert: false,
        note: "Courier Prime is not installed; used Liberation Mono.",
      },
    },
    { end: endOfAnswer(null), said: { text: "", alert: false, note: "" } },
    {
      end: endOfFailure("cancelled"),
      said: { text: "Compile cancelled — nothing was written.", alert: false, note: "" },
    },
    {
      end: endOfFailure("could not write /ro/a.docx: Read-only file system"),
      said: { text: "Compile failed: could not write /ro/a.docx: Read-only file system", alert: true, note: "" },
    },
  ])("$end.kind", ({ end, said }) => {
    expect(endText(end)).toEqual(said);
  });
});
