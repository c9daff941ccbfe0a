import { useEffect, useState } from "react";
import { fetchFromBackend } from "../../bridge";
import { errorMessage } from "../../shared/errors";
import { NOT_AN_IMAGE, mapImageAddress, mapImageFailure, refusalMessage } from "./atlas-image";
import type { MapImage } from "./AtlasViewport";

interface MapImageState {
  image: MapImage | null;
  /** Set when the image could not be read or shown, with the reason. */
  error: string;
}

const NO_IMAGE: MapImageState = { image: null, error: "" };

// The bytes come once, into a blob, and are read once, into the one image
// element the viewport shows.
async function loadMapImage(path: string, name: string): Promise<{ image: MapImage; blob: string }> {
  const response = await fetchFromBackend(mapImageAddress(path, name)).catch((failure: unknown) => {
    throw new Error(mapImageFailure(errorMessage(failure)));
  });
  if (!response.ok) throw new Error(refusalMessage(response.status, await response.text()));
  const blob = URL.createObjectURL(await response.blob());
  const element = new Image();
  element.src = blob;
  try {
    await element.decode();
  } catch {
    URL.revokeObjectURL(blob);
    throw new Error(NOT_AN_IMAGE);
  }
  return { image: { element, width: element.naturalWidth, height: element.naturalHeight }, blob };
}

/**
 * A map's image with its natural size. A new name clears the old image at
 * once; an answer for a name no longer wanted is dropped, and its blob freed.
 */
export function useMapImage(path: string, name: string): MapImageState {
  const [state, setState] = useState<MapImageState>(NO_IMAGE);
  useEffect(() => {
    setState(NO_IMAGE);
    if (name === "") return;
    let wanted = true;
    let shown = "";
    loadMapImage(path, name).then(
      ({ image, blob }) => {
        if (!wanted) return URL.revokeObjectURL(blob);
        shown = blob;
        setState({ image, error: "" });
      },
      (failure: unknown) => wanted && setState({ image: null, error: errorMessage(failure) }),
    );
    return () => {
      wanted = false;
      if (shown) URL.revokeObjectURL(shown);
    };
  }, [path, name]);
  return state;
}
