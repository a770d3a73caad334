// Format-string deconstruction: format texts become PCRE2 expressions kept in one process-wide
// registry, and finished messages are matched against them to recover their arguments.
#include "logging/ebFormatDeconstruction.h"

#include <map>
#include <mutex>
#include <string_view>

#include "core/ebCriticalSection.h"
#include "util/ebRegEx.h"

namespace halyard {

namespace {

constexpr std::string_view kPatternSpecialChars = "$()*+.?[\\]^{|}";

}  // namespace

// A compiled expression, shared by the registry entries that hold it.
class TFormatStringDeconstructor::TCompiledPattern {
 public:
  explicit TCompiledPattern(std::unique_ptr<TRegEx> regex) : FRegex(std::move(regex)) {}

  // Null when the pattern does not compile. CR, LF and CR LF all end a line, so that no group
  // runs across a line break of a message made on either platform; a message that is not valid
  // UTF-8 still matches where it can.
  static std::shared_ptr<const TCompiledPattern> Compile(const std::string& pattern) {
    std::unique_ptr<TRegEx> regex = TRegEx::TryCompile(pattern, roUTF | roNewlineAnyCRLF);
    if (!regex) return nullptr;
    return std::make_shared<const TCompiledPattern>(std::move(regex));
  }

  // The capture groups' texts up to the last group that took part; false when no match.
  bool Match(const std::string& subject, std::vector<std::string>& groups) const {
    return FRegex->Match(subject, groups, true);
  }

 private:
  std::unique_ptr<TRegEx> FRegex;
};

namespace {

struct TRegistry {
  TCriticalSection Lock;
  std::map<std::string, TFormatStringDeconstructor::TRegexEntry> Entries;
};

TRegistry& Registry() {
  static TRegistry registry;
  return registry;
}

}  // namespace

std::string TFormatStringDeconstructor::EscapePatternChars(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    if (kPatternSpecialChars.find(c) != std::string_view::npos) escaped += '\\';
    escaped += c;
  }
  return escaped;
}

std::string TFormatStringDeconstructor::FormatToPattern(const std::string& formatStr) {
  std::string pattern;
  for (std::size_t index = 0; index < formatStr.size(); ++index) {
    const char c = formatStr[index];
    if (c != '%') {
      pattern += EscapePatternChars(std::string(1, c));
      continue;
    }
    if (++index >= formatStr.size()) break;  // a "%" at the very end appends nothing
    switch (formatStr[index]) {
      case 's':
      case 'S':
        pattern += "(.+?)";
        break;
      case 'd':
      case 'D':
        pattern += "(-?[0-9]+)";
        break;
      case 'u':
      case 'U':
        pattern += "([0-9]+)";
        break;
      case 'x':
      case 'X':
      case 'p':
      case 'P':
        pattern += "([0-9A-Fa-f]+)";
        break;
      case 'e':
      case 'E':
      case 'f':
      case 'F':
      case 'g':
      case 'G':
        pattern += "([+-]?[0-9]*\\.?[0-9]+([eE][+-]?[0-9]+)?)";
        break;
      default:
        break;  // width, precision, index and "%%" are consumed without a group
    }
  }
  return pattern;
}

void TFormatStringDeconstructor::RegisterFormatString(const std::string& formatStr) {
  if (formatStr.find('%') == std::string::npos) return;
  const std::string pattern = FormatToPattern(formatStr);
  if (pattern.empty()) return;
  TRegistry& registry = Registry();
  std::lock_guard<TCriticalSection> guard(registry.Lock);
  if (registry.Entries.count(formatStr) != 0) return;
  std::shared_ptr<const TCompiledPattern> regex = TCompiledPattern::Compile(pattern);
  if (!regex) return;
  registry.Entries.emplace(formatStr, TRegexEntry{std::move(regex), pattern});
}

void TFormatStringDeconstructor::RegisterFormatStrings(const std::vector<std::string>& formatStrs) {
  TRegistry& registry = Registry();
  std::lock_guard<TCriticalSection> guard(registry.Lock);
  for (const std::string& formatStr : formatStrs) RegisterFormatString(formatStr);
}

bool TFormatStringDeconstructor::UnRegisterFormatString(const std::string& formatStr) {
  TRegistry& registry = Registry();
  std::lock_guard<TCriticalSection> guard(registry.Lock);
  return registry.Entries.erase(formatStr) != 0;
}

void TFormatStringDeconstructor::UnRegisterFormatStrings(
    const std::vector<std::string>& formatStrs) {
  TRegistry& registry = Registry();
  std::lock_guard<TCriticalSection> guard(registry.Lock);
  for (const std::string& formatStr : formatStrs) UnRegisterFormatString(formatStr);
}

bool TFormatStringDeconstructor::TryDeconstructMessage(const std::string& message,
                                                       std::string& matchingFormatStr,
                                                       std::vector<std::string>& formatArgStrings) {
  matchingFormatStr.clear();
  formatArgStrings.clear();
  TRegistry& registry = Registry();
  std::lock_guard<TCriticalSection> guard(registry.Lock);
  for (const auto& [formatStr, entry] : registry.Entries) {
    if (!entry.Regex->Match(message, formatArgStrings)) continue;
    matchingFormatStr = formatStr;
    return true;
  }
  return false;
}

int TFormatStringDeconstructor::GetCount() {
  TRegistry& registry = Registry();
  std::lock_guard<TCriticalSection> guard(registry.Lock);
  return static_cast<int>(registry.Entries.size());
}

std::vector<std::pair<std::string, TFormatStringDeconstructor::TRegexEntry>>
TFormatStringDeconstructor::ToArray() {
  TRegistry& registry = Registry();
  std::lock_guard<TCriticalSection> guard(registry.Lock);
  return {registry.Entries.begin(), registry.Entries.end()};
}

const std::vector<std::string>& RunTimeLibraryMessageFormats() {
  static const std::vector<std::string> formats = {
      "'%s' is not a valid integer value",
      "'%s' is not a valid integer value for %s type",
      "'%s' is not a valid floating point value",
      "'%s' is not a valid floating point value for %s type",
      "'%s' is not a valid currency value",
      "'%s' is not a valid date",
      "'%s' is not a valid time",
      "'%s' is not a valid date and time",
      "'%g' is not a valid date and time",
      "'%d.%d' is not a valid timestamp",
      "'%s' is not a valid GUID value",
      "'%s' is not a valid boolean value",
      "I/O error %d",
      "Access violation at address %p. %s of address %p",
      "Exception %s in module %s at %p.\r\n%s%s\r\n",
      "Format '%s' invalid or incompatible with argument",
      "No argument for format '%s'",
      "Unexpected variant or safe array error: %s%.8x",
      "Invalid variant operation (%s%.8x)\n%s",
      "Range check error for variant of type (%s)",
      "Range check error while converting variant of type (%s) into type (%s)",
      "Custom variant type (%s%.4x) is out of range",
      "Custom variant type (%s%.4x) already used by %s",
      "Custom variant type (%s%.4x) is not usable",
      "Unknown custom variant type ($%.4x)",
      "Custom variant type ($%.4x) is out of range",
      "Custom variant type ($%.4x) already used by %s",
      "Custom variant type ($%.4x) is not usable",
      "Invalid variant operation ($%.8x)",
      "Could not convert variant of type (%s) into type (%s)",
      "Overflow while converting variant of type (%s) into type (%s)",
      "External exception %x",
      "%d exception(s):",
      "%s (%s, line %d)",
      "Access violation at address %p in module '%s'. %s of address %p",
      "Cannot access package information for package '%s'",
      "Can't load package %s.\r\n%s",
      "Invalid package file '%s'",
      "Cannot load package '%s.'  It contains unit '%s', which is also contained in package '%s'",
      "System Error.  Code: %d.\r\n%s%s",
      "Win32 Error.  Code: %d.\n%s",
      "Character index out of bounds (%d)",
      "Start index out of bounds (%d)",
      "Invalid count (%d)",
      "Invalid destination index (%d)",
      "Cannot perform notification center operation. User rejected access to (%s)",
      "Cannot perform notification center operation. You have to request permission by using "
      "(%s) method.",
      "Notification center doesn't support (%s) feature.",
  };
  return formats;
}

void RegisterRunTimeLibraryMessageFormats() {
  TFormatStringDeconstructor::RegisterFormatStrings(RunTimeLibraryMessageFormats());
}

void UnRegisterRunTimeLibraryMessageFormats() {
  TFormatStringDeconstructor::UnRegisterFormatStrings(RunTimeLibraryMessageFormats());
}

}  // namespace halyard
