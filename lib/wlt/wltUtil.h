// Small helpers the protocol units share: cutting tokens off header and address texts, trimming,
// lenient integers, tick-count deadlines and the HTTP date.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/DateUtils.h"
#include "util/ebStringBuffer.h"

namespace halyard {

namespace wlt {
// The characters of `s` before the first `sep` (all of `s` when there is none); removes from `s`
// that token, the separator and every separator directly after it. Works on bytes, so it serves
// text and byte strings alike. (util's FetchToken removes one separator only; hence the namespace.)
std::string FetchToken(std::string& s, char sep);
}  // namespace wlt

// The set of the bytes in `members` (a util TCharSet), for FetchQuotedToken.
TCharSet CharSetOf(std::string_view members);

// Scans `s` from the start; a double quote toggles a quoted state and stays in the token, which
// ends at the first member of `seps` met outside quotes. Removes from `s` the token and the run of
// separators after it (quotes are not considered in that run). An unterminated quote takes the
// rest of the text.
std::string FetchQuotedToken(std::string& s, const TCharSet& seps);

// The 1-based position of the first item of `list` (split at `sep`, a run of separators counting
// as one, a leading separator giving an empty first item) equal to `word`; 0 when none is.
int TokenIndex(std::string_view word, std::string_view list, char sep);

// "A"-"Z" become "a"-"z"; every other byte, letters beyond ASCII included, stays.
std::string AsciiLowerCase(std::string_view text);
// Space or tab.
inline bool IsBlank(char ch) {
  return ch == ' ' || ch == '\t';
}
// Removes spaces and tabs at both ends.
std::string TrimBlanks(std::string_view text);
// Removes the bytes 0 to 32 at both ends.
std::string TrimControlAnsi(std::string_view text);

// The number at the start of the text after any spaces: an optional "+" or "-", then decimal
// digits, or hexadecimal digits after "$", "x", "X" or "0x". Reading stops at the first byte that
// does not fit; a text with no number gives 0. Never raises. A value beyond the 32-bit range
// saturates at INT32_MAX or INT32_MIN instead of wrapping.
std::int32_t StrToIntLenient(std::string_view text);
// Cuts the token before the first blank off `text` and returns its StrToIntLenient; "250 OK"
// gives 250 and leaves "OK".
std::int32_t LeadingNumber(std::string& text);

// The millisecond tick count: a monotonic clock read as 32 bits, wrapping after about 49.7 days.
std::uint32_t TickNow();
// TickNow() + ms.
std::uint32_t TickDeadline(std::int32_t ms);
// True once the signed 32-bit difference TickNow() - deadline is 0 or more, so the test stays
// right across the wrap of the tick count.
bool TickPassed(std::uint32_t deadline);
// Replaces the tick source (tests); an empty function restores the monotonic clock.
void SetTickSource(std::function<std::uint32_t()> source);

// -1, 0 or 1.
int CompareInt(std::int64_t a, std::int64_t b);

// The date-time, taken to be UTC, as an HTTP date: "Tue, 15 Dec 2026 08:05:09 GMT" (English
// names whatever the locale).
std::string HTTPDateGMT(TDateTime value);

}  // namespace halyard
