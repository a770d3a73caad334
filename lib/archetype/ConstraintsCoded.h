// The reference-section value constraint: a coded term from the archetype's own local codes or
// from the terminology query bound to a constraint code.
#pragma once

#include <functional>
#include <string>

#include "archetype/ArchetypeConstraints.h"
#include "core/StringList.h"

namespace halyard {

class TReferenceSectionData : public TCodedData {
 public:
  TReferenceSectionData(IArchetypeCollection* container, TArchetype* archetype);

  bool AllowTextValue() const { return FAllowTextValue; }
  void SetAllowTextValue(bool value) { FAllowTextValue = value; }
  TStringList& Choices() { return FChoices; }
  void SetChoices(const TStringList& value) { FChoices.Assign(value); }
  int DefaultIndex() const { return FDefaultIndex; }
  void SetDefaultIndex(int value) { FDefaultIndex = value; }
  TCodeDisplayStyle DisplayStyle() const { return FDisplayStyle; }
  void SetDisplayStyle(TCodeDisplayStyle value) { FDisplayStyle = value; }
  const std::string& DisplayValueLow() const { return FDisplayValueLow; }
  void SetDisplayValueLow(const std::string& value) { FDisplayValueLow = value; }
  const std::string& DisplayValueMid() const { return FDisplayValueMid; }
  void SetDisplayValueMid(const std::string& value) { FDisplayValueMid = value; }
  const std::string& DisplayValueHigh() const { return FDisplayValueHigh; }
  void SetDisplayValueHigh(const std::string& value) { FDisplayValueHigh = value; }

  // At least one choice and the first without "ac".
  bool HasLocalChoices() const;
  // The SNOMED-CT query bound to the first choice in the archetype's constraint definitions;
  // "" without choices, archetype or binding.
  std::string FirstChoiceQuery() const;

  // By the choices and, for a constraint code, by its query and the local SNOMED database; a
  // query that does not parse raises the terminology reader's error.
  std::string EditorClassName() const override;
  std::string DataModelClassName() const override;

  void LoadFromXML(TXMLNode* node) override;
  void SaveToXML(TXMLNode* node) override;
  void LoadFromJSON(const TRef<IJSONObject>& object) override;
  void SaveToJSON(const TRef<IJSONObject>& object) override;
  // A CODED_TEXT clause with the local codes and their texts; an assumed-value line when
  // DefaultIndex names a choice.
  void WriteasADL(TStringBuffer& buffer, int indentLevel) override;
  TXMLNode* SaveAsMindMap(TXMLNode* node) override;

  // Whether the local SNOMED database holds data; the process's database by default (an
  // unavailable one holds none). Tests give their own answer; null restores the default.
  static void SetSnomedDataCheck(std::function<bool()> check);

 private:
  bool FAllowTextValue = false;
  TStringList FChoices;
  int FDefaultIndex = -1;
  TCodeDisplayStyle FDisplayStyle = TCodeDisplayStyle::dsList;
  std::string FDisplayValueLow;
  std::string FDisplayValueMid;
  std::string FDisplayValueHigh;
};

}  // namespace halyard
