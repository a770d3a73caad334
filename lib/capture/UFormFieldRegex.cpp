// PCRE2 for order-form patterns. The limits are those of every other pattern of the program
// (util/ebRegEx), so that no page text can make recognition hang.
#include "capture/UFormFieldRegex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "core/Exception.h"

namespace halyard {

namespace {

constexpr std::uint32_t kFormMatchLimit = 100000;
constexpr std::uint32_t kFormDepthLimit = 10000;

std::string PCRE2Message(int errorCode) {
  PCRE2_UCHAR reason[256];
  pcre2_get_error_message(errorCode, reason, sizeof reason);
  return reinterpret_cast<const char*>(reason);
}

bool IsLimit(int rc) {
  return rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT ||
         rc == PCRE2_ERROR_HEAPLIMIT;
}

// Match data and a match context with the limits set, freed together.
struct TFormMatch {
  explicit TFormMatch(const pcre2_code* code)
      : Data(pcre2_match_data_create_from_pattern(code, nullptr)),
        Context(pcre2_match_context_create(nullptr)) {
    if (!Data || !Context) throw EOutOfResources("Out of memory");
    pcre2_set_match_limit(Context, kFormMatchLimit);
    pcre2_set_depth_limit(Context, kFormDepthLimit);
  }
  ~TFormMatch() {
    pcre2_match_data_free(Data);
    pcre2_match_context_free(Context);
  }
  TFormMatch(const TFormMatch&) = delete;
  TFormMatch& operator=(const TFormMatch&) = delete;
  pcre2_match_data* Data;
  pcre2_match_context* Context;
};

}  // namespace

TFormFieldRegex::TFormFieldRegex(std::string_view pattern, bool notEmpty, bool multiLine)
    : FPattern(pattern), FMatchOptions(notEmpty ? PCRE2_NOTEMPTY : 0) {
  // A subject that is not valid UTF-8 still matches where it can.
  std::uint32_t flags = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
  if (multiLine) flags |= PCRE2_MULTILINE;
  int errorCode = 0;
  PCRE2_SIZE errorOffset = 0;
  FCode = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), flags,
                        &errorCode, &errorOffset, nullptr);
  if (!FCode)
    throw EQDException("Invalid regular expression \"%s\" at offset %d: %s",
                       {FPattern, static_cast<int>(errorOffset), PCRE2Message(errorCode)});
}

TFormFieldRegex::~TFormFieldRegex() {
  pcre2_code_free(FCode);
}

TFormRegexResult TFormFieldRegex::Find(std::string_view subject, std::size_t& start,
                                       std::size_t& end) const {
  TFormMatch match(FCode);
  const int rc = pcre2_match(FCode, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0,
                             FMatchOptions, match.Data, match.Context);
  if (rc > 0) {
    const PCRE2_SIZE* offsets = pcre2_get_ovector_pointer(match.Data);
    start = offsets[0];
    // \K in a lookahead can put the end before the start; such a match stands for no text.
    end = offsets[1] < offsets[0] ? offsets[0] : offsets[1];
    return TFormRegexResult::Match;
  }
  // Texts from a page are valid UTF-8; any other failure is no match.
  return IsLimit(rc) ? TFormRegexResult::LimitReached : TFormRegexResult::NoMatch;
}

TFormRegexResult TFormFieldRegex::IsMatch(std::string_view subject) const {
  std::size_t start = 0;
  std::size_t end = 0;
  return Find(subject, start, end);
}

TFormRegexResult TFormFieldRegex::ReplaceAll(std::string_view subject, std::string_view replacement,
                                             std::string& result) const {
  TFormMatch match(FCode);
  const std::uint32_t options = FMatchOptions | PCRE2_SUBSTITUTE_GLOBAL |
                                PCRE2_SUBSTITUTE_OVERFLOW_LENGTH | PCRE2_SUBSTITUTE_UNKNOWN_UNSET |
                                PCRE2_SUBSTITUTE_UNSET_EMPTY;
  std::string buffer(subject.size() + replacement.size() + 64, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    PCRE2_SIZE length = buffer.size();
    const int rc = pcre2_substitute(
        FCode, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, options, match.Data,
        match.Context, reinterpret_cast<PCRE2_SPTR>(replacement.data()), replacement.size(),
        reinterpret_cast<PCRE2_UCHAR*>(buffer.data()), &length);
    if (rc >= 0) {
      result.assign(buffer.data(), length);
      return TFormRegexResult::Match;
    }
    if (rc == PCRE2_ERROR_NOMEMORY && attempt == 0) {
      // `length` is now the size needed, the terminating zero included.
      buffer.assign(length, '\0');
      continue;
    }
    if (IsLimit(rc)) return TFormRegexResult::LimitReached;
    throw EQDException("Invalid replacement \"%s\" for \"%s\": %s",
                       {std::string(replacement), FPattern, PCRE2Message(rc)});
  }
  throw EOutOfResources("Out of memory");
}

}  // namespace halyard
