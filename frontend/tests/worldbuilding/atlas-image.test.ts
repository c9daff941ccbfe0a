import { describe, expect, it } from "vitest";
import { mapImageAddress, refusalMessage } from "../../src/sections/worldbuilding/atlas-image";

describe("mapImageAddress", () => {
  it.each([
    { project: "/home/a/My Book", name: "map-coast.png", address: "/api/map-image?project=%2Fhome%2Fa%2FMy%20Book&name=map-coast.png" },
    { project: "/b&c=d", name: "a+b#?.png", address: "/api/map-image?project=%2Fb%26c%3Dd&name=a%2Bb%23%3F.png" },
    { project: "/b", name: "bad\uD800.png", address: "/api/map-image?project=%2Fb&name=bad%EF%BF%BD.png" },
  ])("$name in $project", ({ project, name, address }) => {
    expect(mapImageAddress(project, name)).toBe(address);
  });
});

describe("refusalMessage", () => {
  it.each([
    { status: 404, body: '{"error":"open /b/x.png: No such file or directory"}', message: "open /b/x.png: No such file or directory" },
    { status: 403, body: '{"error":"invalid filename: \\"..\\""}', message: 'invalid filename: ".."' },
    { status: 500, body: "<html>oops</html>", message: "the backend answered 500" },
    { status: 401, body: '{"error":""}', message: "the backend answered 401" },
    { status: 403, body: "[1]", message: "the backend answered 403" },
  ])("$status $body", ({ status, body, message }) => {
    expect(refusalMessage(status, body)).toBe(`Could not load the map image: ${message}`);
  });
});
