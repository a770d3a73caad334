// Fuzzed ER7 texts through every kind of add of one results store (results, unreviewed results,
// header-only results, national-record headers, orders, referrals, drug displays, deletions),
// then every row opened by key and by position. The program's exceptions are answers; the
// patient count, the display list, the per-patient lists and the rows always agree.
#include <cstdint>
#include <set>
#include <string>

#include "FuzzSupport.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IPIDGen.h"
#include "hl7client/handlers/ORMHandler.h"
#include "html/PageTestFramework.h"
#include "html/ResultsInboxTestSupport.h"
#include "html/lists/UORXManager.h"

using namespace halyard;

namespace {

void StartInboxFramework() {
  StartPageTestFramework();
  RegisterORMAccess();
}

// A header of the kind, or none (the fuzzed text stands alone).
std::string InboxFuzzHeader(int choice) {
  static const char* types[] = {"", "ORU^R01", "ORM^O01", "REF^I12", "ORF^R04"};
  if (choice == 0) return std::string();
  return std::string(kInboxMSHHead) + types[choice] + "|CTL|P|2.3.1\r";
}

void TrapUnlessConsistent(TORXManager& store) {
  const std::int32_t patients = store.GetCount();
  if (static_cast<std::int32_t>(store.PatientNames().size()) != patients) __builtin_trap();
  std::int32_t listed = 0;
  for (std::int32_t index = 0; index < patients; ++index)
    listed += static_cast<std::int32_t>(store.GetResults(index).size());
  if (listed != store.ResultCount()) __builtin_trap();
  TPatientList& list = store.Patients();
  std::set<std::int32_t> keys;
  for (const auto& [key, row] : list.Table().Rows()) {
    if (key < kFirstResultKey || !keys.insert(key).second) __builtin_trap();
    if (list.DisplayIndexFromPatientIdx(row.PatientIndex) < 0) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool started = (StartInboxFramework(), true);
  (void)started;
  FuzzedDataProvider input(data, size);
  TORXManager store;
  store.SetRequiresPatients(input.ConsumeBool());
  store.SetSorted(input.ConsumeBool());
  store.SetAutoReviewResults(input.ConsumeBool());
  store.SetIsServerCache(input.ConsumeBool());
  std::int64_t now = 0;
  store.SetTickSource([&now] { return now; });
  // The host's fetch brings nothing: a header-only row stays one.
  store.OnNeedResult = [](TORXManager*, const TRef<IHL7EI>&) {};

  for (int step = 0; step < 8 && input.remaining_bytes() > 0; ++step) {
    const int kind = input.ConsumeIntegralInRange<int>(0, 7);
    const std::string text =
        InboxFuzzHeader(input.ConsumeIntegralInRange<int>(0, 4)) + fuzz::TakeText(input, 2048);
    fuzz::Guarded([&] {
      switch (kind) {
        case 0:
          store.AcceptMessage(text, "ORU", false, false);
          break;
        case 1:
          store.AcceptMessage(text, "ORU", true, false);
          break;
        case 2:
          store.AcceptMessage(text, "ORM", false, false);
          break;
        case 3:
          store.AcceptMessage(text, "REF", false, false);
          break;
        case 4:
          store.AcceptHeaderMessage(text, input.ConsumeBool(), input.ConsumeBool());
          break;
        case 5:
          store.ProcessMIMS(MakeRef<TFakeMimsDisplay>(text.substr(0, 3), text, text), false);
          break;
        case 6:
          store.Delete_Result(input.ConsumeIntegral<std::int32_t>());
          break;
        default:
          now += kServerCachePurgeMs + 1;
          if (store.GetCount() > 0)
            if (TRef<IPID> pid = store.GetPIDFromPatientIndex(0)) store.FindPatientIndex(pid);
          break;
      }
    });
    TrapUnlessConsistent(store);
  }

  std::vector<std::int32_t> keys;
  for (const auto& [key, row] : store.Patients().Table().Rows())
    keys.push_back(row.IsUnreviewed() ? -key : key);
  for (std::int32_t key : keys) fuzz::Guarded([&] { store.ORXfromKey(key); });
  for (std::int32_t patient = 0; patient < store.GetCount(); ++patient)
    for (std::int32_t result = 0;
         result < static_cast<std::int32_t>(store.GetResults(patient).size()); ++result)
      fuzz::Guarded([&] { store.ORX(patient, result, true); });
  TrapUnlessConsistent(store);
  return 0;
}
