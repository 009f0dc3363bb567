// What the native folder/file picker is asked for (no runtime, so models can
// name it without reaching the bridge).

export interface DialogFilter { name: string; extensions: string[] }
export interface OpenDialogOptions {
  directory?: boolean;
  multiple?: boolean;
  title?: string;
  defaultPath?: string;
  filters?: DialogFilter[];
}
