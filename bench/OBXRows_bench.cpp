// The result table's rows: a result of 2,000 OBX of mixed value types (numbers, strings, coded
// values, date ranges, persons, waveforms, formatted text, encapsulated images and PDF documents)
// rendered row by row through the renderer choice into one table and written out, and the same
// result as a whole observation section (display kinds built and chosen, headings, groups,
// comments); a clinical-history record of 500 members through the section. Each beside a plain
// walk that reads each observation's value text and appends it to a buffer.
#include <benchmark/benchmark.h>

#include <string>

#include "ResultPageBenchFramework.h"
#include "XML/XMLLite.h"
#include "core/StringList.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBXGen.h"
#include "hl7client/handlers/DORXHandler.h"
#include "html/obx/ebhtmlOBXSection.h"
#include "html/obx/ebhtmlOBXValues.h"
#include "html/style/UDisplaySegmentTypes.h"

namespace halyard {
namespace {

constexpr int kRowsBenchOBX = 2000;

// Observation `index` of the mixed result; a waveform takes three OBX.
std::string RowsBenchOBX(int& index) {
  const std::string setID = std::to_string(index + 1);
  const std::string subID = std::to_string(index);
  switch (index % 10) {
    case 0:
    case 1:
      return "OBX|" + setID + "|NM|NA" + subID + "^Sodium^L|" + subID + "|" +
             std::to_string(130 + index % 20) + "|mmol/L|135 - 145|" + (index % 3 ? "N" : "L") +
             "|||F|||20260101\r";
    case 2:
      return "OBX|" + setID + "|ST|C" + subID +
             "^Comment^L||The specimen was received late "
             "and the result may be affected by the delay in transit to the laboratory\r";
    case 3:
      return "OBX|" + setID + "|CE|O" + subID + "^Organism^L|1.1|ECO^E.coli^L|||A|||F\r";
    case 4:
      return "OBX|" + setID + "|DR|P" + subID + "^Period^L||20260101^20260201\r";
    case 5:
      return "OBX|" + setID + "|XCN|D" + subID + "^Doctor^L||123^Smith^Ann\r";
    case 6: {
      std::string samples;
      for (int sample = 0; sample < 50; ++sample) samples += (sample ? "^" : "") + subID;
      const std::string group = "W" + subID;
      index += 2;
      return "OBX|" + setID + "|CD|ECG^Lead I^L|" + group + "|1^Lead I\r" + "OBX|" + setID +
             "|NA|W^Wave^L|" + group + "|" + samples + "\r" + "OBX|" + setID + "|CE|T^Title^L|" +
             group + "|^Rhythm strip\r";
    }
    case 7:
      return "OBX|" + setID + "|SN|R" + subID + "^Ratio^L||>^5|||H|||F\r";
    case 8:
      return "OBX|" + setID + "|FT|N" + subID + "^Report Comment^L||Clinical notes: the patient "
             "reports \\H\\improved\\N\\ sleep.\\.br\\Review in two weeks.\r";
    default:
      // A small PNG (its header) or PDF, alternately.
      return "OBX|" + setID + "|ED|E" + subID + "^Attachment^L||^" +
             (index % 20 == 9 ? "IM^PNG^Base64^iVBORw0KGgoAAAANSUhEUgAAAEAAAAAgCAYAAAA="
                              : "AP^PDF^Base64^JVBERi0xLjQKJSVFT0YK") +
             "\r";
  }
}

constexpr int kVMRBenchMembers = 500;

// A clinical-history record of 500 members: vital signs, each a blood-pressure group of three
// elements or a weight.
std::string VMRBenchRecord() {
  std::string record =
      "OBX|1|ST|ARCHETYPE^Archetype^L|1|HL7V2-VMR.v1\rOBX|2|CE|^^^CLUSTER|1.1|^Vitals\r";
  for (int member = 2, group = 1; member < kVMRBenchMembers; ++group) {
    const std::string subID = "1.1." + std::to_string(group);
    if (group % 4 == 0) {
      record += "OBX|1|NM|^Weight|" + subID + "|" + std::to_string(60 + group % 30) +
                "|kg||||||||20260105\r";
      ++member;
      continue;
    }
    record += "OBX|1|CE|^^^CLUSTER|" + subID + "|^Blood Pressure\r" +
              "OBX|1|NM|^Systolic Pressure|" + subID + ".1|" + std::to_string(110 + group % 40) +
              "|mmHg||||||||202601050930\r" + "OBX|1|NM|^Diastolic Pressure|" + subID + ".2|" +
              std::to_string(70 + group % 20) + "|mmHg||||||||202601050930\r" +
              "OBX|1|CE|^Patient Position|" + subID + ".3|^Sitting\r";
    member += 4;
  }
  return record;
}

struct TRowsBenchData {
  TRef<IORXAccess> Access;
  TRef<IOBXSequence> Sequence;
};

// A result of the observations, loaded once the framework runs.
TRowsBenchData LoadRowsBenchResult(const std::string& observations) {
  StartResultPageBenchFramework();
  TRowsBenchData made;
  made.Access = MakeRef<TdmORXHandler>();
  made.Access->ProcessMessage(
      "MSH|^~\\&|LAB|LABFAC|RCV|RCVFAC|20260101120000||ORU^R01|CTL0001|P|2.3.1\r"
      "PID|1||P1^^^AUTH||FIRST^PATIENT\rOBR|1||F11|CHEM^Chemistry^L|||20260101\r" +
      observations);
  made.Sequence = Supports<IOBXSequence>(made.Access->ORX(0, 0, 0));
  return made;
}

TRowsBenchData& RowsBenchData() {
  static TRowsBenchData data = [] {
    std::string observations;
    for (int index = 0; index < kRowsBenchOBX; ++index) observations += RowsBenchOBX(index);
    return LoadRowsBenchResult(observations);
  }();
  return data;
}

TRowsBenchData& VMRBenchData() {
  static TRowsBenchData data = LoadRowsBenchResult(VMRBenchRecord());
  return data;
}

// The whole section of the result as a page writes it: display kinds built and chosen, then
// the section into a page that is written out; the written size.
std::size_t RenderBenchSection(const TRef<IOBXSequence>& sequence) {
  TRef<IHTMLDisplayParams> params = MakeRef<THtmlDisplayParams>();
  BuildDisplaySegmentTypes(sequence, params, 0);
  SelectActiveDisplayTypes(params->GetDisplaySegmentTypeListContainer(), "");
  TXMLDoc page("div");
  CreateOBXHTMLGenerator()->RenderHTML(page.Root(), sequence, params, 0,
                                       sequence->GetOBXCount() - 1, 0);
  return page.WriteToString().size();
}

// Reference: the value text of every observation read and appended to a buffer.
void ReadBenchValueTexts(benchmark::State& state, const TRef<IOBXSequence>& sequence) {
  for (auto _ : state) {
    std::string buffer;
    const std::int32_t count = sequence->GetOBXCount();
    for (std::int32_t index = 0; index < count; ++index) {
      sequence->SetOBXIndex(index);
      buffer += sequence->GetOBX()->ValueAsString();
    }
    benchmark::DoNotOptimize(buffer);
  }
}

void BM_OBXRows_2000Mixed(benchmark::State& state) {
  TRowsBenchData& data = RowsBenchData();
  std::size_t bytes = 0;
  for (auto _ : state) {
    TRef<IHTMLDisplayParams> params = MakeRef<THtmlDisplayParams>();
    TXMLDoc page("table");
    const std::int32_t count = data.Sequence->GetOBXCount();
    for (std::int32_t index = 0; index < count; ++index) {
      data.Sequence->SetOBXIndex(index);
      params->GetOBXProperties()->SetOBXIndex(index);
      TRef<IHtmlOBXLine> line =
          CreateOBXLineRenderer(data.Sequence->GetOBX()->GetValue_Type(), data.Sequence);
      line->RenderHTML(page.Root(), params, index, nullptr);
      line->AddImages(params->GetImages());
    }
    bytes = page.WriteToString().size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["html_bytes"] = static_cast<double>(bytes);
  state.counters["obx"] = static_cast<double>(data.Sequence->GetOBXCount());
}
BENCHMARK(BM_OBXRows_2000Mixed)->Unit(benchmark::kMillisecond);

void BM_OBXRows_2000Mixed_ReferenceValueText(benchmark::State& state) {
  ReadBenchValueTexts(state, RowsBenchData().Sequence);
}
BENCHMARK(BM_OBXRows_2000Mixed_ReferenceValueText)->Unit(benchmark::kMillisecond);

void BM_OBXSection_2000Mixed(benchmark::State& state) {
  TRowsBenchData& data = RowsBenchData();
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = RenderBenchSection(data.Sequence);
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["html_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_OBXSection_2000Mixed)->Unit(benchmark::kMillisecond);

void BM_OBXSection_VMR500(benchmark::State& state) {
  TRowsBenchData& data = VMRBenchData();
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = RenderBenchSection(data.Sequence);
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["html_bytes"] = static_cast<double>(bytes);
  state.counters["obx"] = static_cast<double>(data.Sequence->GetOBXCount());
}
BENCHMARK(BM_OBXSection_VMR500)->Unit(benchmark::kMillisecond);

void BM_OBXSection_VMR500_ReferenceValueText(benchmark::State& state) {
  ReadBenchValueTexts(state, VMRBenchData().Sequence);
}
BENCHMARK(BM_OBXSection_VMR500_ReferenceValueText)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halyard
