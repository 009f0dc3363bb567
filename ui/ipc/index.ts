// The interface's one way to the native side. Import from 'ipc' (this file),
// never from the bridge directly.

export { invoke, listen, emit, Channel, errorText } from './core';
export type { InvokeArgs, NativeEvent, UnlistenFn, CommandName, PluginCommand } from './core';
export { COMMAND_NAMES } from './commands';
export { NO_BRIDGE } from './bridge';
export {
  minimize, toggleMaximize, close, isMaximized, isFullscreen, setFullscreen, scaleFactor, innerPosition,
  onResized, onDragDrop, RESIZED_EVENT, DRAG_DROP_EVENT,
} from './window';
export type { DragDropPayload, PhysicalPosition, PhysicalSize } from './window';
export { getVersion, setWebviewZoom, relaunch, getCurrent, open } from './app';
export type { OpenDialogOptions, DialogFilter } from './app';
export { exposeStoresToTests, installTestHook } from './testHook';
export { checkForUpdate } from './updater';
export type { Update, UpdateEvent } from './updater';
