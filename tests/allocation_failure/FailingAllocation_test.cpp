// Failed allocations on the paths a program under memory pressure takes: freeing needs no
// memory, a String field whose first read fails is read again whole (alone and sharing its text
// with others), a record read from an ORU file or text, and its first load on use, with any of
// their allocations failing, loads whole or raises to its caller, and a rule over a record, with
// any of its allocations failing, ends in its answer, a failed value or an exception its caller
// handles, and leaves the record reading as it did.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "gello/GelloVM.h"
#include "gello/ebGellov2Parser.h"
#include "iso21090/isoStringField.h"
#include "json/JSONText.h"
#include "ocl/OCLText.h"
#include "ocl/ebOCLCollections.h"
#include "ocl/ebOCLNumbers.h"
#include "allocation_failure/AllocationSweep.h"
#include "support/ScopedFolder.h"
#include "support/alloc/FailingAllocations.h"
#include "vmr/VMRHL7V2.h"
#include "vmr/vmr_hl7_fixture.h"

namespace halyard::HL7_v2_VMR_V1::test {
namespace {

using namespace alloctest;

std::string Shown(const TRef<IOCLAny>& value) {
  if (!value) return "null";
  return value->unDefined() ? "undefined: " + value->GetExceptionMessage() : value->GetasString();
}

// A rule compiled once; each run gets a machine of its own, built before anything is armed.
class TRule {
 public:
  explicit TRule(const std::string& source) : FParser(CreateGelloParser()) { FParser->CompileGello(source, nullptr); }
  TRef<TGelloVM> Machine(bool fastForms) const {
    auto machine = MakeRef<TGelloVM>();
    machine->Load(FParser->GetGlobals(), fastForms);
    return machine;
  }
  std::string Answer(const TRef<IOCLAny>& context, bool fastForms) const {
    return Shown(Machine(fastForms)->Execute(context));
  }

 private:
  TRef<IGellov2Parser> FParser;
};

// How one run of a rule ended whose allocations fail as `arm` says.
std::string RunFailing(const TRef<TGelloVM>& machine, const TRef<IOCLAny>& context, void (*arm)(std::uint64_t),
                       std::uint64_t k) {
  TRef<IOCLAny> result;
  const std::string thrown =
      ThrownWhileFailing([&] { result = machine->Execute(context); }, arm, k);
  return thrown.empty() ? Shown(result) : thrown;
}

// A value a rule might leave: a million integers in a thousand sequences, and a chain of
// sequences a hundred thousand deep.
TRef<IOCLAny> WideAndDeepValue() {
  auto outer = MakeRef<TSequence_Any_>();
  for (int i = 0; i < 1000; ++i) {
    auto inner = MakeRef<TSequence_Any_>();
    for (int j = 0; j < 1000; ++j) inner->Add(TRef<IOCLAny>(MakeRef<TOCLInteger>(j).get()));
    outer->Add(TRef<IOCLAny>(static_cast<IOCLSequence*>(inner.get())));
  }
  TRef<IOCLAny> chain;
  for (int depth = 0; depth < 100000; ++depth) {
    auto link = MakeRef<TSequence_Any_>();
    if (chain) link->Add(chain);
    chain = TRef<IOCLAny>(static_cast<IOCLSequence*>(link.get()));
  }
  outer->Add(chain);
  return TRef<IOCLAny>(static_cast<IOCLSequence*>(outer.get()));
}

// Every case here arms the allocator: where no allocation can fail (under ThreadSanitizer),
// each skips, saying why.
class FailingAllocation : public VmrHL7Test {
 protected:
  void SetUp() override {
    VmrHL7Test::SetUp();
    if (!kAllocationsCanFail) GTEST_SKIP() << kWhyAllocationsCannotFail;
  }
};

// However wide or deep, a value is freed without asking for memory: with every allocation
// failing it is freed whole, and a rule's partial result is freed after the run's bad_alloc
// while memory is still short.
TEST_F(FailingAllocation, FreeingNeedsNoMemory) {
  TRef<IOCLAny> value = WideAndDeepValue();
  std::uint64_t asked = 0;
  {
    TArmed armed;
    FailFrom(1);
    value.reset();
    asked = Allocations();
  }
  EXPECT_EQ(asked, 0u);
  const TRule wide("Sequence{1 .. 20000}->collect(i | Sequence{i, i})->size()");
  CountOnly();
  const TRef<TGelloVM> counted = wide.Machine(true);
  Disarm();
  CountOnly();
  ASSERT_EQ(Shown(counted->Execute(nullptr)), "20000");
  const std::uint64_t allocations = Allocations();
  Disarm();
  for (const std::uint64_t k : {allocations / 4, allocations / 2, allocations * 3 / 4}) {
    SCOPED_TRACE("every allocation failing from " + std::to_string(k) + " of " + std::to_string(allocations));
    const TRef<TGelloVM> machine = wide.Machine(true);
    const std::string outcome = RunFailing(machine, nullptr, FailFrom, k);
    EXPECT_TRUE(outcome == "undefined: Out of memory" || outcome == "thrown: out of memory") << outcome;
    // The same machine answers again once memory is there.
    EXPECT_EQ(Shown(machine->Execute(nullptr)), "20000");
  }
}

// A String field holding its text alone makes its String on first read: when that fails for
// want of memory, whichever allocation it is, the field and every field that shares its text
// read whole afterwards.
TEST_F(FailingAllocation, AStringFieldWhoseFirstReadFailsReadsWholeAfterwards) {
  const std::string text = "Glucose [Moles/volume] in Serum or Plasma";
  const std::string other = "Creatinine [Moles/volume] in Serum";
  struct TFields {
    TIsoStringField alone, first, second, third;
  };
  auto fill = [&](TFields& fields) {
    fields.alone.SetText(other);
    TOCLTextSharing sharing;
    fields.first.SetText(text);
    fields.second.SetText(text);
    fields.third.SetText(text);
  };
  std::uint64_t firstRead = 0;
  {
    TFields fields;
    fill(fields);
    CountOnly();
    ASSERT_TRUE(fields.alone.get());
    firstRead = Allocations();
    Disarm();
  }
  Sweep("a String field's first read", firstRead, [&](void (*arm)(std::uint64_t), std::uint64_t k) {
    TFields fields;
    fill(fields);
    bool failed = true;
    for (TIsoStringField* failing : {&fields.alone, &fields.second}) {
      EXPECT_EQ(Failing([&] { failing->get(); }, arm, k), "out of memory");
      failed = failed && alloctest::Failed();
      EXPECT_TRUE(failing->HoldsTextAlone());
    }
    EXPECT_TRUE(failed);
    EXPECT_EQ(fields.alone.get()->GetasString(), other);
    EXPECT_EQ(fields.first.get()->GetasString(), text);
    EXPECT_EQ(fields.second.get()->GetasString(), text);
    EXPECT_EQ(fields.third.get()->GetasString(), text);
    return std::string("read whole afterwards");
  });
}

// A sharing table that cannot grow, or cannot make the new text's block, for want of memory keeps
// every text it held and shares them afterwards.
TEST_F(FailingAllocation, ASharingTableThatCannotGrowKeepsItsTexts) {
  // Half of the table's first places taken: the next distinct text grows it.
  struct TTable {
    TOCLTextSharing Sharing;
    std::vector<TOCLText> Kept;
    TTable() {
      for (int i = 0; i < 128; ++i) Kept.emplace_back("shared text " + std::to_string(i));
    }
  };
  auto sharesItsTexts = [](TTable& table) {
    EXPECT_EQ(table.Sharing.Count(), table.Kept.size());
    for (int i = 0; i < 128; ++i) {
      const TOCLText again("shared text " + std::to_string(i));
      EXPECT_TRUE(again.SharesBlockWith(table.Kept[static_cast<std::size_t>(i)])) << i;
    }
    const TOCLText more("one more text"), same("one more text");
    EXPECT_TRUE(more.SharesBlockWith(same));
    EXPECT_EQ(table.Sharing.Count(), table.Kept.size() + 1);
  };
  std::uint64_t allocations = 0;
  {
    TTable counted;
    allocations = AllocationsOf([] { TOCLText("one more text"); });
  }
  EXPECT_EQ(allocations, 2u) << "the table's growth and the text's block";
  Sweep("a text the sharing table cannot take", allocations,
        [&](void (*arm)(std::uint64_t), std::uint64_t k) {
          TTable table;
          EXPECT_EQ(Failing([] { TOCLText("one more text"); }, arm, k), "out of memory");
          sharesItsTexts(table);
          return std::string("kept every text");
        });
}

// A small order of results read from an ORU: values with units, a text, a code, a point in time,
// codes with and without display names, one name shared by two results; each result dated by
// its own OBX-14 (the order's section is PHY).
std::string OrderResults() {
  const char* const lines[] = {
      "MSH|^~\\&|LAB|LABFAC|GP|GPFAC|20250301101500||ORU^R01|F1|P|2.3.1",
      "PID|1||PT2002^^^HALYARD^MR||Other^Olive^^^^^L||19700101|F",
      "OBR|1||F1^LAB|PANEL^Glucose panel^L|||20250301080000|||||||||||||||||PHY",
      "OBX|1|NM|C3^Glucose serum^L||6.1|mmol/L|||||F|||20250301081500",
      "OBX|2|NM|C4^Glucose fasting^L||90.5|mm[Hg]|||||F|||20250301081000",
      "OBX|3|NM|C3^Glucose serum^L||12|kg|||||F|||20250301082000",
      "OBX|4|ST|C6^Note^L||a note on the panel||||||F|||20250301084000",
      "OBX|5|CE|C7^Interpretation^L||N^Normal^HL70078||||||F|||20250301084500",
      "OBX|6|TS|C8^Collected^L||20250301075500||||||F|||20250301085000",
  };
  std::string er7;
  for (const char* line : lines) er7 += std::string(line) + "\r";
  return er7;
}

// What a record reads as: all of it, every value with its null flavor, as JSON.
std::string Reading(const TRef<ISinglePatient>& record) {
  TRef<IOCLAny> any = Supports<IOCLAny>(record);
  return MakeRef<TJSONText>(TRef<IJSONValue>(any->GetasJSON().get()))->GetcompactText();
}

// Where a record's reading leaves the untouched one's, with a little of each around it; "" when
// they read alike.
std::string Differs(const std::string& reading, const std::string& untouched) {
  if (reading == untouched) return "";
  std::size_t at = 0;
  while (at < reading.size() && at < untouched.size() && reading[at] == untouched[at]) ++at;
  const std::size_t from = at < 120 ? 0 : at - 120;
  return "reads \"" + reading.substr(from, 240) + "\" where the untouched record reads \"" +
         untouched.substr(from, 240) + "\"";
}

// A record read from an ORU file, made from its text, and loaded from that text on its first
// use, with any of the allocations of each failing, or every one from it on: each ends whole or
// raises to its caller. A record that comes back reads as one nothing failed on, and so does one
// read afresh afterwards. A first load that raises is not run again, and what it had set is never
// read as a record: every later read and every later rule raises the first failure.
TEST_F(FailingAllocation, ARecordReadWithAnyAllocationFailingLoadsWholeOrRaises) {
  OCLRegistry().BuildDependencies();
  OCLRegistry().BuildHashes();
  const TRule rule("imports HL7_v2_VMR_V1\ncontext SinglePatient\n"
                   "observations->first().components->collect(o | o.observationCode.code)");
  const std::string text = OrderResults();
  const ScopedFolder folder("failing-read");
  const std::string path = folder.Write("record.oru", text);
  const std::string untouched = Reading(TVMRV2_HL7v2ToVMR::ConvertHL7File(path));
  ASSERT_EQ(Reading(TVMRV2_HL7v2ToVMR::ConvertHL7Batch(text)), untouched);
  ASSERT_NE(untouched.find("a note on the panel"), std::string::npos) << untouched;
  ASSERT_EQ(untouched.find("INV"), std::string::npos) << untouched;
  ASSERT_EQ(untouched.find("VMR error"), std::string::npos) << untouched;

  // Each road: what runs armed, made fresh for each k by `prepare`, and what a caller reads after.
  struct TRoad {
    const char* name;
    std::function<void(TRef<ISinglePatient>&)> prepare;
    std::function<void(TRef<ISinglePatient>&)> step;
  };
  const TRoad roads[] = {
      {"read from a file", [](TRef<ISinglePatient>&) {},
       [&](TRef<ISinglePatient>& record) { record = TVMRV2_HL7v2ToVMR::ConvertHL7File(path); }},
      {"made from text", [](TRef<ISinglePatient>&) {},
       [&](TRef<ISinglePatient>& record) { record = TVMRV2_HL7v2ToVMR::ConvertHL7Batch(text); }},
      {"its first load",
       [&](TRef<ISinglePatient>& record) { record = TVMRV2_HL7v2ToVMR::ConvertHL7Batch(text); },
       [](TRef<ISinglePatient>& record) { record->Getobservations(); }},
  };
  for (const TRoad& road : roads) {
    TRef<ISinglePatient> counted;
    road.prepare(counted);
    const std::uint64_t allocations = AllocationsOf([&] { road.step(counted); });
    counted.reset();
    Sweep(std::string("a record ") + road.name, allocations,
          [&](void (*arm)(std::uint64_t), std::uint64_t k) {
            TRef<ISinglePatient> record;
            road.prepare(record);
            const std::string thrown = ThrownWhileFailing([&] { road.step(record); }, arm, k);
            std::string outcome = thrown.empty() ? "whole" : thrown;
            if (thrown.empty()) {
              EXPECT_EQ(Differs(Reading(record), untouched), "");
            } else if (record) {
              // Only the first load leaves a record behind a raise: it is not loaded again, and
              // neither a read nor a rule takes what it had set for the record.
              EXPECT_EQ(Thrown([&] { Reading(record); }), thrown);
              for (const bool fastForms : {false, true}) {
                const TRef<TGelloVM> machine = rule.Machine(fastForms);
                TRef<IOCLAny> answer;
                const std::string ruleThrown =
                    Thrown([&] { answer = machine->Execute(Supports<IOCLAny>(record)); });
                // The machine makes a failed value of a failure it meets: the first one.
                const std::string failed =
                    thrown == "thrown: out of memory" ? "Out of memory" : thrown.substr(8);
                const std::string ruleOutcome = ruleThrown.empty() ? Shown(answer) : ruleThrown;
                EXPECT_TRUE(ruleOutcome == thrown || ruleOutcome == "undefined: " + failed)
                    << ruleOutcome;
              }
              outcome += ", every later read raises it";
            }
            EXPECT_EQ(Differs(Reading(TVMRV2_HL7v2ToVMR::ConvertHL7File(path)), untouched), "");
            EXPECT_EQ(Differs(Reading(TVMRV2_HL7v2ToVMR::ConvertHL7Batch(text)), untouched), "");
            return outcome;
          });
    if (HasFailure()) return;
  }
}

constexpr const char* kRuleHead =
    "imports HL7_v2_VMR_V1\ncontext SinglePatient\n"
    "let obs : Sequence(Observation) = observations->first().components\n";

// Any one allocation of a rule's run over a record fresh from an ORU fails, or every one from
// it on, with the machine's fast forms and without: the run ends in its answer, a failed value or
// an exception its caller handles, and afterwards the rule answers as before and the record reads
// as a record nothing failed on. The k tried are Tried's.
TEST_F(FailingAllocation, ARuleOverARecordWithAnyAllocationFailing) {
  OCLRegistry().BuildDependencies();
  OCLRegistry().BuildHashes();
  // Values chosen and read through the record's links, and time reckoned from its stamps (a
  // stamp less another, a stamp moved by a duration either way).
  const struct {
    const char* name;
    TRule rule;
  } rules[] = {
      {"the high results",
       TRule(std::string(kRuleHead) +
             "obs->select(o | o.value.oclIsKindOf(PQ) and o.value.oclAsType(PQ).value > 10)"
             "->collect(o | Sequence{o.observationCode.displayName.value,"
             " o.value.oclAsType(PQ).unit, o.parent.observationCode.code})")},
      {"the results' times",
       TRule(std::string(kRuleHead) +
             "obs->collect(o | Sequence{o.dateTime - o.parent.dateTime,"
             " o.dateTime + Factory.PQ(1, 'h'), o.dateTime - Factory.PQ(30, 'min')})")},
  };
  // What the record reads as: every text a rule reaches, through the fields made on read.
  const TRule reading(std::string(kRuleHead) +
                      "obs->collect(o | Sequence{o.observationCode.code, o.observationCode.displayName.value,"
                      " o.dateTime.value, o.parent.observationCode.displayName.value})");
  // A record loads on first use, and a load that fails is not run again (its own sweep is the
  // record's above): the rule's record is loaded before anything fails, its fields made on read
  // still untouched; each result's parent is its order.
  auto freshRecord = [] {
    TRef<ISinglePatient> record = TVMRV2_HL7v2ToVMR::ConvertHL7Batch(OrderResults());
    TRef<IObservation> order = record->Getobservations()->GetItemsTyped(0);
    TRef<ISequence_Observation_> results = order->Getcomponents();
    for (std::int32_t r = 0; r < results->GetCount(); ++r)
      results->GetItemsTyped(r)->Setparent(order);
    return Supports<IOCLAny>(record);
  };
  for (const auto& each : rules) {
    const TRule& rule = each.rule;
    for (const bool fastForms : {false, true}) {
      const std::string road = std::string("a rule's run, ") + each.name +
                               (fastForms ? ", fast forms" : ", no fast forms");
      const std::string answer = rule.Answer(freshRecord(), fastForms);
      const std::string record = reading.Answer(freshRecord(), fastForms);
      ASSERT_EQ(answer.find("undefined"), std::string::npos) << road << ": " << answer;
      const TRef<IOCLAny> counted = freshRecord();
      const TRef<TGelloVM> counting = rule.Machine(fastForms);
      const std::uint64_t allocations = AllocationsOf([&] { counting->Execute(counted); });
      Sweep(road, allocations, [&](void (*arm)(std::uint64_t), std::uint64_t k) {
        const TRef<IOCLAny> context = freshRecord();
        const TRef<TGelloVM> machine = rule.Machine(fastForms);
        const std::string outcome = RunFailing(machine, context, arm, k);
        const bool handled = outcome == answer || outcome.rfind("undefined: ", 0) == 0 ||
                             outcome.rfind("thrown: ", 0) == 0;
        EXPECT_TRUE(handled) << outcome;
        EXPECT_EQ(rule.Answer(context, fastForms), answer);
        EXPECT_EQ(reading.Answer(context, fastForms), record);
        return outcome == answer ? "the answer" : outcome;
      });
      if (HasFailure()) return;
    }
  }
}

// A debug run whose run fails while memory stays short: the debugger's hook arms the machine's
// thread as the run begins, and memory stays short through the end of the run and its finish.
// The debugger is told the finish; once memory is back the next run finishes with its value.
TEST_F(FailingAllocation, TheDebuggerIsToldOfARunThatFailsWhileMemoryStaysShort) {
  const TRule rule("Sequence{1 .. 30}->collect(i | Sequence{i, i})->size()");
  void (*const notArmed)(std::uint64_t) = [](std::uint64_t) {};
  void (*arm)(std::uint64_t) = notArmed;
  std::uint64_t armedK = 0;
  std::atomic<std::uint64_t> allocations{0};
  std::atomic<bool> failed{false};
  TRef<TGelloVM> machine;
  // Over once the debugger has been told the finish and the run's thread has ended; a machine
  // of its own for each run.
  auto debugRun = [&](void (*how)(std::uint64_t), std::uint64_t k) {
    arm = how;
    armedK = k;
    machine = rule.Machine(false);
    machine->SetDebugWait(std::chrono::seconds(2));
    // At the finish of an armed run what it met is kept, asking for no memory.
    machine->SetDebugHook([&](TGelloVMDebugEventType event) {
      if (event == gello_debug_begin) {
        arm(armedK);
      } else if (event == gello_debug_finish && arm != notArmed) {
        allocations = Allocations();
        failed = Failed();
      }
    });
    machine->StartDebug(nullptr, nullptr);
    if (machine->DebugContinue(false) == gello_debug_begin &&
        machine->DebugContinue(false) == gello_debug_finish)
      return std::string("told its finish");
    // A debugger never told waits for good to stop its machine: it is left as it is.
    (void)machine.release();
    return std::string("never told its finish");
  };
  // The first run also makes what every machine shares: the second is counted.
  for (int run = 0; run < 2; ++run)
    ASSERT_EQ(debugRun([](std::uint64_t) { CountOnly(); }, 0), "told its finish");
  ASSERT_EQ(Shown(machine->GetLastResult()), "30");
  TRoad road;
  road.Name = "a debug run";
  road.Allocations = allocations;
  std::string ended;
  road.Job = [&](std::uint64_t k) { return ended = debugRun(FailFrom, k); };
  road.After = [&]() -> std::string {
    if (ended != "told its finish") return "the debugger was " + ended;
    if (machine->DebugContinue(false) != gello_debug_finish) return "the run's thread is still there";
    const std::string next = debugRun(notArmed, 0);
    if (next != "told its finish" || Shown(machine->GetLastResult()) != "30")
      return "the next run was " + next + " with " + Shown(machine->GetLastResult());
    return "";
  };
  road.Failed = [&] { return failed.load(); };
  Sweep(road);
}

}  // namespace
}  // namespace halyard::HL7_v2_VMR_V1::test
