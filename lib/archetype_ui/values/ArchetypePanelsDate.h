// The date, yes/no and number panels of the archetype editor: each edits one data element in one
// control, writes it as one OBX, reads it back and meets the rules through its value model.
#pragma once

#include <string>

#include "archetype_ui/models/DateBooleanNumberModels.h"
#include "archetype_ui/values/ValueModelPanel.h"

class QCheckBox;
class QLineEdit;

namespace halyard {

class THL7DateEdit;
class THL7SpinEdit;
class THL7TriBooleanComboBox;

// A date (DT) or date and time (TS) in the date edit.
class TDateArchetypePanel : public TValueModelPanel<TDateValueModel> {
 public:
  explicit TDateArchetypePanel(const TArchetypePanelArgs& args);
  THL7DateEdit* DateControl() const { return FDateControl; }
  const TDateValueModel& Value() const { return FValue; }

  void ReadDataElement(TDataElement* elementMetadata) override;
  void VisibilityChanged() override;

 protected:
  // The control's text and the HL7 value it reads from it.
  void ReadControl(TDateValueModel& model) const override;
  void ShowValue() override;

 private:
  THL7DateEdit* FDateControl;
};

// Chosen for date-time elements; the date panel with nothing of its own.
class TDateTimeArchetypePanel : public TDateArchetypePanel {
 public:
  using TDateArchetypePanel::TDateArchetypePanel;
};

// Yes, no or unknown in the three-choice combo.
class TBooleanArchetypePanel : public TValueModelPanel<TTriBooleanModel> {
 public:
  explicit TBooleanArchetypePanel(const TArchetypePanelArgs& args);
  THL7TriBooleanComboBox* Answer() const { return FAnswer; }

 protected:
  void ShowValue() override;

 private:
  THL7TriBooleanComboBox* FAnswer;
};

// Yes (ticked) or no in a check box; always written.
class TBooleanCheckBoxArchetypePanel : public TValueModelPanel<TCheckBoxBooleanModel> {
 public:
  explicit TBooleanCheckBoxArchetypePanel(const TArchetypePanelArgs& args);
  QCheckBox* Answer() const { return FAnswer; }

 protected:
  void ShowValue() override;

 private:
  QCheckBox* FAnswer;
};

// A whole number in a spin edit that may stay blank.
class TINTArchetypePanel : public TValueModelPanel<TIntegerValueModel> {
 public:
  explicit TINTArchetypePanel(const TArchetypePanelArgs& args);
  THL7SpinEdit* EditBox() const { return FEditBox; }

 protected:
  void ShowValue() override;

 private:
  THL7SpinEdit* FEditBox;
};

// A real number in an edit that may stay blank, shown by the element's decimal places.
class TRealArchetypePanel : public TValueModelPanel<TRealValueModel> {
 public:
  explicit TRealArchetypePanel(const TArchetypePanelArgs& args);
  QLineEdit* EditBox() const { return FEditBox; }
  const std::string& DisplayFormat() const { return FValue.DisplayFormat(); }

 protected:
  void ShowValue() override;

 private:
  QLineEdit* FEditBox;
};

}  // namespace halyard
