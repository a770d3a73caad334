// The date, yes/no and number panels of the archetype editor: each edits one data element in one
// control, writes it as one OBX, reads it back and meets the rules through its value model.
#pragma once

#include <string>

#include "archetype_ui/ArchetypeElementPanels.h"
#include "archetype_ui/DateBooleanNumberModels.h"

class QCheckBox;
class QLineEdit;

namespace halyard {

class THL7DateEdit;
class THL7SpinEdit;
class THL7TriBooleanComboBox;

// A date (DT) or date and time (TS) in the date edit.
class TDateArchetypePanel : public TDataElementPanel {
 public:
  explicit TDateArchetypePanel(const TArchetypePanelArgs& args);
  THL7DateEdit* DateControl() const { return FDateControl; }
  const TDateValueModel& Value() const { return FValue; }

  void BuildOwnResult(const TRef<IQDBuildResult>& engine, const std::string& level) override;
  bool HaveData() override;
  TRef<IOCLAny> GetOCLValue() override;
  void ReadDataElement(TDataElement* elementMetadata) override;
  void SetCalculatedValue(const TRef<IOCLAny>& value) override;
  void VisibilityChanged() override;
  void SetFromOBX(const TRef<IOBX>& obx) override;
  void WriteOBX(const TRef<IOBX>& obx) override;

 private:
  // The control's text and HL7 value into the model, after typing.
  void TakeControl();
  // The model's value into the control.
  void ShowValue();

  TDateValueModel FValue;
  THL7DateEdit* FDateControl;
};

// Chosen for date-time elements; the date panel with nothing of its own.
class TDateTimeArchetypePanel : public TDateArchetypePanel {
 public:
  using TDateArchetypePanel::TDateArchetypePanel;
};

// Yes, no or unknown in the three-choice combo.
class TBooleanArchetypePanel : public TDataElementPanel {
 public:
  explicit TBooleanArchetypePanel(const TArchetypePanelArgs& args);
  THL7TriBooleanComboBox* Answer() const { return FAnswer; }

  void BuildOwnResult(const TRef<IQDBuildResult>& engine, const std::string& level) override;
  bool HaveData() override;
  TRef<IOCLAny> GetOCLValue() override;
  void SetCalculatedValue(const TRef<IOCLAny>& value) override;
  void SetFromOBX(const TRef<IOBX>& obx) override;
  void WriteOBX(const TRef<IOBX>& obx) override;

 private:
  void ShowValue();
  TTriBooleanModel FValue;
  THL7TriBooleanComboBox* FAnswer;
};

// Yes (ticked) or no in a check box; always written.
class TBooleanCheckBoxArchetypePanel : public TDataElementPanel {
 public:
  explicit TBooleanCheckBoxArchetypePanel(const TArchetypePanelArgs& args);
  QCheckBox* Answer() const { return FAnswer; }

  void BuildOwnResult(const TRef<IQDBuildResult>& engine, const std::string& level) override;
  bool HaveData() override;
  TRef<IOCLAny> GetOCLValue() override;
  void ReadDataElement(TDataElement* elementMetadata) override;
  void SetCalculatedValue(const TRef<IOCLAny>& value) override;
  void SetFromOBX(const TRef<IOBX>& obx) override;
  void WriteOBX(const TRef<IOBX>& obx) override;

 private:
  void ShowValue();
  TCheckBoxBooleanModel FValue;
  QCheckBox* FAnswer;
};

// A whole number in a spin edit that may stay blank.
class TINTArchetypePanel : public TDataElementPanel {
 public:
  explicit TINTArchetypePanel(const TArchetypePanelArgs& args);
  THL7SpinEdit* EditBox() const { return FEditBox; }

  void BuildOwnResult(const TRef<IQDBuildResult>& engine, const std::string& level) override;
  bool HaveData() override;
  TRef<IOCLAny> GetOCLValue() override;
  void ReadDataElement(TDataElement* elementMetadata) override;
  void SetCalculatedValue(const TRef<IOCLAny>& value) override;
  void SetFromOBX(const TRef<IOBX>& obx) override;
  void WriteOBX(const TRef<IOBX>& obx) override;

 private:
  void ShowValue();
  TIntegerValueModel FValue;
  THL7SpinEdit* FEditBox;
};

// A real number in an edit that may stay blank, shown by the element's decimal places.
class TRealArchetypePanel : public TDataElementPanel {
 public:
  explicit TRealArchetypePanel(const TArchetypePanelArgs& args);
  QLineEdit* EditBox() const { return FEditBox; }
  const std::string& DisplayFormat() const { return FValue.DisplayFormat(); }

  void BuildOwnResult(const TRef<IQDBuildResult>& engine, const std::string& level) override;
  bool HaveData() override;
  TRef<IOCLAny> GetOCLValue() override;
  void ReadDataElement(TDataElement* elementMetadata) override;
  void SetCalculatedValue(const TRef<IOCLAny>& value) override;
  void SetFromOBX(const TRef<IOBX>& obx) override;
  void WriteOBX(const TRef<IOBX>& obx) override;

 private:
  void ShowValue();
  TRealValueModel FValue;
  QLineEdit* FEditBox;
};

}  // namespace halyard
