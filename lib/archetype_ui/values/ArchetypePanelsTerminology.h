// The terminology-query panels of a coded element whose only choice is a constraint reference:
// the local SNOMED Lite search ("SM-" queries and those the database answers), one named
// SNOMED fragment ("SMF-"), and the coded list filled from an HL7 table ("HL7TABLE-").
#pragma once

#include <string>

#include "archetype_ui/values/ArchetypePanelsText.h"

namespace halyard {

class TSnomedResultSetCombo;
class TebSnomedFragmentSelectionCombo;
class TebSnomedLiteSelectionCombo;

// What the two SNOMED search panels share; the combo is the value.
class TSnomedSearchArchetypePanel : public TCodedEntryArchetypePanel {
 public:
  THL7DateEdit* DateControl() const { return FDateControl; }
  void BuildOwnResult(const TRef<IQDBuildResult>& engine, const std::string& level) override;
  TRef<IOCLAny> GetOCLValue() override;
  bool HaveData() override;
  bool ShowsAssumedValue() override;
  void SetFromOBX(const TRef<IOBX>& obx) override;
  void SetCalculatedValue(const TRef<IOCLAny>& value) override;
  void WriteOBX(const TRef<IOBX>& obx) override;

 protected:
  TSnomedSearchArchetypePanel(const TArchetypePanelArgs& args, TSnomedResultSetCombo* combo,
                              std::string readLocation);
  // The chosen concept, free text written into it (Save's reader); never null.
  TRef<IHL7CE> Concept() const;
  // The same as a copy: the combo's own concept stays as it is.
  TRef<IHL7CE> ConceptAsShown() const;
  void WriteConceptOBX(const TRef<IOBX>& obx, const TRef<IHL7CE>& chosen);
  virtual void SetNewCE(const TRef<IHL7CE>& ce) = 0;
  // The element's query for its single "ac" choice; false without one.
  bool ElementQuery(TDataElement* element, std::string& query) const;
  void HideDateWithoutField(TDataElement* element);

  THL7DateEdit* FDateControl;
  TSnomedResultSetCombo* FCombo;
  std::string FReadLocation;
};

class TSQLiteSnomedArchetypePanel : public TSnomedSearchArchetypePanel {
 public:
  explicit TSQLiteSnomedArchetypePanel(const TArchetypePanelArgs& args);
  TebSnomedLiteSelectionCombo* SnomedLookup() const { return FSnomedLookup; }
  void ReadDataElement(TDataElement* elementMetadata) override;

 protected:
  void SetNewCE(const TRef<IHL7CE>& ce) override;

 private:
  TebSnomedLiteSelectionCombo* FSnomedLookup;
};

class TFragmentSnomedArchetypePanel : public TSnomedSearchArchetypePanel {
 public:
  explicit TFragmentSnomedArchetypePanel(const TArchetypePanelArgs& args);
  TebSnomedFragmentSelectionCombo* SnomedLookup() const { return FSnomedLookup; }
  void ReadDataElement(TDataElement* elementMetadata) override;
  TRef<IOCLAny> GetOCLValue() override;
  void SetCalculatedValue(const TRef<IOCLAny>& value) override;

 protected:
  void SetNewCE(const TRef<IHL7CE>& ce) override;

 private:
  TebSnomedFragmentSelectionCombo* FSnomedLookup;
};

class TReferenceSectionHL7TableArchetypePanel : public TReferenceSectionArchetypePanel {
 public:
  using TReferenceSectionArchetypePanel::TReferenceSectionArchetypePanel;
  void ReadDataElement(TDataElement* elementMetadata) override;
};


}  // namespace halyard
