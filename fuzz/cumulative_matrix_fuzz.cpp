// Fuzzed result texts fed one after another into a cumulative matrix through AddResult and
// AddResultFilteredByCE, under a fuzzed merge mode and layout, then every row walked by the
// iterator and every cell read: the walk ends after each row once, and OBR_Count equals the
// columns the row list opened.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7client/handlers/DORXHandler.h"
#include "html/matrix/UCumulativeSpecification.h"
#include "html/matrix/UOBXMatrix.h"
#include "html/matrix/UOBXMatrixIterator.h"
#include "support/FakeStorage.h"
#include "support/TestFramework.h"

using namespace halyard;

namespace {

// The fixed MSH and PID end in a carriage return, so fuzzed text appended to this starts as the
// third segment and the input's bytes go on results, not on a header.
constexpr const char* kMatrixFuzzHeader =
    "MSH|^~\\&|LAB|LABFAC|RCV|RCVFAC|20260101120000||ORU^R01|CTL1|P|2.3.1\r"
    "PID|1||P1^^^AUTH||FIRST^PATIENT\r";

void StartMatrixFuzzFramework() {
  TTestServices services;
  services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
  services.GlobalStorage = MakeRef<TFakeStorage>();
  StartTestFramework(services);
  RegisterHL7();
}

// Every failed check ends in __builtin_trap, which is no exception, so no surrounding handler can
// swallow it.
void CheckMatrix(TOBXMatrix& matrix) {
  if (matrix.OBR_Count() != matrix.OBXList().ColumnCount()) __builtin_trap();
  TRef<IMatrixIterator> iterator = MakeRef<TOBXMatrixGraphIterator>(matrix, nullptr, false);
  std::int32_t walked = 0;
  TDisplayRow* row = nullptr;
  while (iterator->NextRow(row)) {
    // Testing the count inside the loop turns a walk that never ends into a trap: with 3 rows, the
    // fourth NextRow that succeeds stops the run.
    if (++walked > matrix.LOINC_Count()) __builtin_trap();
    for (std::int32_t position = 0; position < row->ColumnCount(); ++position) {
      row->Result(position);
      row->AbnormalFlag(position);
      row->ResultAsProportionOfReferenceRange(position);
      row->JSONDateTime(position);
      fuzz::Guarded([&] { row->DateTime(position); });
    }
  }
  if (walked != matrix.LOINC_Count() || !iterator->GetEOF()) __builtin_trap();
  // The first walk left the iterator at its end, so the grouped walk needs the reset. Its group
  // sizes must add up to the row count: groups of 2, 1 and 3 for 6 rows.
  iterator->Reset();
  TDisplayRowArray rows;
  std::int32_t grouped = 0;
  while (iterator->NextLOINCGroup(rows)) grouped += static_cast<std::int32_t>(rows.size());
  if (grouped != matrix.LOINC_Count()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The comma expression runs the set-up once per process, on the first input; the fakes then
  // stay, while the matrix is new for each input.
  static bool started = (StartMatrixFuzzFramework(), true);
  (void)started;
  FuzzedDataProvider input(data, size);
  TOBXMatrix matrix;
  matrix.SetAggregationMode(static_cast<TAggregationMode>(input.ConsumeIntegralInRange(0, 2)));
  matrix.SetDateLineFormat(input.ConsumeBool() ? TDateLineFormat::dlfSingleLine
                                               : TDateLineFormat::dlfDoubleLine);
  matrix.SetAPUTSDisplay(input.ConsumeBool());
  matrix.SetDisplayOrder(input.ConsumeBool() ? TDisplayOrder::doDateAscending
                                             : TDisplayOrder::doDateDescending);
  matrix.SetUseLOINCManagerNames(input.ConsumeBool());
  const bool skipEmptyDates = input.ConsumeBool();
  TRef<ICumulativeSpecification> spec = MakeRef<TCumulativeSpecification>();
  spec->SetRenderFTStrategy(input.ConsumeBool() ? TRenderFTStrategy::ftAsST
                                                : TRenderFTStrategy::ftDefault);
  for (const char* code : {"GLU", "NA", "WBC"})
    spec->GetCumulativeCodes()->Add(TRef<IHL7CE>(MakeRef<TDefaultCE>(code, "", "LN", "", "", "")));

  // The key is raised as the argument is evaluated, so a call that throws still uses its key up.
  // Two OBRs take keys 0 and 1, then 2 and 3.
  std::int32_t key = 0;
  for (int text = 0; text < 4 && input.remaining_bytes() > 0; ++text) {
    TRef<TdmORXHandler> handler = MakeRef<TdmORXHandler>();
    // Control also comes back here after a swallowed exception, so only this flag tells a parsed
    // message from a refused one.
    bool loaded = false;
    fuzz::Guarded([&] {
      handler->ProcessMessage(kMatrixFuzzHeader + fuzz::TakeText(input, 4096));
      loaded = true;
    });
    if (!loaded) continue;
    fuzz::Guarded([&] {
      TRef<IMESSAGE_ORX> orx = handler->ORX(0, 0, 0);
      if (!orx) return;
      // At most 8 OBRs with two adds each over 4 texts bound one input to 64 adds.
      const std::int32_t count = orx->GetOBRCount() < 8 ? orx->GetOBRCount() : 8;
      for (std::int32_t obr = 0; obr < count; ++obr) {
        orx->SetOBRIndex(obr);
        // Each add has its own guard, so one that throws stops neither the filtered add nor the
        // later OBRs. Whatever it left in the matrix must still pass CheckMatrix.
        fuzz::Guarded([&] { matrix.AddResult(orx, key++, nullptr, skipEmptyDates); });
        fuzz::Guarded([&] { matrix.AddResultFilteredByCE(orx, key++, spec); });
      }
    });
    // A clear between texts lets later results land in a used matrix; after the last text, it
    // leaves the final check a cleared one.
    if (input.ConsumeBool()) matrix.Clear();
  }
  CheckMatrix(matrix);
  return 0;
}
