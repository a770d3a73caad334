// Order-form definition text: any bytes into the loader; a definition that loads is written,
// read again and written again, and the two texts must be equal. It is then run over a page of
// a few fixed pieces with observations, so that its patterns, replacements and mappings run too.
// Only the program's exceptions may come out of loading and processing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "capture/CapturedPageText.h"
#include "capture/UEMFFormFieldProcessor.h"
#include "capture/UImageFormField.h"

using namespace halyard;

namespace {

// Pieces reported whole when their top-left corner lies in the rectangle, and as their first
// half when only that half does.
class TFuzzPageText : public ICapturedPageText {
 public:
  void Process(const TRect& interestRect, const TCapturedTextHandler& handler) override {
    static const std::vector<TCapturedTextPiece> pieces = {
        {"PATHOLOGY REQUEST",
         {100, 100, 900, 140},
         "PATHOLOGY REQUEST",
         {100, 100, 900, 140},
         -40,
         11},
        {"SMITH, John", {300, 300, 600, 340}, "SMITH, John", {300, 300, 600, 340}, -40, 11},
        {"12 Smith St", {300, 400, 600, 440}, "12 Smith St", {300, 400, 600, 440}, -42, 12},
        {"Brisbane QLD 4000",
         {300, 450, 700, 490},
         "Brisbane QLD 4000",
         {300, 450, 700, 490},
         -40,
         1},
        {"FBE, UEC; Chlamydia PCR, Urine",
         {0, 600, 1200, 640},
         "PCR, Urine",
         {800, 600, 1200, 640},
         -40,
         0},
    };
    for (const TCapturedTextPiece& piece : pieces) {
      const TRect& rect = piece.FullRect;
      const bool cornerInside = interestRect.Left <= rect.Left && rect.Left < interestRect.Right &&
                                interestRect.Top <= rect.Top && rect.Top < interestRect.Bottom;
      const bool tailInside = interestRect.Left <= piece.InterestRect.Left &&
                              piece.InterestRect.Left < interestRect.Right &&
                              interestRect.Top <= rect.Top && rect.Top < interestRect.Bottom;
      if (cornerInside || tailInside) handler(piece);
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  auto definition = std::make_unique<TFormFieldsDefinition>();
  try {
    definition->LoadFormDefinitionFromText(input);
  } catch (const Exception&) {
    return 0;
  }
  const std::string written = definition->SaveToText();
  TFormFieldsDefinition reread;
  reread.LoadFormDefinitionFromText(written);
  if (reread.SaveToText() != written) __builtin_trap();

  TFuzzPageText page;
  fuzz::Guarded([&] {
    TEMFFormFieldProcessor processor;
    processor.SetFormFieldDefs(*definition);
    processor.ProcessFields(page, true);
  });
  fuzz::Guarded([&] {
    TEMFFormProcessor processor;
    processor.SetFormFieldDefs(*definition);
    processor.DoesMetaFileMatchFormDefinition(page, nullptr);
  });
  return 0;
}
