// Spelling: a full check of a 20,000-word letter (the live-spelling pass of an opened letter)
// beside Hunspell's own check of the same words in the same run, and the re-check of one edited
// paragraph. The system's en_AU dictionary.
#include <benchmark/benchmark.h>

#include <hunspell.hxx>

#include <string>
#include <vector>

#include "spelling/SpellEngine.h"

namespace halyard {
namespace {

constexpr const char* kSpellingBenchFolder = "/usr/share/hunspell";

const std::string& SpellingBenchParagraph() {
  static const std::string paragraph =
      "Thank you for seeing Mrs Citizen, a 67 year old retired teacher, who presents with "
      "increasing breathlessness on exertion over the past three months. She reports orthopnoea "
      "and occasional palpitations but denies chest pain. Her medications include perindopril "
      "and atorvastatin. On examination her blood pressure was 142/88 and there was mild "
      "peripheral oedema. An ECG showed atrial fibrillation with a rate of 96. I would be "
      "grateful for your assessment and advice regarding anticoagulation and further "
      "investigation, including echocardiography. Recieved results are attached for your "
      "review.\n";
  return paragraph;
}

const std::string& SpellingBenchLetter() {
  static const std::string letter = [] {
    std::string text;
    while (SplitSpellWords(text, true).size() < 20000) text += SpellingBenchParagraph();
    return text;
  }();
  return letter;
}

TSpellEngine& SpellingBenchEngine() {
  static TRef<TSpellEngine> engine = [] {
    TSpellEngineSettings settings;
    settings.DictionaryFolders = {kSpellingBenchFolder};
    settings.DefaultMain = {"en_AU"};
    return MakeRef<TSpellEngine>(settings);
  }();
  return *engine;
}

void LiveSpellingPassOverALetter(benchmark::State& state) {
  TSpellEngine& engine = SpellingBenchEngine();
  if (!engine.IsAvailable()) {
    state.SkipWithError("no en_AU dictionary");
    return;
  }
  const std::string& letter = SpellingBenchLetter();
  for (auto _ : state) benchmark::DoNotOptimize(engine.FindIssues(letter).size());
  state.counters["words"] = static_cast<double>(SplitSpellWords(letter, true).size());
}
BENCHMARK(LiveSpellingPassOverALetter)->Unit(benchmark::kMillisecond);

// The reference: Hunspell's check of every word of the same letter, the words cut beforehand.
void HunspellOverTheSameWords(benchmark::State& state) {
  const std::string& letter = SpellingBenchLetter();
  std::vector<std::string> words;
  for (const TSpellWord& word : SplitSpellWords(letter, true))
    words.push_back(letter.substr(word.Offset, word.Length));
  Hunspell hunspell((std::string(kSpellingBenchFolder) + "/en_AU.aff").c_str(),
                    (std::string(kSpellingBenchFolder) + "/en_AU.dic").c_str());
  for (auto _ : state) {
    int wrong = 0;
    for (const std::string& word : words) wrong += hunspell.spell(word) ? 0 : 1;
    benchmark::DoNotOptimize(wrong);
  }
}
BENCHMARK(HunspellOverTheSameWords)->Unit(benchmark::kMillisecond);

void RecheckOneEditedParagraph(benchmark::State& state) {
  TSpellEngine& engine = SpellingBenchEngine();
  if (!engine.IsAvailable()) {
    state.SkipWithError("no en_AU dictionary");
    return;
  }
  std::string paragraph = SpellingBenchParagraph();
  int edit = 0;
  for (auto _ : state) {
    // A new word each time, as typing gives, so the verdict cache does not hold it yet.
    paragraph.replace(0, 5, "Thnk" + std::string(1, static_cast<char>('a' + edit++ % 26)));
    benchmark::DoNotOptimize(engine.FindIssues(paragraph).size());
  }
}
BENCHMARK(RecheckOneEditedParagraph)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace halyard
