// The element panel over a value model: the model holds the value, writes and reads the OBX and
// meets the rules; the panel only mirrors it into its control and back.
#pragma once

#include <string>
#include <utility>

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
    TakeControl();
    this->ElementWriteStep(engine, level, FValue.WriteTest());
  }
  bool HaveData() override {
    TakeControl();
    return FValue.HaveData();
  }
  TRef<IOCLAny> GetOCLValue() override {
    TakeControl();
    return FValue.GetOCLValue();
  }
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
  void WriteOBX(const TRef<IOBX>& obx) override {
    this->SetResultStatus(obx);
    WriteValueIdentifier(*this, obx);
    FValue.WriteOBX(obx);
  }

 protected:
  // The control's state into the model, for controls that do not report every change.
  virtual void TakeControl() {}
  // The model's value into the control.
  virtual void ShowValue() = 0;

  TModel FValue;
};

}  // namespace halyard
