// The words of a text as the spell checker sees them, and the rules that decide which words are
// checked at all: all-capital words, words with digits, Internet addresses, abbreviations,
// repeated words and words with two leading capitals. Texts are UTF-8; offsets and lengths are
// in bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace halyard {

// The checker's options; the first five are those a user may change in "Spelling Options".
enum class TSpellOption : std::uint8_t {
  soUpcase,         // ignore words in capitals
  soNumbers,        // ignore words with digits
  soPrimaryOnly,    // suggest from the main dictionaries only
  soRepeated,       // report a word written twice in a row
  soDUalCaps,       // report a word starting with two capitals ("THe")
  soLiveSpelling,   // mark misspelt words as they are typed
  soLiveCorrect,    // correct as typed through the auto-correct list
  soInternet,       // ignore Internet and e-mail addresses
  soAbbreviations,  // a word followed by a full stop may be an abbreviation ("approx.")
};
inline constexpr std::size_t kSpellOptionCount = 9;

struct TSpellOptions {
  std::uint32_t Bits = 0;
  bool Has(TSpellOption option) const { return (Bits >> static_cast<unsigned>(option)) & 1u; }
  void Set(TSpellOption option, bool on) {
    const std::uint32_t bit = 1u << static_cast<unsigned>(option);
    Bits = on ? (Bits | bit) : (Bits & ~bit);
  }
  bool operator==(const TSpellOptions&) const = default;
};

// The options a user may change, and the defaults of a new configuration.
TSpellOptions AvailableSpellOptions();
TSpellOptions DefaultSpellOptions();
// "soUpcase" and so on, as the configuration file stores them; false for any other name.
std::string SpellOptionName(TSpellOption option);
bool SpellOptionFromName(std::string_view name, TSpellOption& option);

// One word of a text: letters and digits, with apostrophes inside. `Period` says a full stop
// follows at once; `Repeat` that it repeats the word before it, with only blanks between.
struct TSpellWord {
  std::size_t Offset = 0;
  std::size_t Length = 0;
  bool Period = false;
  bool Repeat = false;
};

// The words of `text`. With `skipInternet`, a stretch without blanks that reads as an Internet
// or e-mail address gives no words.
std::vector<TSpellWord> SplitSpellWords(std::string_view text, bool skipInternet);

// Whether a word is left unchecked by the options: in capitals (soUpcase), with a digit
// (soNumbers).
bool SpellWordIgnored(std::string_view word, const TSpellOptions& options);
// "THe": two capitals and then a small letter.
bool HasDualCapitals(std::string_view word);

}  // namespace halyard
