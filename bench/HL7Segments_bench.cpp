// Reads of the patient through IPID on a parsed typical result message, each beside the raw read
// of the same place through the message's cursor: the family name (PID-5.1), the date of birth
// (PID-7.1) and the first identifier of PID-3 (its ID number, PID-3.1); and a loop of OBX getters
// over every observation of a long result beside the cursor reads of the same places.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "HL7BenchMessages.h"
#include "hl7/er7/HL7Decoder.h"
#include "hl7/model/HL7MessageObjects.h"
#include "hl7/RegisterHL7.h"
#include "hl7/THL7OBXGen.h"
#include "hl7/THL7PIDGen.h"

namespace halyard {
namespace {

struct TPatient {
  TPatient()
      : Message([] {
          std::mt19937 random(7);
          auto message = MakeRef<THL7_Message>();
          message->SetHL7MessageString(TypicalORU(random, 4));
          return message;
        }()) {
    RegisterHL7();
    TRef<THL7MessageSegment> segment = CreateHL7Segment("THL7PID", TRef<IHL7Message>(Message));
    segment->SetSegmentIndex(1);
    PID = Supports<IPID>(segment);
  }
  TRef<THL7_Message> Message;
  TRef<IPID> PID;
};

std::string CursorRead(THL7_Message& message, std::int32_t field, std::int32_t component) {
  message.ClearFieldPosition();
  message.SetHL7SegmentIndex(1);
  message.SetHL7Field(field);
  message.SetHL7RepeatNo(1);
  message.SetHL7Component(component);
  message.SetHL7SubComponent(0);
  return message.GetHL7FieldText();
}

// The raw read of (field, component) on repeat 1 of the PID.
void BM_ReferenceCursorRead(benchmark::State& state, std::int32_t field, std::int32_t component) {
  TPatient patient;
  for (auto _ : state) benchmark::DoNotOptimize(CursorRead(*patient.Message, field, component));
}
BENCHMARK_CAPTURE(BM_ReferenceCursorRead, FamilyName, 5, 1);
BENCHMARK_CAPTURE(BM_ReferenceCursorRead, DateOfBirth, 7, 1);
BENCHMARK_CAPTURE(BM_ReferenceCursorRead, FirstIdentifier, 3, 1);

void BM_PIDRead(benchmark::State& state, std::string (*read)(IPID& pid)) {
  TPatient patient;
  for (auto _ : state) benchmark::DoNotOptimize(read(*patient.PID));
}
BENCHMARK_CAPTURE(BM_PIDRead, FamilyName,
                  +[](IPID& pid) { return pid.GetPatient_Name(0)->GetFamilyName(); });
BENCHMARK_CAPTURE(BM_PIDRead, DateOfBirth, +[](IPID& pid) { return pid.GetDate_Of_Birth(); });
BENCHMARK_CAPTURE(BM_PIDRead, FirstIdentifier,
                  +[](IPID& pid) { return pid.GetInternal_ID(0)->GetIDNumber(); });

// Every OBX of a typical result of 500 observations read through one IOBX segment object moved
// from segment to segment (set ID, value type, the observation's code and units, the reference
// range and the status: six getters), beside the same places read through the message's cursor.
struct TResults {
  TResults()
      : Message([] {
          std::mt19937 random(7);
          auto message = MakeRef<THL7_Message>();
          message->SetHL7MessageString(TypicalORU(random, 500));
          return message;
        }()) {
    RegisterHL7();
    Segment = CreateHL7Segment("THL7OBX", TRef<IHL7Message>(Message));
    OBX = Supports<IOBX>(Segment);
    for (int index = 0; index < Message->GetSegmentCount(); ++index)
      if (Message->GetSegmentName(index) == "OBX") Indexes.push_back(index);
  }
  TRef<THL7_Message> Message;
  TRef<THL7MessageSegment> Segment;
  TRef<IOBX> OBX;
  std::vector<std::int32_t> Indexes;
};

void BM_ReferenceCursorReadOBX(benchmark::State& state) {
  TResults results;
  THL7_Message& message = *results.Message;
  std::size_t bytes = 0;
  auto read = [&](std::int32_t segment, std::int32_t field, std::int32_t component) {
    message.ClearFieldPosition();
    message.SetHL7SegmentIndex(segment);
    message.SetHL7Field(field);
    message.SetHL7Component(component);
    bytes += message.GetHL7FieldText().size();
  };
  for (auto _ : state)
    for (std::int32_t index : results.Indexes) {
      read(index, 1, 0);
      read(index, 2, 0);
      read(index, 3, 1);
      read(index, 6, 1);
      read(index, 7, 0);
      read(index, 11, 0);
    }
  benchmark::DoNotOptimize(bytes);
  state.counters["getters/s"] = benchmark::Counter(
      static_cast<double>(state.iterations() * results.Indexes.size() * 6),
      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReferenceCursorReadOBX);

void BM_OBXGetterLoop(benchmark::State& state) {
  TResults results;
  IOBX& obx = *results.OBX;
  std::size_t bytes = 0;
  for (auto _ : state)
    for (std::int32_t index : results.Indexes) {
      results.Segment->SetSegmentIndex(index);
      bytes += obx.GetSet_ID().size() + obx.GetValue_Type().size() +
               obx.GetObservation_Identifier()->GetIdentifier().size() +
               obx.GetUnits()->GetIdentifier().size() + obx.GetReferences_Range().size() +
               obx.GetObserv_Results_Status().size();
    }
  benchmark::DoNotOptimize(bytes);
  state.counters["getters/s"] = benchmark::Counter(
      static_cast<double>(state.iterations() * results.Indexes.size() * 6),
      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OBXGetterLoop);

}  // namespace
}  // namespace halyard
