// Fuzzed letters through the three extraction engines and through the editing model's
// word-processor hand-over, which runs the patient and provider extraction. Only the engines'
// own date errors may come out of an engine; the model swallows them; what the engines store is
// of the shapes they promise (a date of birth of digits, provider identifiers that classify).
#include <string>

#include "EditingFuzzSupport.h"
#include "FuzzSupport.h"
#include "editing/ExtractionEngines.h"
#include "editing/HL7EditingModel.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/types/HL7Validators.h"
#include "util/ebString.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool started = (fuzz::StartEditingFuzzFramework(), true);
  (void)started;
  FuzzedDataProvider input(data, size);
  const bool detectReport = input.ConsumeBool();
  const bool middleNames = input.ConsumeBool();
  const std::string letter = input.ConsumeRemainingBytesAsString();

  TRef<TPIDExtractGeneric> patient = MakeRef<TPIDExtractGeneric>(detectReport);
  patient->SetMiddleNames(middleNames);
  fuzz::Guarded([&] { patient->Execute(letter); });
  const std::string dob = patient->PID()->GetDate_Of_Birth();
  if (!dob.empty() && !IsAllDigits(dob)) __builtin_trap();

  TRef<TXCNExtract> providers = MakeRef<TXCNExtract>();
  providers->Execute(letter);
  for (std::int32_t index = 0; index < providers->GetXCN_Count(); ++index) {
    std::uint8_t kind = 0;
    if (!ClassifyProviderIdentifier(providers->GetXCN(index)->GetIDNumber(), kind))
      __builtin_trap();
  }

  TRef<TXADExtract> addresses = MakeRef<TXADExtract>();
  addresses->Execute(letter);

  // One model (its field catalogues cost more than the extraction), emptied before each input.
  static THL7EditingModel model;
  model.ClearAll();
  model.ORUWordParseDemographics(letter);
  return 0;
}
