// The element panel over a value model: the model holds the value, writes and reads the OBX and
// meets the rules; the panel only mirrors it into its control and back.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "archetype_ui/editor/HL7FromArchetype.h"
#include "archetype_ui/tree/ArchetypeElementPanels.h"
#include "archetype_ui/values/ArchetypeValuePanelSupport.h"

namespace halyard {

class IOCLAny;

// `TModel` offers ReadDataElement, HaveData, WriteTest, GetOCLValue, SetFromOBX and
// SetCalculatedValue (both true when the value changed) and WriteOBX.
template <class TModel, class TBase = TDataElementPanel>
class TValueModelPanel : public TBase {
 public:
  // Any further arguments make the model.
  template <class... TModelArgs>
  explicit TValueModelPanel(const TArchetypePanelArgs& args, TModelArgs&&... modelArgs)
      : TBase(args), FValue(std::forward<TModelArgs>(modelArgs)...) {}

  void BuildOwnResult(const TRef<IQDBuildResult>& engine, const std::string& level) override {
    BuildModelOBX(engine, level);
  }
  // Questions about the value read the control as it shows, into a copy: asking changes nothing.
  bool HaveData() override { return AsShown().HaveData(); }
  TRef<IOCLAny> GetOCLValue() override { return AsShown().GetOCLValue(); }
  void ReadDataElement(TDataElement* elementMetadata) override {
    TBase::ReadDataElement(elementMetadata);
    FValue.ReadDataElement(elementMetadata);
    ShowValue();
  }
  void SetCalculatedValue(const TRef<IOCLAny>& value) override {
    if (FValue.SetCalculatedValue(value)) ShowValue();
  }
  void SetFromOBX(const TRef<IOBX>& obx) override {
    if (FValue.SetFromOBX(obx)) ShowValue();
  }
  void WriteOBX(const TRef<IOBX>& obx) override { WriteModelOBX(FValue, obx); }

 protected:
  // The model's OBX at `level`, then `after` with the OBX and the model written. Save's build
  // takes the control into the model and writes the model; a reading (BuildReadsAsShown) writes
  // a copy read from the control and leaves the model as it is. Null when nothing was written.
  TRef<IOBX> BuildModelOBX(
      const TRef<IQDBuildResult>& engine, const std::string& level,
      const std::function<void(const TRef<IOBX>& obx, const TModel& model)>& after = nullptr) {
    std::optional<TModel> shown;
    if (BuildReadsAsShown(engine)) {
      shown.emplace(AsShown());
    } else {
      TakeControl();
    }
    const TModel& model = shown ? *shown : FValue;
    TRef<IOBX> obx = this->ElementWriteStep(
        engine, level, model.WriteTest(),
        [this, &model](const TRef<IOBX>& into) { WriteModelOBX(model, into); });
    if (obx && after) after(obx, model);
    return obx;
  }
  void WriteModelOBX(const TModel& model, const TRef<IOBX>& obx) {
    this->SetResultStatus(obx);
    WriteValueIdentifier(*this, obx);
    model.WriteOBX(obx);
  }
  // The model as the control shows it: a copy, the panel's own left as it is.
  TModel AsShown() const {
    TModel shown = FValue;
    ReadControl(shown);
    return shown;
  }
  // The control's state into the model (Save's build and the panel's own change handlers).
  void TakeControl() { ReadControl(FValue); }
  // The control's state into `model`, for controls that do not report every change.
  virtual void ReadControl(TModel&) const {}
  // The model's value into the control.
  virtual void ShowValue() = 0;

  TModel FValue;
};

}  // namespace halyard
