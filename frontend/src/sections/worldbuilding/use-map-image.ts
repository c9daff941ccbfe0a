import { useEffect, useState } from "react";
import { api } from "../../bridge";
import type { MapImage } from "./AtlasViewport";

interface MapImageState {
  image: MapImage | null;
  /** Set when the image could not be read or shown. */
  error: string;
}

const NO_IMAGE: MapImageState = { image: null, error: "" };

/**
 * A map's image as a data address with its natural size. A new name clears
 * the old image at once; an answer for a name no longer wanted is dropped.
 */
export function useMapImage(path: string, name: string): MapImageState {
  const [state, setState] = useState<MapImageState>(NO_IMAGE);
  useEffect(() => {
    setState(NO_IMAGE);
    if (name === "") return;
    let wanted = true;
    const fail = () => wanted && setState({ image: null, error: "Could not load the map image." });
    api.ReadMapImage(path, name).then(async (src) => {
      const loading = new Image();
      loading.src = src;
      await loading.decode();
      if (wanted) setState({ image: { src, width: loading.naturalWidth, height: loading.naturalHeight }, error: "" });
    }).catch(fail);
    return () => {
      wanted = false;
    };
  }, [path, name]);
  return state;
}
