// Whether this page is drawn in software: the program found no GPU for the
// web engine. Until its answer is in, and when it cannot tell, the page
// draws as with a GPU.

import { useEffect, useState } from 'react';
import { programGpu } from '../page/programGpu';

export function useDrawnInSoftware(): boolean {
  const [software, setSoftware] = useState(false);
  useEffect(() => {
    let gone = false;
    void programGpu().then((gpu) => {
      if (!gone) setSoftware(gpu === false);
    });
    return () => {
      gone = true;
    };
  }, []);
  return software;
}
