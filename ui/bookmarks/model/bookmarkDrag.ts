// Dragging a bookmark row onto a folder in the manager. A press only becomes
// a drag once the pointer has moved 4 px; a release over a folder files the
// bookmark there, over the unfiled area takes it out of its folder, and
// anywhere else (or before the drag began) changes nothing.

export const DRAG_THRESHOLD_PX = 4;

export type DropTarget = { kind: 'folder'; id: string } | { kind: 'unfiled' } | null;

export interface DragMove { id: string; folderId: string | null }

export interface BookmarkDrag {
  press(id: string, x: number, y: number): void;
  // True once the drag has begun.
  move(x: number, y: number): boolean;
  release(target: DropTarget): DragMove | null;
  dragging(): string | null;
}

export function createBookmarkDrag(threshold = DRAG_THRESHOLD_PX): BookmarkDrag {
  let pressed: { id: string; x: number; y: number } | null = null;
  let active = false;
  return {
    press(id, x, y) {
      pressed = { id, x, y };
      active = false;
    },
    move(x, y) {
      if (!pressed) return false;
      if (!active && Math.hypot(x - pressed.x, y - pressed.y) >= threshold) active = true;
      return active;
    },
    release(target) {
      const was = pressed;
      const began = active;
      pressed = null;
      active = false;
      if (!was || !began || !target) return null;
      return { id: was.id, folderId: target.kind === 'folder' ? target.id : null };
    },
    dragging: () => (active && pressed ? pressed.id : null),
  };
}
