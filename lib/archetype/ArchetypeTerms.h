// An archetype's local terms: the definitions of its at-codes per language and their bindings to
// outside terminologies, with new at-codes, the preferred language, the filling of HL7 coded
// elements from a local code, and the XML, JSON and ADL text forms.
#pragma once

#include <string>

#include "archetype/ArchetypeModelBase.h"
#include "archetype/ArchetypeTable.h"
#include "core/StringList.h"

namespace halyard {

class IHL7CE;
class IHL7CEList;
class ISMConcept;

inline constexpr const char* kDefaultATCodePrefix = "at";
inline constexpr const char* kDefaultTermLanguage = "en";
inline constexpr const char* kLocalCodingSystem = "L";
inline constexpr const char* kOrdinalCodingSystem = "ORDINAL";
inline constexpr const char* kLOINCName = "LOINC";
inline constexpr const char* kSnomedCTName = "SNOMED-CT";

// The name a terminology is kept under: "LOINC" (blanks around it aside) becomes "LN", any other
// name stays.
std::string TerminologyStorageName(const std::string& terminology);

class TTermDefinitionManager : public TADLBase {
 public:
  // Term definition columns.
  enum { tdATCode, tdLanguage, tdText, tdDescription, tdQualityControl, tdProvenance };
  // Term binding columns.
  enum { tbATCode, tbTerminology, tbCode, tbText };

  TTermDefinitionManager(IArchetypeCollection* container, TArchetype* archetype);
  ~TTermDefinitionManager() override;

  const std::string& ATCodePrefix() const { return FATCodePrefix; }
  void SetATCodePrefix(const std::string& value) { FATCodePrefix = value; }
  TArchetypeTable& TermDefinition() { return FTermDefinition; }
  TArchetypeTable& TermBinding() { return FTermBinding; }
  bool CheckForExistingCode() const { return FCheckForExistingCode; }
  void SetCheckForExistingCode(bool value) { FCheckForExistingCode = value; }

  void AddTermDefinition(const std::string& localCode, const std::string& language,
                         const std::string& text, const std::string& description,
                         const std::string& qualityControl, const std::string& provenance);
  void AddTermBinding(const std::string& localCode, const std::string& terminology,
                      const std::string& targetCode, const std::string& termDefinitionText);
  // A new code in "en" from the concept's names, bound to it in "SNOMED-CT"; the new code.
  std::string InsertTermDefinition(const TRef<ISMConcept>& smConcept);
  // A new code in "en" with the description as text and description; the new code.
  std::string InsertTermDefinition(const std::string& description);
  // Text and description of the row become the new description; an empty language means the
  // preferred one. Nothing without such a row.
  void UpdateTermDefinitionDescription(const std::string& code, const std::string& language,
                                       const std::string& newDescription);
  // A binding with exactly this target code in exactly this terminology exists.
  bool TermBindingExists(const std::string& code, const std::string& codingScheme);

  // The prefix and one more than the highest number in use under it, at least four digits.
  std::string NextATCode();
  // at -> at_1_, at_1_ -> at_2_.
  void NewAtCodePrefix();

  // The configured default language when the definitions have it, else their first language,
  // else "en"; worked out on first use and kept.
  std::string PreferredLanguage();
  // Stored only when the definitions have the language.
  void SetPreferredlanguage(const std::string& language);
  // The definitions' languages in order of first appearance by code.
  void AvailableLanguages(TStringList& list);

  // Look-ups in the preferred language; "" without a row.
  std::string TermDefinitionText(const std::string& code);
  std::string TermDefinitionDescription(const std::string& code);
  std::string HelpTextForTerm(const std::string& code);

  bool ExpandTermBinding(const std::string& code, const TRef<IHL7CE>& ce,
                         const std::string& terminology);
  bool ExpandTermBindingPathology(const std::string& code, const TRef<IHL7CE>& ce,
                                  const std::string& terminology);
  bool ExpandTermBindingOrdinal(const std::string& code, const TRef<IHL7CE>& ce,
                                int ordinalValue, const std::string& terminology);
  bool ExpandTermDefinition(const std::string& code, const TRef<IHL7CE>& ce);
  bool ExpandTermDefinitionForOrdinal(const std::string& code, const TRef<IHL7CE>& ce);
  bool ExpandTermBindingList(const TRef<IHL7CEList>& ceList, const std::string& terminology);
  bool ExpandTermBindingList(const TStringList& codeList, const TRef<IHL7CEList>& ceList,
                             const std::string& terminology);
  bool ExpandTermDefinitionList(const TRef<IHL7CEList>& ceList);
  bool ExpandTermDefinitionList(const TStringList& codeList, const TRef<IHL7CEList>& ceList);
  bool ExpandTermBindingAllCodeSystems(const std::string& code, const TRef<IHL7CEList>& output);
  bool ExpandAllTermBindingAllCodeSystems(const TRef<IHL7CEList>& output);

  // Into the ontology's own element or object.
  void LoadFromXML(TXMLNode* node) override;
  void SaveToXML(TXMLNode* node) override;
  void LoadFromJSON(const TRef<IJSONObject>& object) override;
  void SaveToJSON(const TRef<IJSONObject>& object) override;
  void WriteDefinitionsToADL(TStringBuffer& buffer, int indentLevel);
  void WriteBindingsToADL(TStringBuffer& buffer, int indentLevel);

  // The ordered views the look-ups and writers walk.
  TArchetypeView& TermDefinitionSearch() { return FTermDefinition_Search; }
  TArchetypeView& TermBindingSearch() { return FTermBinding_Search; }

 private:
  // A new definition row: a generated code unless definitions are being read.
  int NewDefinitionRow(std::vector<std::string> values);
  int LocateDefinition(const std::string& code);
  int LocateBinding(const std::string& code, const std::string& terminology);
  int LocateBinding(const std::string& code);
  void FillPrimary(const TRef<IHL7CE>& ce, int bindingRow, const std::string& fallback);
  void AppendBinding(const TRef<IHL7CEList>& output, int row);
  // The definitions ordered by language then code, and the bindings by terminology, code and
  // target code, as the writers group them.
  std::vector<int> DefinitionWriteOrder();
  std::vector<int> BindingWriteOrder(const char* order);

  std::string FATCodePrefix = kDefaultATCodePrefix;
  TArchetypeTable FTermDefinition;
  TArchetypeView FTermDefinition_Search;
  TArchetypeTable FTermBinding;
  TArchetypeView FTermBinding_Search;
  std::string FDefaultlanguage;
  TStringList FAvailableLanguages;
  bool FCheckForExistingCode = false;
  bool FReadExisting = false;
};

}  // namespace halyard
