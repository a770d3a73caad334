// The user's word files, read and written.
#include "spelling/SpellWordLists.h"

#include <utility>

#include "core/Utf8.h"

namespace halyard {

namespace {

// The lines of `bytes` (LF or CR LF), a UTF-8 byte-order mark at the start dropped.
template <class F>
void ForEachLine(std::string_view bytes, F&& onLine) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    onLine(line);
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }
}

// A misspelling and its replacement, tab between, each a storable word.
bool ReadPair(std::string_view line, TLearnedReplacement* pair) {
  const std::size_t tab = line.find('\t');
  if (tab == std::string_view::npos) return false;
  const std::string_view word = line.substr(0, tab);
  const std::string_view replacement = line.substr(tab + 1);
  if (!IsStorableSpellWord(word) || !IsStorableSpellWord(replacement)) return false;
  if (pair) *pair = {std::string(word), std::string(replacement)};
  return true;
}

std::size_t LinesLeftOut(std::string_view bytes, bool wordsToo) {
  std::size_t leftOut = 0;
  ForEachLine(bytes, [&](std::string_view line) {
    if (line.empty() || ReadPair(line, nullptr) || (wordsToo && IsStorableSpellWord(line))) return;
    ++leftOut;
  });
  return leftOut;
}

}  // namespace

bool IsStorableSpellWord(std::string_view word) {
  if (word.empty() || !Utf8IsValid(word)) return false;
  for (char c : word)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  // A byte-order mark is no part of a word; at the start of a file it would also be dropped on
  // the next read.
  if (word.find("\xEF\xBB\xBF") != std::string_view::npos) return false;
  return Utf8Length(word) <= kSpellWordLimit;
}

std::vector<std::string> ParseCustomDictionary(std::string_view bytes) {
  std::vector<std::string> words;
  ForEachLine(bytes, [&](std::string_view line) {
    if (IsStorableSpellWord(line)) words.emplace_back(line);
  });
  return words;
}

std::string FormatCustomDictionary(const std::vector<std::string>& words,
                                   const std::vector<TLearnedReplacement>& corrections) {
  std::string text;
  for (const std::string& word : words)
    if (IsStorableSpellWord(word)) text += word + "\n";
  return text + FormatLearningList(corrections);
}

std::vector<TLearnedReplacement> ParseAutoCorrections(std::string_view bytes) {
  return ParseLearningList(bytes);
}

std::vector<TLearnedReplacement> ParseLearningList(std::string_view bytes) {
  std::vector<TLearnedReplacement> pairs;
  ForEachLine(bytes, [&](std::string_view line) {
    TLearnedReplacement pair;
    if (ReadPair(line, &pair)) pairs.push_back(std::move(pair));
  });
  return pairs;
}

std::size_t CustomDictionaryLinesLeftOut(std::string_view bytes) {
  return LinesLeftOut(bytes, true);
}

std::size_t LearningListLinesLeftOut(std::string_view bytes) {
  return LinesLeftOut(bytes, false);
}

std::string FormatLearningList(const std::vector<TLearnedReplacement>& pairs) {
  std::string text;
  for (const auto& [word, replacement] : pairs)
    if (IsStorableSpellWord(word) && IsStorableSpellWord(replacement))
      text += word + "\t" + replacement + "\n";
  return text;
}

}  // namespace halyard
