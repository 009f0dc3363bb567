// The web engine's own account of its JavaScript heap: with JSC_logGC=1 in
// the program's environment the engine writes a record of each collection
// to the program's standard error, which the driver passes on. A young
// ("Eden") collection keeps whatever survived earlier ones; only a full one
// shows what the page still holds, so the heap after each full collection
// tells growth from garbage not yet collected.

export const collectionLogEnv = { JSC_logGC: '1' };

// Follows the program's standard error (the driver's, see lib/app.js) and
// keeps each collection as { full, beforeKiB, afterKiB, at }.
export function followCollections(stream) {
  const collections = [];
  let rest = '';
  let open = null;
  stream.on('data', (chunk) => {
    const lines = (rest + chunk).split('\n');
    rest = lines.pop();
    for (const line of lines) {
      const start = /GC<[^>]*>: START \S+ (\d+)kb => (\w+)Collection/.exec(line);
      if (start) open = { full: start[2] === 'Full', beforeKiB: Number(start[1]) };
      const end = /=> (\d+)kb, p=/.exec(line);
      if (end && open) {
        collections.push({ ...open, afterKiB: Number(end[1]), at: Date.now() });
        open = null;
      }
    }
  });
  return {
    // Collections that ended at `from` or later (a Date.now()).
    since: (from) => collections.filter((c) => c.at >= from),
  };
}
