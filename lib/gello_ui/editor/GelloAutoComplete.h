// What the editor's completion pop-up offers at the caret, without a widget: the two parallel
// lists (the text inserted and the text shown) built from the hint state the compiler leaves
// after compiling the text up to the caret, and the adjustments made around the insertion.
#pragma once

#include <string>
#include <vector>

#include "gello/Gello_rev2a_norwReduce.h"
#include "rtti/model/RttiPackageManagers.h"

namespace halyard {

// The pop-up's column tag in display texts: the name, then the second column.
inline constexpr const char* kGelloCompletionColumn = "\\t\\";
// The pop-up opens by itself after a match of this expression (a dot or the arrow).
inline constexpr const char* kGelloCompletionStart = "\\.|>\\-";
// Appended to a text that does not end in "." so that the compiler has a name to complete.
inline constexpr const char* kGelloCompletionPlaceholder = " id___";

// Where the compiler stopped: the scope to list, the open scopes (innermost last), what kinds
// of names may follow, the class they must conform to and the packages known.
struct TGelloHintState {
  TRef<IRTTIScope> HintScope;
  TRef<IRTTIElementStack> ScopeStack;
  THintKinds HintKind = 0;
  TRef<IRTTIClass> HintClass;
  TRef<IRTTIPackageManager> PackageManager;

  static TGelloHintState FromCompiler(Gello_rev2a_norwYaccClass& compiler);
};

// Entry k of Insert belongs to entry k of Display.
struct TGelloCompletionLists {
  std::vector<std::string> Insert;
  std::vector<std::string> Display;
};

// A name is listed when it starts with a letter, digit or "_" and goes on with those or ".".
bool GelloCompletionNameQualifies(const std::string& name);
// The text compiled for completion: the text before the caret, with the placeholder after it
// unless it is empty or ends in ".".
std::string GelloCompletionSource(const std::string& textBeforeCaret);
// Whether the pop-up opens by itself after `textBeforeCaret`: the start expression is matched
// against the text read backwards from the caret, so ">\-" is the arrow "->".
bool GelloCompletionOpensAfter(const std::string& textBeforeCaret);
// The lists for the hint state: the hint scope, else every open scope from the innermost out,
// then the known packages when packages may follow. Each scope is walked once.
TGelloCompletionLists BuildGelloCompletionLists(const TGelloHintState& hint);
// The chosen insert text, cut to the bare name when it is a call and the word at `caretColumn`
// of `line` (0-based) is already followed by "(".
std::string GelloCompletionBeforeInsert(const std::string& item, const std::string& line, int caretColumn);
// How many characters back from the end of the inserted `item` the caret goes: onto the first
// parameter place of a call with places, else 0.
int GelloCompletionCaretBack(const std::string& item);
// A display text as the pop-up shows it: the column tag as a gap, doubled backslashes single.
std::string GelloCompletionShownText(const std::string& display);

}  // namespace halyard
