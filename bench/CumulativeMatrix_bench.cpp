// The cumulative matrix's speed: 200 earlier results of 40 tests each into one matrix, then one
// full walk of its rows reading every cell, beside a plain walk that reads the value text of
// every observation of the same results; with the process's peak resident memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <string>
#include <vector>

#include "hl7/HL7DataTypesGen.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/IOBXGen.h"
#include "hl7/RegisterHL7.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7client/handlers/DORXHandler.h"
#include "html/matrix/UCumulativeSpecification.h"
#include "html/matrix/UOBXMatrix.h"
#include "html/matrix/UOBXMatrixIterator.h"
#include "support/FakeStorage.h"
#include "support/TestFramework.h"

namespace halyard {
namespace {

constexpr int kMatrixBenchResults = 200;
constexpr int kMatrixBenchTests = 40;

// Gives "T1000" to "T1039" for tests 0 to 39. The messages and the specification both take their
// codes from here, so the two sets match.
std::string TestCode(int test) { return "T" + std::to_string(1000 + test); }

// Result `result` of the series: its own date, 40 numeric tests, some flagged high.
std::string BenchResultText(int result) {
  char date[16];
  // The text is twelve digits plus the terminator, which fits the 16 bytes. Result 13 gives month
  // 2, day 14 and hour 13, so "202502141330". The day stays within 1 to 28, so it is valid in
  // every month.
  std::snprintf(date, sizeof date, "2025%02d%02d%02d30", 1 + result % 12, 1 + result % 28,
                result % 24);
  std::string text = "MSH|^~\\&|LAB|LABFAC|RCV|RCVFAC|20260101120000||ORU^R01|C" +
                     std::to_string(result) + "|P|2.3.1\rPID|1||P1^^^AUTH||FIRST^PATIENT\r" +
                     "OBR|1||F" + std::to_string(result) + "|CHEM^Chemistry^L|||" + date + "\r";
  // Values run from 3.5 to 9.5, and the H flag follows the sum of the two indexes, not the value.
  // Result 2, test 3 gives 8.5 with H; result 0, test 0 gives 3.5, also with H.
  for (int test = 0; test < kMatrixBenchTests; ++test)
    text += "OBX|" + std::to_string(test + 1) + "|NM|" + TestCode(test) + "^Test " +
            std::to_string(test) + "^LN||" + std::to_string(3 + (result + test) % 7) +
            ".5|mmol/L|3-8|" + ((result + test) % 5 == 0 ? "H" : "") + "\r";
  return text;
}

// Handlers and Results run in parallel: the same index in both belongs to the same message.
struct TMatrixBenchData {
  std::vector<TRef<IORXAccess>> Handlers;
  std::vector<TRef<IMESSAGE_ORX>> Results;
  TRef<ICumulativeSpecification> Specification;
};

TMatrixBenchData& MatrixBenchData() {
  // Built once, on the first call, and shared by both benchmarks. They call this before their
  // timed loops, so starting the framework and parsing the 200 messages is not measured.
  static TMatrixBenchData data = [] {
    TTestServices services;
    services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
    services.GlobalStorage = MakeRef<TFakeStorage>();
    StartTestFramework(services);
    RegisterHL7();
    TMatrixBenchData made;
    made.Specification = MakeRef<TCumulativeSpecification>();
    // Code and "LN" repeat what each OBX identifier in the messages carries; the description is
    // left empty here.
    for (int test = 0; test < kMatrixBenchTests; ++test)
      made.Specification->GetCumulativeCodes()->Add(
          TRef<IHL7CE>(MakeRef<TDefaultCE>(TestCode(test), "", "LN", "", "", "")));
    for (int result = 0; result < kMatrixBenchResults; ++result) {
      TRef<IORXAccess> access = MakeRef<TdmORXHandler>();
      access->ProcessMessage(BenchResultText(result));
      made.Results.push_back(access->ORX(0, 0, 0));
      made.Handlers.push_back(access);
    }
    return made;
  }();
  return data;
}

// Linux reports ru_maxrss in kilobytes, hence the division by 1024. It is a high-water mark for
// the whole process, so a benchmark that runs later never shows less than an earlier one.
double PeakResidentMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_CumulativeMatrix_200x40(benchmark::State& state) {
  TMatrixBenchData& data = MatrixBenchData();
  std::size_t cells = 0;
  for (auto _ : state) {
    // A new matrix for each iteration, so both filling and walking are timed and no rows carry
    // over.
    TOBXMatrix matrix;
    for (int result = 0; result < kMatrixBenchResults; ++result)
      matrix.AddResultFilteredByCE(data.Results[result], result, data.Specification);
    TRef<IMatrixIterator> iterator = MakeRef<TOBXMatrixGraphIterator>(matrix, nullptr, false);
    TDisplayRow* row = nullptr;
    // Reset for each walk. It adds up the lengths of the cell texts, not the number of cells,
    // which forces every cell to be read.
    cells = 0;
    while (iterator->NextRow(row))
      for (std::int32_t position = 0; position < row->ColumnCount(); ++position)
        cells += row->Result(position).size();
    benchmark::DoNotOptimize(cells);
  }
  state.counters["peak_rss_MiB"] = PeakResidentMiB();
}
BENCHMARK(BM_CumulativeMatrix_200x40)->Unit(benchmark::kMillisecond);

// Reference: every observation of the same results visited and its value text read once.
void BM_CumulativeMatrix_200x40_ReferenceValueWalk(benchmark::State& state) {
  TMatrixBenchData& data = MatrixBenchData();
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (const TRef<IMESSAGE_ORX>& orx : data.Results) {
      for (std::int32_t index = 0; index < orx->GetOBXCount(); ++index) {
        // The index selects which observation GetOBX returns, so it has to be set first. It is
        // state of the shared result and stays at the last observation after the walk.
        orx->SetOBXIndex(index);
        TRef<IHL7SimpleTypes> value =
            Supports<IHL7SimpleTypes>(orx->GetOBX()->GetObservation_Value(0));
        bytes += value->GetSimpleTypeValue(true).size();
      }
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["peak_rss_MiB"] = PeakResidentMiB();
}
BENCHMARK(BM_CumulativeMatrix_200x40_ReferenceValueWalk)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halyard
