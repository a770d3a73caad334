// OBX values read for a fuzzed value type (OBX-2) and value (OBX-5): every value is read through
// the interface of its type, reading never changes the segment nor leaves the message's word
// wrap or raw mode changed, and the first value copies into a second OBX of the same type.
#include <string>

#include "FuzzSupport.h"
#include "hl7/er7/HL7Decoder.h"
#include "hl7/segments/HL7OBXMessageObjects.h"
#include "hl7/HL7ProbesGen.h"
#include "hl7/RegisterHL7.h"

using namespace halyard;

namespace {

// Reads every text part of `value` through the interfaces a value object may serve.
template <class I>
void Dump(const TRef<IInterface>& value) {
  if (TRef<I> typed = Supports<I>(value)) DumpTexts(*typed);
}

void ReadValue(const TRef<IInterface>& value) {
  if (TRef<IHL7SimpleTypes> text = Supports<IHL7SimpleTypes>(value)) {
    text->GetSimpleTypeValue(false);
    text->GetSimpleTypeValue(true);
  }
  Dump<IHL7CE>(value);
  Dump<IHL7CK>(value);
  Dump<IHL7CX>(value);
  Dump<IHL7XCN>(value);
  Dump<IHL7XPN>(value);
  Dump<IHL7XON>(value);
  Dump<IHL7XAD>(value);
  Dump<IHL7XTN>(value);
  Dump<IHL7EI>(value);
  Dump<IHL7MO>(value);
  Dump<IHL7SN>(value);
  Dump<IHL7DR>(value);
  Dump<IHL7TQ>(value);
  Dump<IHL7CD>(value);
  if (TRef<IHL7MA> samples = Supports<IHL7MA>(value)) {
    for (std::int32_t index = 0, count = samples->SampleCount(); index < count && index < 8;
         ++index)
      samples->GetSampleValue(index);
  }
}

TRef<THL7OBX> OBXOf(const TRef<THL7_Message>& message) {
  TRef<THL7MessageSegment> segment = CreateHL7Segment("THL7OBX", TRef<IHL7Message>(message));
  segment->SetSegmentIndex(1);
  return Supports<THL7OBX>(segment);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  RegisterHL7();
  FuzzedDataProvider input(data, size);
  std::string code = input.ConsumeBool()
                         ? std::string(OBXValueTypeCode(
                               input.ConsumeIntegralInRange<int>(0, kOBXValueTypeCount - 1)))
                         : fuzz::TakeText(input, 6);
  std::string nextCode = fuzz::TakeText(input, 6);
  const bool rewritable = input.ConsumeBool();
  const bool wordwrap = input.ConsumeBool();
  const bool badlyEscaped = input.ConsumeBool();
  std::string value = input.ConsumeRemainingBytesAsString();
  for (std::string* text : {&code, &nextCode, &value}) {
    for (char& ch : *text) {
      if (ch == '\r' || ch == '\n') ch = ' ';
    }
  }
  for (char& ch : code) {
    if (ch == '|') ch = ' ';
  }

  auto message = MakeRef<THL7_Message>();
  fuzz::Guarded([&] { message->SetHL7MessageString("MSH|^~\\&|A\rOBX|1|" + code + "|c||" + value + "\r"); });
  if (message->GetSegmentCount() < 2) return 0;
  message->SetRewritable(rewritable);
  message->SetWordwrapFT(wordwrap);
  message->SetReadBadlyEscapedFT(badlyEscaped);
  TRef<THL7OBX> obx = OBXOf(message);
  const std::string before = obx->GetSegmentString();

  const std::int32_t count = obx->GetObservation_Value_Count();
  for (std::int32_t index = 0; index <= count && index < 8; ++index)
    fuzz::Guarded([&] { ReadValue(obx->GetObservation_Value(index)); });
  fuzz::Guarded([&] { obx->ValueAsString(); });
  fuzz::Guarded([&] { obx->HackedSimpleText(); });
  fuzz::Guarded([&] { obx->GetValue_Type(); });
  if (message->GetWordwrapFT() != wordwrap || message->GetRaw()) __builtin_trap();
  if (message->GetRewritable() != rewritable) __builtin_trap();
  if (obx->GetSegmentString() != before) __builtin_trap();  // reading changed the segment

  // The first value into a second OBX of the same type, then a change of type.
  auto target = MakeRef<THL7_Message>();
  target->SetHL7MessageString("MSH|^~\\&|A\rOBX|1|" + code + "|c\r");
  TRef<THL7OBX> copy = OBXOf(target);
  fuzz::Guarded([&] { copy->SetObservation_Value(0, obx->GetObservation_Value(0)); });
  fuzz::Guarded([&] { ReadValue(copy->GetObservation_Value(0)); });
  fuzz::Guarded([&] { copy->SetValue_Type(nextCode); });
  fuzz::Guarded([&] { ReadValue(copy->GetObservation_Value(0)); });
  fuzz::Guarded([&] { copy->AddObsvervation_Value(obx->GetObservation_Value(0)); });
  target->GetHL7MessageString();
  return 0;
}
