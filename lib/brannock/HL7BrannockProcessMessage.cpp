// The download client's process object: its construction from the registrar's identity and
// the encryption answers it keeps.
#include "brannock/HL7BrannockProcessMessage.h"

#include <filesystem>
#include <system_error>

#include "brannock/BrannockSupport.h"

#include "collections/HDValue.h"
#include "convert/HL7EncryptionInfo.h"
#include "core/FrameworkLog.h"
#include "core/ebLogIntf.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IZDLGen.h"
#include "hl7/IZMEGen.h"
#include "hl7/util/HL7RegistrarCallsIntf.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "images/HL7HTMLBuilder.h"
#include "images/HL7ImageBuilderIntf.h"
#include "platform/AtomicFile.h"

namespace halyard {

TBrannockProcess::TBrannockProcess()
    : FACKEncryptionInfo(MakeRef<TSingleDestinationEncryption>(etNone, "", "")),
      FServerHD(MakeRef<TDefaultHD>()),
      FServerZDL(HL7RegistrarCalls()->MyServerZDL()),
      FLog(FrameworkLog()) {
  // FServerHD starts as an empty object made in the initialiser list and is filled here, so the
  // process holds an HD of its own.
  AssignHD(HL7RegistrarServices()->MyAssigningFacility(), FServerHD, THL7Version::hl7v_unknown);
}

// The depth is set in the body because a delegating constructor cannot also initialise members.
TBrannockProcess::TBrannockProcess(int nestingDepth) : TBrannockProcess() {
  FDepth = nestingDepth;
}

TBrannockProcess::~TBrannockProcess() = default;

// Gives null when there is no log, so callers just keep the result in a local for the length of
// the method and call nothing on it.
TRef<IInterface> TBrannockProcess::Trace(const char* method) {
  return FLog ? FLog->EnterMethodAutoExit(this, method) : nullptr;
}

TRef<IProvideEncryptionInfo> TBrannockProcess::GetEncryptionInfo() {
  if (!FEncryptionInfo) FEncryptionInfo = MakeRef<TRoutingEncryptionQuery>();
  return FEncryptionInfo;
}

// Setting null brings the default back: the next GetEncryptionInfo makes a new routing query.
void TBrannockProcess::SetEncryptionInfo(const TRef<IProvideEncryptionInfo>& value) {
  FEncryptionInfo = value;
}

void TBrannockProcess::ClearSuccessCounter() {
  const TRef<IInterface> trace = Trace("clear");
  FSuccessCounter = 0;
}

// Reads the first observation value only; no values, or a first value that is not a simple type,
// give "".
std::string BrannockOBXText(const TRef<IOBX>& obx) {
  if (obx->GetObservation_Value_Count() == 0) return std::string();
  TRef<IHL7SimpleTypes> value = Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0));
  return value ? value->GetSimpleTypeValue(false) : std::string();
}

// A first value that is not a simple type stays unchanged, and the caller is not told.
void SetBrannockOBXText(const TRef<IOBX>& obx, const std::string& text) {
  if (TRef<IHL7SimpleTypes> value = Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0)))
    value->SetSimpleTypeValue(text);
}

void BrannockWriteFile(const std::string& path, std::string_view data) {
  try {
    WriteFileAtomically(path, data, std::nullopt, nullptr, TAtomicTarget::NameUsedOnce);
  } catch (...) {
    // The error_code overloads do not throw, so a failed cleanup cannot replace the write's own
    // exception.
    std::error_code ignored;
    // Only an empty regular file is removed; one holding even 1 byte stays. If the size cannot be
    // read, file_size gives the largest value, not 0, and nothing is removed.
    if (std::filesystem::is_regular_file(path, ignored) &&
        std::filesystem::file_size(path, ignored) == 0)
      std::filesystem::remove(path, ignored);
    throw;
  }
}

TRef<IBrannockProcess> NewBrannockProcess() {
  return MakeRef<TBrannockProcess>();
}

}  // namespace halyard
