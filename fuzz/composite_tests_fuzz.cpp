// Fuzzed composite test files through both readers: only the six-field error may be raised, and
// what is read holds together (every composite has its analyte list, every analyte its concept,
// and the texts built for the catalogues have one line per analyte).
#include <string>

#include "FuzzSupport.h"
#include "core/ebException.h"
#include "hl7/HL7DataTypesGen.h"
#include "orders/UCSVCompositeCodes.h"

using namespace halyard;

namespace {

std::size_t CountLineEnds(const std::string& text) {
  std::size_t count = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
    ++count;
  return count;
}

void CheckAnalytes(IAnalyteList& analytes) {
  for (std::int32_t i = 0; i < analytes.Count(); ++i)
    if (!analytes.GetItem(i) || !analytes.GetItem(i)->Concept()) __builtin_trap();
  if (CountLineEnds(analytes.AsValueString()) < static_cast<std::size_t>(analytes.Count()))
    __builtin_trap();
  if (CountLineEnds(analytes.AsCompositeString()) < static_cast<std::size_t>(analytes.Count()))
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    const TRef<ICompositeCodeList> list = LoadCompositeCodeListFromText(text, "fuzz.csv");
    for (std::int32_t i = 0; i < list->Count(); ++i) {
      const TRef<ICompositeCode> composite = list->GetItem(i);
      if (!composite || !composite->Analytes()) __builtin_trap();
      CheckAnalytes(*composite->Analytes());
    }
  } catch (const EListError&) {
  }
  const TRef<TCompositeCode> composite = MakeRef<TCompositeCode>();
  try {
    LoadCompositeCodeFromText(*composite, text, "fuzz.csv");
    CheckAnalytes(*composite->Analytes());
  } catch (const EListError&) {
    // A refused file leaves the composite as it was.
    if (!composite->Code().empty() || composite->Analytes()->Count() != 0) __builtin_trap();
  }
  return 0;
}
