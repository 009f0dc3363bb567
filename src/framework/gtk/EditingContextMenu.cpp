/*
 * Trims the engine's context menu each time it is about to open. The "context-menu" handler first
 * removes the entries that is_editing_action does not list, then tidies the separators this leaves
 * behind, and finally suppresses the menu if no entry remains. It keeps no state between menus.
 */
#include "framework/gtk/EditingContextMenu.hpp"

#include <vector>

namespace zarn::framework {
namespace {

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer) {
  // Items are collected first and removed afterwards, because removing one changes the list being
  // walked.
  std::vector<WebKitContextMenuItem*> drop;
  for (GList* node = webkit_context_menu_get_items(menu); node; node = node->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(node->data);
    if (webkit_context_menu_item_is_separator(item)) continue;
    if (!is_editing_action(webkit_context_menu_item_get_stock_action(item))) drop.push_back(item);
  }
  for (auto* item : drop) webkit_context_menu_remove(menu, item);
  // Separators left at the ends or next to each other go too.
  bool kept_any = false;
  // Starts true so that a leading separator counts as a repeated one. Separator, Copy, separator,
  // separator, Paste, separator loses its first and fourth items here.
  bool last_was_separator = true;
  std::vector<WebKitContextMenuItem*> separators;
  for (GList* node = webkit_context_menu_get_items(menu); node; node = node->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(node->data);
    bool separator = webkit_context_menu_item_is_separator(item);
    if (separator && last_was_separator) separators.push_back(item);
    if (!separator) kept_any = true;
    last_was_separator = separator;
  }
  for (auto* item : separators) webkit_context_menu_remove(menu, item);
  // The pass above left no two separators in a row, so at most one remains at the end.
  if (GList* last = g_list_last(webkit_context_menu_get_items(menu));
      last && webkit_context_menu_item_is_separator(WEBKIT_CONTEXT_MENU_ITEM(last->data)))
    webkit_context_menu_remove(menu, WEBKIT_CONTEXT_MENU_ITEM(last->data));
  return kept_any ? FALSE : TRUE;  // TRUE: nothing to show, no menu
}

}  // namespace

// A list of what stays: anything not named here, custom items included, falls to the default and
// is removed.
bool is_editing_action(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
    case WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS:
    case WEBKIT_CONTEXT_MENU_ACTION_UNICODE:
    case WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI:
    case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
    case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR:
      return true;
    default:
      return false;
  }
}

void keep_only_editing_menu(WebKitWebView* view) {
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
}

}  // namespace zarn::framework
