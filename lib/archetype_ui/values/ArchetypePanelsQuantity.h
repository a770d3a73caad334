// The quantity panel (a number with its unit and reference range, written as NM or SN with the
// abnormal flag) and the duration panel (the offset text of a duration constraint, written as ST).
#pragma once

#include <QLabel>
#include <string>

#include "archetype_ui/tree/ArchetypeElementPanels.h"
#include "archetype_ui/values/ArchetypeValueEditors.h"

namespace halyard {

inline constexpr const char* kReferenceRangeTrace = "About to execute any Reference Range Code for PQ panel %s";

class TPQArchetypePanel : public TDataElementPanel {
 public:
  explicit TPQArchetypePanel(const TArchetypePanelArgs& args);

  TQuantityEditor* Editor() const { return FEditor; }
  TQuantityValueModel& Quantity() { return FEditor->Model(); }
  THL7CEComboBox* Units() const { return FEditor->Units(); }
  static bool IsStructuredNumeric(const std::string& newValue) {
    return halyard::IsStructuredNumeric(newValue);
  }

  void BuildOwnResult(const TRef<IQDBuildResult>& engine, const std::string& level) override;
  void Recalculate(bool trace) override;
  void InitialiseValue() override;
  void VisibilityChanged() override;
  TRef<IOCLAny> GetOCLValue() override;
  void ValueChanged(QObject* sender) override;
  void SetCalculatedValue(const TRef<IOCLAny>& value) override;
  bool HaveData() override;
  void Clear() override;
  void ReadDataElement(TDataElement* elementMetadata) override;
  void Validate(TebErrorHandler* errors) override;
  void SetFromOBX(const TRef<IOBX>& obx) override;
  void WriteOBX(const TRef<IOBX>& obx) override;

  // Runs the element's onCalcReferenceRange rule into the reference range (a text answer only).
  void RunReferenceRangeRule();

 private:
  TQuantityEditor* FEditor;
};

class TDurationArchetypePanel : public TDataElementPanel {
 public:
  explicit TDurationArchetypePanel(const TArchetypePanelArgs& args);

  QLabel* DisplayLabel() const { return FDisplayLabel; }
  void BuildOwnResult(const TRef<IQDBuildResult>& engine, const std::string& level) override;
  void ReadDataElement(TDataElement* elementMetadata) override;
  void WriteOBX(const TRef<IOBX>& obx) override;
  // A received OBX is not read back.
  void SetFromOBX(const TRef<IOBX>&) override {}

 private:
  QLabel* FDisplayLabel;
};


}  // namespace halyard
