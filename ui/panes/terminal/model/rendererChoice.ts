// Which renderer draws the terminals, from what is known of the GL the web
// engine draws with. WebGL is the fastest renderer on a GPU; on a software
// rasteriser it costs more CPU per frame than the DOM renderer and each
// context holds tens of MiB of the rasteriser's memory, so there the DOM
// renderer draws.

export type RendererKind = 'webgl' | 'dom';

// What a WebGL 2 context of the page reports. The engine may mask the
// renderer string (WebKit answers a fixed "Apple GPU"), so it counts only
// when it names a software rasteriser.
export interface GlReport {
  // A WebGL 2 context could be made at all (the WebGL renderer needs one).
  available: boolean;
  // The engine refused a context asked to fail on a major performance
  // caveat (it knows the GL is slow, typically software).
  performanceCaveat: boolean;
  renderer: string | null;
}

export interface GraphicsFacts {
  // The program found a GPU the engine's GL runs on (false: none, so all
  // GL is software); null when it could not tell.
  gpu: boolean | null;
  // The page's own look at WebGL; null when there was no need to look.
  gl: GlReport | null;
}

// Renderer strings of the software rasterisers a desktop may fall back to:
// Mesa's llvmpipe, softpipe, swrast and lavapipe, Google's SwiftShader and
// the Windows basic render driver (in a VM's passthrough).
const SOFTWARE_GL = /llvmpipe|softpipe|swrast|lavapipe|swiftshader|software rasterizer|basic render driver/i;

export function isSoftwareGl(renderer: string | null): boolean {
  return renderer !== null && SOFTWARE_GL.test(renderer);
}

// The page needs to look at WebGL itself only when the program did not
// already say there is no GPU.
export const needsGlLook = (gpu: boolean | null): boolean => gpu !== false;

export function chooseRenderer({ gpu, gl }: GraphicsFacts): RendererKind {
  if (gpu === false || !gl) return 'dom';
  if (!gl.available || gl.performanceCaveat || isSoftwareGl(gl.renderer)) return 'dom';
  return 'webgl';
}
