// A small menu at a point (the pane menus and the tab menu): kept 8 px
// inside the window, closed by Escape, a click outside or a right click,
// and after any entry runs. It counts as an open overlay while shown.

import { useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { useOverlay } from './useOverlay';
import { clampInside } from '../model/popupPlacement';

export interface MenuItem {
  key: string;
  label: ReactNode;
  checked?: boolean;
  destructive?: boolean;
  disabled?: boolean;
  run(): void;
}

export interface MenuProps {
  x: number;
  y: number;
  width?: number;
  items: MenuItem[];
  onClose(): void;
  closeOnBlur?: boolean;
  className?: string;
  label?: string;
}

const windowSize = () => ({ width: window.innerWidth, height: window.innerHeight });

// Places a floating element once it has a size, and again when the window
// resizes.
export function useClampedPlace(x: number, y: number, width: number) {
  const ref = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState({ left: x, top: y });
  useLayoutEffect(() => {
    const measure = () => {
      const height = ref.current?.offsetHeight ?? 0;
      setPlace(clampInside(x, y, { width, height }, windowSize()));
    };
    measure();
    window.addEventListener('resize', measure);
    return () => window.removeEventListener('resize', measure);
  }, [x, y, width]);
  return { ref, place };
}

// Closes a popup on Escape, a press outside `ref` or a right click outside.
export function useDismiss(ref: { current: HTMLElement | null }, onClose: () => void, closeOnBlur = false): void {
  const close = useRef(onClose);
  close.current = onClose;
  useLayoutEffect(() => {
    const outside = (e: Event) => {
      if (ref.current && e.target instanceof Node && ref.current.contains(e.target)) return;
      close.current();
    };
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      e.stopPropagation();
      close.current();
    };
    const onBlur = () => close.current();
    document.addEventListener('mousedown', outside, true);
    document.addEventListener('contextmenu', outside, true);
    document.addEventListener('keydown', onKey, true);
    if (closeOnBlur) window.addEventListener('blur', onBlur);
    return () => {
      document.removeEventListener('mousedown', outside, true);
      document.removeEventListener('contextmenu', outside, true);
      document.removeEventListener('keydown', onKey, true);
      window.removeEventListener('blur', onBlur);
    };
  }, [ref, closeOnBlur]);
}

export function Menu({ x, y, width = 160, items, onClose, closeOnBlur, className, label }: MenuProps) {
  const { ref, place } = useClampedPlace(x, y, width);
  useOverlay(true);
  useDismiss(ref, onClose, closeOnBlur);
  return createPortal(
    <div ref={ref} role="menu" aria-label={label} className={`zarn-menu${className ? ` ${className}` : ''}`}
      style={{ left: place.left, top: place.top, minWidth: width }}
      onContextMenu={(e) => { e.preventDefault(); onClose(); }}>
      {items.map((item) => (
        <button key={item.key} type="button" role="menuitem" disabled={item.disabled}
          className={`zarn-menu-item${item.destructive ? ' is-destructive' : ''}`}
          onClick={() => { onClose(); item.run(); }}>
          <span className="zarn-menu-check" aria-hidden="true">{item.checked ? '✓' : ''}</span>
          <span className="zarn-menu-label">{item.label}</span>
        </button>
      ))}
    </div>,
    document.body,
  );
}
