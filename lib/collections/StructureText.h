// The structure-definition reader: a lexer that turns an indented structure text ("MSH", "{",
// "[PV1]", "EVN | PID" ...) into level-tagged tokens, and a stack-based builder that makes a
// grammar structure from them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "collections/StringStack.h"
#include "collections/StructureGrammar.h"

namespace halyard {

class TStringList;

// The kind of a token and of a builder entry.
enum TSegmentOperator {
  opRepeatStart,    // "{"
  opRepeatEnd,      // "}"
  opOptionalStart,  // "["
  opOptionalEnd,    // "]"
  opNode,           // a name
  opOr,             // "|"
  opNone,           // never produced
};

// Deepest nesting a structure text may have (brackets and indented elements together).
constexpr int kMaxStructureDepth = 64;

// Turns a structure text into tokens: one line TEXT=LEVEL per token, its object the token's
// operator (read it back with TokenOperator). The level is the number of blanks since the line
// start or the last operator, divided by four; a tab counts four blanks. Words starting with "$"
// or ";" are dropped. Never raises.
class TSegmentLex {
 public:
  void ParseSegmentStructure(std::string_view sStructure, TStringList& aList);

 private:
  void AddToken(TStringList& aList, std::string_view text, TSegmentOperator op);
  void Flush(TStringList& aList);

  std::string FCharBuffer;
  std::int64_t FIndent = 0;
};

// The operator stored with token `index` of a token list.
TSegmentOperator TokenOperator(const TStringList& tokens, int index);

// One builder entry: an open bracket or a finished element, with the grammar node it stands for.
// An element attached under another element keeps a pointer to its node; an element not yet
// placed in the structure owns its node.
class TSegmentNode {
 public:
  TSegmentNode(TSegmentOperator aOperator, std::int32_t aIndentLevel);
  TSegmentNode(const TSegmentNode&) = delete;
  TSegmentNode& operator=(const TSegmentNode&) = delete;
  ~TSegmentNode();

  std::int32_t IndentLevel() const { return FIndentLevel; }
  TSegmentOperator Operator() const { return FOperator; }
  void SetOperator(TSegmentOperator value) { FOperator = value; }
  TSegmentNode* Parent() const { return FParent; }
  void SetParent(TSegmentNode* value) { FParent = value; }
  const std::string& Value() const { return FValue; }
  void SetValue(std::string value) { FValue = std::move(value); }

  // The grammar node; for a name entry that has none yet, a new defined node named Value.
  TStructureNode* StructureNode();
  // Gives the entry a node it owns until TakeStructureNode.
  void SetStructureNode(std::unique_ptr<TStructureNode> node);
  // Hands over the owned node; the entry keeps pointing at it.
  std::unique_ptr<TStructureNode> TakeStructureNode();
  // Points the entry at a node that the structure already owns.
  void SetPlacedNode(TStructureNode* node);

  // The node that elements indented under this one join: a name itself, the name inside a
  // single-element bracket, a group or an alternative.
  TStructureNode* Host() const { return FHost; }
  void SetHost(TStructureNode* value) { FHost = value; }

 private:
  std::int32_t FIndentLevel;
  TSegmentOperator FOperator;
  TSegmentNode* FParent = nullptr;
  TStructureNode* FStructureNode = nullptr;
  std::unique_ptr<TStructureNode> FOwnedNode;
  TStructureNode* FHost = nullptr;
  std::string FValue;
};

// The builder's stack; it owns its entries.
class TSegmentStack {
 public:
  int Count() const { return static_cast<int>(FStack.size()); }
  bool isEmpty() const { return FStack.empty(); }
  void Push(std::unique_ptr<TSegmentNode> aNode);
  // Removes and returns the top entry; null when empty.
  std::unique_ptr<TSegmentNode> Pop();
  // The top entry; null when empty.
  TSegmentNode* Peek() const;
  TSegmentNode* Items(int index) const;
  // The entry nearest the top whose level equals `indentLevel`; null when none.
  TSegmentNode* LastNodeForLevel(std::int32_t indentLevel) const;
  // The number of entries above the entry nearest the top with operator `aNodetype` (0 when that
  // entry is the top); -1 when there is none.
  int DistanceTo(TSegmentOperator aNodetype) const;

 private:
  std::vector<std::unique_ptr<TSegmentNode>> FStack;
};

// Builds a structure from a token list. Elements nest in text order: inside a bracket opened at
// level B, elements at level B+1 or less belong to the bracket; an element at a deeper level L
// joins the nearest element above it at level L-1 (the defined node inside a single-element
// bracket, so "{[NTE]}" indented under "{[OBX]}" becomes a child of OBX).
class TSegmentYacc {
 public:
  TSegmentYacc();
  // The new structure named `aName`. Raises EQDException "Unmatched \"}\"", "Unmatched \"]\"",
  // "Unmatched \"{\"", "Unmatched \"[\"", "Misplaced \"|\"", "Unknown lex result" or "Structure
  // nested too deeply", and the assertions "Assertion failure" and "Did not find parent".
  std::unique_ptr<TRootNode> BuildParser(const TStringList& lexList, std::string_view aName);

 private:
  void OpenBracket(TSegmentOperator op, std::int32_t level);
  void CloseBracket(TSegmentOperator op, std::int32_t level);
  void AddName(std::string_view name, std::int32_t level);
  void AddAlternative();
  // Places a finished element: in its bracket, or under the element it is indented under.
  void PlaceElement(std::unique_ptr<TSegmentNode> element);
  // Empties the stack into the structure.
  void BuildFinalStructure();
  std::int32_t FrameLevel() const;
  int FrameBase() const;

  std::unique_ptr<TRootNode> FRoot;
  TSegmentStack FStack;
  TStringStack FRepeatStack;
  TStringStack FOptionalStack;
  // Stack positions of the brackets still open, innermost last.
  std::vector<int> FOpenBrackets;
};

// Reads a structure text into a new structure named `rootName`; raises as BuildParser.
std::unique_ptr<TRootNode> ParseStructureText(std::string_view text, std::string_view rootName);

}  // namespace halyard
