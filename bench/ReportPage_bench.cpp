// The result report page through the shared result adapter: a result of 200 observation groups
// (a heading, twenty values with units, ranges and flags, and a comment each; about 1 MB of
// XHTML) rendered for the screen; and the referral page through the referral adapter: a
// referral with providers, allergies, diagnoses, medications and 50 result groups (an order
// each, with the same twenty values and comment). Beside each the same-run reference: the text
// loaded into its handler and every observation's value text read into a buffer.
#include <benchmark/benchmark.h>

#include <string>

#include "PKI/RegisterPKI.h"
#include "ResultPageBenchFramework.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBXGen.h"
#include "hl7client/handlers/DORXHandler.h"
#include "hl7client/handlers/DREFHandler.h"
#include "html/generators/ebHTMLORXAdapter.h"
#include "html/generators/ebHTMLREFAdapter.h"

namespace halyard {
namespace {

// Builds HL7 messages as plain text and times two kinds of work on them. One group builder feeds
// both the result text and the referral text, so the two pages carry the same kind of
// observations. Each benchmark starts the shared framework first, then gets its text. The two page
// benchmarks load the message once before the loop and time only the rendering, while the two
// references load it again in each round, so loading is part of their time.
constexpr int kReportPageGroups = 200;
constexpr int kReportPageValuesPerGroup = 20;
constexpr int kReportPageReferralGroups = 50;

// The observations of group `group`, numbered from `setID` on.
std::string ReportPageGroupObservations(int group, int& setID) {
  // Writes 22 OBX segments per group: one heading, twenty values and one comment. setID is taken
  // by reference and moves on by 22, so the caller decides whether the numbering runs on or
  // restarts.
  const std::string g = std::to_string(group);
  std::string text = "OBX|" + std::to_string(setID++) + "|ST|H" + g + "^Panel " + g +
                     "^L||Panel " + g + " results\r";
  for (int value = 0; value < kReportPageValuesPerGroup; ++value) {
    const std::string v = std::to_string(value);
    // The value and the flag both come from group + value, which keeps the text the same on each
    // run. Group 3, value 4 gives 100 + 7 = 107 and, as 7 % 7 is 0, the flag H; the flag is not
    // worked out from the range.
    text += "OBX|" + std::to_string(setID++) + "|NM|A" + g + "_" + v + "^Analyte " + g + "." +
            v + "^L||" + std::to_string(100 + (group + value) % 60) + "|mmol/L|110-140|" +
            ((group + value) % 7 == 0 ? "H" : "N") + "|||F|||20260101\r";
  }
  text += "OBX|" + std::to_string(setID++) + "|FT|C" + g +
          "^Comment^L||Results of panel " + g + " reviewed; \\H\\no action\\N\\ needed.\\.br\\"
          "Repeat in three months if clinically indicated.\r";
  return text;
}

std::string ReportPageReferralText() {
  std::string text =
      "MSH|^~\\&|GP|GPFAC|SPEC|SPECFAC|20260101120000||REF^I12|REF0001|P|2.3.1\r"
      "RF1|A|R|SPECIALIST^Specialist referral^L|||RID1|20260101||20260102\r"
      "PRD|RP^Referrer|REFERRING^DOCTOR^^^DR|1 Main St^^Town^QLD^4000||||2540617F\r"
      "PRD|CC^Copy to|COPY^CAROL|2 Side St^^Village^NSW^2000||||049960CT\r"
      "PID|1||P1^^^AUTH||CITIZEN^JANE^MARY||19800101|F|||1 Main St^^Brisbane^QLD^4000\r"
      "DG1|1||I10^Hypertension^I10||20250102|W\r"
      "DG1|2||E11^Type 2 diabetes^I10||20240301|F\r"
      "AL1|1|DA^Drug allergy|PEN^Penicillin^L|SV^Severe|Rash~Hives|20250102\r";
  for (int group = 0; group < kReportPageReferralGroups; ++group) {
    text += "OBR|" + std::to_string(group + 1) + "||F" + std::to_string(group) +
            "^LAB^1.2.3^ISO|CHEM^Chemistry^L|||20260101|||||||Chest pain||||LABFILE||||"
            "20260102||CH|F|||||||049960CT&SMITH&JOHN\r";
    // Numbering restarts at 1 under each OBR, so each of the 50 groups holds observations 1 to 22.
    int setID = 1;
    text += ReportPageGroupObservations(group, setID);
  }
  for (int drug = 0; drug < 6; ++drug) {
    const std::string d = std::to_string(drug);
    // Odd drugs get an end date and even ones leave it empty, so three of the six medications are
    // open-ended.
    text += "ORC|NW|RX" + d + "|||||^BID^^20250101^" + (drug % 2 ? "20251231" : "") + "\r"
            "RXO|MED" + d + "^Drug " + d + "^L|5||MG^mg|TAB^Tablet\rRXR|PO^Oral^L\r";
  }
  return text;
}

std::string ReportPageResultText() {
  std::string text =
      "MSH|^~\\&|LAB|LABFAC|RCV|RCVFAC|20260101120000||ORU^R01|CTL0001|P|2.3.1\r"
      "PID|1||P1^^^AUTH||CITIZEN^JANE^MARY||19800101|F|||1 Main St^^Brisbane^QLD^4000\r"
      "OBR|1||F11^LAB^1.2.3^ISO|CHEM^Chemistry^L|||20260101|||||||Chest pain||||LABFILE||||"
      "20260102||CH|F|||||||049960CT&SMITH&JOHN\r"
      "NTE|1||Specimen received at the laboratory in good condition.\r";
  // Declared outside the loop so that the numbering runs on under the single OBR: group 0 takes 1
  // to 22, group 1 starts at 23, and the last observation is 4400.
  int setID = 1;
  for (int group = 0; group < kReportPageGroups; ++group)
    text += ReportPageGroupObservations(group, setID);
  return text;
}

void StartReportPageBench() {
  // The initialiser of a function static runs once per process, so later benchmarks, and repeated
  // calls of the same one, skip the start.
  static const bool started = [] {
    StartResultPageBenchFramework();
    RegisterPKI();
    return true;
  }();
  (void)started;
}

void BM_ReportPage_Result200Groups(benchmark::State& state) {
  StartReportPageBench();
  TRef<IORXAccess> access = MakeRef<TdmORXHandler>();
  access->ProcessMessage(ReportPageResultText());
  TRef<IMESSAGE_ORX> orx = access->ORX(0, 0, 0);
  std::size_t bytes = 0;
  for (auto _ : state) {
    // Acquire and release are paired within each round. Only the size is kept, so nothing of the
    // adapter is used after the release.
    TdmHTMLORXReportAdapter& adapter = AcquireORXReportAdapter(orx);
    bytes = adapter.RenderHTML(nullptr, TMediaType::mtScreen, true, false, false, "bench").size();
    ReleaseORXReportAdapter();
    benchmark::DoNotOptimize(bytes);
  }
  // The size is that of the last round, not a sum over rounds.
  state.counters["html_bytes"] = static_cast<double>(bytes);
  state.counters["obx"] = static_cast<double>(orx->GetOBXCount());
}
BENCHMARK(BM_ReportPage_Result200Groups)->Unit(benchmark::kMillisecond);

void BM_ReportPage_Result200Groups_ReferenceLoadAndRead(benchmark::State& state) {
  StartReportPageBench();
  const std::string text = ReportPageResultText();
  for (auto _ : state) {
    // A fresh handler per round makes the load part of the measured time; only the text is built
    // beforehand.
    TRef<IORXAccess> access = MakeRef<TdmORXHandler>();
    access->ProcessMessage(text);
    TRef<IMESSAGE_ORX> orx = access->ORX(0, 0, 0);
    std::string buffer;
    for (std::int32_t index = 0; index < orx->GetOBXCount(); ++index) {
      // The index selects the observation that GetOBX then returns, so it has to be set before the
      // read.
      orx->SetOBXIndex(index);
      buffer += orx->GetOBX()->ValueAsString();
    }
    benchmark::DoNotOptimize(buffer);
  }
}
BENCHMARK(BM_ReportPage_Result200Groups_ReferenceLoadAndRead)->Unit(benchmark::kMillisecond);

void BM_ReportPage_Referral50Groups(benchmark::State& state) {
  StartReportPageBench();
  TRef<IREFAccess> access = CreateREFAccess(ReportPageReferralText());
  TRef<IMESSAGE_REF> ref = access->GetREF();
  std::size_t bytes = 0;
  for (auto _ : state) {
    // Unlike the result adapter, this one is acquired without a message; the referral is handed to
    // RenderHTML instead.
    TdmHTMLREFReportAdapter& adapter = AcquireREFReportAdapter();
    bytes = adapter.RenderHTML(ref, nullptr, TMediaType::mtScreen, true).size();
    ReleaseREFReportAdapter();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["html_bytes"] = static_cast<double>(bytes);
  state.counters["groups"] = static_cast<double>(ref->HistoryCount());
}
BENCHMARK(BM_ReportPage_Referral50Groups)->Unit(benchmark::kMillisecond);

void BM_ReportPage_Referral50Groups_ReferenceLoadAndRead(benchmark::State& state) {
  StartReportPageBench();
  const std::string text = ReportPageReferralText();
  for (auto _ : state) {
    TRef<IMESSAGE_REF> ref = CreateREFAccess(text)->GetREF();
    std::string buffer;
    for (std::int32_t group = 0; group < ref->HistoryCount(); ++group) {
      // The group is selected before the inner loop, because OBXCount and SetOBXIndex take no
      // group argument of their own.
      ref->SetHistoryIndex(group);
      for (std::int32_t index = 0; index < ref->OBXCount(); ++index) {
        ref->SetOBXIndex(index);
        buffer += ref->GetOBX()->ValueAsString();
      }
    }
    benchmark::DoNotOptimize(buffer);
  }
}
BENCHMARK(BM_ReportPage_Referral50Groups_ReferenceLoadAndRead)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halyard
