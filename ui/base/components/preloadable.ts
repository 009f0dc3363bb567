// A component whose code is a chunk of its own, as with React's lazy, that
// can be fetched ahead (`preload`) and then draws in its first render. A
// lazy component suspends on its first render even when its chunk has
// already arrived, and React holds back the reveal of a boundary that
// showed its fallback by up to 300 ms: a screen fetched in idle time would
// still open that much later than it could. A load that fails is tried
// again by the next render, which reports it as a lazy one does.

import { createElement, lazy, useState, type ComponentType, type FunctionComponent } from 'react';

export interface Preloadable<P> extends FunctionComponent<P> {
  preload(): Promise<void>;
}

type PropsOf<C> = C extends ComponentType<infer P> ? P : never;

// The export `name` of the module `load` brings.
export function preloadable<M, K extends keyof M>(load: () => Promise<M>, name: K): Preloadable<PropsOf<M[K]>> {
  type P = PropsOf<M[K]>;
  let loaded: ComponentType<P> | null = null;
  let loading: Promise<ComponentType<P>> | null = null;
  const fetch = () => {
    loading ??= load().then((m) => (loaded = m[name] as ComponentType<P>), (e: unknown) => {
      loading = null;
      throw e;
    });
    return loading;
  };
  const Later = lazy(() => fetch().then((component) => ({ default: component })));
  function Preloaded(props: P) {
    // A mounted one keeps the type it first drew with, so a later render never remounts it.
    const [Type] = useState<ComponentType<P>>(() => loaded ?? Later);
    return createElement(Type as ComponentType<object>, props as object);
  }
  return Object.assign(Preloaded, { preload: () => fetch().then(() => undefined) });
}
