// The radio-button panels of the archetype editor: reference-section choices, yes/no answers and
// coded ordinals shown as one button per answer, written as one CE.
#pragma once

#include <string>

#include "archetype_ui/ArchetypeElementPanels.h"
#include "archetype_ui/RadioChoiceModels.h"

namespace halyard {

class TArchetypeRadioGroup;
class THL7DateEdit;

// The shared panel; the kind decides the answers and their rules.
class TRadioChoiceArchetypePanel : public TDataElementPanel {
 public:
  TRadioChoiceArchetypePanel(const TArchetypePanelArgs& args, TRadioChoiceKind kind);
  TArchetypeRadioGroup* RadioGroup() const { return FRadioGroup; }
  // Null for the ordinal panel.
  THL7DateEdit* DateControl() const { return FDateControl; }
  const TRadioChoiceModel& Choice() const { return FChoice; }

  void BuildOwnResult(const TRef<IQDBuildResult>& engine, const std::string& level) override;
  bool HaveData() override;
  bool ShowsAssumedValue() override;
  TRef<IOCLAny> GetOCLValue() override;
  void ReadDataElement(TDataElement* elementMetadata) override;
  void SetCalculatedValue(const TRef<IOCLAny>& value) override;
  void VisibilityChanged() override;
  void SetFromOBX(const TRef<IOBX>& obx) override;
  void WriteOBX(const TRef<IOBX>& obx) override;

 protected:
  // The context under which a rejected received date is logged.
  virtual const char* DateLogContext() const = 0;

 private:
  void TakeDate();
  void ShowChoice();

  TRadioChoiceModel FChoice;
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
