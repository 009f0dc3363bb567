// SHA-256 of the UTF-8 text between two markers of a terminal recording,
// worked out in the page a few pieces at a time while the output runs, so
// neither the page nor the hash ever holds the whole text: sixteen
// recordings of 64 MiB each kept until the end ran the web process into
// the kernel's limit on memory mappings. Sent into the page as source text
// (see terminal-capacity-bench.mjs): called with the two markers, it gives
// a hasher whose add(pieces) takes the recording's next pieces in order;
// once the text from `first` to the end of the line of the next `last` has
// gone through, `result` is { units, sha256 } (null until then) and later
// pieces are ignored.

export const streamedSha256Source = String.raw`(first, last) => {
  const K = new Int32Array([
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2]);
  const H = new Int32Array([0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19]);
  const W = new Int32Array(64);
  const block = new Uint8Array(64);
  let filled = 0;
  let total = 0;
  const compress = (b, at) => {
    for (let i = 0; i < 16; i += 1) {
      const j = at + i * 4;
      W[i] = (b[j] << 24) | (b[j + 1] << 16) | (b[j + 2] << 8) | b[j + 3];
    }
    for (let i = 16; i < 64; i += 1) {
      const x = W[i - 15], y = W[i - 2];
      const s0 = ((x >>> 7) | (x << 25)) ^ ((x >>> 18) | (x << 14)) ^ (x >>> 3);
      const s1 = ((y >>> 17) | (y << 15)) ^ ((y >>> 19) | (y << 13)) ^ (y >>> 10);
      W[i] = (W[i - 16] + s0 + W[i - 7] + s1) | 0;
    }
    let a = H[0], b2 = H[1], c = H[2], d = H[3], e = H[4], f = H[5], g = H[6], h = H[7];
    for (let i = 0; i < 64; i += 1) {
      const S1 = ((e >>> 6) | (e << 26)) ^ ((e >>> 11) | (e << 21)) ^ ((e >>> 25) | (e << 7));
      const t1 = (h + S1 + ((e & f) ^ (~e & g)) + K[i] + W[i]) | 0;
      const S0 = ((a >>> 2) | (a << 30)) ^ ((a >>> 13) | (a << 19)) ^ ((a >>> 22) | (a << 10));
      const t2 = (S0 + ((a & b2) ^ (a & c) ^ (b2 & c))) | 0;
      h = g; g = f; f = e; e = (d + t1) | 0; d = c; c = b2; b2 = a; a = (t1 + t2) | 0;
    }
    H[0] += a; H[1] += b2; H[2] += c; H[3] += d; H[4] += e; H[5] += f; H[6] += g; H[7] += h;
  };
  const update = (bytes) => {
    let at = 0;
    total += bytes.length;
    if (filled > 0) {
      const take = Math.min(64 - filled, bytes.length);
      block.set(bytes.subarray(0, take), filled);
      filled += take;
      at = take;
      if (filled < 64) return;
      compress(block, 0);
      filled = 0;
    }
    for (; at + 64 <= bytes.length; at += 64) compress(bytes, at);
    block.set(bytes.subarray(at), 0);
    filled = bytes.length - at;
  };
  const digest = () => {
    const bits = total * 8;
    update(new Uint8Array([0x80]));
    while (filled !== 56) update(new Uint8Array([0]));
    const length = new Uint8Array(8);
    new DataView(length.buffer).setUint32(0, Math.floor(bits / 2 ** 32));
    new DataView(length.buffer).setUint32(4, bits >>> 0);
    update(length);
    return [...H].map((x) => (x >>> 0).toString(16).padStart(8, '0')).join('');
  };

  // Text goes to the hash whole characters at a time: a piece may end
  // between the two halves of a surrogate pair.
  const encoder = new TextEncoder();
  let units = 0;
  const feed = (text) => {
    units += text.length;
    update(encoder.encode(text));
  };
  const highSurrogateAtEnd = (text) => {
    const c = text.charCodeAt(text.length - 1);
    return c >= 0xd800 && c <= 0xdbff;
  };
  // Feeds all but the last 'keep' units of 'text' (and a lone high
  // surrogate before them); answers what was kept back.
  const feedAllBut = (text, keep) => {
    let cut = Math.max(0, text.length - keep);
    if (cut > 0 && highSurrogateAtEnd(text.slice(0, cut))) cut -= 1;
    if (cut > 0) feed(text.slice(0, cut));
    return text.slice(cut);
  };

  let held = '';
  let inside = false;
  let result = null;
  const add = (piece) => {
    let text = held + piece;
    if (!inside) {
      const start = text.indexOf(first);
      if (start < 0) {
        held = text.slice(Math.max(0, text.length - first.length + 1));
        return;
      }
      inside = true;
      text = text.slice(start);
    }
    const lastAt = text.indexOf(last);
    const end = lastAt < 0 ? -1 : text.indexOf('\n', lastAt);
    if (end >= 0) {
      feed(text.slice(0, end + 1));
      held = '';
      result = { units, sha256: digest() };
      return;
    }
    held = feedAllBut(text, lastAt >= 0 ? text.length - lastAt : last.length - 1);
  };
  // The recording's pieces are bytes; a character cut between two of them
  // is joined by the streaming decoder.
  const decoder = new TextDecoder();
  return {
    add(pieces) {
      for (const piece of pieces) {
        if (result) return;
        add(typeof piece === 'string' ? piece : decoder.decode(piece, { stream: true }));
      }
    },
    get result() { return result; },
  };
}`;
