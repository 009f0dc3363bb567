// Colour conversions of the custom theme editor: the colour pickers speak
// "#rrggbb", the theme stores chrome colours as "r g b" channel texts.

export function hexToChannels(hex: string): string {
  const m = /^#?([0-9a-f]{6})$/i.exec(hex.trim());
  if (!m) return '0 0 0';
  const v = parseInt(m[1]!, 16);
  return `${(v >> 16) & 255} ${(v >> 8) & 255} ${v & 255}`;
}

export function channelsToHex(channels: string): string {
  const parts = channels.trim().split(/\s+/);
  const byte = (i: number) => {
    const n = Number(parts[i]);
    const clamped = Number.isFinite(n) ? Math.max(0, Math.min(255, Math.round(n))) : 0;
    return clamped.toString(16).padStart(2, '0');
  };
  return `#${byte(0)}${byte(1)}${byte(2)}`;
}

// What a colour picker shows for a terminal colour.
export const pickerHex = (color: string): string => (/^#[0-9a-f]{6}$/i.test(color) ? color : '#000000');
