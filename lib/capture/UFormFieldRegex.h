// The patterns of order-form definitions: PCRE2 in UTF mode with bounded backtracking, first
// matches and "$1" replacements, and a match limit told apart from no match so that a definition
// can log it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

struct pcre2_real_code_8;

namespace halyard {

enum class TFormRegexResult { Match, NoMatch, LimitReached };

class TFormFieldRegex {
 public:
  // `notEmpty`: a match of length zero does not count. `multiLine`: "^" and "$" also match at
  // line feeds. Raises EQDException "Invalid regular expression \"%s\" at offset %d: %s" with
  // PCRE2's reason.
  TFormFieldRegex(std::string_view pattern, bool notEmpty, bool multiLine = false);
  ~TFormFieldRegex();
  TFormFieldRegex(const TFormFieldRegex&) = delete;
  TFormFieldRegex& operator=(const TFormFieldRegex&) = delete;

  const std::string& Pattern() const { return FPattern; }

  // The first match in `subject`: its byte range.
  TFormRegexResult Find(std::string_view subject, std::size_t& start, std::size_t& end) const;
  TFormRegexResult IsMatch(std::string_view subject) const;
  // Every match in `subject` replaced by `replacement` ("$1", "${1}" and "$$" as PCRE2 reads
  // them; an unknown or unset group gives nothing). A bad replacement text raises EQDException.
  TFormRegexResult ReplaceAll(std::string_view subject, std::string_view replacement,
                              std::string& result) const;

 private:
  std::string FPattern;
  pcre2_real_code_8* FCode = nullptr;
  unsigned FMatchOptions = 0;
};

}  // namespace halyard
