// The fields of an RTF letter written from a practice-system template: merge fields named after
// the template's data items (ENT_FAMILY, PAT_BORN...), date fields and drop-down form fields.
// The converter feeds each field the words and text of its group; the field works out its name,
// date picture, list and value.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "convert/RTF2HL7.h"
#include "core/StringList.h"
#include "core/ebInterfaceBase.h"
#include "core/ebPopupIntf.h"

namespace halyard::rtf2hl7 {

// What a drop-down field gives when it has no value and nobody chose one.
inline constexpr const char* kRTFUnvaluedField = "UNVALUED FIELD";
// The log location of an unreadable date in a date field.
inline constexpr const char* kRTFFieldDateLocation = "TRTFField.FormattedValue-1";

// A model path and the merge field that fills it.
struct TRTFFieldMappingItem {
  const char* Path;
  const char* FieldName;
};

// The merge fields a patient identification can be filled from, in the order they are tried.
inline constexpr TRTFFieldMappingItem kRTFFieldMapping[] = {
    {"Patients_Legal_Name.FamilyName", "ENT_FAMILY"},
    {"Patients_Legal_Name.GivenName", "ENT_GIVEN"},
    {"Patients_Legal_Name.Prefix", "ENT_TITLE"},
    {"Date_Of_Birth", "PAT_BORN"},
    {"Home_Address.City", "ENT_SUBURB"},
    {"Home_Address.PostCode", "ENT_POSTCODE"},
    {"Home_Address.State", "ENT_STATE"},
    {"Home_Address.StreetAddress", "ENT_STREET1"},
};

// Without tabs, line feeds, carriage returns and spaces at either end.
std::string TrimRTFFieldBlanks(std::string_view text);

// The merge-field name of a model path (without regard to case); empty for an unknown path.
std::string RTFFieldNameOfPath(std::string_view path);

// The item list and indexes of a form-field description ("\formfield").
class TebRTFFormField {
 public:
  // Empties the items; the three indexes -1; initialized.
  void init();
  void AddItem(const std::string& AStr);
  // The item index, or else the default index, is one of the items.
  bool HasItem() const;
  // The item at the item index, else at the default index, else empty. Taking it ends the
  // initialized state.
  std::string AsString();
  bool IsItem() const { return fStringList.Count() == FItemIndex + 1; }

  int DefaultItemIndex() const { return FDefaultItemIndex; }
  void SetDefaultItemIndex(int value) { FDefaultItemIndex = value; }
  bool Expecting() const { return FExpecting; }
  void SetExpecting(bool value) { FExpecting = value; }
  bool Initialized() const { return FInitialized; }
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int value) { FItemIndex = value; }
  int TypeIndex() const { return FTypeIndex; }
  const TStringList& Items() const { return fStringList; }

 private:
  bool ValidItemIndex(int index) const { return index != -1 && index < fStringList.Count(); }

  int FDefaultItemIndex = 0;
  bool FExpecting = false;
  bool FInitialized = false;
  int FItemIndex = 0;
  TStringList fStringList;
  int FTypeIndex = 0;
};

class IRTFField : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{390956ED-1C05-4BE2-993E-0CDE0693321A}";
  virtual void HandleText(const std::string& AText, TOutputType AOutputType) = 0;
  virtual std::string GetFieldName() const = 0;
  virtual int GetInitialGroupCount() const = 0;
  // A drop-down field without a valid choice asks the user, on the main thread and only when
  // there is a user interface; elsewhere it gives "UNVALUED FIELD" at once.
  virtual std::string GetValue() = 0;
  virtual void GroupChanged(int GroupLevel) = 0;
  // True when the word belongs to the field.
  virtual bool HandleControl(std::string_view AControl, std::string_view AControlParam) = 0;
  // A drop-down field: its value goes into the document when the field ends.
  virtual bool HaveDocumentText() const = 0;
  virtual void SetFieldName(const std::string& value) = 0;
  virtual void SetValue(const std::string& value) = 0;
};

class TRTFField : public TebInterfacedObject, public virtual IRTFField {
 public:
  // `popup` answers the drop-down question; without one the framework's is used.
  explicit TRTFField(int AGroupLevel, TRef<IebPopup> popup = nullptr);
  ~TRTFField() override;

  void HandleText(const std::string& AText, TOutputType AOutputType) override;
  std::string GetFieldName() const override { return FFieldName; }
  int GetInitialGroupCount() const override { return FInitialGroupCount; }
  std::string GetValue() override;
  void GroupChanged(int GroupLevel) override;
  bool HandleControl(std::string_view AControl, std::string_view AControlParam) override;
  bool HaveDocumentText() const override { return FFormFieldType == 2; }
  void SetFieldName(const std::string& value) override { FFieldName = value; }
  void SetValue(const std::string& value) override { FValue = value; }

  const std::string& GetDataFormat() const { return FDataFormat; }
  const std::string& GetHelpText() const { return FHelpText; }
  void SetHelpText(const std::string& value) { FHelpText = value; }
  const TStringList& ListValues() const { return FListValues; }
  TebRTFFormField& FormField() { return *FebRTFFormField; }

 private:
  void ProcessGroupText();
  std::string DropDownValue();
  int AskForDropDownValue();
  std::string FormattedValue();

  std::string FDataFormat;
  bool FExpectingListValue = false;
  bool FExpectingHelpText = false;
  std::string FFieldName;
  TStringList FListValues;
  int FFormFieldType = 0;
  std::string FGroupText;
  std::string FHelpText;
  int FInitialGroupCount;
  std::string FValue;
  int FValueIndex = 0;
  std::unique_ptr<TebRTFFormField> FebRTFFormField;
  TRef<IebPopup> FPopup;
};

}  // namespace halyard::rtf2hl7
