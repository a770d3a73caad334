/*
 * Converts HL7 v2 text to a patient record and back, and keeps one shared format object in the
 * model data registry. Both reads end in the same converter class, from a file name or from a
 * decoder filled by the stream. Both writes build the complete text through VMRRecordAsHL7 before
 * they touch the target, so a refused instance leaves it as it was. The registration state is one
 * reference guarded by one mutex.
 */
#include "cds/modeldata/VMRHL7V2ModelIO.h"

#include <algorithm>
#include <mutex>

#include "core/Exception.h"
#include "core/Streams.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/model/HL7ComboBase.h"
#include "util/ebString.h"
#include "vmr/HL7_v2_VMR_V1Impl.h"
#include "vmr/VMRHL7V2.h"
#include "vmr/VMRHL7V2Writer.h"

namespace halyard {

using HL7_v2_VMR_V1::ISinglePatient;
using HL7_v2_VMR_V1::TSinglePatient;

namespace {

std::mutex& VMRFilterLock() {
  static std::mutex lock;
  return lock;
}
TRef<IModelDataInputOutput>& VMRFilterKept() {
  static TRef<IModelDataInputOutput> kept;
  return kept;
}

bool IsVMRRecordClass(const TRef<IRTTIClass>& aClass) {
  // The classes are compared by identity, so a descendant of the record class does not match.
  // While no record class is registered the answer is false for every class.
  const TRef<IRTTIClass>& record = TSinglePatient::RegisteredClass();
  return aClass && record && aClass.get() == record.get();
}

// The record's ORU text; raises kVMRUnableToWriteModel for any other instance.
std::string VMRRecordAsHL7(const TRef<IRTTIClassInstance>& data) {
  TRef<ISinglePatient> record;
  // Null data, another class and a failed cast all leave the record null and meet in the one raise
  // below.
  if (data && IsVMRRecordClass(data->GetInstanceType())) record = Supports<ISinglePatient>(data);
  if (!record) throw Exception(kVMRUnableToWriteModel);
  HL7_v2_VMR_V1::TVMRV2_VMRToHL7v2 writer;
  writer.SetSinglePatient(record);
  writer.ConvertVMRToHL7V2();
  return writer.HL7BatchFile();
}

}  // namespace

TRef<IRTTIClassInstance> TVMRv2HL7ModelInputOutput::ReadModelData(const TRef<IRTTIClass>&,
                                                                  const std::string& fileName,
                                                                  TStringList&) {
  return TRef<IRTTIClassInstance>(HL7_v2_VMR_V1::TVMRV2_HL7v2ToVMR::ConvertHL7File(fileName).get());
}

TRef<IRTTIClassInstance> TVMRv2HL7ModelInputOutput::ReadModelData(const TRef<IRTTIClass>&,
                                                                  TStream& stream, TStringList&) {
  THL7ComboBase container;
  container.LoadFromStream(stream);
  container.HL7Decoder().SetIndividualMessages(true);
  return TRef<IRTTIClassInstance>(
      HL7_v2_VMR_V1::TVMRV2_HL7v2ToVMR::ConvertHL7Translator(container.HL7Decoder()).get());
}

bool TVMRv2HL7ModelInputOutput::SupportsReadForModel(const TRef<IRTTIClass>& aClass) {
  return IsVMRRecordClass(aClass);
}

bool TVMRv2HL7ModelInputOutput::SupportsWriteForModel(
    const TRef<IRTTIClassInstance>& aClassInstance) {
  return aClassInstance && IsVMRRecordClass(aClassInstance->GetInstanceType());
}

void TVMRv2HL7ModelInputOutput::WriteModelData(const TRef<IRTTIClassInstance>& data,
                                               const std::string& fileName, TStringList&) {
  const std::string text = VMRRecordAsHL7(data);
  THL7Message::SaveHL7StringToFile(fileName, text, std::nullopt);
}

void TVMRv2HL7ModelInputOutput::WriteModelData(const TRef<IRTTIClassInstance>& data,
                                               TStream& stream, TStringList&) {
  const std::string text = VMRRecordAsHL7(data);
  constexpr std::size_t kBlock = 1048576;
  // Text goes out in blocks of at most 1048576 bytes: 2500000 bytes are written as 1048576,
  // 1048576 and 402848. Empty text writes nothing.
  for (std::size_t done = 0; done < text.size(); done += kBlock) {
    stream.WriteBuffer(text.data() + done,
                       static_cast<std::int64_t>(std::min(kBlock, text.size() - done)));
  }
}

void TVMRv2HL7ModelInputOutput::RegisterFilter() {
  // The registry is called with the lock held, so it must not call back into these static methods:
  // std::mutex is not recursive.
  std::lock_guard<std::mutex> lock(VMRFilterLock());
  if (VMRFilterKept()) return;
  TRef<IModelDataInputOutput> made(MakeRef<TVMRv2HL7ModelInputOutput>().get());
  RegisterModelDataIO(made);
  // Kept only after the registry took it; if registering raises, nothing is kept and a later call
  // tries again.
  VMRFilterKept() = made;
}

void TVMRv2HL7ModelInputOutput::UnRegisterFilter() {
  std::lock_guard<std::mutex> lock(VMRFilterLock());
  // The kept reference is cleared before unregistering, so even if that raises, a later
  // RegisterFilter makes a new object.
  TRef<IModelDataInputOutput> kept = std::move(VMRFilterKept());
  VMRFilterKept() = nullptr;
  if (kept) UnregisterModelDataIO(kept);
}

TRef<IModelDataInputOutput> TVMRv2HL7ModelInputOutput::RegisteredFilter() {
  std::lock_guard<std::mutex> lock(VMRFilterLock());
  return VMRFilterKept();
}

}  // namespace halyard
