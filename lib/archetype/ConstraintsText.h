// The text and Boolean value constraints: any text, characters, a regular expression, a plain
// string, a string list, a URI, and a yes/no value.
#pragma once

#include <string>

#include "archetype/ArchetypeConstraints.h"
#include "core/StringList.h"
#include "rtti/model/RTTITypes.h"

namespace halyard {

// A text member holding one setting in one child (JSON member) of its element.
class TSingleTextData : public TStringGroupData {
 public:
  // `settingName` names the child; `jsonRequired` makes the JSON member required.
  TSingleTextData(IArchetypeCollection* container, TArchetype* archetype, TcADLMatchType row,
                  const char* settingName, bool jsonRequired);

  void LoadFromXML(TXMLNode* node) override;
  void SaveToXML(TXMLNode* node) override;
  void LoadFromJSON(const TRef<IJSONObject>& object) override;
  void SaveToJSON(const TRef<IJSONObject>& object) override;

 protected:
  // The set written when the set is empty (TAnyData, TStringData); none by default.
  virtual void FillEmptySet() {}
  // The setting's text read from the member's element (the URI member also reads "uri").
  virtual std::string ReadSetting(const TXMLNode* element) const;
  std::string FSetting;

 private:
  const char* FSettingName;
  bool FJSONRequired;
};

class TAnyData : public TSingleTextData {
 public:
  TAnyData(IArchetypeCollection* container, TArchetype* archetype);
  const std::string& MatchValue() const { return FSetting; }
  void SetMatchValue(const std::string& value) { FSetting = value; }
  // A person-name panel for XCN, an address panel for AD, else the free-text panel.
  std::string EditorClassName() const override;
  void WriteasADL(TStringBuffer& buffer, int indentLevel) override;

 protected:
  void FillEmptySet() override;
};

class TCharacterData : public TSingleTextData {
 public:
  TCharacterData(IArchetypeCollection* container, TArchetype* archetype);
  const std::string& Characters() const { return FSetting; }
  void SetCharacters(const std::string& value) { FSetting = value; }
  void WriteasADL(TStringBuffer& buffer, int indentLevel) override;
};

class TRegexData : public TSingleTextData {
 public:
  TRegexData(IArchetypeCollection* container, TArchetype* archetype);
  const std::string& Regex() const { return FSetting; }
  void SetRegex(const std::string& value) { FSetting = value; }
  void WriteasADL(TStringBuffer& buffer, int indentLevel) override;
};

class TStringData : public TSingleTextData {
 public:
  TStringData(IArchetypeCollection* container, TArchetype* archetype);
  const std::string& MatchValue() const { return FSetting; }
  void SetMatchValue(const std::string& value) { FSetting = value; }
  void WriteasADL(TStringBuffer& buffer, int indentLevel) override;

 protected:
  void FillEmptySet() override;
};

class TURIData : public TSingleTextData {
 public:
  TURIData(IArchetypeCollection* container, TArchetype* archetype);
  const std::string& URI() const { return FSetting; }
  void SetURI(const std::string& value) { FSetting = value; }
  void WriteasADL(TStringBuffer& buffer, int indentLevel) override;

 protected:
  std::string ReadSetting(const TXMLNode* element) const override;
};

class TStringListData : public TStringGroupData {
 public:
  TStringListData(IArchetypeCollection* container, TArchetype* archetype);
  TStringList& Choices() { return FChoices; }
  void SetChoices(const TStringList& value) { FChoices.Assign(value); }

  // Reading appends the choices to those held.
  void LoadFromXML(TXMLNode* node) override;
  void SaveToXML(TXMLNode* node) override;
  void LoadFromJSON(const TRef<IJSONObject>& object) override;
  void SaveToJSON(const TRef<IJSONObject>& object) override;
  void WriteasADL(TStringBuffer& buffer, int indentLevel) override;

 private:
  TStringList FChoices;
};

class TBooleanData : public TDomainDataType {
 public:
  TBooleanData(IArchetypeCollection* container, TArchetype* archetype);
  bool AllowUnknown() const { return FAllowUnknown; }
  void SetAllowUnknown(bool value) { FAllowUnknown = value; }
  TRTTIExtendedBoolean InitialValue() const { return FInitialValue; }
  void SetInitialValue(TRTTIExtendedBoolean value) { FInitialValue = value; }
  TRTTIExtendedBoolean NormalValue() const { return FNormalValue; }
  void SetNormalValue(TRTTIExtendedBoolean value) { FNormalValue = value; }
  bool UseYesNo() const { return FUseYesNo; }
  void SetUseYesNo(bool value) { FUseYesNo = value; }

  // The radio panel for yes/no, the three-state panel for unknown answers, else the check box.
  std::string EditorClassName() const override;

  void LoadFromXML(TXMLNode* node) override;
  void SaveToXML(TXMLNode* node) override;
  void LoadFromJSON(const TRef<IJSONObject>& object) override;
  void SaveToJSON(const TRef<IJSONObject>& object) override;
  void WriteasADL(TStringBuffer& buffer, int indentLevel) override;

 private:
  bool FAllowUnknown = false;
  TRTTIExtendedBoolean FInitialValue = rtti_unknown;
  TRTTIExtendedBoolean FNormalValue = rtti_unknown;
  bool FUseYesNo = false;
};

// "rtti_false", "rtti_true" or "rtti_unknown".
const char* ExtendedBooleanName(TRTTIExtendedBoolean value);
// By member name, letter case ignored; rtti_unknown for empty text or a name that is none.
TRTTIExtendedBoolean ExtendedBooleanFromName(std::string_view text);

}  // namespace halyard
