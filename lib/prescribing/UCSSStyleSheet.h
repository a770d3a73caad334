// A small object model of a CSS style sheet (sheet, selectors, properties) that writes itself
// as text. Every name, value and comment it is given is cleaned, so the text is always
// well-formed: no line breaks or tabs, no stray comment markers, no braces, no colons in names.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace halyard {

// The text filters of the model, exposed for the tests.
// Line feeds, carriage returns and tabs removed.
std::string CSSLineFilter(std::string_view text);
// Every "/*" and "*/" removed.
std::string CSSMarkerFilter(std::string_view text);
// Every "{" and "}" removed, then the marker filter.
std::string CSSBraceFilter(std::string_view text);
// Every ":" removed.
std::string CSSColonFilter(std::string_view text);
// The line filter, then every comment block "/*" … "*/" removed with its markers. A "*/" that
// stands before every "/*" is dropped on its own, so the removal always ends.
std::string CSSRemoveComments(std::string_view text);

// What every part of a style sheet is: something that writes itself as CSS text.
class TebCSS {
 public:
  virtual ~TebCSS() = default;
  virtual std::string AsString() const = 0;
};

// One declaration: "name: value;" with an optional "!important" and a trailing comment.
class TCSSProperty : public TebCSS {
 public:
  TCSSProperty(std::string_view name, std::string_view value, bool important = false,
               std::string_view comment = {});

  const std::string& Name() const { return FName; }
  const std::string& Value() const { return FValue; }
  void SetValue(std::string_view value);
  bool Important() const { return FImportant; }
  void SetImportant(bool value) { FImportant = value; }
  const std::string& Comment() const { return FComment; }
  void SetComment(std::string_view comment);
  // Sets the comment only when `comment` is not empty.
  void AddComment(std::string_view comment);
  void RemoveComment() { FComment.clear(); }
  bool HasComment() const { return !FComment.empty(); }
  bool CommentedOut() const { return FCommentedOut; }

  // Empty for an empty name.
  std::string AsString() const override;

 private:
  std::string FName;
  std::string FValue;
  bool FImportant = false;
  std::string FComment;
  bool FCommentedOut = false;
};

// A selector with its properties in insertion order; owns them. Names compare exactly.
class TCSSSelector : public TebCSS {
 public:
  TCSSSelector() = default;
  explicit TCSSSelector(std::string_view selector, std::string_view comment = {});

  const std::string& Selector() const { return FSelector; }
  void SetSelector(std::string_view selector);
  const std::string& Comment() const { return FComment; }
  void SetComment(std::string_view comment);
  void AddComment(std::string_view comment);
  void RemoveComment() { FComment.clear(); }
  bool HasComment() const { return !FComment.empty(); }
  bool CommentedOut() const { return FCommentedOut; }

  int PropertyCount() const { return static_cast<int>(FPropertyList.size()); }
  // An index outside the list raises EListError.
  TCSSProperty& Properties(int index) const;
  // Replaces (and frees) the property at `index`; null is refused with EListError too.
  void SetProperties(int index, std::unique_ptr<TCSSProperty> property);

  int FindPropertyIndex(std::string_view name) const;
  TCSSProperty* FindProperty(std::string_view name) const;
  // An existing property of the name only takes the value (its flag and comment stay).
  TCSSProperty& CreateProperty(std::string_view name, std::string_view value,
                               bool important = false, std::string_view comment = {});
  TCSSProperty& ChangeProperty(std::string_view name, std::string_view value);
  // Appends without looking for a namesake; null is ignored.
  void AddProperty(std::unique_ptr<TCSSProperty> property);
  void RemoveProperty(std::string_view name);
  void RemoveProperty(const TCSSProperty* property);
  bool HasProperty(std::string_view name) const;
  bool HasProperty(const TCSSProperty* property) const;
  // The properties of `source` this selector lacks, by name and value only.
  void CopyPropertiesFrom(const TCSSSelector& source);
  void RemoveCommentsFromProperties();
  void Clear() { FPropertyList.clear(); }

  std::string AsString() const override;
  // The properties' texts separated by single blanks, for a `style` attribute.
  std::string AsStringInline() const;

 private:
  std::vector<std::unique_ptr<TCSSProperty>> FPropertyList;
  std::string FSelector;
  std::string FComment;
  bool FCommentedOut = false;
};

// The whole sheet: selectors in insertion order, owned; texts may repeat.
class TCSSStyleSheet : public TebCSS {
 public:
  int SelectorCount() const { return static_cast<int>(FSelectorList.size()); }
  // An index outside the list raises EListError.
  TCSSSelector& Selectors(int index) const;
  void SetSelectors(int index, std::unique_ptr<TCSSSelector> selector);

  // Appended also when a selector of the same text exists.
  TCSSSelector& CreateSelector(std::string_view selector, std::string_view comment = {});
  // A selector of the same text already present first takes the properties it lacks from
  // `selector`; `selector` is then appended in any case. Null is ignored.
  void AddSelector(std::unique_ptr<TCSSSelector> selector);
  int FindSelectorIndex(std::string_view selector) const;
  TCSSSelector* FindSelector(std::string_view selector) const;
  bool HasSelector(std::string_view selector) const;
  bool HasSelector(const TCSSSelector* selector) const;
  void RemoveSelector(std::string_view selector);
  void RemoveSelector(const TCSSSelector* selector);
  void Clear() { FSelectorList.clear(); }

  // The selectors separated by an empty line, then one CR LF.
  std::string AsString() const override;

 private:
  std::vector<std::unique_ptr<TCSSSelector>> FSelectorList;
};

}  // namespace halyard
