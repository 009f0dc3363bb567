// Which renderer draws the terminals, from what the page's GL is. WebGL is
// the fastest renderer on a real GPU; on a software rasteriser it costs more
// CPU per frame than the DOM renderer, and each context holds tens of MiB of
// the rasteriser's memory, so there the DOM renderer draws.

export type RendererKind = 'webgl' | 'dom';

export interface GlReport {
  // A WebGL 2 context could be made at all (the WebGL renderer needs one).
  available: boolean;
  // The engine refused a context when asked to fail on a major performance
  // caveat (it knows the GL is slow, typically software).
  performanceCaveat: boolean;
  // The GL's own renderer string (the unmasked one where the engine gives it).
  renderer: string | null;
}

// Renderer strings of the software rasterisers a desktop may fall back to:
// Mesa's llvmpipe, softpipe, swrast and lavapipe, Google's SwiftShader and
// the Windows basic render driver (in a VM's passthrough).
const SOFTWARE_GL = /llvmpipe|softpipe|swrast|lavapipe|swiftshader|software rasterizer|basic render driver/i;

export function isSoftwareGl(renderer: string | null): boolean {
  return renderer !== null && SOFTWARE_GL.test(renderer);
}

export function chooseRenderer(gl: GlReport): RendererKind {
  if (!gl.available || gl.performanceCaveat || isSoftwareGl(gl.renderer)) return 'dom';
  return 'webgl';
}
