#include "wlt/wltUtil.h"

#include <atomic>
#include <chrono>
#include <limits>
#include <mutex>

#include "util/ebMailUtils.h"

namespace halyard {

namespace {

constexpr std::string_view kHTTPZone = "GMT";

std::mutex gTickLock;
std::function<std::uint32_t()> gTickSource;
std::atomic<bool> gTickInjected{false};

std::uint32_t MonotonicTicks() {
  auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

int DigitValue(char ch, int base) {
  int value = -1;
  if (ch >= '0' && ch <= '9') value = ch - '0';
  else if (ch >= 'A' && ch <= 'F') value = ch - 'A' + 10;
  else if (ch >= 'a' && ch <= 'f') value = ch - 'a' + 10;
  return value < base ? value : -1;
}

}  // namespace

TCharSet CharSetOf(std::string_view members) {
  TCharSet set;
  for (char ch : members) set.set(static_cast<unsigned char>(ch));
  return set;
}

std::string wlt::FetchToken(std::string& s, char sep) {
  std::size_t at = s.find(sep);
  if (at == std::string::npos) {
    std::string token = std::move(s);
    s.clear();
    return token;
  }
  std::string token = s.substr(0, at);
  std::size_t rest = at;
  while (rest < s.size() && s[rest] == sep) ++rest;
  s.erase(0, rest);
  return token;
}

std::string FetchQuotedToken(std::string& s, const TCharSet& seps) {
  bool quoted = false;
  std::size_t end = 0;
  while (end < s.size()) {
    char ch = s[end];
    if (ch == '"') quoted = !quoted;
    else if (!quoted && seps.test(static_cast<unsigned char>(ch))) break;
    ++end;
  }
  std::string token = s.substr(0, end);
  std::size_t rest = end;
  while (rest < s.size() && seps.test(static_cast<unsigned char>(s[rest]))) ++rest;
  s.erase(0, rest);
  return token;
}

int TokenIndex(std::string_view word, std::string_view list, char sep) {
  int index = 0;
  std::size_t pos = 0;
  bool first = true;
  while (first || pos < list.size()) {
    std::size_t end = list.find(sep, pos);
    if (end == std::string_view::npos) end = list.size();
    ++index;
    if (list.substr(pos, end - pos) == word) return index;
    pos = end;
    while (pos < list.size() && list[pos] == sep) ++pos;
    first = false;
  }
  return 0;
}

std::string AsciiLowerCase(std::string_view text) {
  std::string result(text);
  for (char& ch : result)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return result;
}

std::string TrimBlanks(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

std::string TrimControlAnsi(std::string_view text) {
  auto control = [](char ch) { return static_cast<unsigned char>(ch) <= 32; };
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && control(text[begin])) ++begin;
  while (end > begin && control(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

std::int32_t StrToIntLenient(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  int base = 10;
  if (pos < text.size() && (text[pos] == '$' || text[pos] == 'x' || text[pos] == 'X')) {
    base = 16;
    ++pos;
  } else if (pos + 1 < text.size() && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
    base = 16;
    pos += 2;
  }
  // Saturates at the bound of the sign read; one more than INT32_MAX is INT32_MIN's magnitude.
  const std::int64_t limit = negative ? std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1
                                      : std::numeric_limits<std::int32_t>::max();
  std::int64_t value = 0;
  for (; pos < text.size(); ++pos) {
    int digit = DigitValue(text[pos], base);
    if (digit < 0) break;
    value = value * base + digit;
    if (value >= limit) {
      value = limit;
      break;
    }
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

std::int32_t LeadingNumber(std::string& text) {
  return StrToIntLenient(wlt::FetchToken(text, ' '));
}

std::uint32_t TickNow() {
  if (gTickInjected.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> guard(gTickLock);
    if (gTickSource) return gTickSource();
  }
  return MonotonicTicks();
}

std::uint32_t TickDeadline(std::int32_t ms) {
  return TickNow() + static_cast<std::uint32_t>(ms);
}

bool TickPassed(std::uint32_t deadline) {
  return static_cast<std::int32_t>(TickNow() - deadline) >= 0;
}

void SetTickSource(std::function<std::uint32_t()> source) {
  std::lock_guard<std::mutex> guard(gTickLock);
  gTickSource = std::move(source);
  gTickInjected.store(static_cast<bool>(gTickSource), std::memory_order_release);
}

int CompareInt(std::int64_t a, std::int64_t b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

std::string HTTPDateGMT(TDateTime value) {
  return MailDateText(value, kHTTPZone);
}

}  // namespace halyard
