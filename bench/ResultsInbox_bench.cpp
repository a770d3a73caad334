// The results inbox's speed: 10,000 received items (results, orders and referrals of 2,000
// patients) accepted into one store, beside parsing the same texts into their handlers alone;
// and the patient list sorted again and listed with every patient's results, beside sorting the
// same key texts and copying the same row texts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/StrCase.h"
#include "hl7/IOBXGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/structures/HL7MessageAnalysisORMAccess.h"
#include "hl7client/handlers/DORXHandler.h"
#include "hl7client/handlers/DREFHandler.h"
#include "hl7client/handlers/ORMHandler.h"
#include "html/PageTestFramework.h"
#include "html/ResultsInboxTestSupport.h"
#include "html/lists/UORXManager.h"

namespace halyard {
namespace {

constexpr int kInboxBenchItems = 10000;
constexpr int kInboxBenchPatients = 2000;

struct TInboxBenchItem {
  std::string Text;
  const char* Type;
};

std::string InboxBenchDate(int item) {
  return "2026" + std::string(item % 12 < 9 ? "0" : "") + std::to_string(1 + item % 12) +
         (item % 28 < 9 ? "0" : "") + std::to_string(1 + item % 28);
}

// Item `item`: three in five results of two order groups, one an order, one a referral.
TInboxBenchItem InboxBenchItem(int item) {
  const int patient = item % kInboxBenchPatients;
  const std::string pid = InboxPID("FAMILY" + std::to_string(patient), "GIVEN",
                                   "19" + std::to_string(40 + patient % 60) + "0101");
  const std::string id = std::to_string(item);
  switch (item % 5) {
    case 3:
      return {InboxORM(pid, InboxORC("P" + id + "^CLINIC", "G" + id + "^CLINIC", "",
                                     InboxBenchDate(item)) +
                                "OBR|1|||FBC^Blood count^L\r"),
              "ORM"};
    case 4:
      return {InboxREF(pid, "SPEC^Specialist^L", "R" + id + "^CLINIC", InboxBenchDate(item)),
              "REF"};
    default:
      return {InboxORU(pid + InboxOBR("F" + id + "^LAB", "GLU^Glucose^L", InboxBenchDate(item), 4) +
                       InboxOBR("H" + id + "^LAB", "FBC^Blood count^L", InboxBenchDate(item), 8)),
              "ORU"};
  }
}

const std::vector<TInboxBenchItem>& InboxBenchItems() {
  static const std::vector<TInboxBenchItem> items = [] {
    StartPageTestFramework();
    RegisterORMAccess();
    std::vector<TInboxBenchItem> made;
    for (int item = 0; item < kInboxBenchItems; ++item) made.push_back(InboxBenchItem(item));
    return made;
  }();
  return items;
}

void BM_ResultsInbox_Accept10000(benchmark::State& state) {
  const std::vector<TInboxBenchItem>& items = InboxBenchItems();
  for (auto _ : state) {
    TORXManager store;
    store.BeginUpdate();
    for (const TInboxBenchItem& item : items)
      store.AcceptMessage(item.Text, item.Type, false, false);
    store.EndUpdate();
    if (store.GetCount() != kInboxBenchPatients) state.SkipWithError("patients lost");
    benchmark::DoNotOptimize(store.ResultCount());
  }
}
BENCHMARK(BM_ResultsInbox_Accept10000)->Unit(benchmark::kMillisecond);

// Reference: the same texts parsed into the same handlers, nothing filed.
void BM_ResultsInbox_Accept10000_ReferenceParse(benchmark::State& state) {
  const std::vector<TInboxBenchItem>& items = InboxBenchItems();
  for (auto _ : state) {
    std::vector<TRef<IInterface>> handlers;
    handlers.reserve(items.size());
    for (const TInboxBenchItem& item : items) {
      if (item.Type == std::string("ORM")) {
        handlers.push_back(CreateORMAccess(item.Text));
      } else if (item.Type == std::string("REF")) {
        handlers.push_back(CreateREFAccess(item.Text));
      } else {
        TRef<TdmORXHandler> handler = MakeRef<TdmORXHandler>();
        handler->ProcessMessage(item.Text);
        handlers.push_back(handler);
      }
    }
    benchmark::DoNotOptimize(handlers.data());
  }
}
BENCHMARK(BM_ResultsInbox_Accept10000_ReferenceParse)->Unit(benchmark::kMillisecond);

TORXManager& InboxBenchStore() {
  static TORXManager* store = [] {
    auto* made = new TORXManager;
    for (const TInboxBenchItem& item : InboxBenchItems())
      made->AcceptMessage(item.Text, item.Type, false, false);
    return made;
  }();
  return *store;
}

void BM_ResultsInbox_SortedListing(benchmark::State& state) {
  TORXManager& store = InboxBenchStore();
  for (auto _ : state) {
    store.SetSorted(false);
    store.SetSorted(true);
    std::size_t lines = 0;
    const std::vector<std::string> names = store.PatientNames();
    for (std::int32_t patient = 0; patient < static_cast<std::int32_t>(names.size()); ++patient)
      lines += store.GetResults(patient).size();
    if (lines != static_cast<std::size_t>(store.ResultCount())) state.SkipWithError("rows lost");
    benchmark::DoNotOptimize(lines);
  }
}
BENCHMARK(BM_ResultsInbox_SortedListing)->Unit(benchmark::kMillisecond);

// Reference: the same key texts sorted without regard to case, the same row texts copied.
void BM_ResultsInbox_SortedListing_ReferenceSortAndCopy(benchmark::State& state) {
  TORXManager& store = InboxBenchStore();
  std::vector<std::string> keys;
  for (std::int32_t patient = 0; patient < store.GetCount(); ++patient)
    keys.push_back(store.Patients().KeyText(patient));
  std::vector<std::string> texts;
  for (const auto& [key, row] : store.Patients().Table().Rows()) texts.push_back(row.Text);
  for (auto _ : state) {
    std::vector<std::string> sorted = keys;
    std::reverse(sorted.begin(), sorted.end());
    std::sort(sorted.begin(), sorted.end(),
              [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
    std::vector<std::string> copied = texts;
    benchmark::DoNotOptimize(sorted.data());
    benchmark::DoNotOptimize(copied.data());
  }
}
BENCHMARK(BM_ResultsInbox_SortedListing_ReferenceSortAndCopy)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halyard
