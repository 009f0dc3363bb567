// The main window's own actions and events, as plugin commands and the
// window events the program sends to the page.

import { invoke, listen, type NativeEvent, type UnlistenFn } from './core';

export interface PhysicalSize { width: number; height: number }
export interface PhysicalPosition { x: number; y: number }

export type DragDropPayload =
  | { type: 'over'; position: PhysicalPosition; paths?: string[] }
  | { type: 'drop'; position: PhysicalPosition; paths: string[] }
  | { type: 'leave'; position?: PhysicalPosition; paths?: string[] };

export const RESIZED_EVENT = 'zarn://resize';
export const DRAG_DROP_EVENT = 'zarn://drag-drop';

export const minimize = (): Promise<void> => invoke<void>('plugin:window|minimize');
export const toggleMaximize = (): Promise<void> => invoke<void>('plugin:window|toggle_maximize');
export const close = (): Promise<void> => invoke<void>('plugin:window|close');
export const isMaximized = (): Promise<boolean> => invoke<boolean>('plugin:window|is_maximized');
export const setFullscreen = (value: boolean): Promise<void> =>
  invoke<void>('plugin:window|set_fullscreen', { value });
export const scaleFactor = (): Promise<number> => invoke<number>('plugin:window|scale_factor');
export const innerPosition = (): Promise<PhysicalPosition> =>
  invoke<PhysicalPosition>('plugin:window|inner_position');

export function onResized(handler: (size: PhysicalSize) => void): Promise<UnlistenFn> {
  return listen<PhysicalSize>(RESIZED_EVENT, (e: NativeEvent<PhysicalSize>) => handler(e.payload));
}

export function onDragDrop(handler: (drop: DragDropPayload) => void): Promise<UnlistenFn> {
  return listen<DragDropPayload>(DRAG_DROP_EVENT, (e: NativeEvent<DragDropPayload>) => handler(e.payload));
}

export const isFullscreen = (): Promise<boolean> => invoke<boolean>('plugin:window|is_fullscreen');
