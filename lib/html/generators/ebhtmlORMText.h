// What the request form's units share: message text as the form writes it, and its elements.
#pragma once

#include <string>
#include <string_view>

#include "XML/XMLLite.h"

namespace halyard {

// Message text as form markup: "&", "<", ">" and the double quote as entity references, the
// control characters XML cannot carry (below 32 but TAB, LF and CR) left out, bytes that are not
// UTF-8 as "?"; everything else unchanged.
std::string RequestFormText(std::string_view text);

// A new child element that keeps its end tag even when empty (an empty division written as
// "<div/>" would open a division for an HTML reader).
inline TXMLNode* RequestFormElement(TXMLNode* parent, std::string_view name) {
  TXMLNode* node = parent->NodeNew(name);
  node->SetHasCloseNode(true);
  return node;
}

}  // namespace halyard
