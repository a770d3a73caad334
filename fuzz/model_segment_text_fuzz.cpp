// Fuzzed segment texts and letter text written into an editing model, then the result fix-ups
// and the result message made from it, with and without rich text. Only the program's
// exceptions may come out, and the model's main container keeps its sixteen skeleton segments
// in their order whatever was written.
#include <string>

#include "FuzzSupport.h"
#include "SecurityFuzzSupport.h"
#include "editing/HL7EditingModelBase.h"
#include "hl7/model/HL7MsgTran.h"

using namespace halyard;

namespace {

using TTextWriter = void (THL7EditingModelBase::*)(const std::string&);

constexpr TTextWriter kWriters[] = {
    &THL7EditingModelBase::SetMSH_Text, &THL7EditingModelBase::SetZDL_Text,
    &THL7EditingModelBase::SetORC_Text, &THL7EditingModelBase::SetOBR_Text,
    &THL7EditingModelBase::SetPID_Text, &THL7EditingModelBase::SetPV1_Text,
    &THL7EditingModelBase::SetSTF_Text, &THL7EditingModelBase::SetRXO_Text,
    &THL7EditingModelBase::SetRXD_Text, &THL7EditingModelBase::SetQRD_Text,
    &THL7EditingModelBase::SetOBXSimple_Text, &THL7EditingModelBase::SetARQ_Text,
    &THL7EditingModelBase::SetSCH_Text, &THL7EditingModelBase::SetSimpleOBXString,
    &THL7EditingModelBase::SetRTF, &THL7EditingModelBase::SetHTML};
constexpr std::size_t kWriterCount = sizeof(kWriters) / sizeof(kWriters[0]);

bool SkeletonIntact(THL7EditingModelBase& model) {
  THL7MsgTranslator& translator = model.HL7Combo().HL7Decoder();
  if (translator.GetCount() != 16) return false;
  for (std::int32_t index = 0; index < 16; ++index)
    if (translator.GetSegmentName(index) != THL7EditingModelBase::kSkeleton[index]) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool started = (fuzz::StartSecurityFuzzFramework(), true);
  (void)started;
  FuzzedDataProvider input(data, size);
  // The base holds the message and builds the result; the catalogues play no part here.
  THL7EditingModelBase model;
  if (input.ConsumeBool()) fuzz::Guarded([&] { model.ORUSetupNewMessage(); });
  const int writes = input.ConsumeIntegralInRange<int>(1, 8);
  for (int write = 0; write < writes && input.remaining_bytes() > 0; ++write) {
    const std::size_t which = input.ConsumeIntegralInRange<std::size_t>(0, kWriterCount);
    const std::string text = fuzz::TakeText(input, 512);
    fuzz::Guarded([&] {
      if (which == kWriterCount)
        model.SetOBX(input.ConsumeIntegralInRange<int>(0, 3),
                     Supports<IOBX>(THL7ComboBase::SegmentFromString("OBX", "OBX|" + text)));
      else
        (model.*kWriters[which])(text);
    });
    if (!SkeletonIntact(model)) __builtin_trap();
  }
  model.SetAddHTML(input.ConsumeBool());
  const bool addRTF = input.ConsumeBool();
  fuzz::Guarded([&] { model.ORUFixups(); });
  fuzz::Guarded([&] {
    THL7ComboBase combo;
    model.ORUCreateMessage(combo, addRTF, input.ConsumeBool(), false);
    (void)combo.AsString();
  });
  if (!SkeletonIntact(model)) __builtin_trap();
  fuzz::Guarded([&] { (void)model.asORX()->GetOBXCount(); });
  model.ClearAll();
  if (!SkeletonIntact(model)) __builtin_trap();
  return 0;
}
