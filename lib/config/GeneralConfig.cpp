// General settings.
#include "config/GeneralConfig.h"

#include "config/ConfigValues.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "hl7/HL7DataTypesGen.h"

#include "config/ConfigObjects.h"
#include "config/HL7Identity.h"
#include "config/PmsApplications.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "util/ebString.h"

namespace halyard {

namespace {

// Reads and writes general settings in the global configuration store and supplies a default
// wherever a key is missing. The methods that touch the store open a TConfigBracket first, with
// false for reading and true for writing. Extensions and size limits go through small shared
// helpers, so their rules on stripped characters and negative values are kept in one place. The
// two list settings each own a whole section, which a save erases and then rewrites key by key.
// The last logged-on user is only converted here, between an XCN object and the text handled by
// inherited accessors.
constexpr const char* kGeneral = "GENERAL";
constexpr const char* kBrannock = "BRANNOCK";
constexpr const char* kTolvane = "TOLVANE";
constexpr const char* kHttpClientOld = "HTTP_CLIENT_IMPLEMENTATION";
constexpr const char* kHttpClient = "HTTP_CLIENT_IMPLEMENTATION2";
constexpr const char* kHttpClientDefault = "INDY";
constexpr const char* kUseRTFDisplay = "USE_RTF_DISPLAY";
constexpr const char* kFileSizeLimit = "MD3_FILE_SIZE_LIMIT";
constexpr const char* kRevisedFileSizeLimit = "MD3_REVISED_FILE_SIZE_LIMIT";
constexpr const char* kRoutingFileSizeLimit = "ROUTING_FILE_SIZE_LIMIT";
constexpr const char* kPreferredRecipients = "PREFERRED_RECIPIENTS";
constexpr const char* kMDMCompatiblePMS = "MDM_COMPATIBLE_PMS";
// A complete list: every system but pmsUnknown and pmsNone.
constexpr int kCompleteMDMList = kTpmsApplicationCount - 2;

// The two enumerators excluded here are the ones that the "- 2" in kCompleteMDMList accounts for.
// Excluding another one means changing both, or GetMDMCompatiblePMS would compare the stored list
// with the wrong count.
bool IsListedPMS(TpmsApplication application) {
  return application != TpmsApplication::pmsUnknown && application != TpmsApplication::pmsNone;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

std::string TGeneralConfig::GetHttpClientType() {
  TConfigBracket bracket(false);
  TRef<IebStorage> storage = ConfigStorage(TConfigStore::csGlobal);
  // The older key's value, or "INDY", becomes the default for the newer key. With only the older
  // key set, its value is returned; once the newer key exists it wins, whatever the older one
  // holds.
  const std::string older = storage->ReadString(kGeneral, kHttpClientOld, kHttpClientDefault);
  return storage->ReadString(kGeneral, kHttpClient, older);
}

void TGeneralConfig::SetHttpClientType(const std::string& value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->WriteString(kGeneral, kHttpClient, value);
}

std::string TGeneralConfig::ReadExtension(const char* key, const char* defaultValue) {
  TConfigBracket bracket(false);
  return ConfigStorage(TConfigStore::csGlobal)->ReadString(kGeneral, key, defaultValue);
}

void TGeneralConfig::WriteExtension(const char* key, const std::string& value) {
  TConfigBracket bracket(true);
  // Characters are dropped wherever they occur, so ". HL7" is stored as "HL7". A value of dots and
  // blanks only is stored as an empty string, which is not the same as removing the key.
  ConfigStorage(TConfigStore::csGlobal)->WriteString(kGeneral, key, StripChars(value, ". "));
}

// The default extension depends on the message kind: "ORU" here, "JPG" for JPEG and "HL7" for ORM,
// REF and MDM. It is applied while reading and is not written back to the store.
std::string TGeneralConfig::GetFileExtension_ORU() { return ReadExtension("FILE_ORU", "ORU"); }
void TGeneralConfig::SetFileExtension_ORU(const std::string& value) {
  WriteExtension("FILE_ORU", value);
}
std::string TGeneralConfig::GetFileExtension_ORM() { return ReadExtension("FILE_ORM", "HL7"); }
void TGeneralConfig::SetFileExtension_ORM(const std::string& value) {
  WriteExtension("FILE_ORM", value);
}
std::string TGeneralConfig::GetFileExtension_JPEG() { return ReadExtension("FILE_JPEG", "JPG"); }
void TGeneralConfig::SetFileExtension_JPEG(const std::string& value) {
  WriteExtension("FILE_JPEG", value);
}
std::string TGeneralConfig::GetFileExtension_REF() { return ReadExtension("FILE_REF", "HL7"); }
void TGeneralConfig::SetFileExtension_REF(const std::string& value) {
  WriteExtension("FILE_REF", value);
}
std::string TGeneralConfig::GetFileExtension_MDM() { return ReadExtension("FILE_MDM", "HL7"); }
void TGeneralConfig::SetFileExtension_MDM(const std::string& value) {
  WriteExtension("FILE_MDM", value);
}

bool TGeneralConfig::GetUseRTFDisplaySegments() {
  TConfigBracket bracket(false);
  // Stripping takes precedence over displaying. The stored display flag is not altered, so it
  // counts again as soon as stripping is switched off.
  if (GetStripRTFDisplaySegments()) return false;
  return ConfigStorage(TConfigStore::csGlobal)->ReadBool(kBrannock, kUseRTFDisplay, true);
}

void TGeneralConfig::SetUseRTFDisplaySegments(bool value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->WriteBool(kBrannock, kUseRTFDisplay, value);
}

void TGeneralConfig::Reset_UseRTFDisplaySegments() {
  TConfigBracket bracket(true);
  // Deleting the key, instead of writing true, returns the setting to the getter's own default, so
  // a later change of that default reaches installations that were reset.
  ConfigStorage(TConfigStore::csGlobal)->DeleteKey(kBrannock, kUseRTFDisplay);
}

int TGeneralConfig::ReadLimit(const char* section, const char* key, int defaultValue) {
  TConfigBracket bracket(false);
  return ConfigStorage(TConfigStore::csGlobal)->ReadInteger(section, key, defaultValue);
}

void TGeneralConfig::WriteLimit(const char* section, const char* key, int value) {
  // A negative value is dropped silently and the stored limit stays as it was, while zero is
  // accepted and stored. The test precedes the bracket, so a rejected value never opens one for
  // writing.
  if (value < 0) return;
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->WriteInteger(section, key, value);
}

int TGeneralConfig::GetFileSizeLimit() { return ReadLimit(kBrannock, kFileSizeLimit, 5); }
void TGeneralConfig::SetFileSizeLimit(int value) { WriteLimit(kBrannock, kFileSizeLimit, value); }
int TGeneralConfig::GetRevisedMD3FileSizeLimit() {
  return ReadLimit(kBrannock, kRevisedFileSizeLimit, 4);
}
void TGeneralConfig::SetRevisedMD3FileSizeLimit(int value) {
  WriteLimit(kBrannock, kRevisedFileSizeLimit, value);
}
void TGeneralConfig::Reset_RevisedMD3FileSizeLimit() {
  TConfigBracket bracket(true);
  // With the key gone, GetRevisedMD3FileSizeLimit reports its default of 4 until a new limit is
  // written.
  ConfigStorage(TConfigStore::csGlobal)->DeleteKey(kBrannock, kRevisedFileSizeLimit);
}
int TGeneralConfig::GetRoutingFileSizeLimit() {
  return ReadLimit(kTolvane, kRoutingFileSizeLimit, 16);
}
void TGeneralConfig::SetRoutingFileSizeLimit(int value) {
  WriteLimit(kTolvane, kRoutingFileSizeLimit, value);
}

TRef<IHL7HD> TGeneralConfig::IdentityAssigningFacility() {
  // The facility is fetched through the identity object on each call and not cached here, so a
  // changed identity shows at once.
  return GetFrameworkConfig()->Identity()->GetMyAssigningFacility();
}

// ---------------------------------------------------------------------------------------------
// Preferred recipients: a key list

void TGeneralConfig::RetrieveListOfRecipients(const TRef<IHL7HDList>& serverList) {
  HALYARD_ASSERT(serverList, "Assertion failure");
  TConfigBracket bracket(false);
  TStringList names;
  // The recipients are the key names themselves and the values carry nothing, so ReadSection
  // yields the whole list. ConfigTextToHD turns each name back into an HD and must stay the
  // counterpart of ConfigHDToText in SaveListOfRecipients.
  ConfigStorage(TConfigStore::csGlobal)->ReadSection(kPreferredRecipients, names);
  for (int index = 0; index < names.Count(); ++index)
    serverList->Add(ConfigTextToHD(names[index]));
}

void TGeneralConfig::SaveListOfRecipients(const TRef<IHL7HDList>& value) {
  TConfigBracket bracket(true);
  // Erasing first removes recipients that are no longer in the list; writing alone would leave
  // their keys behind. A null list therefore acts like an empty one: the section is cleared and
  // nothing is written.
  ConfigStorage(TConfigStore::csGlobal)->EraseSection(kPreferredRecipients);
  if (!value) return;
  // The item's text becomes the key, so two items with the same text end up as a single entry.
  for (std::int32_t index = 0; index < value->GetCount(); ++index)
    ConfigStorage(TConfigStore::csGlobal)
        ->WriteString(kPreferredRecipients, ConfigHDToText(value->GetItem(index)), "");
}

// ---------------------------------------------------------------------------------------------
// MDM-compatible systems: a name-value list

void TGeneralConfig::GetMDMCompatiblePMS(TStringList& pmsList) {
  TConfigBracket bracket(false);
  TStringList stored;
  ConfigStorage(TConfigStore::csGlobal)->ReadSectionValues(kMDMCompatiblePMS, stored);
  // A stored list of at least kCompleteMDMList lines is taken over unchanged, including its order
  // and spelling. The test goes by the number of lines alone. Anything shorter, down to an empty
  // section, is completed by the loop below.
  if (stored.Count() >= kCompleteMDMList) {
    pmsList.Assign(stored);
    return;
  }
  // Walks the enumeration, so the lines come out in enumeration order and not in the order of the
  // store. This relies on the ordinals running without gaps from 0 to kTpmsApplicationCount - 1.
  for (std::int32_t ordinal = 0; ordinal < kTpmsApplicationCount; ++ordinal) {
    const auto application = static_cast<TpmsApplication>(ordinal);
    if (!IsListedPMS(application)) continue;
    const std::string name = PmsApplicationName(application);
    std::string value;
    // Names are matched without regard to case, and the first match wins.
    for (int index = 0; index < stored.Count(); ++index)
      if (SameText(stored.Names(index), name)) {
        value = stored.ValueFromIndex(index);
        break;
      }
    // An application that is not stored, or is stored with an empty value, takes its default. If
    // the section holds just one line setting an application to "0", that application keeps "0"
    // even when its default is "1", and the others get their defaults.
    if (value.empty()) value = kDefaultMDMCompatiblePMS.Contains(application) ? "1" : "0";
    pmsList.Add(name + "=" + value);
  }
}

void TGeneralConfig::SetMDMCompatiblePMS(const TStringList& pmsList) {
  TConfigBracket bracket(true);
  // The section is replaced as a whole, so names missing from pmsList do not linger. A partial
  // list is stored as given; its gaps are filled only when GetMDMCompatiblePMS reads it.
  ConfigStorage(TConfigStore::csGlobal)->EraseSection(kMDMCompatiblePMS);
  for (int index = 0; index < pmsList.Count(); ++index)
    ConfigStorage(TConfigStore::csGlobal)
        ->WriteString(kMDMCompatiblePMS, pmsList.Names(index), pmsList.ValueFromIndex(index));
}

void TGeneralConfig::Reset_MDMCompatiblePMS() {
  TConfigBracket bracket(true);
  // An empty section makes the getter build the complete list from the defaults.
  ConfigStorage(TConfigStore::csGlobal)->EraseSection(kMDMCompatiblePMS);
}

TRef<IHL7XCN> TGeneralConfig::GetLastLoggedOnUserXCN() {
  // The user is kept as text, so the two conversions must match: what XCNToText writes in the
  // setter has to be readable by TextToXCN here.
  return TextToXCN(GetLastLoggedOnUserXCNText());
}

void TGeneralConfig::SetLastLoggedOnUserXCN(const TRef<IHL7XCN>& value) {
  SetLastLoggedOnUserXCNText(XCNToText(value));
}

}  // namespace halyard
