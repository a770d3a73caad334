// The archetype's ontology (term definitions and bindings, constraint definitions and bindings,
// listed as HL7 coded values) and the sorted list of the archetypes it uses.
#pragma once

#include <memory>
#include <string>

#include "archetype/ArchetypeModelBase.h"
#include "core/StringList.h"

namespace halyard {

class IHL7CEList;
class TConstraintDefinitionManager;
class TTermDefinitionManager;

inline constexpr const char* kDefaultOntology = "SNOMED-CT";
inline constexpr const char* kUnknownCodeType = "Unknown code type";

enum class TCodeType { ctTermDefinition, ctTermBinding, ctConstraintDefinition, ctConstraintBinding };

class TOntology : public TADLBase {
 public:
  TOntology(IArchetypeCollection* container, TArchetype* archetype);
  ~TOntology() override;

  TConstraintDefinitionManager& ConstraintDefinition() const { return *FConstraintDefinition; }
  TTermDefinitionManager& TerminologyDefinition() const { return *FTerminologyDefinition; }
  const std::string& DefaultOntology() const { return FDefaultOntology; }
  void SetDefaultOntology(const std::string& value) { FDefaultOntology = value; }

  // Appends one coded value per row of the chosen table (term definitions: the rows in "en").
  void CodeList(const TRef<IHL7CEList>& ceList, TCodeType codeType);

  int Count() const override { return 2; }
  // 0: the term definitions, 1: the constraint definitions; else "Invalid ChildIndex".
  TADLBase* GetChild(int index) override;
  std::string DisplayString() const override { return "Ontology"; }

  void LoadFromXML(TXMLNode* node) override;
  void SaveToXML(TXMLNode* parent) override;
  void LoadFromJSON(const TRef<IJSONObject>& object) override;
  void SaveToJSON(const TRef<IJSONObject>& parent) override;

 private:
  std::unique_ptr<TConstraintDefinitionManager> FConstraintDefinition;
  std::string FDefaultOntology = kDefaultOntology;
  std::unique_ptr<TTermDefinitionManager> FTerminologyDefinition;
};

// A node that only shows a text.
class TADLStringHolder : public TADLBase {
 public:
  TADLStringHolder(IArchetypeCollection* container, TArchetype* archetype, std::string text)
      : TADLBase(container, archetype), FString(std::move(text)) {}
  std::string DisplayString() const override { return FString; }

 private:
  std::string FString;
};

// The ids of the archetypes an archetype uses: sorted without regard to letter case, an id
// already present in any case not added again.
class TUses : public TADLBase {
 public:
  TUses(IArchetypeCollection* container, TArchetype* archetype);
  ~TUses() override;

  const TStringList& UsedArchetypes() const { return FUsedArchetypes; }
  void SetUsedArchetypes(const TStringList& value);
  // Adds a trimmed id (ignored when already present).
  void AddUsedArchetype(const std::string& archetypeID);
  void Clear();

  int Count() const override { return FUsedArchetypes.Count(); }
  // The id's holder node, made on first request.
  TADLBase* GetChild(int index) override;
  std::string DisplayString() const override;

  void LoadFromXML(TXMLNode* node) override;
  void SaveToXML(TXMLNode* parent) override;
  // Given the archetype's object, whose array member "uses" is read.
  void LoadFromJSON(const TRef<IJSONObject>& object) override;
  void SaveToJSON(const TRef<IJSONObject>& parent) override;

 private:
  void FreeHolders();

  TStringList FUsedArchetypes;
};

}  // namespace halyard
