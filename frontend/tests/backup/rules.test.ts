import { describe, expect, it } from "vitest";
import type { GitState } from "../../src/bridge/records";
import {
  addressChanged,
  bannerFor,
  notBackedUpText,
  shownAddress,
  signedInAs,
  signedInNotice,
  webAddress,
} from "../../src/backup/rules";

describe("webAddress", () => {
  it.each([
    { remote: "https://github.com/you/novel.git", page: "https://github.com/you/novel" },
    { remote: "  https://github.com/you/novel.git \n", page: "https://github.com/you/novel" },
    { remote: "https://github.com/you/novel", page: "https://github.com/you/novel" },
    { remote: "http://127.0.0.1:8080/you/novel.git", page: "http://127.0.0.1:8080/you/novel" },
    { remote: "git@github.com:you/novel.git", page: "https://github.com/you/novel" },
    { remote: "git@example.org:team/book", page: "https://example.org/team/book" },
    // Only one ".git" goes.
    { remote: "https://github.com/you/novel.git.git", page: "https://github.com/you/novel.git" },
    // No path, or no host: not the short form, and not http.
    { remote: "git@github.com:", page: "" },
    { remote: "git@:you/novel.git", page: "" },
    { remote: "git@github.com", page: "" },
    { remote: "ssh://git@github.com/you/novel.git", page: "" },
    { remote: "/home/you/backup/novel.git", page: "" },
    { remote: "", page: "" },
  ])("$remote gives $page", ({ remote, page }) => {
    expect(webAddress(remote)).toBe(page);
  });

  it.each([
    { page: "https://github.com/you/novel", shown: "github.com/you/novel" },
    { page: "http://127.0.0.1:8080/you/novel", shown: "127.0.0.1:8080/you/novel" },
  ])("shows $page as $shown", ({ page, shown }) => {
    expect(shownAddress(page)).toBe(shown);
  });
});

const repo: GitState = {
  isRepo: true,
  branch: "main",
  hasRemote: false,
  remoteUrl: "",
  dirty: false,
  changeCount: 0,
  ahead: 0,
  behind: 0,
  signedIn: false,
  githubUser: "",
};

describe("bannerFor", () => {
  it.each([
    { state: { hasRemote: true, ahead: 1 }, banner: { kind: "warning", reason: "ahead", ahead: 1 } },
    { state: { hasRemote: true, ahead: 2, dirty: true }, banner: { kind: "warning", reason: "ahead", ahead: 2 } },
    { state: { hasRemote: true, dirty: true }, banner: { kind: "info", reason: "dirty" } },
    { state: { hasRemote: true }, banner: { kind: "ok", reason: "backed-up" } },
    { state: { hasRemote: true, behind: 4 }, banner: { kind: "ok", reason: "backed-up" } },
    { state: {}, banner: { kind: "info", reason: "this-computer-only" } },
    { state: { ahead: 3, dirty: true }, banner: { kind: "info", reason: "this-computer-only" } },
  ])("$state gives $banner.reason", ({ state, banner }) => {
    expect(bannerFor({ ...repo, ...state })).toEqual(banner);
  });
});

describe("sentences that follow a count or a login", () => {
  it.each([
    { ahead: 1, text: "1 saved version not backed up to GitHub yet." },
    { ahead: 2, text: "2 saved versions not backed up to GitHub yet." },
    { ahead: 3, text: "3 saved versions not backed up to GitHub yet." },
    { ahead: 11, text: "11 saved versions not backed up to GitHub yet." },
  ])("ahead $ahead", ({ ahead, text }) => {
    expect(notBackedUpText(ahead)).toBe(text);
  });

  it.each([
    { login: "ada", as: "Signed in as ada", notice: "Signed in to GitHub as ada." },
    { login: "", as: "Signed in", notice: "Signed in to GitHub." },
  ])("login '$login'", ({ login, as, notice }) => {
    expect(signedInAs(login)).toBe(as);
    expect(signedInNotice(login)).toBe(notice);
  });
});

describe("addressChanged", () => {
  it.each([
    { typed: "https://github.com/you/a.git", remote: "https://github.com/you/a.git", changed: false },
    { typed: "https://github.com/you/a.git  ", remote: "https://github.com/you/a.git", changed: false },
    { typed: "https://github.com/you/b.git", remote: "https://github.com/you/a.git", changed: true },
    { typed: "", remote: "https://github.com/you/a.git", changed: true },
  ])("'$typed' against '$remote'", ({ typed, remote, changed }) => {
    expect(addressChanged(typed, remote)).toBe(changed);
  });
});
