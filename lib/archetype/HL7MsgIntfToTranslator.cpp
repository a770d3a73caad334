// The read-only proxy translator: the segment list each handler interface gives, and the
// refused writes.
#include "archetype/HL7MsgIntfToTranslator.h"

#include "core/Exception.h"
#include "hl7/IAL1Gen.h"
#include "hl7/IFHSGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IPRDGen.h"
#include "hl7/IPV1Gen.h"
#include "hl7/IRF1Gen.h"
#include "hl7/IRXOGen.h"
#include "hl7/IRXRGen.h"
#include "hl7/structures/HL7MessageAnalysisORMAccess.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7/structures/HL7MessageAnalysisRDSAccess.h"
#include "hl7/structures/HL7MessageAnalysisREFAccess.h"
#include "util/UtilExceptions.h"
#include "util/ebCommon.h"

namespace halyard {

TProxyTranslator::~TProxyTranslator() { FSegments.Clear(); }

void TProxyTranslator::Put(const char* name, const TRef<IInterface>& segment) {
  FSegments.Put(name, segment);
}

std::unique_ptr<TProxyTranslator> TProxyTranslator::CreateForREFMessage(
    const TRef<IMESSAGE_REF>& ref) {
  std::unique_ptr<TProxyTranslator> proxy(new TProxyTranslator());
  proxy->Put("MSH", ref->GetMSH());
  proxy->Put("RF1", ref->GetRF1());
  for (std::int32_t index = 0; index < ref->PRDCount(); ++index)
    proxy->Put("PRD", ref->GetPRD(index));
  proxy->Put("PID", ref->GetPID());
  for (std::int32_t index = 0; index < ref->AL1Count(); ++index)
    proxy->Put("AL1", ref->GetAL1(index));
  for (std::int32_t entry = 0; entry < ref->HistoryCount(); ++entry) {
    ref->SetHistoryIndex(entry);
    if (ref->GetORCCount() > 0) proxy->Put("ORC", ref->GetORC());
    proxy->Put("OBR", ref->GetOBR());
    for (std::int32_t obx = 0; obx < ref->OBXCount(); ++obx) {
      ref->SetOBXIndex(obx);
      proxy->Put("OBX", ref->GetOBX());
    }
  }
  if (ref->GetPV1Count() > 0) proxy->Put("PV1", ref->GetPV1());
  for (std::int32_t medication = 0; medication < ref->GetMedicationCount(); ++medication) {
    ref->SetMedicationIndex(medication);
    proxy->Put("ORC", ref->GetRXO_ORC());
    proxy->Put("RXO", ref->GetRXO());
    for (std::int32_t rxr = 0; rxr < ref->GetRXRCount(); ++rxr) {
      ref->SetRXRIndex(rxr);
      proxy->Put("RXR", ref->GetRXR());
    }
  }
  return proxy;
}

std::unique_ptr<TProxyTranslator> TProxyTranslator::CreateForORXMessage(
    const TRef<IMESSAGE_ORX>& orx) {
  std::unique_ptr<TProxyTranslator> proxy(new TProxyTranslator());
  proxy->Put("MSH", orx->GetMSH());
  proxy->Put("PID", orx->GetPID());
  if (orx->GetPV1Count() > 0) proxy->Put("PV1", orx->GetPV1());
  for (std::int32_t group = 0; group < orx->GetOBRCount(); ++group) {
    orx->SetOBRIndex(group);
    if (orx->GetORCCount() > 0) proxy->Put("ORC", orx->GetORC());
    proxy->Put("OBR", orx->GetOBR());
    for (std::int32_t obx = 0; obx < orx->GetOBXCount(); ++obx) {
      orx->SetOBXIndex(obx);
      proxy->Put("OBX", orx->GetOBX());
    }
  }
  return proxy;
}

std::unique_ptr<TProxyTranslator> TProxyTranslator::CreateForORMMessage(
    const TRef<IMESSAGE_ORM>& orm) {
  std::unique_ptr<TProxyTranslator> proxy(new TProxyTranslator());
  proxy->Put("MSH", orm->MSH());
  proxy->Put("PID", orm->PID());
  if (orm->PV1Count() > 0) proxy->Put("PV1", orm->PV1());
  for (std::int32_t order = 0; order < orm->ORCCount(); ++order) {
    orm->SetORCIndex(order);
    proxy->Put("ORC", orm->ORC());
    TRef<IMESSAGE_OBR> request = orm->OBR_Interface();
    HALYARD_ASSERT(request, "Order without an OBR interface");
    proxy->Put("OBR", request->OBR());
    for (std::int32_t obx = 0; obx < request->OBXCount(); ++obx) {
      request->SetOBXIndex(obx);
      proxy->Put("OBX", request->OBX());
    }
  }
  return proxy;
}

std::unique_ptr<TProxyTranslator> TProxyTranslator::CreateForRDSMessage(
    const TRef<IMESSAGE_RDS>& rds) {
  std::unique_ptr<TProxyTranslator> proxy(new TProxyTranslator());
  proxy->Put("MSH", rds->GetMSH());
  proxy->Put("PID", rds->GetPID());
  if (rds->GetPV1Count() > 0) proxy->Put("PV1", rds->GetPV1());
  for (std::int32_t order = 0; order < rds->GetOrderCount(); ++order) {
    rds->SetOrderIndex(order);
    proxy->Put("ORC", rds->GetORC());
    for (std::int32_t obx = 0; obx < rds->GetOBXCount(); ++obx) {
      rds->SetOBXIndex(obx);
      proxy->Put("OBX", rds->GetOBX());
    }
  }
  return proxy;
}

TRef<IInterface> TProxyTranslator::GetSegment(std::int32_t index) { return FSegments.Item(index); }

std::string TProxyTranslator::GetSegmentName(std::int32_t index) {
  return FSegments.GetStrings(index);
}

void TProxyTranslator::RaiseAccess(const char* message) {
  ExceptionFactory().RaiseException(this, ExceptionClass<EHL7AccessException>(), message);
}

TRef<IHL7Message> TProxyTranslator::GetHL7Message() { RaiseAccess(kProxyCannotAccessMessage); }

void TProxyTranslator::Copyto(THL7Translator& target) {
  for (std::int32_t index = 0; index < FSegments.Count(); ++index)
    target.WriteSegment(FSegments.GetStrings(index), FSegments.Item(index), false,
                       THL7Version::hl7v2_3_1);
  target.CopyComplete();
}

std::int32_t TProxyTranslator::AddSegmentForVersion(const std::string&, THL7Version, bool) {
  RaiseAccess(kProxyCanOnlyRead);
}

void TProxyTranslator::DeleteSegment(std::int32_t) { RaiseAccess(kProxyReadOnly); }

TRef<IFHS> TProxyTranslator::FHS() { return nullptr; }

TRef<IInterface> TProxyTranslator::WriteSegment(const std::string&, const TRef<IInterface>&, bool,
                                                THL7Version) {
  RaiseAccess(kProxyReadOnly);
}

TRef<IInterface> TProxyTranslator::GetSegmentOverloaded(std::int32_t, const std::string&) {
  throw EQDException(kProxyGetSegmentOverloaded);
}

void TProxyTranslator::MoveSegment(std::int32_t, std::int32_t) { RaiseAccess(kProxyReadOnly); }

void TProxyTranslator::MoveSegments(std::int32_t, std::int32_t, std::int32_t) {
  RaiseAccess(kProxyReadOnly);
}

void TProxyTranslator::SwapSegment(std::int32_t, std::int32_t) {
  throw EQDException(kProxySwapSegment);
}

}  // namespace halyard
