// The definition section of an ADL archetype: a tree of cADL statements, each naming a type or an
// attribute with its at-codes, occurrences, cardinality, invariant and one match, found by key and
// by path, and written back as cADL text.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "archetype/adl/ADLArchetype.h"
#include "archetype/adl/ADLMatches.h"

namespace halyard {
class IZDE;
class TStringBuffer;
class TXMLNode;
}  // namespace halyard

// The ADL object model has a namespace of its own: its match kinds share names with the
// framework's log message types.
namespace halyard::adl {

class TOntologyManager;

// The name of a cADL statement: the type or attribute, its node type and its at-code (or the path
// of a use_node).
class TcADLNodeName {
 public:
  TcADLNodeName(std::string_view nameId, TcADLNodeType nodeType)
      : FNameID(nameId), FNode_Type(nodeType) {}

  const std::string& NameID() const { return FNameID; }
  void SetNameID(std::string_view value) { FNameID = value; }
  TcADLNodeType Node_Type() const { return FNode_Type; }
  void SetNode_Type(TcADLNodeType value) { FNode_Type = value; }
  const std::string& Reference() const { return FReference; }
  void SetReference(std::string_view value) { FReference = value; }
  // By node type; "New Node type" outside the six.
  void asADL(TStringBuffer& sb) const;
  // name "[" reference "]".
  std::string asString() const { return FNameID + "[" + FReference + "]"; }
  // An include or exclude assertion written after the one before it under the same keyword.
  bool SharesKeyword() const { return FSharesKeyword; }
  void SetSharesKeyword(bool value) { FSharesKeyword = value; }

 private:
  std::string FNameID;
  TcADLNodeType FNode_Type;
  std::string FReference;
  bool FSharesKeyword = false;
};

// The entries of a use_node path.
class TcADLNodeReference : public TADLAggregated {
 public:
  explicit TcADLNodeReference(IArchetype* controller) : TADLAggregated(controller) {}

  void AddItem(std::string_view name, std::string_view reference);
  int Count() const { return static_cast<int>(FItems.size()); }
  const TcADLNodeName& Items(int index) const;
  // Each entry's asString followed by "/".
  std::string asString() const;
  // The path as it was read; empty for one made in code.
  const std::string& ReadPath() const { return FReadPath; }
  void SetReadPath(std::string_view value) { FReadPath = value; }

 private:
  std::vector<TcADLNodeName> FItems;
  std::string FReadPath;
};

class TcADLStatement : public TADLAggregated, public ITreeDisplay {
 public:
  TcADLStatement(IArchetype* controller, std::unique_ptr<TcADLNodeName> nodeName);
  ~TcADLStatement() override;

  // Fills the child's missing parts and keeps it under its key.
  virtual int Add(std::unique_ptr<TcADLStatement> child);
  virtual TcADLStatement* Items(int index) const { return FItems.Get(index); }
  // The child statements alone (Count also counts the entries of an embedded dADL body).
  int ChildCount() const { return FItems.Count(); }
  // The first child under that key (letter case ignored), or none.
  TcADLStatement* FindNode(std::string_view nodeId) const;
  // The first child whose NameID is exactly `nodeName`; -1 when none.
  int indexof(std::string_view nodeName) const;
  // This statement or the first below it, depth first, whose node id is `nodeId`; or none.
  const TcADLStatement* FindNodeWithID(std::string_view nodeId) const;

  // Each may be set once (assertion error otherwise).
  void AddOccurrences(std::unique_ptr<TOccurrences> value);
  void AddCardinality(std::unique_ptr<TOccurrences> value);
  void AddMatch(std::unique_ptr<TMatch> value);
  void AddReference(std::unique_ptr<TReferenceList> value);
  // Occurrences and cardinality fixed 1, an object match and an empty reference list where
  // missing.
  void FixNullObjects();

  const TcADLNodeName& NodeName() const { return *FNodeName; }
  std::string NameID() const { return FNodeName->NameID(); }
  void SetNameID(std::string_view value) { FNodeName->SetNameID(value); }
  void SetSharesKeyword(bool value) { FNodeName->SetSharesKeyword(value); }
  TcADLNodeType NodeType() const { return FNodeName->Node_Type(); }
  // The node name's at-code, else the only code of the reference list, else empty.
  std::string NodeID() const;
  // The key: NodeID, or NameID when it is empty.
  std::string Key() const;
  TOccurrences* Occurrences() const { return FOccurrences.get(); }
  TOccurrences* Cardinality() const { return FCardinality.get(); }
  TMatch* Matches() const { return FMatch.get(); }
  const std::string& Invariant() const { return FInvariant; }
  void SetInvariant(std::string_view value) { FInvariant = value; }
  TcADLListTypes ListTypes() const { return FListTypes; }
  void SetListTypes(TcADLListTypes value) { FListTypes = value; }
  // The reference list, made empty when absent.
  TReferenceList* Reference();
  IArchetype* Archetype() const { return Controller(); }
  // The use_node or use_archetype path; EInvalidCast when the match is of another class.
  std::string Path() const;
  // The statement's cADL text at `level`; the ontology manager (may be none) names the terms.
  void asADL(TStringBuffer& sb, int level, TOntologyManager* ontologyManager);
  // As above; `followed` says another statement comes after this one in its block.
  void asADL(TStringBuffer& sb, int level, TOntologyManager* ontologyManager, bool followed);
  TcADLStatement* asObject() { return this; }
  void Adopt(IArchetype* controller) override;

  int Count() override;
  std::string DisplayText(int index) override;
  std::string ExpandedTerm() override;
  ITreeDisplay* GetTreeItems(int index) override;
  int ImageIndex() override { return Count() > 0 ? 6 : 2; }

 private:
  void WriteInvariant(TStringBuffer& sb, int level) const;
  // Whether the archetype was read as ADL 1.4, which is then written back in its own form.
  bool WritesPublishedForm() const;
  // The occurrences, existence and cardinality of the published form.
  void WritePublishedOccurrences(TStringBuffer& sb) const;
  // The cardinality, with the statement's list types. A fixed 1 is the default of a statement
  // made in code and writes nothing; ADL without a cardinality reads as 1..*, so a fixed 1 that
  // was read, or that carries list types, is written.
  void WriteCardinality(TStringBuffer& sb) const;
  // The use_node line, and a constraint that stands as an unnamed alternative of its attribute.
  void WriteUseNode(TStringBuffer& sb, bool published, bool followed);
  bool IsUnnamedAlternative() const;
  // The type written before the path of a use_node statement read without one.
  std::string UseNodeType() const;
  TADLKeyedList<TcADLStatement> FItems;
  std::unique_ptr<TcADLNodeName> FNodeName;
  std::unique_ptr<TOccurrences> FOccurrences;
  std::unique_ptr<TOccurrences> FCardinality;
  std::string FInvariant;
  TcADLListTypes FListTypes = 0;
  std::unique_ptr<TReferenceList> FReferenceList;
  std::unique_ptr<TMatch> FMatch;
};

// The definition section.
class TcADL : public TADLAggregated, public ITreeDisplay {
 public:
  explicit TcADL(IArchetype* controller) : TADLAggregated(controller) {}
  ~TcADL() override;

  int Add(std::unique_ptr<TcADLStatement> statement);
  TcADLStatement* Items(int index) const { return FItems.Get(index); }
  TcADLStatement* FindNode(std::string_view nodeId) const;
  // The first statement anywhere in the definition, depth first, whose node id is `nodeId`.
  const TcADLStatement* FindNodeWithID(std::string_view nodeId) const;
  void asADL(TStringBuffer& sb, int level, TOntologyManager* ontologyManager);
  // The statement a path such as "/[at0000]/items[at0001]" names, or none.
  TcADLStatement* NodeFromPath(std::string_view path) const;
  TcADL* asObject() { return this; }
  void Adopt(IArchetype* controller) override;

  int Count() override { return FItems.Count(); }
  std::string DisplayText(int index) override { return index <= 0 ? "Definition" : ""; }
  std::string ExpandedTerm() override { return {}; }
  ITreeDisplay* GetTreeItems(int index) override { return FItems.Get(index); }
  int ImageIndex() override { return 6; }

 private:
  TADLKeyedList<TcADLStatement> FItems;
};

}  // namespace halyard::adl
