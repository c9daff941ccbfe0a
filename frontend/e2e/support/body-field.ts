// The prose editor's body field as the tests read and move it: its text is
// its lines' texts joined by line feeds, positions are offsets into that text.
// A line is an element of a block of lines, or a block holding no elements.
import type { Locator, Page } from "playwright-core";

export const bodyField = (page: Page): Locator => page.locator('.editor-body[aria-placeholder="Start writing…"]');

/**
 * [selection start, selection end, text], after selecting `select` when
 * given; -1 for a selection outside the field.
 */
function bodyState(page: Page, select: [number, number] | null): Promise<[number, number, string]> {
  return bodyField(page).evaluate((field, wanted) => {
    // Each line holds a text or a line break.
    const lines = [...field.children].flatMap((block) => (block.firstElementChild?.nodeName === "DIV" ? [...block.children] : [block]));
    const blocks = lines.map((block) => ({ block, text: block.textContent ?? "" }));
    if (wanted) {
      const point = (position: number): [Node, number] => {
        let left = position;
        for (const { block, text } of blocks) {
          if (left <= text.length) return block.firstChild instanceof Text ? [block.firstChild, left] : [block, 0];
          left -= text.length + 1;
        }
        return [field, field.childNodes.length];
      };
      (field as HTMLElement).focus();
      document.getSelection()!.setBaseAndExtent(...point(wanted[0]), ...point(wanted[1]));
    }
    const position = (node: Node, offset: number) => {
      let at = 0;
      for (const { block, text } of blocks) {
        if (block.contains(node)) {
          const before = document.createRange();
          before.setStart(block, 0);
          before.setEnd(node, offset);
          return at + before.toString().length;
        }
        at += text.length + 1;
      }
      return node === field ? at - 1 : -1;
    };
    const selection = document.getSelection();
    const range = selection && selection.rangeCount > 0 ? selection.getRangeAt(0) : null;
    const text = blocks.map((b) => b.text).join("\n");
    if (!range) return [-1, -1, text];
    return [position(range.startContainer, range.startOffset), position(range.endContainer, range.endOffset), text];
  }, select);
}

export const bodySelection = (page: Page) => bodyState(page, null);
export const bodyText = async (page: Page) => (await bodyState(page, null))[2];
export const selectBody = async (page: Page, start: number, end = start) => {
  await bodyState(page, [start, end]);
};
