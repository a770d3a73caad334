// An archetype's ac-codes: per language a text and description for each code, and per
// terminology the query that selects the codes the constraint allows.
#pragma once

#include <string>

#include "archetype/ArchetypeModelBase.h"
#include "archetype/ArchetypeTable.h"

namespace halyard {

class IHL7CE;

inline constexpr const char* kArchetypeIsNil = "Archetype is nil";

class TConstraintDefinitionManager : public TADLBase {
 public:
  enum { cdACCode, cdLanguage, cdText, cdDescription };
  enum { cbACCode, cbTerminology, cbQuery };

  TConstraintDefinitionManager(IArchetypeCollection* container, TArchetype* archetype);
  ~TConstraintDefinitionManager() override;

  TArchetypeTable& ConstraintDefinition() { return FConstraintDefinition; }
  TArchetypeTable& ConstraintBinding() { return FConstraintBinding; }

  void AddConstraintDefinition(const std::string& localCode, const std::string& language,
                               const std::string& text, const std::string& description);
  void AddConstraintBinding(const std::string& localCode, const std::string& terminology,
                            const std::string& constraint);
  // The definition in the preferred language of the archetype's terms as a local coded element;
  // the identifier is the code also when nothing is found. "Archetype is nil" without archetype.
  bool ExpandConstraintDefinition(const std::string& code, const TRef<IHL7CE>& ce);
  // The query of the first binding of the code in the terminology (letter case ignored).
  bool ExtractTerminologyQuery(const std::string& localCode, const std::string& terminology,
                               std::string& queryString);
  // One more than the highest number after the first two characters of the codes, at least 2.
  std::string NextACCode();

  // Into the ontology's own element or object.
  void LoadFromXML(TXMLNode* node) override;
  void SaveToXML(TXMLNode* node) override;
  void LoadFromJSON(const TRef<IJSONObject>& object) override;
  void SaveToJSON(const TRef<IJSONObject>& object) override;

 private:
  TArchetypeTable FConstraintDefinition;
  TArchetypeView FConstraintDefinition_Search;
  TArchetypeTable FConstraintBinding;
  TArchetypeView FConstraintBindingView;
};

}  // namespace halyard
