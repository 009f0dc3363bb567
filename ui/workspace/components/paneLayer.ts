// Where a workspace's pane host elements live: one layer of the workspace
// view holds them for the panes' whole life, and each host is laid over the
// slot that shows it (a leaf of the layout tree, or the magnified layer).
// A host is never moved to another parent, since a moved iframe loses its
// document: an extension page or an embedded player would load again on
// every split, close, swap or magnification.

export class PaneLayer {
  private layer: HTMLElement | null = null;
  private readonly slotOf = new Map<HTMLElement, HTMLElement>();
  private readonly observer = typeof ResizeObserver === 'undefined'
    ? null
    : new ResizeObserver(() => this.placeAll());

  attach(layer: HTMLElement | null): void {
    this.layer = layer;
    if (!layer) return;
    for (const host of this.slotOf.keys()) this.adopt(host);
    this.placeAll();
  }

  // The slot now shows the host (a host is shown by one slot at a time).
  show(host: HTMLElement, slot: HTMLElement, magnified: boolean): void {
    const old = this.slotOf.get(host);
    if (old && old !== slot) this.observer?.unobserve(old);
    this.slotOf.set(host, slot);
    this.observer?.observe(slot);
    host.classList.toggle('is-magnified', magnified);
    host.hidden = false;
    this.adopt(host);
    this.place(host);
  }

  // The slot no longer shows the host; a host no slot shows is hidden, and
  // keeps its document.
  hide(host: HTMLElement, slot: HTMLElement): void {
    if (this.slotOf.get(host) !== slot) return;
    this.observer?.unobserve(slot);
    this.slotOf.delete(host);
    host.hidden = true;
  }

  // The host's pane is gone.
  remove(host: HTMLElement): void {
    const slot = this.slotOf.get(host);
    if (slot) this.observer?.unobserve(slot);
    this.slotOf.delete(host);
    host.remove();
  }

  // All boxes are read before any host moves, so one layout serves them all.
  placeAll(): void {
    const boxes = [...this.slotOf].map(([host, slot]) => [host, this.boxOf(slot)] as const);
    for (const [host, box] of boxes) if (box) setBox(host, box);
  }

  private adopt(host: HTMLElement): void {
    if (this.layer && host.parentNode !== this.layer) this.layer.appendChild(host);
  }

  private place(host: HTMLElement): void {
    const slot = this.slotOf.get(host);
    const box = slot && this.boxOf(slot);
    if (box) setBox(host, box);
  }

  // Layout offsets, not screen rectangles, so a scaled or warped workspace
  // (a desktop window opening, the VR view) still lines up.
  private boxOf(slot: HTMLElement): Box | null {
    const at = this.layer && offsetWithin(slot, this.layer);
    return at ? { ...at, width: slot.offsetWidth, height: slot.offsetHeight } : null;
  }
}

interface Box { left: number; top: number; width: number; height: number }

function setBox(host: HTMLElement, box: Box): void {
  const style = host.style;
  for (const key of ['left', 'top', 'width', 'height'] as const) {
    const value = `${box[key]}px`;
    if (style[key] !== value) style[key] = value;
  }
}

// The element's position inside the layer, which fills its offset parent
// (the workspace view); null while it is not laid out (a hidden workspace).
function offsetWithin(element: HTMLElement, layer: HTMLElement): { left: number; top: number } | null {
  const base = layer.offsetParent;
  if (!base) return null;
  let left = 0, top = 0;
  let at: Element | null = element;
  while (at instanceof HTMLElement && at !== base) {
    left += at.offsetLeft;
    top += at.offsetTop;
    at = at.offsetParent;
    if (at instanceof HTMLElement && at !== base) {
      left += at.clientLeft;
      top += at.clientTop;
    }
  }
  return at === base ? { left, top } : null;
}
