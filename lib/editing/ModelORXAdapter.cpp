/*
 * Shows an editing model as a received result message. The constructor takes the model's segments
 * and builds the observation list once; after that the model itself is no longer consulted.
 * Readers set an observation index and then fetch the observation at it, while patient and order
 * stay fixed at index 0.
 */
#include "editing/ModelORXAdapter.h"

#include "core/Exception.h"
#include "editing/HL7EditingModelBase.h"

namespace halyard {

namespace {

constexpr const char* kAdapterAssertion = "Assertion failure";

[[noreturn]] void RaiseNotImplemented() {
  throw Exception(kNotImplemented);
}

}  // namespace

TModelORXAdapter::TModelORXAdapter(THL7EditingModelBase* model) {
  HALYARD_ASSERT(model != nullptr, kAdapterAssertion);
  FMSH = model->MSH();
  FPID = model->PID();
  FPV1 = model->PV1();
  FPV2 = model->PV2();
  FORC = model->ORC();
  FOBR = model->OBR();
  // With simple text and two listed observations the view holds three, and index 1 is the model's
  // OBX 0. Without the text, index 0 is.
  if (!model->SimpleOBXString().empty()) FOBXList.push_back(model->OBX_Simple());
  const std::int32_t count = model->OBX_Count();
  for (std::int32_t index = 0; index < count; ++index) FOBXList.push_back(model->OBX(index));
}

TRef<IMESSAGE_ORX> TModelORXAdapter::CreateForModel(THL7EditingModelBase* model) {
  return MakeRef<TModelORXAdapter>(model);
}

void TModelORXAdapter::SetPIDIndex(std::int32_t value) {
  HALYARD_ASSERT(value == 0, kAdapterAssertion);
}

void TModelORXAdapter::SetOBRIndex(std::int32_t value) {
  HALYARD_ASSERT(value == 0, kAdapterAssertion);
}

TRef<IOBX> TModelORXAdapter::GetOBX() {
  // SetOBXIndex stores any value, so a bad index shows up only here, on reading.
  if (FOBXIndex < 0 || FOBXIndex >= GetOBXCount())
    throw EListError("List index out of bounds (" + std::to_string(FOBXIndex) + ")");
  return FOBXList[static_cast<std::size_t>(FOBXIndex)];
}

TRef<IPD1> TModelORXAdapter::GetPD1() {
  RaiseNotImplemented();
}
TRef<IDSC> TModelORXAdapter::GetDSC() {
  RaiseNotImplemented();
}
TRef<IInterface> TModelORXAdapter::GetCTI(std::int32_t) {
  RaiseNotImplemented();
}
TRef<INTE> TModelORXAdapter::GetPID_NTE(std::int32_t) {
  RaiseNotImplemented();
}
TRef<INTE> TModelORXAdapter::GetOBR_NTE(std::int32_t) {
  RaiseNotImplemented();
}
TRef<INTE> TModelORXAdapter::GetOBX_NTE(std::int32_t) {
  RaiseNotImplemented();
}

}  // namespace halyard
