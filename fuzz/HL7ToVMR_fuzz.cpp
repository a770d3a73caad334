// ER7 text (a message or a batch) into a patient's record, the whole record read, the record
// written as HL7 v2 and that message read back. Properties: no crash; every failure is one of the
// program's own exceptions (the conversions' assertions and messages, the OCL real's errors);
// a message the writer made reads back, and from the second writing on the PID and OBX lines stay
// the same (the first may still drop what does not read: a date range of two non-dates is written
// as an empty range once, a NUL escaped as \X00\ is dropped by the ER7 reader).
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "XML/RegisterXML.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "support/FakeStorage.h"
#include "support/TestFramework.h"
#include "rtti/values/RTTIInstanceIntf.h"
#include "vmr/HL7_v2_VMR_V1Impl.h"
#include "vmr/VMRHL7V2.h"
#include "vmr/VMRHL7V2Writer.h"

using namespace halyard;
using namespace halyard::HL7_v2_VMR_V1;

namespace {

// The OBX lines of a written message: the part that depends only on the record (the header and
// the order carry the time of writing and a new filler number).
std::string WrittenOBX(const std::string& er7) {
  std::string lines;
  std::size_t start = 0;
  while (start < er7.size()) {
    std::size_t end = er7.find('\r', start);
    if (end == std::string::npos) end = er7.size();
    if (er7.compare(start, 4, "OBX|") == 0 || er7.compare(start, 4, "PID|") == 0)
      lines.append(er7, start, end - start + 1);
    start = end + 1;
  }
  return lines;
}

// Every part of the record through the class model, as a rule would reach it (`parent` points
// back up and is left out).
void ReadAll(const TRef<IRTTIClassInstance>& instance, int depth) {
  if (!instance || depth > 48) return;
  if (auto collection = Supports<IRTTICollectionInstance>(instance)) {
    for (int i = 0; i < collection->GetCount(); ++i) ReadAll(collection->GetElements(i), depth + 1);
    return;
  }
  for (int i = 0; i < instance->GetPropertyCount(); ++i) {
    if (instance->GetPropertyName(i) == "parent") continue;
    ReadAll(instance->GetPropertyValue(i), depth + 1);
  }
}

std::string Write(const TRef<ISinglePatient>& record) {
  TVMRV2_VMRToHL7v2 writer;
  writer.SetSinglePatient(record);
  writer.ConvertVMRToHL7V2();
  return writer.HL7BatchFile();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TTestServices services;
  services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
  services.GlobalStorage = MakeRef<TFakeStorage>();
  StartTestFramework(services);
  RegisterHL7();
  RegisterXML();
  RegisterISO21090();
  CreateOCLRegistry();
  RegisterVMRPackage();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 16384) return 0;
  const std::string er7(reinterpret_cast<const char*>(data), size);
  std::string written;
  try {
    TRef<ISinglePatient> record = TVMRV2_HL7v2ToVMR::ConvertHL7Batch(er7);
    // The first getter runs the load.
    ReadAll(TRef<IRTTIClassInstance>(record.get()), 0);
    written = Write(record);
  } catch (const Exception&) {
    return 0;
  }
  // What the writer made is a message the conversion takes, and it writes the same tree again.
  const std::string second = Write(TVMRV2_HL7v2ToVMR::ConvertHL7Batch(written));
  const std::string third = Write(TVMRV2_HL7v2ToVMR::ConvertHL7Batch(second));
  if (WrittenOBX(third) != WrittenOBX(second)) __builtin_trap();
  return 0;
}
