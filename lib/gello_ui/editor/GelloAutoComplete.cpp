// The completion lists: the scope walk over the compiler's hint state and the package list.
#include "gello_ui/editor/GelloAutoComplete.h"

#include <algorithm>

#include "core/CharClass.h"
#include "core/StringList.h"
#include "rtti/model/RTTIClassIntf.h"
#include "util/ebRegEx.h"

namespace halyard {
namespace {

// Builds the texts of the completion pop-up and adjusts them around the insertion. The compiler's
// state is copied into a hint, from which BuildGelloCompletionLists walks the scopes recursively
// and then merges in the package names. Insert and Display are always extended together, so one
// index addresses the same entry in both. Once an entry is chosen, GelloCompletionBeforeInsert has
// to run before GelloCompletionCaretBack, which measures the text really inserted.
bool GelloCompletionHas(THintKinds kinds, THintKind kind) { return (kinds & HintKinds(kind)) != 0; }

bool GelloCompletionWordChar(char c) { return IsAsciiAlnum(c) || c == '_'; }

// name + "(" + one " " per place, "," between + ")".
std::string GelloCompletionCall(const std::string& name, int places) {
  // With the name "f", two places give "f( , )" and none give "f()"; GelloCompletionCaretBack
  // relies on this layout.
  std::string text = name + "(";
  for (int place = 0; place < places; ++place) text += place == 0 ? " " : ", ";
  return text + ")";
}

// One object serves a whole build, so its visited list spans all open scopes. It keeps references
// to the hint and the lists, which must outlive it.
class TGelloCompletionWalk {
 public:
  TGelloCompletionWalk(const TGelloHintState& hint, TGelloCompletionLists& lists) : FHint(hint), FLists(lists) {}

  void Walk(const TRef<IRTTIScope>& scope) {
    if (!scope) return;
    // Stops endless recursion where scopes lead back to each other, and keeps a scope reached by
    // two routes from being listed twice.
    if (std::find(FVisited.begin(), FVisited.end(), scope.get()) != FVisited.end()) return;
    FVisited.push_back(scope.get());
    TRef<IRTTIClass> asClass = Supports<IRTTIClass>(scope);
    const bool collection = asClass && asClass->IsCollection();
    if (TRef<IRTTIElementList> members = scope->GetMembers()) {
      for (int index = 0; index < members->GetCount(); ++index) Member(members->GetItems(index), collection);
    }
    if (!asClass) return;
    if (TRef<IRTTIClass> ancestor = asClass->GetAncestor()) Walk(Supports<IRTTIScope>(ancestor));
    // Where variables may follow, a collection also offers its element type's members; that type
    // is judged afresh as a collection or not.
    if (collection && Has(kindVars)) Walk(Supports<IRTTIScope>(asClass->GetElementType()));
  }

 private:
  bool Has(THintKind kind) const { return GelloCompletionHas(FHint.HintKind, kind); }
  void Add(const std::string& insert, const std::string& display) {
    FLists.Insert.push_back(insert);
    FLists.Display.push_back(display);
  }

  void Member(const TRef<IRTTIElement>& member, bool inCollection) {
    if (!member) return;
    const std::string& name = member->GetName();
    if (!GelloCompletionNameQualifies(name)) return;
    // The class filter comes before the kinds are told apart, so a package that fails it is not
    // descended into either.
    if (FHint.HintClass && !member->Derives(FHint.HintClass, nullptr)) return;
    if (TRef<IRTTIMethod> method = Supports<IRTTIMethod>(member)) {
      TRef<IRTTIElementList> params = method->GetParams();
      const int places = params ? params->GetCount() : 0;
      // Ordinary methods are left out inside a collection. Its operators get one place fewer than
      // they have parameters: two parameters give "name( )", and the floor of 0 covers a method
      // without any.
      if (Has(kindVars) && !inCollection)
        Add(GelloCompletionCall(name, places), member->Print(style_gello, false, 0));
      else if (Has(kindCollectionOperator) && inCollection)
        Add(GelloCompletionCall(name, std::max(0, places - 1)), member->Print(style_gello, false, 0));
      return;
    }
    TRef<IRTTIProperty> property = Supports<IRTTIProperty>(member);
    if (!property) {
      if (Supports<IRTTIClass>(member)) {
        if (Has(kindTypes)) {
          const std::string printed = member->Print(style_gello, false, 0);
          Add(printed, printed);
        }
      } else if (TRef<IRTTIPackage> package = Supports<IRTTIPackage>(member)) {
        // The order decides: a package is offered by name, else as a "::" prefix, and only when
        // neither kind may follow are its members listed in its place.
        if (Has(kindPackages))
          Add(name, name);
        else if (Has(kindContexts))
          Add(name + "::", name + "::");
        else
          Walk(Supports<IRTTIScope>(package));
      }
      return;
    }
    if (!Has(kindVars)) return;
    TRef<IRTTIClass> type = property->GetPropertyType();
    Add(name, type ? name + kGelloCompletionColumn + type->GetName() : member->Print(style_gello, false, 0));
  }

  const TGelloHintState& FHint;
  TGelloCompletionLists& FLists;
  std::vector<IRTTIScope*> FVisited;
};

// Keeps a backslash in a file path from being read as part of the column tag: a folder "\t\" would
// otherwise show as a gap. GelloCompletionShownText undoes the doubling.
std::string GelloCompletionDoubledBackslashes(const std::string& text) {
  std::string doubled;
  for (char c : text) {
    doubled += c;
    if (c == '\\') doubled += '\\';
  }
  return doubled;
}

}  // namespace

TGelloHintState TGelloHintState::FromCompiler(Gello_rev2a_norwYaccClass& compiler) {
  TGelloHintState hint;
  hint.HintScope = compiler.HintScope();
  hint.ScopeStack = compiler.ScopeStack();
  hint.HintKind = compiler.HintKind();
  hint.HintClass = compiler.HintClass();
  hint.PackageManager = compiler.PackageManager();
  return hint;
}

bool GelloCompletionNameQualifies(const std::string& name) {
  // The first character is tested apart because it may not be a dot: "a.b" qualifies, ".b" does
  // not. The empty test also keeps begin() + 1 valid.
  if (name.empty() || !GelloCompletionWordChar(name[0])) return false;
  return std::all_of(name.begin() + 1, name.end(), [](char c) { return GelloCompletionWordChar(c) || c == '.'; });
}

std::string GelloCompletionSource(const std::string& textBeforeCaret) {
  if (textBeforeCaret.empty() || textBeforeCaret.back() == '.') return textBeforeCaret;
  return textBeforeCaret + kGelloCompletionPlaceholder;
}

bool GelloCompletionOpensAfter(const std::string& textBeforeCaret) {
  static const TRegEx startExpression(kGelloCompletionStart);
  // The expression's longest match is two characters.
  const std::size_t tail = std::min<std::size_t>(textBeforeCaret.size(), 2);
  // Only a match at position 0 touches the caret: "a->" reads ">-" and opens, while "a.b" reads
  // "b." and matches one character too late.
  const std::string backwards(textBeforeCaret.rbegin(), textBeforeCaret.rbegin() + static_cast<std::ptrdiff_t>(tail));
  TRegExMatch match;
  return startExpression.Search(backwards, 0, match) && match.Start() == 0;
}

TGelloCompletionLists BuildGelloCompletionLists(const TGelloHintState& hint) {
  TGelloCompletionLists lists;
  TGelloCompletionWalk walk(hint, lists);
  // A hint scope replaces the open scopes entirely. Otherwise the stack is read from its top index
  // down, which puts the innermost names first.
  if (hint.HintScope) {
    walk.Walk(hint.HintScope);
  } else if (hint.ScopeStack) {
    for (int index = hint.ScopeStack->GetCount() - 1; index >= 0; --index)
      walk.Walk(Supports<IRTTIScope>(hint.ScopeStack->GetItems(index)));
  }
  if (GelloCompletionHas(hint.HintKind, kindPackages) && hint.PackageManager) {
    TStringList names;
    hint.PackageManager->ListPackages(names);
    for (int index = 0; index < names.Count(); ++index) {
      const std::string& name = names[index];
      const std::string display =
          name + kGelloCompletionColumn + GelloCompletionDoubledBackslashes(hint.PackageManager->FindPackageFile(name));
      // The walk may already have added a package under its bare name; that entry is overwritten
      // in place, so the name is not doubled and its display gains the file.
      auto known = std::find(lists.Insert.begin(), lists.Insert.end(), name);
      if (known == lists.Insert.end()) {
        lists.Insert.push_back(name);
        lists.Display.push_back(display);
      } else {
        const auto at = static_cast<std::size_t>(known - lists.Insert.begin());
        lists.Insert[at] = name;
        lists.Display[at] = display;
      }
    }
  }
  return lists;
}

std::string GelloCompletionBeforeInsert(const std::string& item, const std::string& line, int caretColumn) {
  if (item.empty() || item.back() != ')') return item;
  // A negative column counts as 0. The loop then skips the rest of a word the caret stands in, so
  // "(" is looked for after the whole word.
  std::size_t at = caretColumn < 0 ? 0 : static_cast<std::size_t>(caretColumn);
  while (at < line.size() && GelloCompletionWordChar(line[at])) ++at;
  if (at >= line.size() || line[at] != '(') return item;
  // For item "size( )" in front of an existing "(", this leaves "size", so the brackets are not
  // doubled.
  const std::size_t open = item.rfind('(');
  return open == std::string::npos ? item : item.substr(0, open);
}

int GelloCompletionCaretBack(const std::string& item) {
  if (item.empty() || item.back() != ')') return 0;
  const std::size_t open = item.rfind('(');
  // The second test catches "f()", which has no place to go to. For "f( , )" the length is 6 and
  // "(" is at 1, so the result is 4 and the caret lands just behind the bracket.
  if (open == std::string::npos || open + 2 > item.size() - 1) return 0;
  return static_cast<int>(item.size() - open - 1);
}

std::string GelloCompletionShownText(const std::string& display) {
  std::string shown;
  const std::string column = kGelloCompletionColumn;
  for (std::size_t at = 0; at < display.size();) {
    // The tag is tested before the doubled backslash and consumed whole, so its closing backslash
    // cannot pair up with one that starts the path.
    if (display.compare(at, column.size(), column) == 0) {
      shown += "    ";
      at += column.size();
    } else if (display[at] == '\\' && at + 1 < display.size() && display[at + 1] == '\\') {
      shown += '\\';
      at += 2;
    } else {
      shown += display[at++];
    }
  }
  return shown;
}

}  // namespace halyard
