// The interface's records against the shared table the backend's encoders
// are tested with, so that a key renamed or moved on one side shows here.
import { readFileSync } from "node:fs";
import ts from "typescript";
import { describe, expect, it } from "vitest";

type Shapes = Record<string, Record<string, string>>;

const shared = JSON.parse(
  readFileSync(new URL("../../../tests/cases/records.json", import.meta.url), "utf8"),
) as { records: Shapes };

// Every number crossing the surface is a whole one.
const jsonTypes: Readonly<Record<string, string>> = { string: "string", number: "integer", boolean: "boolean" };

/** A field's type as the table writes it; a list keeps its "[]". */
const tableType = (typeText: string): string =>
  typeText.endsWith("[]") ? `${tableType(typeText.slice(0, -2))}[]` : (jsonTypes[typeText] ?? typeText);

/** Each exported interface of records.ts as {key: type}, keys in their order, "?" after optional ones. */
function interfaceShapes(): Shapes {
  const path = new URL("../../src/bridge/records.ts", import.meta.url);
  const source = ts.createSourceFile("records.ts", readFileSync(path, "utf8"), ts.ScriptTarget.Latest);
  const shapes: Shapes = {};
  for (const statement of source.statements) {
    if (!ts.isInterfaceDeclaration(statement)) continue;
    const shape: Record<string, string> = {};
    for (const member of statement.members) {
      if (!ts.isPropertySignature(member) || !member.type) throw new Error(`${statement.name.text}: not a plain field`);
      const typeText = member.type.getText(source);
      shape[member.name.getText(source)] = tableType(typeText) + (member.questionToken ? "?" : "");
    }
    shapes[statement.name.text] = shape;
  }
  return shapes;
}

describe("records.ts", () => {
  const shapes = interfaceShapes();

  it("declares exactly the records of the shared table", () => {
    expect(Object.keys(shapes).sort()).toEqual(Object.keys(shared.records).sort());
  });

  it.each(Object.keys(shared.records))("%s has the backend's keys, in order, with their types", (name) => {
    expect(Object.entries(shapes[name] ?? {})).toEqual(Object.entries(shared.records[name] ?? {}));
  });
});
