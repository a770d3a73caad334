// Fuzz target: the user's word files as read from disk. Every word kept is storable, a list
// written back reads as the same list, and a file of which no line is said to be left out has
// every line that is not empty kept (else it would be lost by the next save without a copy).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "spelling/SpellWordLists.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto words = ParseCustomDictionary(bytes);
  for (const std::string& word : words)
    if (!IsStorableSpellWord(word)) std::abort();
  if (ParseCustomDictionary(FormatCustomDictionary(words)) != words) std::abort();
  const auto pairs = ParseLearningList(bytes);
  for (const auto& [word, replacement] : pairs)
    if (!IsStorableSpellWord(word) || !IsStorableSpellWord(replacement)) std::abort();
  if (ParseLearningList(FormatLearningList(pairs)) != pairs) std::abort();
  std::size_t lines = 0;
  std::string_view rest = bytes.substr(0, 3) == "\xEF\xBB\xBF" ? bytes.substr(3) : bytes;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) ++lines;
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  const std::size_t corrections = ParseAutoCorrections(bytes).size();
  if (CustomDictionaryLinesLeftOut(bytes) + words.size() + corrections != lines) std::abort();
  if (LearningListLinesLeftOut(bytes) + pairs.size() != lines) std::abort();
  return 0;
}
