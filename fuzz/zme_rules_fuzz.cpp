// Message-source exception rules from outside text: an import file and stored values of any
// shape go through the load; every rule held is then found again by its own source, listed,
// updated in place and deleted.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzSupport.h"
#include "core/Utf8.h"
#include "SecurityFuzzSupport.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/segments/HL7ZMEMessageObjects.h"
#include "hl7client/HL7MessageSourceExceptions.h"
#include "support/FakeStorage.h"

using namespace halyard;

namespace {

TRef<TFakeStorage> gGlobal;
std::string gFolder;

// Text the message writer keeps as it is: a copy of a rule whose source holds invalid UTF-8 or
// control bytes is written with replacements and need not find the rule again.
bool PlainText(const std::string& text) {
  // Invalid bytes come back as U+FFFD.
  if (!Utf8IsValid(text) || text.find("\xEF\xBF\xBD") != std::string::npos) return false;
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}

bool PlainHD(const TRef<IHL7HD>& hd) {
  return PlainText(hd->GetNameSpaceID()) && PlainText(hd->GetUniversalID()) &&
         PlainText(hd->GetUniversalIDType());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gFolder = (std::filesystem::temp_directory_path() /
             ("halyard-zme-fuzz-" + std::to_string(::getpid())))
                .string();
  std::filesystem::create_directories(gFolder);
  gGlobal = MakeRef<TFakeStorage>();
  TTestServices services;
  services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
  services.GlobalStorage = gGlobal;
  services.BaseDirectory = gFolder + "/";
  StartTestFramework(services);
  RegisterHL7();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  gGlobal->Clear();
  const std::string importPath = gFolder + "/" + kMsgSrcImportFile;
  std::filesystem::remove(importPath);
  if (input.ConsumeBool()) {
    std::ofstream(importPath, std::ios::binary) << fuzz::TakeText(input, 2048);
  }
  const int stored = input.ConsumeIntegralInRange(0, 4);
  for (int value = 0; value < stored; ++value)
    gGlobal->Set(kMsgSrcExceptionsSection, fuzz::TakeText(input, 32), fuzz::TakeText(input, 512));

  auto rules = MakeRef<TMessageSourceExceptions>(Framework());
  fuzz::Guarded([&] { rules->LoadFromFramework(); });
  THL7ComboBase list;
  const std::int32_t listed = rules->RuleList(list.HL7Decoder());
  if (listed != rules->Count()) __builtin_trap();
  THL7MsgTranslator& decoder = list.HL7Decoder();
  for (std::int32_t index = 0; index < decoder.GetCount(); ++index) {
    TRef<IZME> rule = Supports<IZME>(decoder.GetSegment(index));
    if (!rule) continue;
    const bool exists = rules->RuleExists(rule->GetSource_ID());
    if (exists != static_cast<bool>(rules->Rule(rule->GetSource_ID()))) __builtin_trap();
    if (!exists && PlainHD(rule->GetSource_ID())) __builtin_trap();
    fuzz::Guarded([&] { rules->UpdateRule(rule); });
  }
  for (std::int32_t index = 0; index < decoder.GetCount(); ++index)
    if (TRef<IZME> rule = Supports<IZME>(decoder.GetSegment(index)))
      rules->DeleteRule(rule->GetSource_ID());
  return 0;
}
