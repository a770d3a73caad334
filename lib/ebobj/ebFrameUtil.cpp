// Framework helpers: display formats, defaults of global settings, switches, developer mode.
#include "ebobj/ebFrameUtil.h"

#include <optional>

#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebPlatform.h"
#include "core/ebStorageIntf.h"
#include "platform/KeyStore.h"
#include "util/ebCmdLine.h"
#include "util/ebString.h"

namespace halyard {

namespace {

// Reads date and time display formats from one section of the global settings, falls back to the
// locale, and decides whether the user counts as a developer. The format functions go through two
// private readers that treat a missing value differently: the format reader just returns the
// default, while the character reader also stores it. Each access to the global storage is made
// inside a TSyncBracket on the framework's StorageSync. Combined formats are joined from the
// single ones at call time.
constexpr const char* kHTMLSection = "HTML";
constexpr const char* kDeveloperKey = "Software\\Quandrel";
constexpr const char* kDeveloperValue = "developermode";
constexpr const char* kDeveloperUnlockKey = "SOFTWARE\\Quandrel";
constexpr const char* kDeveloperUnlockValue = "developermodekey";
constexpr const char* kDefaultDeveloperUnlock = "wqz";

// The test is for one lower-case letter: "hh:nn" is refused as a date format and "hh:mm" as a time
// format, while "dd/mm/yyyy" passes as a date. Any other key is accepted.
bool IsWrongFormatKind(const std::string& key, const std::string& value) {
  if (key == "DateFormat" || key == "DateFormatWithShortMonthName")
    return value.find('n') != std::string::npos;
  if (key == "TimeFormat") return value.find('m') != std::string::npos;
  return false;
}

std::string ReadHTMLFormatSetting(const std::string& key, const std::string& defaultValue) {
  TRef<IFramework> framework = Framework();
  std::string value;
  {
    // This bracket ends with its block, before the deletion below opens its own, so the two are
    // never nested.
    TSyncBracket bracket(framework->StorageSync(), false);
    value = framework->GlobalStorage()->ReadString(kHTMLSection, key, "");
  }
  if (!value.empty() && IsWrongFormatKind(key, value)) {
    TSyncBracket bracket(framework->StorageSync(), true);
    framework->GlobalStorage()->DeleteKey(kHTMLSection, key);
    value.clear();
  }
  return value.empty() ? defaultValue : value;
}

char ReadHTMLCharSetting(const std::string& key, char defaultValue) {
  TRef<IFramework> framework = Framework();
  std::string value;
  {
    TSyncBracket bracket(framework->StorageSync(), false);
    value = framework->GlobalStorage()->ReadString(kHTMLSection, key, "");
  }
  // Only the first character counts, so a stored "--" gives '-'.
  if (!value.empty()) return value[0];
  TSyncBracket bracket(framework->StorageSync(), true);
  framework->GlobalStorage()->WriteString(kHTMLSection, key, std::string(1, defaultValue));
  return defaultValue;
}

}  // namespace

std::string HTMLDateFormat() {
  return ReadHTMLFormatSetting("DateFormat", LocaleFormatSettings().ShortDateFormat);
}

std::string HTMLTimeFormat() {
  return ReadHTMLFormatSetting("TimeFormat", LocaleFormatSettings().ShortTimeFormat);
}

std::string HTMLDateFormatWithShortMonthName() {
  // With the locale format "dd/mm/yyyy" the fallback becomes "dd-mmm-yyyy".
  std::string fallback = StringReplace(ShortMonthDateFormat(LocaleFormatSettings().ShortDateFormat),
                                       "/", "-", rfReplaceAll);
  return ReadHTMLFormatSetting("DateFormatWithShortMonthName", fallback);
}

std::string HTMLDateFormatWithTime() {
  return HTMLDateFormat() + " " + HTMLTimeFormat();
}

std::string HTMLDateTimeFormat() {
  return HTMLDateFormatWithShortMonthName() + " " + HTMLTimeFormat();
}

char HTMLDateSeparator() {
  return ReadHTMLCharSetting("DateSeparator", LocaleFormatSettings().DateSeparator);
}

// Runs are collapsed first because each "m" is tripled afterwards: "dd/mm/yyyy" goes through
// "dd/m/yyyy" to "dd/mmm/yyyy", where tripling "mm" directly would give six letters.
std::string ShortMonthDateFormat(const std::string& format) {
  return StringReplace(CollapseDoubledChar(format, 'm'), "m", "mmm", rfReplaceAll);
}

bool IsDeveloperMode() {
  try {
    std::optional<std::string> stored =
        TKeyStore(krCurrentUser).FindString(kDeveloperKey, kDeveloperValue);
    if (!stored) return false;
    std::string unlock =
        TKeyStore(krLocalMachine)
            .ReadString(kDeveloperUnlockKey, kDeveloperUnlockValue, kDefaultDeveloperUnlock);
    // An empty unlock value turns developer mode off for everyone; without that test an empty
    // stored value would match it.
    return !unlock.empty() && SameText(*stored, unlock);
  } catch (const Exception&) {
    return false;  // an unreadable key counts as "not a developer"
  }
}

}  // namespace halyard
