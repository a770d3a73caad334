// Trees of coded elements read from value-set messages (one ZTV segment per concept, each after
// its parent), the program's built-in SNOMED CT value sets, and the sorted flat list of their
// terms that type-ahead filtering reads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/ebInterface.h"
#include "hl7/HL7DataTypesGen.h"

namespace halyard {

// One concept of a tree; it owns its children.
class TCENode {
 public:
  explicit TCENode(TRef<IHL7CE> ce = nullptr) : FCE(std::move(ce)) {}
  static std::unique_ptr<TCENode> CreateForCE(TRef<IHL7CE> ce) {
    return std::make_unique<TCENode>(std::move(ce));
  }
  const TRef<IHL7CE>& CE() const { return FCE; }
  void SetCE(TRef<IHL7CE> ce) { FCE = std::move(ce); }
  // The CE's identifier; "" without a CE.
  std::string Identifier() const;
  // The CE's text, else alternate text, else identifier; "" without a CE.
  std::string Term() const;
  TCENode* AddCE(TRef<IHL7CE> ce);
  TCENode* AddChild(std::unique_ptr<TCENode> node);
  std::int32_t ChildCount() const { return static_cast<std::int32_t>(FChildren.size()); }
  TCENode* GetChild(std::int32_t index) const { return FChildren.at(static_cast<std::size_t>(index)).get(); }
  // Drops the CE and every child.
  void Clear();
  std::int32_t Indent() const { return FIndent; }
  void SetIndent(std::int32_t value) { FIndent = value; }

 private:
  TRef<IHL7CE> FCE;
  std::vector<std::unique_ptr<TCENode>> FChildren;
  std::int32_t FIndent = 0;
};

// A term and the first node met that carries it.
using TCETermEntry = std::pair<std::string, TCENode*>;
using TCETermList = std::vector<TCETermEntry>;

class TCETreeStore {
 public:
  TCETreeStore();
  // Builds the tree from a value-set message. With `treeRoot` the tree is that concept's
  // sub-tree (rows before it skipped, rows after it dropped); without, the first row is the root.
  // Rows whose parent is not on the current path are dropped. An empty text leaves an empty root.
  void ReadMessage(const std::string& message, const std::string& treeRoot);
  // ReadMessage of ReadSnomedBinaryResource(name) with no tree root.
  void OpenKnownCodeSet(const std::string& fragmentName);
  TCENode& RootNode() const { return *FRootNode; }
  std::int32_t RootNodeCount() const { return FRootNode->ChildCount(); }
  // Every distinct term below the root (first node met), sorted ignoring case; built on first
  // read.
  const TCETermList& FlatList();
  // Adds the entries containing `filter` (ignoring case) to `list`: prefix matches inserted at
  // the top, the others appended. `longest` gets the longest matching term's length. An empty
  // filter matches nothing. Returns the number of matches.
  std::int32_t FilteredList(TCETermList& list, const std::string& filter, std::int32_t& longest);
  // The terms of every node whose term equals `text` (ignoring case) and of all its descendants.
  void AllChildTextMatches(const std::string& text, std::vector<std::string>& list) const;
  // The same by identifier.
  void AllChildCodeMatches(const std::string& code, std::vector<std::string>& list) const;
  // The identifier of the first node, depth first from the root, whose term equals `term`
  // ignoring case.
  bool TextToCode(const std::string& term, std::string& code) const;

 private:
  void BuildFlatList();

  std::unique_ptr<TCETermList> FFlatList;
  std::unique_ptr<TCENode> FRootNode;
};

// The built-in value set "bf" + name names (case ignored: "Providers", "Relative",
// "Velocities", "Episodicities", "Courses", "Severities", "PathologicalProcess", "Stage",
// "SurgicalAccess", "Priority") as message text; "" for any other name.
std::string ReadSnomedBinaryResource(const std::string& name);
// The file each value set was made from ("Occupation.hl7", "288524001.snomed", ...); "" when
// unknown.
std::string SnomedBinaryResourceFileName(const std::string& name);

}  // namespace halyard
