import { describe, expect, it } from 'vitest';
import { chooseRenderer, needsGlLook, type GlReport } from './rendererChoice';

const gl = (renderer: string | null, more: Partial<GlReport> = {}): GlReport => ({
  available: true, performanceCaveat: false, renderer, ...more,
});

describe('chooseRenderer', () => {
  it.each([
    // Software rasterisers draw with the DOM renderer.
    ['llvmpipe (LLVM 15.0.6, 256 bits)', 'dom'],
    ['Mesa llvmpipe', 'dom'],
    ['softpipe', 'dom'],
    ['Software Rasterizer', 'dom'],
    ['Mesa X11 swrast', 'dom'],
    ['llvmpipe (LLVM 19.1.7, 256 bits) (lavapipe)', 'dom'],
    ['Google SwiftShader', 'dom'],
    ['ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)', 'dom'],
    ['ANGLE (Microsoft, Microsoft Basic Render Driver Direct3D11 vs_5_0 ps_5_0)', 'dom'],
    ['LLVMPIPE', 'dom'],
    // Real GPUs draw with WebGL.
    ['Mesa Intel(R) UHD Graphics 620 (KBL GT2)', 'webgl'],
    ['AMD Radeon RX 6700 XT (navi22, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)', 'webgl'],
    ['NVIDIA GeForce RTX 3060/PCIe/SSE2', 'webgl'],
    ['virgl (Intel(R) Iris(R) Xe Graphics)', 'webgl'],
    // A masked or hidden string says nothing: the program's GPU counts.
    ['Apple GPU', 'webgl'],
    [null, 'webgl'],
  ])('on a machine with a GPU, renderer %j draws with %s', (renderer, expected) => {
    expect(chooseRenderer({ gpu: true, gl: gl(renderer) })).toBe(expected);
    expect(chooseRenderer({ gpu: null, gl: gl(renderer) })).toBe(expected);
  });

  it.each([
    ['the program found no GPU, whatever WebGL says', { gpu: false, gl: gl('Apple GPU') }],
    ['no GPU and no look at WebGL', { gpu: false, gl: null }],
    ['a GPU but no look at WebGL', { gpu: true, gl: null }],
    ['no WebGL 2 context at all', { gpu: true, gl: gl(null, { available: false }) }],
    ['no context, whatever the string', { gpu: null, gl: gl('NVIDIA GeForce RTX 3060/PCIe/SSE2', { available: false }) }],
    ['the engine reports a major performance caveat', { gpu: true, gl: gl('NVIDIA GeForce RTX 3060/PCIe/SSE2', { performanceCaveat: true }) }],
    ['a caveat with a masked string', { gpu: null, gl: gl('Apple GPU', { performanceCaveat: true }) }],
  ])('%s: the DOM renderer', (_name, facts) => {
    expect(chooseRenderer(facts)).toBe('dom');
  });

  it('looks at WebGL only when the program did not rule a GPU out', () => {
    expect([true, null, false].map(needsGlLook)).toEqual([true, true, false]);
  });
});
