// Typed reads through the object model beside the same places read through the message's cursor,
// on a parsed typical result message: the given name of PID-5 through a generated person-name
// object over the PID segment object, and the namespace of the assigning authority of PID-3
// (sub-component 1 of component 4) through a generated identifier and its designator child.
#include <benchmark/benchmark.h>

#include <string>

#include "hl7/er7/HL7Decoder.h"
#include "hl7/model/HL7MessageObjects.h"
#include "hl7/types/HL7PersonNames.h"
#include "hl7/THL7CXGen.h"

namespace halyard {
namespace {

constexpr const char* kTypicalORU =
    "MSH|^~\\&|PATHLAB^1.2.36.1.2001.1005.11^ISO|PATHLAB|HALYARD|CLINIC|20240601120000+1000||"
    "ORU^R01^ORU_R01|0123456789|P|2.3.1|||||AUS|UNICODE UTF-8\r"
    "PID|1||4123456789^^^AUSHIC^MC~12345678^^^PATHLAB^MR||CITIZEN^JANE^MARY^^MS||19800101|F|||"
    "1 TEST STREET^^SYDNEY^NSW^2000^AUS||^PRN^PH^^^02^99990000\r"
    "PV1|1|O|||||0471234A^DOCTOR^JOHN^^^DR^^^AUSHICPR\r"
    "ORC|RE|123456^HALYARD|87654321^PATHLAB||CM\r"
    "OBR|1|123456^HALYARD|87654321^PATHLAB|26604007^Full blood count^SCT|||20240601080000+1000\r"
    "OBX|1|NM|718-7^Haemoglobin^LN||135|g/L|115-165||||F|||20240601080000+1000\r"
    "OBX|2|NM|6690-2^White cells^LN||6.1|x10*9/L|4.0-11.0||||F|||20240601080000+1000\r"
    "NTE|1||Comment\r";

struct TParsed {
  TParsed()
      : Message([] {
          auto message = MakeRef<THL7_Message>();
          message->SetHL7MessageString(kTypicalORU);
          return message;
        }()),
        Segment(CreateHL7Segment("THL7PID", TRef<IHL7Message>(Message))) {
    Segment->SetSegmentIndex(1);
  }
  TRef<THL7_Message> Message;
  TRef<THL7MessageSegment> Segment;
};

std::string CursorRead(THL7_Message& message, std::int32_t field, std::int32_t component,
                       std::int32_t subComponent) {
  message.ClearFieldPosition();
  message.SetHL7SegmentIndex(1);
  message.SetHL7Field(field);
  message.SetHL7RepeatNo(1);
  message.SetHL7Component(component);
  message.SetHL7SubComponent(subComponent);
  return message.GetHL7FieldText();
}

void BM_ReferenceCursorReadGivenName(benchmark::State& state) {
  TParsed parsed;
  for (auto _ : state) benchmark::DoNotOptimize(CursorRead(*parsed.Message, 5, 2, 0));
}
BENCHMARK(BM_ReferenceCursorReadGivenName);

void BM_TypedReadGivenName(benchmark::State& state) {
  TParsed parsed;
  THL7XPN name(parsed.Segment.get());
  name.SetFieldNumber(5);
  for (auto _ : state) benchmark::DoNotOptimize(name.GetGivenName());
}
BENCHMARK(BM_TypedReadGivenName);

void BM_ReferenceCursorReadAuthority(benchmark::State& state) {
  TParsed parsed;
  for (auto _ : state) benchmark::DoNotOptimize(CursorRead(*parsed.Message, 3, 4, 1));
}
BENCHMARK(BM_ReferenceCursorReadAuthority);

void BM_TypedReadAuthority(benchmark::State& state) {
  TParsed parsed;
  THL7CX identifier(parsed.Segment.get());
  identifier.SetFieldNumber(3);
  for (auto _ : state) {
    benchmark::DoNotOptimize(identifier.GetAssigningAuthority()->GetNameSpaceID());
  }
}
BENCHMARK(BM_TypedReadAuthority);

}  // namespace
}  // namespace halyard
