// The phonetic key.
#include "util/ebExtendedSoundex.h"

#include "core/StrCase.h"
#include "core/SysUtils.h"

namespace halyard {

namespace {

constexpr std::size_t kSoundexShortKey = 3;

// Letters that never start a new consonant in the key: the previous character stays in force.
bool IsSoundexSkipped(char c) {
  switch (c) {
    case ' ':
    case 'A':
    case 'E':
    case 'H':
    case 'I':
    case 'O':
    case 'U':
    case 'W':
    case 'Y':
      return true;
    default:
      return false;
  }
}

// Replaces every occurrence, then again from the start until none is left.
void ReplaceUntilGone(std::string& text, std::string_view from, std::string_view to) {
  while (text.find(from) != std::string::npos) text = StringReplace(text, from, to, rfReplaceAll);
}

}  // namespace

std::string PhoneticKey(std::string_view text) {
  std::string word = Trim(UpperCase(text));
  std::erase(word, ' ');
  if (word.size() < kSoundexShortKey) return word;
  ReplaceUntilGone(word, "CHR", "CR");
  ReplaceUntilGone(word, "PH", "F");
  ReplaceUntilGone(word, "Z", "S");
  std::string key(1, word[0]);
  char previous = word[0];
  for (std::size_t index = 1; index < word.size(); ++index) {
    const char c = word[index];
    if (IsSoundexSkipped(c) || c == previous) continue;
    key += c;
    previous = c;
  }
  return key;
}

}  // namespace halyard
