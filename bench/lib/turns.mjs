// Measuring several things in turns: the machine's load drifts over tens of
// seconds, so runs that are compared are taken one right after the other,
// round after round, rather than all of one and then all of the next.

// The order of `count` measures in round `round`: forward, then backward, so
// that where one comes in a round does not favour it.
export const inTurns = (count, round) => {
  const order = Array.from({ length: count }, (_, i) => i);
  return round % 2 === 0 ? order : order.reverse();
};

// Runs each of `measures` (async functions) once a round for `rounds`
// rounds, in turns; answers the runs of each, in the order given.
export async function measureInTurns(rounds, measures) {
  const runs = measures.map(() => []);
  for (let round = 0; round < rounds; round += 1) {
    for (const i of inTurns(measures.length, round)) runs[i].push(await measures[i]());
  }
  return runs;
}
