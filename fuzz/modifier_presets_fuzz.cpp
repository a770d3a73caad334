// Fuzzed custom presets (names and comma texts) and a fuzzed referral-folder setting loaded by a
// fresh factory, then modifiers made from fuzzed preset names over a fixed or fuzzed message:
// only the program's exceptions; built-in presets stay first and keep their appended class.
#include <string>

#include "FuzzSupport.h"
#include "core/ebLogBase.h"
#include "core/StrCase.h"
#include "hl7/RegisterHL7.h"
#include "modifiers/HL7OutgoingMessageModify.h"
#include "modifiers/ModifierPresets.h"
#include "support/FakeStore.h"
#include "support/TestFramework.h"

using namespace halyard;

namespace {

TRef<TFakeGlobalStorage> gGlobal;

// The factory logs each offered class not built yet at every Init: long runs keep none of it.
class TQuietPresetLog : public TebConsoleLog {
 public:
  TQuietPresetLog() : TebConsoleLog(llNone) {}

 protected:
  void WriteLine(int, const std::string&) override {}
};
const std::string kMessage =
    "MSH|^~\\&|Lab|LabFac^1.2^ISO|PMS|Clinic|20240301||ORU^R01|1|P|2.3.1|7\rOBR|1||F^Path\r";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RegisterHL7();
  RegisterModifiers();
  gGlobal = MakeRef<TFakeGlobalStorage>();
  TTestServices services;
  services.GlobalStorage = gGlobal;
  services.Log = MakeRef<TQuietPresetLog>();
  StartTestFramework(services);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  gGlobal->Clear();
  const int presets = input.ConsumeIntegralInRange<int>(0, 3);
  std::string lastName;
  for (int index = 0; index < presets; ++index) {
    lastName = fuzz::TakeText(input, 40);
    gGlobal->Set("CUSTOM_MODIFIERS", lastName, fuzz::TakeText(input, 200));
  }
  if (input.ConsumeBool()) gGlobal->Set("TOLVANE", "REF_MSG_DIR", fuzz::TakeText(input, 20));
  const bool useLastName = input.ConsumeBool();
  const std::string name = useLastName ? lastName : fuzz::TakeText(input, 40);
  const bool v21 = input.ConsumeBool();
  const bool fuzzedText = input.ConsumeBool();
  const std::string text = fuzzedText ? input.ConsumeRemainingBytesAsString() : kMessage;

  TRef<TMessageModifierFactory> factory = MakeRef<TMessageModifierFactory>();
  factory->Init();
  for (const TBuiltInPreset& preset : BuiltInPresets(true)) {
    const std::vector<std::string>* list = factory->DecoratorListForName(preset.Name, false);
    if (!list || list->back() != kAppendedPresetClass) __builtin_trap();
  }
  if (factory->DecoratorTypeForName(name) == TpmsApplication::pmsUnknown) __builtin_trap();
  fuzz::Guarded([&] { factory->CreateModifier(text, name, v21)->HL7Response(false); });
  fuzz::Guarded([&] { factory->CreateSingleDecorator(text, name)->HL7Response(true); });
  factory->ReloadModifiers();
  if (!factory->DecoratorListForName("Tolvane Modifier", false)) __builtin_trap();
  return 0;
}
