// Byte decoding by the host's own decoders. Declared here with only what the
// models use, so they compile without the page's library.

interface HostDecoders {
  atob(text: string): string;
  TextDecoder: new (label: string, options: { fatal: boolean }) => { decode(bytes: Uint8Array): string };
}

const host = () => globalThis as unknown as HostDecoders;

// The bytes of a base64 text; throws on text that is not base64.
export function base64Bytes(text: string): Uint8Array {
  const binary = host().atob(text);
  return Uint8Array.from(binary, (c) => c.charCodeAt(0));
}

// The UTF-8 text of the bytes; throws on bytes that are not UTF-8.
export const strictUtf8 = (bytes: Uint8Array): string => new (host().TextDecoder)('utf-8', { fatal: true }).decode(bytes);
