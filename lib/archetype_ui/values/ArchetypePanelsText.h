// The text panel (one edit, written as ST), the SNOMED panel (a SNOMED look-up and the
// observation date, written as CE) and the reference-section panel (a combo of the archetype's
// own choices, the observation date or the abnormal flag, written as CE).
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <string>

#include "archetype_ui/tree/ArchetypeElementPanels.h"

namespace halyard {

class THL7CEComboBox;
class THL7DateEdit;
class THL7Edit;
class TSnomedLookupCombo;

class TStringArchetypePanel : public TDataElementPanel {
 public:
  explicit TStringArchetypePanel(const TArchetypePanelArgs& args);

  QLineEdit* EditBox() const;
  void BuildOwnResult(const TRef<IQDBuildResult>& engine, const std::string& level) override;
  TRef<IOCLAny> GetOCLValue() override;
  bool HaveData() override;
  void SetFromOBX(const TRef<IOBX>& obx) override;
  void SetCalculatedValue(const TRef<IOCLAny>& value) override;
  void WriteOBX(const TRef<IOBX>& obx) override;

 private:
  THL7Edit* FEditBox;
};

class TSnomedArchetypePanel : public TCodedEntryArchetypePanel {
 public:
  explicit TSnomedArchetypePanel(const TArchetypePanelArgs& args);

  TSnomedLookupCombo* SnomedLookup() const { return FSnomedLookup; }
  THL7DateEdit* DateControl() const { return FDateControl; }
  void BuildOwnResult(const TRef<IQDBuildResult>& engine, const std::string& level) override;
  TRef<IOCLAny> GetOCLValue() override;
  bool HaveData() override;
  bool ShowsAssumedValue() override;
  void ReadDataElement(TDataElement* elementMetadata) override;
  void SetFromOBX(const TRef<IOBX>& obx) override;
  void SetCalculatedValue(const TRef<IOCLAny>& value) override;
  void WriteOBX(const TRef<IOBX>& obx) override;

 private:
  THL7DateEdit* FDateControl;
  TSnomedLookupCombo* FSnomedLookup;
};

class TReferenceSectionArchetypePanel : public TCodedEntryArchetypePanel {
 public:
  explicit TReferenceSectionArchetypePanel(const TArchetypePanelArgs& args);

  THL7CEComboBox* CEList() const { return FCEList; }
  THL7DateEdit* DateControl() const { return FDateControl; }
  QComboBox* AbnormalFlags() const { return FAbnormalFlags; }
  void BuildOwnResult(const TRef<IQDBuildResult>& engine, const std::string& level) override;
  void Clear() override;
  void VisibilityChanged() override;
  TRef<IOCLAny> GetOCLValue() override;
  bool HaveData() override;
  bool ShowsAssumedValue() override;
  void ReadDataElement(TDataElement* elementMetadata) override;
  void SetFromOBX(const TRef<IOBX>& obx) override;
  void SetCalculatedValue(const TRef<IOCLAny>& value) override;
  void WriteOBX(const TRef<IOBX>& obx) override;

 protected:
  // The entries become the combo's; the assumed value, then a default index within them, is
  // selected; without a date field the abnormal flags may take the date's place; free text as
  // the type allows.
  void SetChoices(const TRef<IHL7CEList>& entries);
  bool Selected() const;

 private:
  THL7CEComboBox* FCEList;
  THL7DateEdit* FDateControl;
  QComboBox* FAbnormalFlags;
};


}  // namespace halyard
