// ER7 text parsed, read and written at random positions, and assembled: the assembly of an
// unchanged message parses back to the same assembly, and nothing grows far beyond the input.
#include <string>

#include "FuzzSupport.h"
#include "hl7/HL7Decoder.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  bool readDelimitors = input.ConsumeBool();
  bool raw = input.ConsumeBool();
  bool rewritable = input.ConsumeBool();
  bool wordWrap = input.ConsumeBool();
  std::string value = fuzz::TakeText(input, 64);
  std::string text = input.ConsumeRemainingBytesAsString();
  auto message = MakeRef<THL7_Message>();
  message->SetReadDelimitors(readDelimitors);
  message->SetWordwrapFT(wordWrap);
  try {
    message->SetHL7MessageString(text);
  } catch (const Exception&) {
    if (message->GetSegmentCount() != 0) __builtin_trap();
    return 0;
  }
  std::string assembled = message->GetHL7MessageString();
  if (assembled.size() > text.size() + message->GetSegmentCount()) __builtin_trap();
  auto again = MakeRef<THL7_Message>();
  again->SetReadDelimitors(readDelimitors);
  fuzz::Guarded([&] {
    again->SetHL7MessageString(assembled);
    if (again->GetHL7MessageString() != assembled) __builtin_trap();
  });

  message->SetRaw(raw);
  message->SetRewritable(rewritable);
  int segments = message->GetSegmentCount();
  for (std::size_t step = 0; step < value.size() && step < 16; ++step) {
    unsigned char b = static_cast<unsigned char>(value[step]);
    int segment = b % segments;
    int field = (b >> 2) % 6;
    int repeat = (b >> 3) % 3;
    int component = (b >> 4) % 3;
    int subComponent = (b >> 6) % 3;
    fuzz::Guarded([&] {
      message->RestorePosition({segment, field, repeat, component, subComponent});
      message->GetHL7FieldText();
      message->GetHL7RepeatCount();
      message->GetHL7ComponentCount();
      message->GetHL7SubComponentCount();
      if (b & 1) message->SetHL7FieldText(value.substr(step));
      if ((b & 7) == 7) message->DeleteRepeat(segment, field, repeat);
      if ((b & 15) == 14) message->SwapField(segment, field, field + 1);
    });
  }
  fuzz::Guarded([&] { message->GetHL7MessageString(); });
  return 0;
}
