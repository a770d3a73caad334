// Fuzz target: the user's word files as read from disk. Every word kept is storable, and a list
// written back reads as the same list.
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
  return 0;
}
