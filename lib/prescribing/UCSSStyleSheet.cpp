// The CSS style-sheet model: cleaning of every text it takes, and its text forms.
#include "prescribing/UCSSStyleSheet.h"

#include <string>
#include <utility>

#include "core/Exception.h"

namespace halyard {

namespace {

// Cleans the parts of a style sheet as they are stored and joins them into CSS text with CR LF
// line ends. Constructors and setters run the filters, so the AsString methods only concatenate: a
// sheet asks its selectors, a selector its properties. The order of the filters matters, because
// taking one character out can bring the two halves of a comment marker together. Look-ups scan a
// list from the front and return the first exact match, and the removals and the Has tests rest on
// them.
constexpr const char* kCSSLineEnd = "\r\n";

// Searches on from the place of the cut, so a match that starts before the cut and is formed by it
// stays; CSSMarkerFilter repeats its passes for that reason. `what` must not be empty, as an empty
// text is found at the same place again and the loop would not end.
void EraseAll(std::string& text, std::string_view what) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at))
    text.erase(at, what.size());
}

// Guards the unchecked vector access of the indexed getters and setters. The negative test comes
// first, so the cast sees only values from 0 up.
void CheckCSSIndex(int index, std::size_t count) {
  if (index < 0 || static_cast<std::size_t>(index) >= count)
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

}  // namespace

std::string CSSLineFilter(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (char c : text)
    if (c != '\n' && c != '\r' && c != '\t') result += c;
  return result;
}

std::string CSSMarkerFilter(std::string_view text) {
  std::string result(text);
  // "/*/" holds both markers overlapping: take them out until neither is left.
  for (;;) {
    const std::size_t before = result.size();
    EraseAll(result, "/*");
    EraseAll(result, "*/");
    if (result.size() == before) return result;
  }
}

std::string CSSBraceFilter(std::string_view text) {
  std::string result(text);
  EraseAll(result, "{");
  EraseAll(result, "}");
  return CSSMarkerFilter(result);
}

std::string CSSColonFilter(std::string_view text) {
  std::string result(text);
  EraseAll(result, ":");
  return result;
}

std::string CSSRemoveComments(std::string_view text) {
  // Line breaks and tabs go first, so that a marker split by one, such as "/" and "*" on two
  // lines, is already whole when the search starts.
  std::string result = CSSLineFilter(text);
  for (;;) {
    const std::size_t open = result.find("/*");
    if (open == std::string::npos) break;
    const std::size_t close = result.find("*/", open + 2);
    if (close != std::string::npos) {
      result.erase(open, close + 2 - open);
      continue;
    }
    // An opened comment that never closes: a closing marker before it is stray and goes, so
    // the loop ends; without one the rest is left to the callers' marker filters.
    const std::size_t stray = result.find("*/");
    if (stray == std::string::npos || stray > open) break;
    result.erase(stray, 2);
  }
  return result;
}

// ---------------------------------------------------------------------------------------------
// TCSSProperty

TCSSProperty::TCSSProperty(std::string_view name, std::string_view value, bool important,
                           std::string_view comment)
    : FName(CSSColonFilter(CSSBraceFilter(CSSRemoveComments(name)))), FImportant(important) {
  SetValue(value);
  SetComment(comment);
}

void TCSSProperty::SetValue(std::string_view value) {
  // Colons stay in a value; only the constructor's handling of the name removes them.
  FValue = CSSBraceFilter(CSSRemoveComments(value));
}

void TCSSProperty::SetComment(std::string_view comment) {
  FComment = CSSMarkerFilter(CSSRemoveComments(comment));
}

void TCSSProperty::AddComment(std::string_view comment) {
  if (!comment.empty()) SetComment(comment);
}

std::string TCSSProperty::AsString() const {
  // An empty name gives no text at all, while an empty value is still written, as in "color: ;".
  if (FName.empty()) return {};
  std::string result = FName + ": " + FValue + (FImportant ? " !important;" : ";");
  if (HasComment()) result += " /* " + FComment + " */";
  return result;
}

// ---------------------------------------------------------------------------------------------
// TCSSSelector

TCSSSelector::TCSSSelector(std::string_view selector, std::string_view comment) {
  SetSelector(selector);
  SetComment(comment);
}

void TCSSSelector::SetSelector(std::string_view selector) {
  FSelector = CSSBraceFilter(CSSRemoveComments(selector));
}

void TCSSSelector::SetComment(std::string_view comment) {
  // The comment is written inside "/* … */": a marker left in it would end it early.
  FComment = CSSMarkerFilter(CSSRemoveComments(comment));
}

void TCSSSelector::AddComment(std::string_view comment) {
  if (!comment.empty()) SetComment(comment);
}

// The reference can be used to change the property although the method is const. It stays valid
// while the list grows, because the list holds pointers, and ends when the property is removed or
// replaced.
TCSSProperty& TCSSSelector::Properties(int index) const {
  CheckCSSIndex(index, FPropertyList.size());
  return *FPropertyList[static_cast<std::size_t>(index)];
}

void TCSSSelector::SetProperties(int index, std::unique_ptr<TCSSProperty> property) {
  // Both checks run before the assignment, so a refused call leaves the old property in place. The
  // new name is not compared with those of the other properties.
  CheckCSSIndex(index, FPropertyList.size());
  if (!property) throw EListError("A selector holds no null property");
  FPropertyList[static_cast<std::size_t>(index)] = std::move(property);
}

int TCSSSelector::FindPropertyIndex(std::string_view name) const {
  for (std::size_t i = 0; i < FPropertyList.size(); ++i)
    if (FPropertyList[i]->Name() == name) return static_cast<int>(i);
  return -1;
}

TCSSProperty* TCSSSelector::FindProperty(std::string_view name) const {
  const int index = FindPropertyIndex(name);
  return index < 0 ? nullptr : FPropertyList[static_cast<std::size_t>(index)].get();
}

TCSSProperty& TCSSSelector::CreateProperty(std::string_view name, std::string_view value,
                                           bool important, std::string_view comment) {
  // The look-up uses the name as passed, whereas stored names are cleaned, so pass a name in its
  // cleaned form to reach an existing property.
  if (TCSSProperty* existing = FindProperty(name)) {
    existing->SetValue(value);
    return *existing;
  }
  FPropertyList.push_back(std::make_unique<TCSSProperty>(name, value, important, comment));
  return *FPropertyList.back();
}

TCSSProperty& TCSSSelector::ChangeProperty(std::string_view name, std::string_view value) {
  return CreateProperty(name, value, false, {});
}

void TCSSSelector::AddProperty(std::unique_ptr<TCSSProperty> property) {
  if (property) FPropertyList.push_back(std::move(property));
}

void TCSSSelector::RemoveProperty(std::string_view name) {
  // Removes just the first property of the name; a later namesake added through AddProperty stays
  // and is what the next look-up finds.
  const int index = FindPropertyIndex(name);
  if (index >= 0) FPropertyList.erase(FPropertyList.begin() + index);
}

void TCSSSelector::RemoveProperty(const TCSSProperty* property) {
  // The pointer only supplies a name: the first property so named is removed, whether or not it is
  // this object. If it is, the pointer is dangling afterwards.
  if (property) RemoveProperty(std::string(property->Name()));
}

bool TCSSSelector::HasProperty(std::string_view name) const {
  return FindPropertyIndex(name) >= 0;
}

bool TCSSSelector::HasProperty(const TCSSProperty* property) const {
  return property != nullptr && HasProperty(property->Name());
}

void TCSSSelector::CopyPropertiesFrom(const TCSSSelector& source) {
  // When `source` repeats a name, its first value wins, as the copy made for it is found on the
  // next round. Copying from itself adds nothing, so the list does not change under the loop.
  for (const auto& property : source.FPropertyList)
    if (!HasProperty(property->Name())) CreateProperty(property->Name(), property->Value());
}

void TCSSSelector::RemoveCommentsFromProperties() {
  for (auto& property : FPropertyList) property->RemoveComment();
}

std::string TCSSSelector::AsString() const {
  std::string result;
  if (HasComment()) result += "/* " + FComment + " */" + kCSSLineEnd;
  // A selector "p" with one property gives "p {", a tabbed line "color: red;" and "}". Without
  // properties the middle line holds only the tab.
  result += FSelector + " {" + kCSSLineEnd + "\t";
  for (std::size_t i = 0; i < FPropertyList.size(); ++i) {
    if (i > 0) result += std::string(kCSSLineEnd) + "\t";
    result += FPropertyList[i]->AsString();
  }
  result += std::string(kCSSLineEnd) + "}";
  return result;
}

std::string TCSSSelector::AsStringInline() const {
  std::string result;
  for (std::size_t i = 0; i < FPropertyList.size(); ++i) {
    if (i > 0) result += ' ';
    result += FPropertyList[i]->AsString();
  }
  return result;
}

// ---------------------------------------------------------------------------------------------
// TCSSStyleSheet

TCSSSelector& TCSSStyleSheet::Selectors(int index) const {
  CheckCSSIndex(index, FSelectorList.size());
  return *FSelectorList[static_cast<std::size_t>(index)];
}

void TCSSStyleSheet::SetSelectors(int index, std::unique_ptr<TCSSSelector> selector) {
  CheckCSSIndex(index, FSelectorList.size());
  if (!selector) throw EListError("A style sheet holds no null selector");
  FSelectorList[static_cast<std::size_t>(index)] = std::move(selector);
}

TCSSSelector& TCSSStyleSheet::CreateSelector(std::string_view selector, std::string_view comment) {
  FSelectorList.push_back(std::make_unique<TCSSSelector>(selector, comment));
  return *FSelectorList.back();
}

void TCSSStyleSheet::AddSelector(std::unique_ptr<TCSSSelector> selector) {
  if (!selector) return;
  // The merge must come before the move, which leaves `selector` null. If "p" has color and a new
  // "p" brings color and margin, the first gains margin and keeps its own color.
  if (TCSSSelector* existing = FindSelector(selector->Selector()))
    existing->CopyPropertiesFrom(*selector);
  // The earlier selector still comes first, so FindSelector goes on returning that one and not the
  // one appended here.
  FSelectorList.push_back(std::move(selector));
}

int TCSSStyleSheet::FindSelectorIndex(std::string_view selector) const {
  for (std::size_t i = 0; i < FSelectorList.size(); ++i)
    if (FSelectorList[i]->Selector() == selector) return static_cast<int>(i);
  return -1;
}

TCSSSelector* TCSSStyleSheet::FindSelector(std::string_view selector) const {
  const int index = FindSelectorIndex(selector);
  return index < 0 ? nullptr : FSelectorList[static_cast<std::size_t>(index)].get();
}

bool TCSSStyleSheet::HasSelector(std::string_view selector) const {
  return FindSelectorIndex(selector) >= 0;
}

bool TCSSStyleSheet::HasSelector(const TCSSSelector* selector) const {
  return selector != nullptr && HasSelector(selector->Selector());
}

void TCSSStyleSheet::RemoveSelector(std::string_view selector) {
  const int index = FindSelectorIndex(selector);
  if (index >= 0) FSelectorList.erase(FSelectorList.begin() + index);
}

void TCSSStyleSheet::RemoveSelector(const TCSSSelector* selector) {
  if (selector) RemoveSelector(std::string(selector->Selector()));
}

std::string TCSSStyleSheet::AsString() const {
  std::string result;
  for (std::size_t i = 0; i < FSelectorList.size(); ++i) {
    // The first line end closes the line of the previous "}", the second makes the empty line. A
    // sheet without selectors is written as a single CR LF.
    if (i > 0) result += std::string(kCSSLineEnd) + kCSSLineEnd;
    result += FSelectorList[i]->AsString();
  }
  return result + kCSSLineEnd;
}

}  // namespace halyard
