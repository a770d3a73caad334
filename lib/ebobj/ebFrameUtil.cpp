// Framework helpers: display formats, defaults of global settings, switches, developer mode.
#include "ebobj/ebFrameUtil.h"

#include <optional>

#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebPlatform.h"
#include "platform/KeyStore.h"
#include "util/ebCmdLine.h"
#include "util/ebString.h"

namespace halyard {

namespace {

constexpr const char* kHTMLSection = "HTML";
constexpr const char* kDeveloperKey = "Software\\Quandrel";
constexpr const char* kDeveloperValue = "developermode";
constexpr const char* kDeveloperUnlockKey = "SOFTWARE\\Quandrel";
constexpr const char* kDeveloperUnlockValue = "developermodekey";
constexpr const char* kDefaultDeveloperUnlock = "wqz";

// Read and write brackets of the installation's store.
class TReadBracket {
 public:
  explicit TReadBracket(TRef<IebStore> store) : FStore(std::move(store)) { FStore->BeginRead(); }
  ~TReadBracket() { FStore->EndRead(); }

 private:
  TRef<IebStore> FStore;
};

class TWriteBracket {
 public:
  explicit TWriteBracket(TRef<IebStore> store) : FStore(std::move(store)) { FStore->BeginWrite(); }
  ~TWriteBracket() { FStore->EndWrite(); }

 private:
  TRef<IebStore> FStore;
};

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
    TReadBracket bracket(framework->Store());
    value = framework->GlobalStorage()->ReadString(kHTMLSection, key, "");
  }
  if (!value.empty() && IsWrongFormatKind(key, value)) {
    TWriteBracket bracket(framework->Store());
    framework->GlobalStorage()->DeleteKey(kHTMLSection, key);
    value.clear();
  }
  return value.empty() ? defaultValue : value;
}

char ReadHTMLCharSetting(const std::string& key, char defaultValue) {
  TRef<IFramework> framework = Framework();
  std::string value;
  {
    TReadBracket bracket(framework->Store());
    value = framework->GlobalStorage()->ReadString(kHTMLSection, key, "");
  }
  if (!value.empty()) return value[0];
  TWriteBracket bracket(framework->Store());
  framework->GlobalStorage()->WriteString(kHTMLSection, key, std::string(1, defaultValue));
  return defaultValue;
}

template <class Write>
void EnsureSetting(const std::string& section, const std::string& key, Write write) {
  TRef<IFramework> framework = Framework();
  TRef<IebStorage> storage = framework->GlobalStorage();
  {
    TReadBracket bracket(framework->Store());
    if (storage->ValueExists(section, key)) return;
  }
  TWriteBracket bracket(framework->Store());
  if (storage->ValueExists(section, key)) return;
  write(*storage);
  storage->UpdateFile();
}

}  // namespace

std::string HTMLDateFormat() {
  return ReadHTMLFormatSetting("DateFormat", LocaleFormatSettings().ShortDateFormat);
}

std::string HTMLTimeFormat() {
  return ReadHTMLFormatSetting("TimeFormat", LocaleFormatSettings().ShortTimeFormat);
}

std::string HTMLDateFormatWithShortMonthName() {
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

std::string ShortMonthDateFormat(const std::string& format) {
  return StringReplace(CollapseDoubledChar(format, 'm'), "m", "mmm", rfReplaceAll);
}

void EnsureGlobalSetting(const std::string& section, const std::string& key,
                         const std::string& defaultValue) {
  EnsureSetting(section, key,
                [&](IebStorage& storage) { storage.WriteString(section, key, defaultValue); });
}

void EnsureGlobalIntegerSetting(const std::string& section, const std::string& key,
                                int defaultValue) {
  EnsureSetting(section, key,
                [&](IebStorage& storage) { storage.WriteInteger(section, key, defaultValue); });
}

bool GetTargetSwitch(std::string& value) {
  std::string found;
  if (!FindSwitchValue("target", found)) return false;
  value = CollapseDoubledBackslashes(found);
  // A network path keeps the double separator it begins with.
  if (found.rfind("\\\\", 0) == 0) value.insert(0, "\\");
  return true;
}

bool IsDeveloperMode() {
  try {
    std::optional<std::string> stored =
        TKeyStore(krCurrentUser).FindString(kDeveloperKey, kDeveloperValue);
    if (!stored) return false;
    std::string unlock =
        TKeyStore(krLocalMachine)
            .ReadString(kDeveloperUnlockKey, kDeveloperUnlockValue, kDefaultDeveloperUnlock);
    return !unlock.empty() && SameText(*stored, unlock);
  } catch (const Exception&) {
    return false;  // an unreadable key counts as "not a developer"
  }
}

}  // namespace halyard
