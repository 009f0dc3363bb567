// The main view's right-click menu: the interface draws its own menus, so
// the engine's page menu (Back, Reload, Inspect …) never shows; what stays
// are the editing entries of text fields and selections (cut, copy, paste,
// select all, input methods, spelling).
#pragma once
#include <webkit2/webkit2.h>

namespace zarn::framework {

// True when `action` is one of the editing entries that stay.
bool is_editing_action(WebKitContextMenuAction action);

// Strips every other entry from the menus `view` shows; a menu left empty
// is not shown at all.
void keep_only_editing_menu(WebKitWebView* view);

}  // namespace zarn::framework
