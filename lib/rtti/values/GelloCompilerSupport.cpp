/*
 * Holds the tree queries of the compiler's stack elements and the file searches along the model
 * search path. Elements reach their children through one checked cast: GetEl turns a failed cast
 * into an exception, while FindNode and Print carry on past it. FindNode relies on Covers to turn
 * the lexer's positions into caret positions. Both file searches skip empty paths, but
 * FindFileInSearchPaths may change the caller's path list, whereas ListFilesInSearchPaths only
 * adds to its result list.
 */
#include "rtti/values/GelloCompilerSupport.h"

#include <algorithm>
#include <filesystem>

#include "core/ebLogIntf.h"
#include "platform/FolderWalk.h"
#include "platform/Paths.h"
#include "rtti/RttiExceptions.h"

namespace halyard {

namespace {

constexpr const char* kNotAStackElement = "stack element %d is not a compiler stack element";
constexpr const char* kStackElLine = "StackEl %d = %s";
constexpr const char* kNonexistent = "_nonexistent_";

TGelloStackElement* GelloChild(const SSYaccStackElement& element, int index) {
  // The cast gives null both for a missing child and for a child of another class; callers must
  // handle null.
  return dynamic_cast<TGelloStackElement*>(element.GetSubTree(index));
}

bool HoldsExactly(const TStringList& list, const std::string& text) {
  for (int index = 0; index < list.Count(); ++index) {
    // Compares whole strings with case, so "Models" and "models" are two different entries here.
    if (list[index] == text) return true;
  }
  return false;
}

}  // namespace

std::string TGelloStackElement::GetValue() const {
  // A token's text wins even when SetValue was called on the same element.
  if (const SSLexLexeme* lexeme = Lexeme()) return lexeme->GetValue();
  return FValue;
}

TGelloStackElement* TGelloStackElement::GetEl(int index) const {
  TGelloStackElement* child = GelloChild(*this, index);
  if (!child) throw EebRTTIException(kNotAStackElement, {index});
  return child;
}

TGelloStackElement* TGelloStackElement::GetTail() {
  // Goes down through GetEl, so a last child of another kind raises instead of ending the walk.
  TGelloStackElement* element = this;
  while (element->SubTreeSize() > 0) element = element->GetEl(element->SubTreeSize() - 1);
  return element;
}

bool TGelloStackElement::Covers(const TPoint& p) const {
  const SSLexLexeme* lexeme = Lexeme();
  if (!lexeme || p.Y != lexeme->Line() - 1) return false;
  int start = lexeme->Line() == 1 ? lexeme->Offset() : lexeme->Offset() - 1;
  return start <= p.X && p.X < start + lexeme->Length();
}

TGelloStackElement* TGelloStackElement::FindNode(const TPoint& p,
                                                 std::vector<TGelloStackElement*>& nodes) {
  // Depth first, children in order, without recursion: the path holds each open element and
  // the next child to try.
  struct TStep {
    TGelloStackElement* element;
    int next;
  };
  std::vector<TStep> path{{this, 0}};
  while (!path.empty()) {
    TStep& step = path.back();
    // next is 0 until the first child is tried, so an element is tested before its children and
    // the first hit in that order wins.
    if (step.next == 0 && step.element->Covers(p)) {
      // Walking the path backwards lists the hit first and this element last. The nodes are
      // appended; what the caller's vector already held stays in front.
      for (auto open = path.rbegin(); open != path.rend(); ++open) nodes.push_back(open->element);
      return step.element;
    }
    if (step.next >= step.element->SubTreeSize()) {
      path.pop_back();
      continue;
    }
    // next must advance before the push: push_back may move the vector's storage, after which step
    // no longer refers to a live entry.
    TGelloStackElement* child = GelloChild(*step.element, step.next++);
    if (child) path.push_back({child, 0});
  }
  return nullptr;
}

void TGelloStackElement::Print(int depth) {
  for (int index = 0; index < SubTreeSize(); ++index) {
    TGelloStackElement* child = GelloChild(*this, index);
    // A child of another kind still gets its line, with empty text, so the printed indexes match
    // the tree.
    QDLogger().SendFmtMsg(kStackElLine, {index, child ? child->GetValue() : std::string()});
    if (child && child->SubTreeSize() > 0) child->Print(depth + 1);
  }
}

std::string RemoveQuotes(const std::string& text) {
  // The length test keeps a lone quote character from counting as both ends. One pair is removed
  // at most, and mixed ends such as "abc' leave the text as it is.
  if (text.size() >= 2 && text.front() == text.back() && (text.front() == '"' || text.front() == '\'')) {
    return text.substr(1, text.size() - 2);
  }
  return text;
}

bool FindFileInSearchPaths(const std::string& fileName, const std::string& suffixes,
                           TStringList& searchPaths, std::string& found) {
  if (FileExists(fileName)) {
    found = fileName;
    return true;
  }
  TStringList suffixList;
  suffixList.SetDelimitedText(suffixes);
  // The current folder is added just once, so repeated searches with the same list do not make it
  // grow.
  if (!HoldsExactly(searchPaths, ".")) searchPaths.Insert(0, ".");
  for (int path = 0; path < searchPaths.Count(); ++path) {
    if (searchPaths[path].empty()) continue;
    std::string folder = IncludeTrailingPathDelimiter(searchPaths[path]);
    // An empty suffix list means no candidate is tried in any folder; the bare name was tested
    // just once, above.
    for (int suffix = 0; suffix < suffixList.Count(); ++suffix) {
      std::string candidate = folder + fileName + suffixList[suffix];
      if (FileExists(candidate)) {
        found = candidate;
        return true;
      }
    }
  }
  found = kNonexistent;
  return false;
}

void ListFilesInSearchPaths(const TStringList& searchPaths, TStringList& list,
                            const std::string& suffix) {
  for (int path = 0; path < searchPaths.Count(); ++path) {
    if (searchPaths[path].empty()) continue;
    std::string folder = IncludeTrailingPathDelimiter(searchPaths[path]);
    std::vector<std::string> names;
    std::error_code error;
    for (const std::filesystem::directory_entry& entry : FolderEntries(folder, error)) {
      std::string name = entry.path().filename().string();
      // The size test must come first, because the unsigned subtraction would wrap for a name
      // shorter than the suffix. For "a.txt" and ".txt" the comparison starts at 5 - 4 = 1.
      if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
        names.push_back(std::move(name));
      }
    }
    // Sorting is per folder: the order of the search paths still comes first in the result.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      if (!HoldsExactly(list, folder + name)) list.Add(folder + name);
    }
  }
}

}  // namespace halyard
