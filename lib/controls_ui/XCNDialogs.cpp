/*
 * Keeps the provider dialog callbacks in two slots, each a function-local static built on first
 * use; SetXCNDialogs fills both in one call and the two getters read them back.
 */
#include "controls_ui/XCNDialogs.h"

#include "editing/EditingHook.h"

namespace halyard {

namespace {

TEditingHook<TXCNEditor>& EditorSlot() {
  static TEditingHook<TXCNEditor> slot;
  return slot;
}

TEditingHook<TXCNCreator>& CreatorSlot() {
  static TEditingHook<TXCNCreator> slot;
  return slot;
}

}  // namespace

void SetXCNDialogs(TXCNEditor editor, TXCNCreator creator) {
  EditorSlot().Set(std::move(editor));
  CreatorSlot().Set(std::move(creator));
}

TXCNEditor XCNEditor() {
  return EditorSlot().Get();
}

TXCNCreator XCNCreator() {
  return CreatorSlot().Get();
}

}  // namespace halyard
