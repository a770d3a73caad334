// Message-source exception rules from outside text: an import file and stored values of any
// shape go through the load, which raises nothing; every rule held is then found again by its own
// source, listed, updated in place and deleted.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "SecurityFuzzSupport.h"
#include "core/Utf8.h"
#include "hl7/er7/HL7FTConverter.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/segments/HL7ZMEMessageObjects.h"
#include "hl7client/registrar/HL7MessageSourceExceptions.h"
#include "support/FakeStorage.h"
#include "support/LinesLog.h"

using namespace halyard;

namespace {

TRef<TFakeStorage> gGlobal;
std::string gFolder;

// Text as the program itself stores it: valid UTF-8 without control bytes. (Two parses of
// other bytes, a segment alone and one set into a message, need not read alike.)
bool PlainText(const std::string& text) {
  if (!Utf8IsValid(text)) return false;
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}

// Whether a stored value is a rule the load must hold: one plain ZME line whose every value
// reads.
TRef<IZME> StoredRule(const std::string& key, const std::string& value) {
  std::string reason;
  if (!PlainText(key) || !PlainText(value) || key.find('=') != std::string::npos ||
      value.rfind("ZME|", 0) != 0 || !SegmentReadsWhole(value, "", reason))
    return nullptr;
  try {
    // In a message of its own, as the rules' message holds it (a segment parsed alone takes a
    // leading segment name as its own).
    auto holder = std::make_shared<THL7ComboBase>();
    holder->LoadFromString("MSH|^~\\&|||||||ZME\r" + value + "\r");
    if (holder->HL7Decoder().GetCount() != 2) return nullptr;
    TRef<IZME> rule = Supports<IZME>(holder->HL7Decoder().GetSegment(1));
    if (!rule) return nullptr;
    for (const TRef<IHL7HD>& hd : {rule->GetSource_ID(), rule->GetTarget_ID()})
      hd->GetNameSpaceID() + hd->GetUniversalID() + hd->GetUniversalIDType();
    rule->GetInstance_ID() + rule->GetUpdate_No() + rule->GetSave_Path() + rule->GetComment() +
        rule->GetUpdate_date() + rule->GetSave_Filename_Prefix();
    return rule;
  } catch (const Exception&) {
    return nullptr;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gFolder = fuzz::ScratchFolder("zme-fuzz");
  gFolder.pop_back();
  gGlobal = MakeRef<TFakeStorage>();
  TTestServices services;
  services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
  // A log that keeps nothing: the rules trace every operation.
  services.Log = MakeRef<TLinesLog>(llNone);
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
  // Whatever the import file and the stored values hold, the load answers.
  bool loaded = false;
  fuzz::Unraised([&] {
    rules->LoadFromFramework();
    loaded = true;
  });
  // Every readable rule in the store (the import file's among them) is held by its source.
  const std::string section = std::string(kMsgSrcExceptionsSection) + "/";
  if (loaded)
    for (const auto& [key, value] : gGlobal->Values()) {
      if (key.rfind(section, 0) != 0) continue;
      if (TRef<IZME> stored = StoredRule(key.substr(section.size()), value))
        if (!rules->RuleExists(stored->GetSource_ID())) __builtin_trap();
    }
  THL7ComboBase list;
  const std::int32_t listed = rules->RuleList(list.HL7Decoder());
  if (listed != rules->Count()) __builtin_trap();
  THL7MsgTranslator& decoder = list.HL7Decoder();
  for (std::int32_t index = 0; index < decoder.GetCount(); ++index) {
    TRef<IZME> rule = Supports<IZME>(decoder.GetSegment(index));
    if (!rule) continue;
    // A copy need not find its rule: the message writer replaces invalid UTF-8 and may drop
    // control bytes. Both look-ups agree all the same.
    const bool exists = rules->RuleExists(rule->GetSource_ID());
    if (exists != static_cast<bool>(rules->Rule(rule->GetSource_ID()))) __builtin_trap();
    fuzz::Guarded([&] { rules->UpdateRule(rule); });
  }
  for (std::int32_t index = 0; index < decoder.GetCount(); ++index)
    if (TRef<IZME> rule = Supports<IZME>(decoder.GetSegment(index)))
      rules->DeleteRule(rule->GetSource_ID());
  return 0;
}
