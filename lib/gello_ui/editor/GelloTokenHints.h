// Hints over the editor of the development environment: the compiled value and type of the token
// under the mouse, with the type's ancestors.
#pragma once

#include <string>

#include "core/Graphics.h"

namespace halyard {

class TGelloStackElement;
class TGelloTabSheet;

// The hint for the token at `position` (X the column, Y the line, both from 0) in the parse tree
// below `root`: the node's value text; when a node on the way from the root has a type, ": " and
// the type, then one line "inherits " + ancestor for each ancestor in turn. Empty without a node.
std::string GelloTokenHint(TGelloStackElement* root, const TPoint& position);

// Shows those hints over the page's editor, from the parse tree its compiler kept.
void InstallGelloTokenHints(TGelloTabSheet* tab);

}  // namespace halyard
