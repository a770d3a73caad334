// The provider dialogs ("New Doctor") as the controls reach them: the dialogs library installs
// them at registration, tests install their own. Empty until installed.
#pragma once

#include <functional>

#include "core/ebInterface.h"

namespace halyard {

class IHL7XCN;

// Edits `xcn` in place; true when the user accepted. The caller passes a copy and takes it back
// only on true.
using TXCNEditor = std::function<bool(const TRef<IHL7XCN>& xcn)>;
// A new provider in `xcn` (set to an empty one first); true when the user accepted.
using TXCNCreator = std::function<bool(TRef<IHL7XCN>& xcn, bool validateXCN)>;

void SetXCNDialogs(TXCNEditor editor, TXCNCreator creator);
TXCNEditor XCNEditor();
TXCNCreator XCNCreator();

// A widget that shows one provider and may be dropped onto a provider list. The drag carries
// kXCNDragMimeType; the list finds the source through the drop event's source widget.
inline constexpr char kXCNDragMimeType[] = "application/x-halyard-xcn";

class IXCNDragSource {
 public:
  virtual ~IXCNDragSource() = default;
  // The provider shown, null when there is none.
  virtual TRef<IHL7XCN> DraggedXCN() const = 0;
  // Sets the provider to none (after a list took it).
  virtual void ClearDraggedXCN() = 0;
};

}  // namespace halyard
