// The checker's words and word rules: what a word is, which words the options leave unchecked,
// and the user's word files read only where sound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spelling/SpellWordLists.h"
#include "spelling/SpellWords.h"

namespace halyard {
namespace {

// Cuts each word out of `text` by byte offset and length, in the order the splitter found them.
// When `flags` is given, two characters are added per word: R or - for Repeat, then a full stop or
// a blank for Period. The string is added to, not cleared, so the caller passes an empty one.
std::vector<std::string> SpellWordsOf(const std::string& text, bool skipInternet,
                                      std::string* flags = nullptr) {
  std::vector<std::string> words;
  for (const TSpellWord& word : SplitSpellWords(text, skipInternet)) {
    words.push_back(text.substr(word.Offset, word.Length));
    if (flags) *flags += std::string(word.Repeat ? "R" : "-") + (word.Period ? "." : " ");
  }
  return words;
}

TEST(SpellWords, SplitsLettersDigitsAndInnerApostrophes) {
  // An apostrophe, straight or curly, belongs to a word when it stands between letters: "Don't"
  // stays whole, while the closing one in "patients' notes" is dropped. A hyphen separates. Some
  // literals are broken in two because a hex escape swallows the hex digits after it, and the B of
  // "Brien" is one.
  struct Case {
    const char* text;
    std::vector<std::string> words;
  } cases[] = {
      {"Don't  stop, it's 2nd-rate.", {"Don't", "stop", "it's", "2nd", "rate"}},
      {"the patients' notes", {"the", "patients", "notes"}},
      {"caf\xC3\xA9 na\xC3\xAFve \xE2\x80\x94 r\xC3\xB4le",
       {"caf\xC3\xA9", "na\xC3\xAFve", "r\xC3\xB4le"}},
      {"O\xE2\x80\x99"
       "Brien \xE2\x80\x98quoted\xE2\x80\x99",
       {"O\xE2\x80\x99"
        "Brien",
        "quoted"}},
      {"", {}},
      {"\xFF\xFE bad bytes", {"bad", "bytes"}},
      // Emoji (with a variation selector) and private-use signs are no words.
      {"ok \xF0\x9F\x98\x80 \xE2\x9D\xA4\xEF\xB8\x8F \xEE\x80\x81 fine", {"ok", "fine"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SpellWordsOf(c.text, true), c.words);
  }
}

TEST(SpellWords, AddressesAreSkippedOnlyWhenAsked) {
  const std::string text = "see www.example.org or mail dr.who@clinic.example today";
  EXPECT_EQ(SpellWordsOf(text, true), (std::vector<std::string>{"see", "or", "mail", "today"}));
  EXPECT_EQ(SpellWordsOf(text, false).size(), 11u);
  EXPECT_EQ(SpellWordsOf("https://x.example/a?b=c end", true), std::vector<std::string>{"end"});
}

TEST(SpellWords, RepeatsAndFullStopsAreMarked) {
  std::string flags;
  // Eight words give sixteen characters. The second "the" is R, "cat" carries the full stop, and
  // neither "the" after the line break nor the last one after the comma counts as a repeat.
  SpellWordsOf("the the cat. The\nthe end the, the", true, &flags);
  // A line break or punctuation between two words ends the repetition.
  EXPECT_EQ(flags, "- R -.- - - - - ");
}

TEST(SpellWords, TheOptionsDecideWhichWordsAreLeftUnchecked) {
  TSpellOptions none;
  TSpellOptions upcase;
  upcase.Set(TSpellOption::soUpcase, true);
  TSpellOptions numbers;
  numbers.Set(TSpellOption::soNumbers, true);
  struct Case {
    const char* word;
    bool byUpcase, byNumbers;
  } cases[] = {
      {"ECG", true, false},
      {"Ecg", false, false},
      {"B12", true, true},
      {"x2", false, true},
      {"\xC3\x89"
       "CG",
       true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_FALSE(SpellWordIgnored(c.word, none));
    // Digits do not spoil a word of capitals, so "B12" is left out under either option, but one
    // small letter does: "Ecg" is still checked. The accented capital counts as a capital too.
    EXPECT_EQ(SpellWordIgnored(c.word, upcase), c.byUpcase);
    EXPECT_EQ(SpellWordIgnored(c.word, numbers), c.byNumbers);
  }
  // Two capitals and then a small letter make the slip. "THE" has no small letter, "ECGs2" has
  // three capitals in front, and "aBc" does not start with one.
  for (const char* word : {"THe", "PAtient",
                           "\xC3\x89"
                           "Ttre"})
    EXPECT_TRUE(HasDualCapitals(word)) << word;
  for (const char* word : {"The", "THE", "ECGs2", "Ab", "aBc"})
    EXPECT_FALSE(HasDualCapitals(word)) << word;
}

TEST(SpellWords, OptionNamesAndSets) {
  for (std::size_t index = 0; index < kSpellOptionCount; ++index) {
    const auto option = static_cast<TSpellOption>(index);
    TSpellOption read;
    // The cast from `index` needs the options numbered from 0 without a gap. ASSERT stops here
    // because `read` has no starting value to compare if the name is not found.
    ASSERT_TRUE(SpellOptionFromName(SpellOptionName(option), read));
    EXPECT_EQ(read, option);
  }
  TSpellOption read;
  EXPECT_FALSE(SpellOptionFromName("soNothing", read));
  const TSpellOptions available = AvailableSpellOptions();
  EXPECT_TRUE(available.Has(TSpellOption::soDUalCaps));
  // The available and the default sets are separate: soLiveSpelling is on by default and yet not
  // among the available options.
  EXPECT_FALSE(available.Has(TSpellOption::soLiveSpelling));
  EXPECT_TRUE(DefaultSpellOptions().Has(TSpellOption::soLiveSpelling));
  EXPECT_FALSE(DefaultSpellOptions().Has(TSpellOption::soUpcase));
}

TEST(SpellWordLists, OnlySoundLinesAreKept) {
  const std::string longWord(101, 'a');
  // One fault or oddity per line: a byte-order mark in front, a CRLF ending, an empty line, a word
  // of 101 letters, one of exactly 100, a byte that is not UTF-8, and a last line without a line
  // end. The mark and the line endings are stripped, and the overlong and the malformed lines are
  // dropped whole.
  const std::string bytes = "\xEF\xBB\xBFgood\r\n\n" + longWord + "\n" + std::string(100, 'b') +
                            "\nbad\xFF\nna\xC3\xAFve\nlast";
  const std::vector<std::string> words = ParseCustomDictionary(bytes);
  EXPECT_EQ(words,
            (std::vector<std::string>{"good", std::string(100, 'b'), "na\xC3\xAFve", "last"}));
  EXPECT_EQ(ParseCustomDictionary(FormatCustomDictionary(words)), words);

  // Two of the four lines are dropped: "notab" has no tab to part the pair, and "\tempty" has
  // nothing in front of it.
  const auto pairs = ParseLearningList("teh\tthe\nnotab\n\tempty\nrecieve\treceive\n");
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[1], (TLearnedReplacement{"recieve", "receive"}));
  EXPECT_EQ(ParseLearningList(FormatLearningList(pairs)), pairs);
  // Writing filters as well: a word with a line break inside would be read back as two.
  EXPECT_EQ(FormatCustomDictionary({"two\nlines", "", "ok"}), "ok\n");
  // A byte-order mark inside the file is no word: kept, it would be dropped as the file's mark
  // once written first.
  const std::string marked =
      "Ha\xFF\n\xEF\xBB\xBF"
      "a\xC3\xAF\nctrl\x01x\n";
  // Each of the three lines fails for its own reason: a byte that is not UTF-8, a byte-order mark
  // past the start of the file, and a control character.
  EXPECT_TRUE(ParseCustomDictionary(marked).empty());
}

}  // namespace
}  // namespace halyard
