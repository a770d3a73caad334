// PCRE2 behind TRegEx: compile contexts, match data and limits stay inside this unit.
#include "util/ebRegEx.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "core/Exception.h"

namespace halyard {

namespace {

// Bounds the backtracking of one match.
constexpr std::uint32_t kMatchLimit = 100000;
constexpr std::uint32_t kDepthLimit = 10000;

// A callout at the start of the pattern is called at every start position a search tries. It goes
// after the options a pattern may only set at its very start ("(*UTF)", "(*LIMIT_MATCH=9)" ...).
constexpr std::string_view kStartCallout = "(?C)";

std::size_t LeadingOptionsEnd(std::string_view pattern) {
  std::size_t at = 0;
  while (pattern.substr(at, 2) == "(*") {
    std::size_t end = at + 2;
    while (end < pattern.size() &&
           ((pattern[end] >= 'A' && pattern[end] <= 'Z') || (pattern[end] >= '0' && pattern[end] <= '9') ||
            pattern[end] == '_' || pattern[end] == '='))
      ++end;
    if (end == at + 2 || end >= pattern.size() || pattern[end] != ')') break;
    at = end + 1;
  }
  return at;
}

// The code of the callout: stop the search when the caller's poll says so.
int PollCallout(pcre2_callout_block*, void* data) {
  const TRegExPoll& stop = *static_cast<const TRegExPoll*>(data);
  return stop() ? PCRE2_ERROR_CALLOUT : 0;
}

pcre2_code* CompilePattern(std::string_view given, unsigned options, std::string* error) {
  std::string polled;
  std::string_view pattern = given;
  std::size_t calloutAt = 0;
  if (options & roPolled) {
    calloutAt = LeadingOptionsEnd(given);
    polled.reserve(given.size() + kStartCallout.size());
    polled.append(given.substr(0, calloutAt)).append(kStartCallout).append(given.substr(calloutAt));
    pattern = polled;
  }
  pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
  if (!context) {
    if (error) *error = "out of memory";
    return nullptr;
  }
  if (options & roNewlineAnyCRLF) pcre2_set_newline(context, PCRE2_NEWLINE_ANYCRLF);
  std::uint32_t flags = 0;
  if (options & roCaseless) flags |= PCRE2_CASELESS;
  if (options & roMultiLine) flags |= PCRE2_MULTILINE;
  if (options & roUTF) flags |= PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
  if (options & roDotAll) flags |= PCRE2_DOTALL;
  if (options & roUngreedy) flags |= PCRE2_UNGREEDY;
  if (options & roDollarEndOnly) flags |= PCRE2_DOLLAR_ENDONLY;
  int errorCode = 0;
  PCRE2_SIZE errorOffset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                   flags, &errorCode, &errorOffset, context);
  pcre2_compile_context_free(context);
  // Offsets name the caller's pattern.
  if (!code && (options & roPolled) && errorOffset >= calloutAt + kStartCallout.size())
    errorOffset -= kStartCallout.size();
  else if (!code && (options & roPolled) && errorOffset > calloutAt)
    errorOffset = calloutAt;
  if (!code && error) {
    PCRE2_UCHAR reason[256];
    pcre2_get_error_message(errorCode, reason, sizeof reason);
    *error = "Invalid regular expression at offset " + std::to_string(errorOffset) + ": " +
             reinterpret_cast<const char*>(reason);
  }
  return code;
}

const std::string kNoGroup;

// The engine's own text for a matching error ("match limit exceeded", ...).
std::string EngineMessage(int code) {
  PCRE2_UCHAR text[256];
  if (pcre2_get_error_message(code, text, sizeof text) < 0) return "matching error " + std::to_string(code);
  return reinterpret_cast<const char*>(text);
}

}  // namespace

unsigned TRegExModifiers(std::string_view modifiers) {
  bool caseless = false;
  bool multiLine = false;
  bool dotAll = true;
  bool greedy = true;
  bool on = true;
  for (const char c : modifiers) {
    switch (c) {
      case '-': on = false; break;
      case 'i': case 'I': caseless = on; break;
      case 'm': case 'M': multiLine = on; break;
      case 's': case 'S': dotAll = on; break;
      case 'g': case 'G': greedy = on; break;
      default: break;
    }
  }
  unsigned options = roUTF | roDollarEndOnly;
  if (caseless) options |= roCaseless;
  if (multiLine) options |= roMultiLine | roNewlineAnyCRLF;
  if (dotAll) options |= roDotAll;
  if (!greedy) options |= roUngreedy;
  return options;
}

const std::string& TRegExMatch::Group(std::size_t index) const {
  return index < Groups.size() ? Groups[index] : kNoGroup;
}

std::size_t TRegExMatch::Start(std::size_t index) const {
  return index < Starts.size() ? Starts[index] : std::string::npos;
}

std::size_t TRegExMatch::End(std::size_t index) const {
  return index < Ends.size() ? Ends[index] : std::string::npos;
}

TRegEx::TRegEx(std::string_view pattern, unsigned options) {
  std::string error;
  FCode = CompilePattern(pattern, options, &error);
  if (!FCode) throw EArgumentException(error);
}

std::unique_ptr<TRegEx> TRegEx::TryCompile(std::string_view pattern, unsigned options) {
  pcre2_code* code = CompilePattern(pattern, options, nullptr);
  if (!code) return nullptr;
  return std::unique_ptr<TRegEx>(new TRegEx(code));
}

TRegEx::~TRegEx() {
  pcre2_code_free(FCode);
}

bool TRegEx::IsMatch(std::string_view subject) const {
  return Run(subject, false, nullptr) > 0;
}

bool TRegEx::Match(std::string_view subject, std::vector<std::string>& groups,
                   bool notEmpty) const {
  return Run(subject, notEmpty, &groups) > 0;
}

bool TRegEx::IsMatch(std::string_view subject, std::string& failure) const {
  return Run(subject, false, nullptr, &failure) > 0;
}

bool TRegEx::IsMatch(std::string_view subject, std::string& failure, const TRegExPoll& stop) const {
  return Run(subject, false, nullptr, &failure, &stop) > 0;
}

bool TRegEx::Search(std::string_view subject, std::size_t offset, TRegExMatch& match) const {
  std::string failure;
  return Search(subject, offset, match, failure);
}

bool TRegEx::Search(std::string_view subject, std::size_t offset, TRegExMatch& match,
                    std::string& failure) const {
  return Search(subject, offset, match, failure, TRegExPoll());
}

bool TRegEx::Search(std::string_view subject, std::size_t offset, TRegExMatch& match,
                    std::string& failure, const TRegExPoll& stop) const {
  match = TRegExMatch();
  failure.clear();
  if (offset > subject.size()) return false;
  struct TMatchData {
    pcre2_match_data* Data;
    pcre2_match_context* Context;
    ~TMatchData() {
      pcre2_match_data_free(Data);
      pcre2_match_context_free(Context);
    }
  } data{pcre2_match_data_create_from_pattern(FCode, nullptr),
         pcre2_match_context_create(nullptr)};
  if (!data.Data || !data.Context) return false;
  pcre2_set_match_limit(data.Context, kMatchLimit);
  pcre2_set_depth_limit(data.Context, kDepthLimit);
  if (stop) pcre2_set_callout(data.Context, PollCallout, const_cast<TRegExPoll*>(&stop));
  const int rc = pcre2_match(FCode, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(),
                             offset, 0, data.Data, data.Context);
  if (rc <= 0) {
    if (rc == PCRE2_ERROR_CALLOUT)
      failure = kRegExStopped;
    else if (rc != PCRE2_ERROR_NOMATCH)
      failure = EngineMessage(rc);
    return false;
  }
  std::uint32_t captures = 0;
  pcre2_pattern_info(FCode, PCRE2_INFO_CAPTURECOUNT, &captures);
  const PCRE2_SIZE* offsets = pcre2_get_ovector_pointer(data.Data);
  for (std::uint32_t group = 0; group <= captures; ++group) {
    const PCRE2_SIZE start = group < static_cast<std::uint32_t>(rc) ? offsets[2 * group]
                                                                    : PCRE2_UNSET;
    const PCRE2_SIZE end = group < static_cast<std::uint32_t>(rc) ? offsets[2 * group + 1]
                                                                  : PCRE2_UNSET;
    if (start == PCRE2_UNSET || end < start) {
      match.Groups.emplace_back();
      match.Starts.push_back(std::string::npos);
      match.Ends.push_back(std::string::npos);
    } else {
      match.Groups.emplace_back(subject.substr(start, end - start));
      match.Starts.push_back(start);
      match.Ends.push_back(end);
    }
  }
  return true;
}

std::vector<TRegExMatch> TRegEx::SearchAll(std::string_view subject) const {
  std::vector<TRegExMatch> matches;
  std::size_t offset = 0;
  TRegExMatch match;
  while (offset <= subject.size() && Search(subject, offset, match)) {
    offset = match.End() > match.Start() ? match.End() : match.End() + 1;
    // Never restart inside a UTF-8 sequence.
    while (offset < subject.size() && (static_cast<unsigned char>(subject[offset]) & 0xC0) == 0x80)
      ++offset;
    matches.push_back(std::move(match));
  }
  return matches;
}

int TRegEx::Run(std::string_view subject, bool notEmpty, std::vector<std::string>* groups,
                std::string* failure, const TRegExPoll* stop) const {
  if (failure) failure->clear();
  struct TMatchData {
    pcre2_match_data* Data;
    pcre2_match_context* Context;
    ~TMatchData() {
      pcre2_match_data_free(Data);
      pcre2_match_context_free(Context);
    }
  } match{pcre2_match_data_create_from_pattern(FCode, nullptr),
          pcre2_match_context_create(nullptr)};
  if (!match.Data || !match.Context) return 0;
  pcre2_set_match_limit(match.Context, kMatchLimit);
  pcre2_set_depth_limit(match.Context, kDepthLimit);
  if (stop && *stop) pcre2_set_callout(match.Context, PollCallout, const_cast<TRegExPoll*>(stop));
  const int rc = pcre2_match(FCode, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0,
                             notEmpty ? PCRE2_NOTEMPTY : 0, match.Data, match.Context);
  if (rc <= 0) {  // no match, an error, a limit reached or the search stopped
    if (failure && rc == PCRE2_ERROR_CALLOUT)
      *failure = kRegExStopped;
    else if (failure && rc != PCRE2_ERROR_NOMATCH)
      *failure = EngineMessage(rc);
    return 0;
  }
  if (groups) {
    const PCRE2_SIZE* offsets = pcre2_get_ovector_pointer(match.Data);
    // rc is one more than the highest group that took part.
    for (int group = 1; group < rc; ++group) {
      const PCRE2_SIZE start = offsets[2 * group];
      const PCRE2_SIZE end = offsets[2 * group + 1];
      groups->push_back(start == PCRE2_UNSET ? std::string()
                                             : std::string(subject.substr(start, end - start)));
    }
  }
  return rc;
}

}  // namespace halyard
