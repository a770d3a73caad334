/*
 * Connects a control to one model field through signals. Reads go straight to the model; a write
 * stores the value, gathers the names of fields that changed with it, then signals their keys. A
 * link that hears its own field's key treats it as a load, so controls refresh without knowing
 * each other.
 */
#include "editing/HL7FieldLink.h"

#include "editing/HL7EditingModel.h"

namespace halyard {

THL7FieldLink::THL7FieldLink(TComponent* owner) : TSigClient(owner) {
  // Sorted with duplicates ignored, the list works as a set: a name reported by several writes is
  // held, and signalled, once.
  FFieldsToSignal.SetSorted(true);
  FFieldsToSignal.SetDuplicates(dupIgnore);
  for (const char* key : {kLoadSignal, kSaveSignal, kValidateSignal}) RegisterKey(key);
}

THL7EditingModel* THL7FieldLink::Model() const {
  return dynamic_cast<THL7EditingModel*>(ServerComponent());
}

void THL7FieldLink::SetModel(THL7EditingModel* model) {
  SetServerComponent(model);
}

void THL7FieldLink::SetFieldName(const std::string& value) {
  FFieldName = value;
  if (!value.empty()) RegisterKey(value);
}

TRef<IInterface> THL7FieldLink::GetModelValue() {
  THL7EditingModel* model = Model();
  if (FSegment == THL7SegmentType::sNone || !model || FFieldName.empty() ||
      FDataTypes == THL7DataTypes{THL7DataType::dtHL7Null})
    return nullptr;
  return model->GetFieldvalue(FSegment, FDataTypes, FFieldName);
}

bool THL7FieldLink::SetModelValue(const TRef<IInterface>& value) {
  THL7EditingModel* model = Model();
  if (!value || FSegment == THL7SegmentType::sNone || !model || FFieldName.empty() ||
      FDataTypes.Empty() || FDataTypes == THL7DataTypes{THL7DataType::dtHL7Null})
    return false;
  model->SetFieldValue(FSegment, FDataTypes, FFieldName, value, &FFieldsToSignal);
  SignalChange();
  return true;
}

void THL7FieldLink::SignalChange() {
  const TRef<ISignalServer> server = Signalserver();
  if (!server) return;
  if (!FFieldName.empty()) TriggerEvent(FFieldName);
  for (int index = 0; index < FFieldsToSignal.Count(); ++index) {
    const std::string name = FFieldsToSignal[index];
    // The link's own name may be in the list too and was already signalled above.
    if (name != FFieldName) server->TriggerEvent(name, nullptr);
  }
}

void THL7FieldLink::SignalFired(const std::string& key, ISignalServer& server) {
  // Only the current name becomes a load; a key kept from an earlier field name passes through
  // unchanged.
  TSigClient::SignalFired(key == FFieldName ? std::string(kLoadSignal) : key, server);
}

}  // namespace halyard
