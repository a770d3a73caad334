// The structure grammar: a tree of grammar nodes (defined items, options, repetitions, groups,
// alternatives, regular-expression items) under a root, matched greedily against a list of item
// texts (usually the segment names of a message) and queried by location path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "collections/ParsedNodes.h"

namespace halyard {

class TObject;
class TRegEx;
class TStringBuffer;
class TStringList;
class TStructureMatcher;
struct TStructureMatchBuffers;

enum class TStructureKind {
  Defined,
  Regex,
  Repeating,
  Optional,
  RepeatingGroup,
  OptionalGroup,
  Alternative,
  Root,
};

// Base of every grammar node: a name, owned children in order and a free reference for the
// owner. Matching is greedy and never backtracks; the matcher remembers what each node did at
// each position, so a match costs at most (structure size x items) steps.
class TStructureNode {
 public:
  TStructureNode(const TStructureNode&) = delete;
  TStructureNode& operator=(const TStructureNode&) = delete;
  virtual ~TStructureNode();

  TStructureKind Kind() const { return FKind; }
  TStructureNode* Items(int index) const;
  int Count() const { return static_cast<int>(FItems.size()); }
  const std::string& ItemName() const { return FItemName; }
  void SetItemName(std::string value);
  TObject* Metadata() const { return FMetadata; }
  void SetMetadata(TObject* value) { FMetadata = value; }

  // Whether one item text is accepted by this node: equal to the name ignoring ASCII letter case,
  // or any item when the name is "*".
  virtual bool MatchesItem(std::string_view item) const;

  // Matches the items from `index` on. On success `index` has moved past the accepted items and
  // `target` holds one parsed node per accepted item; on failure both are as before.
  bool AcceptList(const TStringList& items, int& index, TParsedNodeList& target,
                  const std::string& path, int repeatIndex);
  // Item comparisons made by the last AcceptList or ParseList on this node.
  std::int64_t LastComparisonCount() const { return FLastComparisons; }

  // Appends a readable form of the node to `sb`.
  virtual void DisplayAsString(int indentLevel, TStringBuffer& sb, bool onNewLine) const = 0;

  // Appends a child and returns this node, so that structures can be written as nested calls; a
  // null node is the assertion "Inserting Nil Node".
  TStructureNode* AddNode(std::unique_ptr<TStructureNode> node);
  // Inserts a child before all others and returns this node.
  TStructureNode* InsertNodeAtStart(std::unique_ptr<TStructureNode> node);
  // Takes the child at `index` out of the node.
  std::unique_ptr<TStructureNode> ExtractNode(int index);

 protected:
  TStructureNode(TStructureKind kind, std::string itemName);
  // AcceptList with tables kept by the caller between matches.
  bool AcceptWith(TStructureMatchBuffers& buffers, const TStringList& items, int& index,
                  TParsedNodeList& target, const std::string& path, int repeatIndex);
  std::int64_t FLastComparisons = 0;
  void DisplayChildren(int indentLevel, TStringBuffer& sb, bool onNewLine) const;

 private:
  friend class TStructureMatcher;

  TStructureKind FKind;
  std::string FItemName;
  std::string FUpperName;  // the name in ASCII upper case, compared with upper-cased items
  bool FPlainName = true;  // no "," or "=" in a name that appears in locations
  std::vector<std::unique_ptr<TStructureNode>> FItems;
  // While the node waits its turn to be freed, the next one.
  TStructureNode* FNextFree = nullptr;
  TObject* FMetadata = nullptr;
  // Slots the matcher gives the node for one match.
  int FMatchId = 0;
  int FLoopId = 0;
};

// Accepts one item equal to its name, then its children in sequence.
class TDefinedNode : public TStructureNode {
 public:
  explicit TDefinedNode(std::string itemName);
  void DisplayAsString(int indentLevel, TStringBuffer& sb, bool onNewLine) const override;

 protected:
  TDefinedNode(TStructureKind kind, std::string itemName);
};

// Like a defined node, but accepts an item in which its expression finds a match anywhere.
class TRegexNode : public TDefinedNode {
 public:
  // Raises EArgumentException when the expression does not compile.
  TRegexNode(std::string itemName, std::string_view expression);
  ~TRegexNode() override;
  bool MatchesItem(std::string_view item) const override;

 private:
  std::unique_ptr<TRegEx> FRegex;
};

// Its children in sequence, one or more times.
class TRepeatingNode : public TStructureNode {
 public:
  explicit TRepeatingNode(std::string itemName = "");
  void DisplayAsString(int indentLevel, TStringBuffer& sb, bool onNewLine) const override;
};

// Its children in sequence, zero or one time.
class TOptionalNode : public TStructureNode {
 public:
  explicit TOptionalNode(std::string itemName = "");
  void DisplayAsString(int indentLevel, TStringBuffer& sb, bool onNewLine) const override;
};

// A named group in location paths: its children in sequence between MinRepeats and MaxRepeats
// times.
class TRepeatingGroup : public TStructureNode {
 public:
  explicit TRepeatingGroup(std::string itemName, std::int32_t maxRepeats = 2147483647,
                           std::int32_t minRepeats = 1);
  std::int32_t MaxRepeats() const { return FMaxRepeats; }
  std::int32_t MinRepeats() const { return FMinRepeats; }
  void DisplayAsString(int indentLevel, TStringBuffer& sb, bool onNewLine) const override;

 private:
  std::int32_t FMaxRepeats;
  std::int32_t FMinRepeats;
};

// Its children in sequence, zero or more times (it repeats while it makes progress).
class TOptionalGroup : public TStructureNode {
 public:
  explicit TOptionalGroup(std::string itemName = "");
  void DisplayAsString(int indentLevel, TStringBuffer& sb, bool onNewLine) const override;
};

// Exactly one of its children, the first that accepts.
class TORNode : public TStructureNode {
 public:
  explicit TORNode(std::string itemName = "");
  void DisplayAsString(int indentLevel, TStringBuffer& sb, bool onNewLine) const override;
};

// A whole structure: its children in sequence. Keeps the parse tree of the last ParseList and
// answers location-path queries on it.
class TRootNode : public TStructureNode {
 public:
  explicit TRootNode(std::string itemName);
  ~TRootNode() override;

  // Matches the items from `index` on into a fresh parse tree; `debug`, when given, receives one
  // line "location@position" per accepted item. The result is true as soon as the children
  // succeed, even when items remain: compare `index` with the number of items.
  bool ParseList(const TStringList& items, int& index, const std::string& path, int repeatIndex,
                 TStringList* debug = nullptr);

  // The tree of the last parse; before any parse the assertion "Assertion failure".
  const TParseTreeNode& ParseTree() const;
  bool HasParseTree() const { return FParseTree != nullptr; }

  // The input position of the item at `position` (-1 for a group, an empty path or a path that
  // names nothing). Indexes are read strictly: "OBX=x" raises EConvertError.
  int HL7SegmentIndex(std::string_view position) const;
  // As above; items of `location` without "=" get "=0" appended in place.
  int HL7SegmentIndex(TStringList& location) const;
  // The number of children named exactly as the last item under the path of the items before it
  // (indexes read leniently); 0 when the path names nothing or before any parse. An empty path is
  // the assertion "TRootNode.HL7SegmentCount passed nothing to count".
  int HL7SegmentCount(std::string_view position) const;
  int HL7SegmentCount(TStringList& location) const;

  // Appends 1, 2, ... to the names of the repeating groups in pre-order.
  void FixRepeatNumbers();
  // Replaces the text of `strings` with the display form of the whole structure.
  void WriteToStrings(TStringList& strings) const;
  void DisplayAsString(int indentLevel, TStringBuffer& sb, bool onNewLine) const override;

 private:
  std::unique_ptr<TParseTreeNode> FParseTree;
  std::unique_ptr<TStructureMatchBuffers> FMatchBuffers;
};

// The number of remembered answers up to which a match keeps them in flat tables (tests lower it
// to run the hashed tables on small inputs).
void SetStructureMemoDenseLimit(std::size_t entries);

}  // namespace halyard
