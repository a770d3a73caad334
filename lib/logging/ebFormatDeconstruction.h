// Recovers the format text and argument texts of an already formatted message, by matching it
// against regular expressions made from registered format texts.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace halyard {

// Matches finished messages against registered format texts. All operations work on one
// process-wide registry, guarded by one lock; any thread may call them.
class TFormatStringDeconstructor {
 public:
  class TCompiledPattern;

  // A registered format's compiled expression and the pattern text it came from.
  struct TRegexEntry {
    std::shared_ptr<const TCompiledPattern> Regex;
    std::string Pattern;
  };

  // Registers a format; a format without "%", one whose pattern is empty or one already
  // registered leaves the registry as it is.
  static void RegisterFormatString(const std::string& formatStr);
  static void RegisterFormatStrings(const std::vector<std::string>& formatStrs);
  // True when the format was registered.
  static bool UnRegisterFormatString(const std::string& formatStr);
  static void UnRegisterFormatStrings(const std::vector<std::string>& formatStrs);
  // Finds a registered format whose expression matches anywhere in the message; gives the format
  // and the text of each capture group up to the last one that took part. False, with both
  // outputs empty, when none matches.
  static bool TryDeconstructMessage(const std::string& message, std::string& matchingFormatStr,
                                    std::vector<std::string>& formatArgStrings);
  static int GetCount();
  static std::vector<std::pair<std::string, TRegexEntry>> ToArray();

  // The unanchored regular expression a format text becomes.
  static std::string FormatToPattern(const std::string& formatStr);
  // The text with each of $ ( ) * + . ? [ \ ] ^ { | } preceded by a backslash.
  static std::string EscapePatternChars(const std::string& text);
};

// The run-time library's message formats that carry a directive: the program registers them
// at start-up and unregisters them at shut-down.
const std::vector<std::string>& RunTimeLibraryMessageFormats();
void RegisterRunTimeLibraryMessageFormats();
void UnRegisterRunTimeLibraryMessageFormats();

}  // namespace halyard
