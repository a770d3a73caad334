// The user's word files: the custom dictionary ("<user>.adu", one word a line) and the learning
// list ("<user>_sp.adl", a misspelling and the replacement chosen for it, tab between, one pair
// a line), both UTF-8. Reading keeps only sound lines: empty lines, lines of more than
// kSpellWordLimit characters and lines that are not UTF-8 are skipped.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace halyard {

inline constexpr std::size_t kSpellWordLimit = 100;

// Whether `word` may go into a word file: not empty, valid UTF-8, at most kSpellWordLimit
// characters, no control character and no byte-order mark.
bool IsStorableSpellWord(std::string_view word);

using TLearnedReplacement = std::pair<std::string, std::string>;

// The custom dictionary's words; its auto-corrections are its lines with a tab (misspelling,
// tab, replacement), which the word list skips.
std::vector<std::string> ParseCustomDictionary(std::string_view bytes);
std::vector<TLearnedReplacement> ParseAutoCorrections(std::string_view bytes);
std::string FormatCustomDictionary(const std::vector<std::string>& words,
                                   const std::vector<TLearnedReplacement>& corrections = {});

std::vector<TLearnedReplacement> ParseLearningList(std::string_view bytes);

// The lines that are not empty and that reading leaves out: of a custom dictionary, those that
// are neither a word nor an auto-correction; of a learning list, those that are no pair.
std::size_t CustomDictionaryLinesLeftOut(std::string_view bytes);
std::size_t LearningListLinesLeftOut(std::string_view bytes);
std::string FormatLearningList(const std::vector<TLearnedReplacement>& pairs);

}  // namespace halyard
