// The Atlas tab: maps imported as images, marked with pins and traced
// territories that link to codex entries, saved whole to atlas.json.

import { useCallback, useRef, useState } from "react";
import { api } from "../../bridge";
import type { Project } from "../../bridge/records";
import {
  DEFAULT_TERRITORY_COLOR,
  changeMap,
  parseAtlasFile,
  serializeAtlas,
  type Atlas,
  type AtlasMap,
  type MapPoint,
} from "../../model/atlas";
import type { CodexListing } from "../../model/codex-entry";
import { newId } from "../../model/ids";
import { trashTitle } from "../../model/trash-records";
import { blurOnEnter } from "../../shared/blur-on-enter";
import { READ_ONLY_MESSAGE, useBoardFile } from "../../shared/board-file";
import { errorMessage } from "../../shared/errors";
import { DocColumnHeader } from "../../shared/DocColumnHeader";
import { IconButton } from "../../shared/IconButton";
import { useWhileShown } from "../../shared/load";
import { sendToTrash } from "../../shared/send-to-trash";
import { SMALLEST_TERRITORY } from "./atlas-geometry";
import { FilterPanel, PinPanel, RegionPanel } from "./AtlasPanels";
import {
  SHOW_ALL,
  atlasSaveText,
  changePin,
  changeRegion,
  currentMap,
  draftText,
  mapListName,
  removeMarker,
  type MarkerFilter,
  type MarkerRef,
  type Tool,
} from "./atlas-rules";
import { AtlasViewport, type ViewportHandle } from "./AtlasViewport";
import { useMapImage } from "./use-map-image";

interface AtlasViewProps {
  project: Project;
  entries: readonly CodexListing[];
  onOpenEntry: (filename: string) => void;
}

const tools: { tool: Tool; text: string; title: string }[] = [
  { tool: "pan", text: "Move", title: "Move around & select" },
  { tool: "pin", text: "Pin", title: "Click the map to drop location pins" },
  { tool: "region", text: "Territory", title: "Click around a border to outline a territory" },
];

export function AtlasView({ project, entries, onOpenEntry }: AtlasViewProps) {
  const path = project.path;
  const file = useBoardFile<Atlas>({
    read: () => api.ReadAtlas(path),
    write: (text) => api.WriteAtlas(path, text),
    parse: parseAtlasFile,
    serialize: serializeAtlas,
  });
  const { board: atlas, edit } = file;
  const [currentId, setCurrentId] = useState<string | null>(null);
  const map = atlas && currentMap(atlas, currentId);
  const [message, setMessage] = useState("");
  const whileShown = useWhileShown();

  async function addMap() {
    setMessage("");
    try {
      const image = await whileShown(api.ImportMapImage(path));
      if (!image) return;
      const id = newId();
      edit((held) => ({
        maps: [...held.maps, { id, name: `Map ${held.maps.length + 1}`, mapImage: image, pins: [], regions: [] }],
      }));
      setCurrentId(id);
    } catch (failure) {
      setMessage(errorMessage(failure));
    }
  }

  function deleteMap(gone: AtlasMap) {
    const index = atlas?.maps.indexOf(gone) ?? -1;
    if (index < 0 || file.readOnly) return;
    void sendToTrash(path, "map", trashTitle("map", gone.name), { parent: "", index, item: gone }).catch(() => undefined);
    edit((held) => ({ maps: held.maps.filter((held) => held.id !== gone.id) }));
    if (gone.id === map?.id) setCurrentId(null);
  }

  if (!atlas) return file.loadError ? <p className="atlas-error">{file.loadError}</p> : <div className="atlas" />;
  if (!map) {
    return (
      <div className="atlas atlas-empty">
        <p className="dim">
          Add a map — a drawing or an image — then zoom in to pin cities and landmarks, and trace dotted outlines around
          countries.
        </p>
        <button type="button" className="primary" onClick={() => void addMap()}>
          Add map
        </button>
        {message && <p className="message">{message}</p>}
      </div>
    );
  }
  return (
    <MapScreen
      key={map.id}
      path={path}
      atlas={atlas}
      map={map}
      entries={entries}
      saveText={atlasSaveText(file.save)}
      message={file.readOnly ? READ_ONLY_MESSAGE : message}
      readOnly={file.readOnly}
      onEditMap={(change) => edit((held) => changeMap(held, map.id, change))}
      onChooseMap={setCurrentId}
      onAddMap={() => void addMap()}
      onDeleteMap={deleteMap}
      onOpenEntry={onOpenEntry}
    />
  );
}

interface MapScreenProps {
  path: string;
  atlas: Atlas;
  map: AtlasMap;
  entries: readonly CodexListing[];
  saveText: string;
  message: string;
  onEditMap: (change: (map: AtlasMap) => AtlasMap) => void;
  onChooseMap: (id: string) => void;
  onAddMap: () => void;
  onDeleteMap: (map: AtlasMap) => void;
  /** Markers are not sent to the trash: the atlas keeps them. */
  readOnly: boolean;
  onOpenEntry: (filename: string) => void;
}

// One map's screen, built anew for each current map: the selection, the
// draft and the tool start afresh.
function MapScreen(props: MapScreenProps) {
  const { path, atlas, map, entries, saveText, onEditMap, onChooseMap, onAddMap, onDeleteMap, onOpenEntry } = props;
  const [tool, setTool] = useState<Tool>("pan");
  const [draft, setDraft] = useState<MapPoint[]>([]);
  const [selection, setSelection] = useState<MarkerRef | null>(null);
  const [filter, setFilter] = useState<MarkerFilter>(SHOW_ALL);
  const [filterOpen, setFilterOpen] = useState(false);
  const [search, setSearch] = useState("");
  const [mapListShown, setMapListShown] = useState(true);
  const viewport = useRef<ViewportHandle>(null);
  const { image, error: imageError } = useMapImage(path, map.mapImage);

  // The latest map and tool for the viewport's click, which is made once.
  const latest = useRef({ map, tool });
  latest.current = { map, tool };

  const onMapClick = useCallback(
    (point: MapPoint) => {
      const { tool: using } = latest.current;
      if (using === "pin") {
        const id = newId();
        onEditMap((held) => ({ ...held, pins: [...held.pins, { id, ...point, type: "city", label: "", entryId: "" }] }));
        setSelection({ kind: "pin", id });
      } else if (using === "region") {
        setDraft((held) => [...held, point]);
      } else {
        setSelection(null);
      }
    },
    [onEditMap],
  );

  const onSelect = useCallback((marker: MarkerRef) => setSelection(marker), []);

  function finishTerritory() {
    if (draft.length < SMALLEST_TERRITORY) return;
    const id = newId();
    const points = draft;
    onEditMap((held) => ({
      ...held,
      regions: [...held.regions, { id, points, label: "", color: DEFAULT_TERRITORY_COLOR, entryId: "" }],
    }));
    setDraft([]);
    setSelection({ kind: "region", id });
    setTool("pan");
  }

  function chooseTool(next: Tool) {
    if (next !== "region") setDraft([]);
    if (next !== "pan") setSelection(null);
    setTool(next);
  }

  function deleteMarker(marker: MarkerRef) {
    const list: readonly { id: string; label: string }[] = marker.kind === "pin" ? map.pins : map.regions;
    const index = list.findIndex((item) => item.id === marker.id);
    const item = list[index];
    if (!item || props.readOnly) return;
    const payload = { parent: map.id, index, item };
    void sendToTrash(path, marker.kind, trashTitle(marker.kind, item.label), payload).catch(() => undefined);
    onEditMap((held) => removeMarker(held, marker));
    setSelection(null);
  }

  const selectedPin = selection?.kind === "pin" ? map.pins.find((pin) => pin.id === selection.id) : undefined;
  const selectedRegion = selection?.kind === "region" ? map.regions.find((region) => region.id === selection.id) : undefined;
  const panelActions = {
    entries,
    onOpenEntry,
    onDone: () => setSelection(null),
    onDelete: () => selection && deleteMarker(selection),
  };
  const manyMaps = atlas.maps.length >= 2;
  const { message } = props;

  return (
    <div className="atlas">
      {manyMaps && mapListShown && (
        <aside className="doc-column atlas-maps" aria-label="Maps">
          <DocColumnHeader title="Maps" onHide={() => setMapListShown(false)} />
          {atlas.maps.map((listed) => (
            <div key={listed.id} className={`doc-row${listed.id === map.id ? " active" : ""}`}>
              <button type="button" className="doc-row-main" onClick={() => onChooseMap(listed.id)}>
                <span className="doc-row-title">{mapListName(listed)}</span>
              </button>
              <IconButton className="row-action" title="Delete map" onClick={() => onDeleteMap(listed)}>
                ✕
              </IconButton>
            </div>
          ))}
          <button type="button" className="new-doc" onClick={onAddMap}>
            + New Map
          </button>
        </aside>
      )}
      <div className="atlas-main">
        <div className="atlas-toolbar" role="toolbar">
          {manyMaps && !mapListShown && (
            <IconButton title="Show maps" onClick={() => setMapListShown(true)}>
              ☰
            </IconButton>
          )}
          <input
            className="atlas-map-name"
            value={map.name}
            placeholder="Map name"
            aria-label="Map name"
            onChange={(event) => onEditMap((held) => ({ ...held, name: event.target.value }))}
            onKeyDown={blurOnEnter}
          />
          {!manyMaps && (
            <button type="button" title="Add another map" onClick={onAddMap}>
              + Map
            </button>
          )}
          <span className="atlas-separator" />
          {tools.map(({ tool: choice, text, title }) => (
            <button
              key={choice}
              type="button"
              title={title}
              className={tool === choice ? "active" : undefined}
              aria-pressed={tool === choice}
              onClick={() => chooseTool(choice)}
            >
              {text}
            </button>
          ))}
          <span className="atlas-separator" />
          <button type="button" title="Zoom in" onClick={() => viewport.current?.zoomStep(1)}>
            +
          </button>
          <button type="button" title="Zoom out" onClick={() => viewport.current?.zoomStep(-1)}>
            −
          </button>
          <button type="button" title="Fit to view" onClick={() => viewport.current?.fit()}>
            Fit
          </button>
          <span className="atlas-separator" />
          <button
            type="button"
            title="Show or hide markers"
            className={filterOpen ? "active" : undefined}
            aria-pressed={filterOpen}
            onClick={() => setFilterOpen((open) => !open)}
          >
            Filter
          </button>
          {message && <span className="atlas-message">{message}</span>}
          <span className="atlas-save">{saveText}</span>
        </div>
        <div className="atlas-stage">
          <AtlasViewport
            map={map}
            image={image}
            tool={tool}
            draft={draft}
            selection={selection}
            filter={filter}
            onMapClick={onMapClick}
            onSelect={onSelect}
            handle={viewport}
          />
          {imageError && (
            <p className="atlas-image-error" role="alert">
              {imageError}
            </p>
          )}
          {filterOpen && (
            <FilterPanel
              pins={map.pins}
              regions={map.regions}
              filter={filter}
              search={search}
              onSearch={setSearch}
              onFilter={setFilter}
            />
          )}
          {selectedPin && (
            <PinPanel
              pin={selectedPin}
              onChange={(change) => onEditMap((held) => changePin(held, selectedPin.id, change))}
              {...panelActions}
            />
          )}
          {selectedRegion && (
            <RegionPanel
              region={selectedRegion}
              onChange={(change) => onEditMap((held) => changeRegion(held, selectedRegion.id, change))}
              {...panelActions}
            />
          )}
          {tool === "region" && (
            <div className="atlas-draft-bar">
              <span>{draftText(draft.length)}</span>
              <button type="button" className="primary" disabled={draft.length < SMALLEST_TERRITORY} onClick={finishTerritory}>
                Finish
              </button>
              <button type="button" disabled={draft.length === 0} onClick={() => setDraft([])}>
                Clear
              </button>
            </div>
          )}
        </div>
      </div>
    </div>
  );
}

