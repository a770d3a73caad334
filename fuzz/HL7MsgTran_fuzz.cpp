// A fuzzed batch read through the translator: every message of the map is selected, each of its
// segments fetched, and each extracted alone; the map never points outside the segment list and
// extraction leaves the selection as it was.
#include <string>

#include "FuzzSupport.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/RegisterHL7.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool registered = (RegisterHL7(), true);
  (void)registered;
  FuzzedDataProvider input(data, size);
  const int probe = input.ConsumeIntegralInRange<int>(-3, 40);
  std::string text = input.ConsumeRemainingBytesAsString();
  THL7Message component;
  try {
    component.SetHL7MessageString(text);
  } catch (const Exception&) {
    return 0;
  }
  THL7MsgTranslator translator;
  translator.SetMessageComponent(&component);
  const int segments = translator.Count();
  const int messages = translator.MessageCount();
  const TebMessageMap& map = translator.MessageMap();
  if (map.TrailerSegmentIndex() >= segments) __builtin_trap();
  (void)translator.FHSSegment();
  (void)translator.BHSSegment();
  (void)translator.BTSSegment();
  (void)translator.FTSSegment();
  translator.SetIndividualMessages(true);
  for (int m = 0; m < messages; ++m) {
    translator.SetMessageIndex(m);
    const int count = translator.Count();
    if (count < 1 || translator.ToAbsoluteIndex(count - 1) >= segments) __builtin_trap();
    if (translator.GetSegmentName(0) != "MSH") __builtin_trap();
    for (int s = 0; s < count; ++s)
      if (!translator.GetSegment(s)) __builtin_trap();
    const std::string one = translator.ExtractSingleMessage(m);
    if (translator.MessageIndex() != m || !translator.IndividualMessages()) __builtin_trap();
    if (one.compare(0, 3, "MSH") != 0) __builtin_trap();
  }
  fuzz::Guarded([&] { translator.SetMessageIndex(probe); });
  fuzz::Guarded([&] { (void)translator.ExtractSingleMessage(probe); });
  if (translator.MessageIndex() < -1 || translator.MessageIndex() >= messages) __builtin_trap();
  return 0;
}
