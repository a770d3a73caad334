// The radio-button panels of the archetype editor: reference-section choices, yes/no answers and
// coded ordinals shown as one button per answer, written as one CE.
#pragma once

#include <string>

#include "archetype_ui/models/RadioChoiceModels.h"
#include "archetype_ui/values/ValueModelPanel.h"

namespace halyard {

class TArchetypeRadioGroup;
class THL7DateEdit;

// The shared panel; the kind decides the answers and their rules.
class TRadioChoiceArchetypePanel : public TValueModelPanel<TRadioChoiceModel> {
 public:
  TRadioChoiceArchetypePanel(const TArchetypePanelArgs& args, TRadioChoiceKind kind);
  TArchetypeRadioGroup* RadioGroup() const { return FRadioGroup; }
  // Null for the ordinal panel.
  THL7DateEdit* DateControl() const { return FDateControl; }
  const TRadioChoiceModel& Choice() const { return FValue; }

  // The element write step, then the date step.
  void BuildOwnResult(const TRef<IQDBuildResult>& engine, const std::string& level) override;
  bool ShowsAssumedValue() override;
  void VisibilityChanged() override;
  void SetFromOBX(const TRef<IOBX>& obx) override;

 protected:
  // The context under which a rejected received date is logged.
  virtual const char* DateLogContext() const = 0;
  void ReadControl(TRadioChoiceModel& model) const override;
  // Lays the buttons out when the answers changed, then shows the choice and the date.
  void ShowValue() override;

 private:
  TArchetypeRadioGroup* FRadioGroup;
  THL7DateEdit* FDateControl = nullptr;
};

class TReferenceSectionRadioArchetypePanel : public TRadioChoiceArchetypePanel {
 public:
  explicit TReferenceSectionRadioArchetypePanel(const TArchetypePanelArgs& args)
      : TRadioChoiceArchetypePanel(args, TRadioChoiceKind::rcReferenceSection) {}

 protected:
  const char* DateLogContext() const override {
    return "TReferenceSectionRadioArchetypePanel.SetFromOBX";
  }
};

class TBooleanRadioButtonPanel : public TRadioChoiceArchetypePanel {
 public:
  explicit TBooleanRadioButtonPanel(const TArchetypePanelArgs& args)
      : TRadioChoiceArchetypePanel(args, TRadioChoiceKind::rcBoolean) {}

 protected:
  const char* DateLogContext() const override { return "TBooleanRadioButtonPanel.SetFromOBX"; }
};

class TCodedOrdinalRadioArchetypePanel : public TRadioChoiceArchetypePanel {
 public:
  explicit TCodedOrdinalRadioArchetypePanel(const TArchetypePanelArgs& args)
      : TRadioChoiceArchetypePanel(args, TRadioChoiceKind::rcOrdinal) {}

 protected:
  const char* DateLogContext() const override { return ""; }
};

}  // namespace halyard
