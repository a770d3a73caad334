// Typed reads of a staff record (STF) and a directory listing (ZDL), each beside the raw read of
// the same place through the message's cursor: a text field, a component of a composite, a
// component of a later repeat, and the staff member as an XCN.
#include <benchmark/benchmark.h>

#include <string>

#include "hl7/er7/HL7Decoder.h"
#include "hl7/segments/HL7STFMessageObjects.h"
#include "hl7/RegisterHL7.h"
#include "hl7/THL7ZDLGen.h"

namespace halyard {
namespace {

const char* kRecords =
    "MSH|^~\\&|BENCH|FAC|||20240101||MFN^M02|1|P|2.3.1\r"
    "STF|K^Key|0349731H^^^OTHER~2426621B^^^AUSHICPR^^^20200101|SMITH^JOHN^Q^^DR^^L|T1~T2|M|"
    "19700101|A|D1^Dept|S1|^WPN^PH^^^02^99990000|1 TEST ST^^SYDNEY^NSW^2000|20200101^H&Hosp||B1|"
    "a@x.org|E|M|General practitioner\r"
    "ZDL|Practice|PRAC^1.2.3^ISO|PKI|key1|7|AB:CD|1|2|KEY|P1^Smith~P2^Jones|EMAIL^Mail|a@x.org|"
    "c1^L^One^h1^/a^1^1~c2^L^Two^h2^/b^2^2~c3^L^Three^h3^/c^3^3|m@x.org^pk^Y^N^S/MIME|||||||||||"
    "|||||||||||||||||||||||||||Arial\r";

struct TRecords {
  TRecords() : Message(MakeRef<THL7_Message>()) {
    Message->SetHL7MessageString(kRecords);
    RegisterHL7();
    TRef<THL7MessageSegment> stf = CreateHL7Segment("THL7STF", TRef<IHL7Message>(Message));
    stf->SetSegmentIndex(1);
    STF = Supports<ISTF>(stf);
    TRef<THL7MessageSegment> zdl = CreateHL7Segment("THL7ZDL", TRef<IHL7Message>(Message));
    zdl->SetSegmentIndex(2);
    ZDL = Supports<IZDL>(zdl);
  }
  TRef<THL7_Message> Message;
  TRef<ISTF> STF;
  TRef<IZDL> ZDL;
};

std::string CursorRead(THL7_Message& message, std::int32_t segment, std::int32_t field,
                       std::int32_t repeat, std::int32_t component) {
  message.ClearFieldPosition();
  message.SetHL7SegmentIndex(segment);
  message.SetHL7Field(field);
  message.SetHL7RepeatNo(repeat);
  message.SetHL7Component(component);
  message.SetHL7SubComponent(0);
  return message.GetHL7FieldText();
}

// The raw read of (segment, field, repeat, component).
void BM_ReferenceCursorRead(benchmark::State& state, std::int32_t segment, std::int32_t field,
                            std::int32_t repeat, std::int32_t component) {
  TRecords records;
  for (auto _ : state)
    benchmark::DoNotOptimize(CursorRead(*records.Message, segment, field, repeat, component));
}
BENCHMARK_CAPTURE(BM_ReferenceCursorRead, STF_Job_Title, 1, 18, 1, 0);
BENCHMARK_CAPTURE(BM_ReferenceCursorRead, STF_Family_Name, 1, 3, 1, 1);
BENCHMARK_CAPTURE(BM_ReferenceCursorRead, STF_Second_ID, 1, 2, 2, 1);
BENCHMARK_CAPTURE(BM_ReferenceCursorRead, ZDL_Practice_name, 2, 1, 1, 0);
BENCHMARK_CAPTURE(BM_ReferenceCursorRead, ZDL_Practice_ID, 2, 2, 1, 1);
BENCHMARK_CAPTURE(BM_ReferenceCursorRead, ZDL_Third_Host, 2, 13, 3, 4);
BENCHMARK_CAPTURE(BM_ReferenceCursorRead, ZDL_Field_52, 2, 52, 1, 0);

void BM_STFRead(benchmark::State& state, std::string (*read)(ISTF& stf)) {
  TRecords records;
  for (auto _ : state) benchmark::DoNotOptimize(read(*records.STF));
}
BENCHMARK_CAPTURE(BM_STFRead, Job_Title, +[](ISTF& stf) { return stf.GetJob_Title(); });
BENCHMARK_CAPTURE(BM_STFRead, Family_Name,
                  +[](ISTF& stf) { return stf.GetStaff_Name()->GetFamilyName(); });
BENCHMARK_CAPTURE(BM_STFRead, Second_ID,
                  +[](ISTF& stf) { return stf.getStaff_ID_Code(1)->GetIDNumber(); });
BENCHMARK_CAPTURE(BM_STFRead, GetAsXCN,
                  +[](ISTF& stf) { return stf.GetAsXCN()->GetIDNumber(); });

void BM_ZDLRead(benchmark::State& state, std::string (*read)(IZDL& zdl)) {
  TRecords records;
  for (auto _ : state) benchmark::DoNotOptimize(read(*records.ZDL));
}
BENCHMARK_CAPTURE(BM_ZDLRead, Practice_name, +[](IZDL& zdl) { return zdl.GetPractice_name(); });
BENCHMARK_CAPTURE(BM_ZDLRead, Practice_ID,
                  +[](IZDL& zdl) { return zdl.GetPractice_ID()->GetNameSpaceID(); });
BENCHMARK_CAPTURE(BM_ZDLRead, Third_Host,
                  +[](IZDL& zdl) { return zdl.GetServer_Config(2)->GetHost(); });
BENCHMARK_CAPTURE(BM_ZDLRead, Field_52,
                  +[](IZDL& zdl) { return zdl.GetPreferredProportionalFontOrder(); });

}  // namespace
}  // namespace halyard
