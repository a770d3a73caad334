// The coded panels of the archetype editor: a coded ordinal from a combo, a coded ordinal summed
// over days, a simple SNOMED CT concept with its observation date, and a coded text group.
#pragma once

#include <string>

#include "archetype_ui/models/CodedValueModels.h"
#include "archetype_ui/tree/DataGroupBasePanel.h"
#include "archetype_ui/values/ValueModelPanel.h"

namespace halyard {

class THL7CEComboBox;
class THL7DateEdit;
class THL7Series;
class TOrdinalDayData;
class TSnomedLookupCombo;
class TebSnomedSelectionCombo;

// A coded ordinal chosen from its entries; written with the bound code and the ordinal value.
class TCodedOrdinalArchetypePanel : public TValueModelPanel<TCodedOrdinalModel> {
 public:
  explicit TCodedOrdinalArchetypePanel(const TArchetypePanelArgs& args);
  THL7CEComboBox* CEList() const { return FCEList; }
  const TCodedOrdinalModel& Choice() const { return FValue; }

 protected:
  // The entries when they changed, then the choice.
  void ShowValue() override;

 private:
  THL7CEComboBox* FCEList;
};

// A score per day, summed; written as the series' text with the total as ordinal alternate.
class TCodedOrdinalByDayArchetypePanel : public TDataElementPanel {
 public:
  explicit TCodedOrdinalByDayArchetypePanel(const TArchetypePanelArgs& args);
  THL7Series* Edit() const { return FEdit; }

  void BuildOwnResult(const TRef<IQDBuildResult>& engine, const std::string& level) override;
  bool HaveData() override;
  TRef<IOCLAny> GetOCLValue() override;
  void ReadDataElement(TDataElement* elementMetadata) override;
  void SetCalculatedValue(const TRef<IOCLAny>& value) override;
  void SetFromOBX(const TRef<IOBX>& obx) override;
  void WriteOBX(const TRef<IOBX>& obx) override;

 private:
  THL7Series* FEdit;
  TOrdinalDayData* FORD = nullptr;
};

// A SNOMED CT concept from the embedded subset's combo, with an optional observation date.
class TSimpleSnomedArchetypePanel
    : public TValueModelPanel<TSimpleSnomedModel, TCodedEntryArchetypePanel> {
 public:
  explicit TSimpleSnomedArchetypePanel(const TArchetypePanelArgs& args);
  TebSnomedSelectionCombo* SnomedLookup() const { return FSnomedLookup; }
  THL7DateEdit* DateControl() const { return FDateControl; }
  const TSimpleSnomedModel& Concept() const { return FValue; }

  // The element write step, then the date step.
  void BuildOwnResult(const TRef<IQDBuildResult>& engine, const std::string& level) override;
  bool ShowsAssumedValue() override;
  void SetFromOBX(const TRef<IOBX>& obx) override;

 protected:
  void ReadControl(TSimpleSnomedModel& model) const override;
  void ShowValue() override;

 private:
  TebSnomedSelectionCombo* FSnomedLookup;
  THL7DateEdit* FDateControl = nullptr;
};

// A data group named "CODED_TEXT": a looked-up concept and the codes its first element allows.
class TCodedTextArchetypePanel : public TDataGroupBasePanel {
 public:
  explicit TCodedTextArchetypePanel(const TArchetypePanelArgs& args);
  THL7CEComboBox* CEList() const { return FCEList; }
  TSnomedLookupCombo* NameCode() const { return FNameCode; }
  // What the panel holds: Save's build takes the controls into it.
  const TCodedTextModel& Coded() const { return FCoded; }

  void BuildOwnResult(const TRef<IQDBuildResult>& engine, const std::string& level) override;
  bool HaveData() override;
  // The codes only: the panel stays bound to its group.
  void ReadDataElement(TDataElement* elementMetadata) override;
  void ReadDataGroup(TDataGroup* groupMetadata) override;

 private:
  // The controls as they show, into `coded`.
  void ReadControls(TCodedTextModel& coded) const;
  TCodedTextModel AsShown() const;
  void FillOBX(const TRef<IOBX>& obx, const TCodedTextModel& coded);
  TCodedTextModel FCoded;
  THL7CEComboBox* FCEList;
  TSnomedLookupCombo* FNameCode;
};

}  // namespace halyard
