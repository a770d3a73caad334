// The pedigree laid out from a family of 200 relatives (five generations, couples with two or
// three children, married-in partners and half siblings), each run on a fresh builder; beside it
// the work the builder cannot leave out: the family's genogram levels and every relative's
// relationship to the proband. Counters: the median and the slowest run, in milliseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "history/family/FamilyHistoryImpl.h"
#include "history/family/PedigreeBuilder.h"
#include "history/family/RelationshipCalculator.h"
#include "hl7/types/HL7Contrns.h"

namespace halyard {
namespace {

struct TPersonSpec {
  std::string ID, Father, Mother;
  TRelativeGender Gender;
};

std::vector<TPersonSpec> GenerateFamily(std::size_t size) {
  std::vector<TPersonSpec> people;
  int next = 0;
  const auto add = [&](const std::string& father, const std::string& mother, TRelativeGender gender) {
    people.push_back({"R" + std::to_string(next++), father, mother, gender});
    return people.back().ID;
  };
  std::vector<std::string> generation = {add("", "", rgMale)};
  for (int level = 0; level < 5 && people.size() < size; ++level) {
    std::vector<std::string> children;
    int couple = 0;
    for (const std::string& id : generation) {
      if (people.size() >= size) break;
      const bool male = std::find_if(people.begin(), people.end(), [&](const TPersonSpec& p) {
                          return p.ID == id;
                        })->Gender == rgMale;
      const std::string partner = add("", "", male ? rgFemale : rgMale);  // married in
      const std::string father = male ? id : partner;
      const std::string mother = male ? partner : id;
      const int count = 2 + (couple % 2);
      for (int child = 0; child < count && people.size() < size; ++child)
        children.push_back(add(father, mother, child % 2 == 0 ? rgMale : rgFemale));
      // Every third couple's father has a child with a second partner: half siblings.
      if (couple % 3 == 0 && people.size() + 2 <= size) {
        const std::string second = add("", "", rgFemale);
        children.push_back(add(father, second, rgFemale));
      }
      ++couple;
    }
    generation = children;
  }
  return people;
}

TRef<TFamilyHistory> MakeHistory(const std::vector<TPersonSpec>& people, std::size_t probandIndex) {
  TRef<TFamilyHistory> history = MakeRef<TFamilyHistory>();
  for (std::size_t index = 0; index < people.size(); ++index) {
    const TPersonSpec& spec = people[index];
    TRef<IRelative> person = index == probandIndex
                                 ? TRef<IRelative>(history)
                                 : history->GetRelatives()->AddNewRelative(spec.ID);
    person->SetRelativeID(spec.ID);
    person->SetNaturalFatherID(spec.Father);
    person->SetNaturalMotherID(spec.Mother);
    person->SetGender(spec.Gender);
    person->SetRelativeName(spec.ID);
  }
  return history;
}

const std::vector<TPersonSpec>& Family() {
  static const std::vector<TPersonSpec> family = GenerateFamily(201);
  return family;
}

// Runs `work` on a fresh family each iteration and reports the median and the slowest run.
template <class Work>
void TimeRuns(benchmark::State& state, Work work) {
  std::vector<double> runs;
  for (auto _ : state) {
    state.PauseTiming();
    TRef<TFamilyHistory> history = MakeHistory(Family(), 40);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    work(history);
    runs.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(runs.begin(), runs.end());
  state.counters["median_ms"] = runs[runs.size() / 2];
  state.counters["slowest_ms"] = runs.back();
}

void BM_CreateWithFamilyHistory(benchmark::State& state) {
  TimeRuns(state, [](const TRef<TFamilyHistory>& history) {
    TRef<TPedigreeBuilder> builder = TPedigreeBuilder::CreateWithFamilyHistory(history);
    benchmark::DoNotOptimize(builder->GetNodeList().GetCount());
  });
}
BENCHMARK(BM_CreateWithFamilyHistory)->Unit(benchmark::kMillisecond);

// Reference: the genogram levels and the relationships alone.
void BM_LevelsAndRelationships(benchmark::State& state) {
  TimeRuns(state, [](const TRef<TFamilyHistory>& history) {
    history->CalculateGenogramLevels();
    const TRef<TRelationshipCalculator> calculator =
        TRelationshipCalculator::CreateWithFamilyHistory(history);
    const TRef<IRelatives> relatives = history->GetRelatives();
    for (int index = 0; index < relatives->GetCount(); ++index) {
      TRef<IHL7CE> relationship = MakeRef<TDefaultCE>();
      benchmark::DoNotOptimize(
          calculator->CalculateRelationship(history, relatives->GetRelative(index), relationship));
    }
  });
}
BENCHMARK(BM_LevelsAndRelationships)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halyard
