// Reads of the patient through IPID on a parsed typical result message, each beside the raw read
// of the same place through the message's cursor: the family name (PID-5.1), the date of birth
// (PID-7.1) and the first identifier of PID-3 (its ID number, PID-3.1).
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "HL7BenchMessages.h"
#include "hl7/HL7Decoder.h"
#include "hl7/HL7MessageObjects.h"
#include "hl7/RegisterHL7.h"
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

void BM_ReferenceCursorReadFamilyName(benchmark::State& state) {
  TPatient patient;
  for (auto _ : state) benchmark::DoNotOptimize(CursorRead(*patient.Message, 5, 1));
}
BENCHMARK(BM_ReferenceCursorReadFamilyName);

void BM_PIDFamilyName(benchmark::State& state) {
  TPatient patient;
  for (auto _ : state) {
    benchmark::DoNotOptimize(patient.PID->GetPatient_Name(0)->GetFamilyName());
  }
}
BENCHMARK(BM_PIDFamilyName);

void BM_ReferenceCursorReadDateOfBirth(benchmark::State& state) {
  TPatient patient;
  for (auto _ : state) benchmark::DoNotOptimize(CursorRead(*patient.Message, 7, 1));
}
BENCHMARK(BM_ReferenceCursorReadDateOfBirth);

void BM_PIDDateOfBirth(benchmark::State& state) {
  TPatient patient;
  for (auto _ : state) benchmark::DoNotOptimize(patient.PID->GetDate_Of_Birth());
}
BENCHMARK(BM_PIDDateOfBirth);

void BM_ReferenceCursorReadFirstIdentifier(benchmark::State& state) {
  TPatient patient;
  for (auto _ : state) benchmark::DoNotOptimize(CursorRead(*patient.Message, 3, 1));
}
BENCHMARK(BM_ReferenceCursorReadFirstIdentifier);

void BM_PIDFirstIdentifier(benchmark::State& state) {
  TPatient patient;
  for (auto _ : state) {
    benchmark::DoNotOptimize(patient.PID->GetInternal_ID(0)->GetIDNumber());
  }
}
BENCHMARK(BM_PIDFirstIdentifier);

}  // namespace
}  // namespace halyard
