// The rule-language compiler's stack element: a grammar symbol of the parse with the model data
// the compiler's reductions compute for it (element, element list, text, static type, model
// value). The development environment searches the kept tree for the node under the caret.
// Beside it, the quote removal of quoted literals and the two searches along the model search
// path.
#pragma once

#include <string>
#include <vector>

#include "core/Graphics.h"
#include "core/StringList.h"
#include "parsers/SSYaccStackElement.h"
#include "rtti/model/RTTIClassIntf.h"

namespace halyard {

class TGelloStackElement : public SSYaccStackElement {
 public:
  TRef<IRTTIElement> Elem;
  TRef<IRTTIElementList> Elems;
  TRef<IRTTIClass> NodeType;
  TRef<IRTTIValue> NodeValue;

  // The token's text when the symbol has a token, else the text a reduction set.
  std::string GetValue() const;
  void SetValue(const std::string& value) { FValue = value; }
  // The child at `index`. Raises EebRTTIException "stack element %d is not a compiler stack
  // element" for a child of another kind or an index without a child.
  TGelloStackElement* GetEl(int index) const;
  // The right-most leaf: the element itself when it has no children.
  TGelloStackElement* GetTail();
  // The deepest element whose token covers `p` (X the column, Y the line, both from 0), or
  // null. On a hit `nodes` gets that element, then each enclosing one up to this element.
  // A token's line and offset count from 1 as the lexer gives them; the first character of a
  // token is at X = offset on the first line of the source and at offset - 1 on later lines.
  TGelloStackElement* FindNode(const TPoint& p, std::vector<TGelloStackElement*>& nodes);
  // A debugging dump to the developer trace: "StackEl %d = %s" for each child, in order, each
  // followed by its own children's dump.
  void Print(int depth);

 private:
  bool Covers(const TPoint& p) const;

  std::string FValue;
};

// The text without its enclosing double quotes or apostrophes; otherwise unchanged.
std::string RemoveQuotes(const std::string& text);

// True with `found` set to `fileName` when that file exists; else tries each search path (with
// "." put first when the list lacks it: the caller's list changes) joined with the name and each
// suffix of `suffixes` (comma- or blank-separated, double quotes allowed), in order. Without a
// hit, false and "_nonexistent_".
bool FindFileInSearchPaths(const std::string& fileName, const std::string& suffixes,
                           TStringList& searchPaths, std::string& found);

// Adds, for each non-empty search path in order, the path and the name of every entry (file or
// folder) whose name ends with `suffix`, in name order, unless `list` already holds that text.
void ListFilesInSearchPaths(const TStringList& searchPaths, TStringList& list,
                            const std::string& suffix);

}  // namespace halyard
