// The registrar's server directory, display names, practice doctors, user and security token.
#include "hl7client/registrar/HL7RegistrarDirectory.h"

#include <filesystem>

#include "config/ConfigObjects.h"
#include "config/HL7Identity.h"
#include "connection/ClientObj.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/ebCommon.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebSecurityIntf.h"
#include "core/ebStorageIntf.h"
#include "ebobj/ebTransportServices.h"
#include "hl7/ISTFGen.h"
#include "hl7/IZDLGen.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/er7/HL7FTConverter.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/model/HL7RDTIntf.h"
#include "hl7/types/HL7CXTypes.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTDecoder.h"
#include "hl7/types/HL7Immutable.h"
#include "hl7/types/HL7TypesAssign.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/util/HL7UtilCompare.h"
#include "hl7client/calls/GetSecurityToken.h"
#include "hl7client/masterfiles/DMFQCreate.h"
#include "platform/Paths.h"
#include "platform/SetAsideFiles.h"
#include "util/ebCommon.h"
#include "util/ebString.h"

namespace halyard {
namespace {

// Finds out from the server who the home server, the known servers, the practice doctors and the
// user are, and keeps the answers in members guarded by the registrar lock. LoadCached fetches the
// server lists, falls back to a file while the server is away and drops segments that do not
// decode. The home server's details feed PracticeDoctors, which feeds the abbreviated list, so new
// details also drop that list. Display names come from a table built once from storage, defaults
// and the configured identity. UserHasLoggedOut clears the token, the home details and the
// abbreviated doctors.
constexpr const char* kDefaultServer = "DEFAULT";
constexpr const char* kUPIN = "UPIN";
constexpr std::int32_t kMaxHDValues = 20000;

// Built-in display names, set where "HDNAMES" has none.
constexpr const char* kDefaultHDNames[][2] = {
    {"AUSHIC^^", "Health Insurance Commission|HIC"},
    {"AUSDVA^^", "Department of Veterans Affairs|DVA"},
    {"AUSNATA^^", "Nation Assoc of Testing Authorities|NATA"},
    {"AUSHICPR^^", "HIC Provider Number|PN"},
    {"AUSLINK", "Centrelink|Centrelink"},
    {"NATA^2184^N", "Queensland Medical Laboratories|QML"},
    {"NATA^1964^N", "Sullivan & Nicolaides Pathology|S&N"},
    {"NATA^Capital Pathology^N", "Capital Pathology|Capital Path"},
};

// "NORTH_WEST_PATH" as "North West Path": pieces between "_" without the blank ones, pieces
// longer than two characters in proper case; a text without "_" comes back trimmed.
std::string UnderscoreNameToWords(const std::string& text) {
  if (text.find('_') == std::string::npos) return Trim(text);
  std::string words;
  std::size_t start = 0;
  // The bound is inclusive and the last piece sets `start` one past the size, which ends the loop.
  // "QML_OF_" gives the pieces "QML", "OF" and "", and comes back as "Qml OF".
  while (start <= text.size()) {
    std::size_t end = text.find('_', start);
    if (end == std::string::npos) end = text.size();
    std::string piece = text.substr(start, end - start);
    if (!Trim(piece).empty()) {
      if (piece.size() > 2) piece = ProperCase(piece);
      if (!words.empty()) words += ' ';
      words += piece;
    }
    start = end + 1;
  }
  return Trim(words);
}

// The first identifier of the kind wins; null when the staff record has none.
TRef<IHL7CX> IdentifierOfKind(const TRef<ISTF>& stf, TCXType kind) {
  for (std::int32_t index = 0; index < stf->Staff_ID_Code_count(); ++index) {
    TRef<IHL7CX> cx = stf->getStaff_ID_Code(index);
    if (cx && GetCXType(cx) == kind) return cx;
  }
  return nullptr;
}

std::string IDOfKind(const TRef<ISTF>& stf, TCXType kind) {
  TRef<IHL7CX> cx = IdentifierOfKind(stf, kind);
  return cx ? cx->GetIDNumber() : std::string();
}

TRef<ISTF> LookUpProvider(const TRef<ISTFCache>& cache, const std::string& providerNumber) {
  return Supports<ISTF>(cache->STFFromProviderNo(providerNumber, kUPIN, false, true));
}

// The first doctor whose ID number is `id`, or -1.
std::int32_t DoctorWithID(const TRef<IHL7XCNList>& doctors, const std::string& id) {
  // Without this test an empty ID would match the first doctor listed without a number, and
  // AbbreviatePracticeDoctors would delete that entry.
  if (id.empty()) return -1;
  for (std::int32_t index = 0; index < doctors->GetCount(); ++index)
    if (doctors->GetItem(index)->GetIDNumber() == id) return index;
  return -1;
}

// Callers get a list of their own, so adding or deleting entries in it leaves the kept list as it
// was.
TRef<IHL7XCNList> CopyOf(const TRef<IHL7XCNList>& list) {
  TRef<IHL7XCNList> copy = MakeRef<TXCNDecoder>();
  AssignXCNList(list, copy);
  return copy;
}

}  // namespace

THL7RegistrarDirectory::THL7RegistrarDirectory()
    : FUserXCN(MakeRef<TImmutableXCN>()),
      FKnownServerZDL(std::make_unique<TMFQCreate>()),
      FKnownHDList(std::make_unique<TMFQCreate>()) {}

// Defined here because the header only forward-declares TMFQCreate, and unique_ptr needs the
// complete type to delete it.
THL7RegistrarDirectory::~THL7RegistrarDirectory() = default;

// ---------------------------------------------------------------------------------------------
// Home server details

TRef<IZDL> THL7RegistrarDirectory::MyServerZDL() {
  {
    // The block ends the lock before the server is asked, so a slow answer does not hold up other
    // users of the registrar.
    std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
    if (FZDL) return FZDL;
  }
  // Details set by ForceMyServerZDL have been returned by now; without them this application gets
  // null, and PracticeDoctors then gives an empty list.
  if (Framework()->QDApplication() == TQDApplication::qaHalyard) return nullptr;
  // Asked without the lock; the first answer stored wins.
  TMFQCreate query;
  TRef<IZDL> zdl = query.GetRoutingConfig(kDefaultServer);
  HALYARD_ASSERT(zdl, "Assertion failure");
  // The kept details are a copy because `query`, which produced them, ends with this call.
  TRef<IZDL> copy = Supports<IZDL>(THL7ComboBase::SegmentHolder("ZDL", zdl));
  std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
  // Tested again because another thread may have stored its answer while this one was asking; both
  // callers then get the same object.
  if (!FZDL) {
    FZDL = copy;
    // The abbreviated doctors are worked out from these details, so a list made before them is out
    // of date.
    FPracticeDoctorsAbbreviated = nullptr;
  }
  return FZDL;
}

void THL7RegistrarDirectory::ForceMyServerZDL(const TRef<IZDL>& zdl) {
  FrameworkConfig()->Identity()->SetMyAssigningFacility(zdl->GetPractice_ID());
  ReReadIdentity();
  TRef<IZDL> copy = Supports<IZDL>(THL7ComboBase::SegmentHolder("ZDL", zdl));
  // The identity is changed and read again before the lock is taken; the lock covers just the swap
  // of the details and the list derived from them. Unlike MyServerZDL, this replaces details
  // already held.
  std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
  FZDL = copy;
  FPracticeDoctorsAbbreviated = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Known servers and HD values

namespace {

// Leaves out every segment after the header one of whose values does not read (an escape that
// does not decode): the look-ups would raise on it at every call. Why, or empty when none was.
std::string LeaveOutUnreadable(TMFQCreate& container) {
  THL7Message& message = container.HL7Message();
  const std::int32_t count = message.SegmentCount();
  if (count == 0) return {};
  const std::string header = message.GetHL7SegmentString(0);
  // The segments are tested with the message's own delimiters: for a header starting "MSH|^~\&|"
  // the five characters after "MSH" are "|^~\&". A header of another kind gives an empty text.
  const std::string delimiters = header.starts_with("MSH") ? header.substr(3, 5) : std::string();
  std::vector<std::int32_t> unreadable;
  std::string firstReason;
  for (std::int32_t segment = 1; segment < count; ++segment) {
    std::string reason;
    if (SegmentReadsWhole(message.GetHL7SegmentString(segment), delimiters, reason)) continue;
    unreadable.push_back(segment);
    if (firstReason.empty()) firstReason = reason;
  }
  if (unreadable.empty()) return {};
  // Deleting from the highest index down keeps the remaining indexes right. With 2 and 5
  // unreadable, deleting 2 first would move the other one to 4.
  for (auto segment = unreadable.rbegin(); segment != unreadable.rend(); ++segment)
    message.DeleteSegment(*segment);
  // The look-ups go through the decoder, not the message, so it has to read the data again after
  // segments have gone.
  container.HL7Decoder().ReadData(THL7ChangeType::hl7DeleteSegment);
  return Format("%d segments that cannot be read left out (%s)",
                {static_cast<int>(unreadable.size()), firstReason});
}

}  // namespace

void THL7RegistrarDirectory::LoadCached(TMFQCreate& container, bool& loaded, const char* fileName,
                                        const std::function<void()>& fetch) {
  // Set only after an answer of the server, never after a file load. While the server is away each
  // call therefore comes through here and changes to the server's list once it can be reached.
  if (loaded) return;
  const std::string path = Framework()->Base_Directory() + fileName;
  if (ServerContacted()) {
    // An earlier call may have filled the container from the file. If `fetch` raises, `loaded` is
    // still false and the next call asks again.
    container.Clear();
    fetch();
    loaded = true;
    // What the look-ups cannot read is neither answered nor written.
    const std::string answerLeftOut = LeaveOutUnreadable(container);
    if (!answerLeftOut.empty())
      if (TRef<IebLog> log = Framework()->Log())
        log->SendString(llError, fileName, "The server's answer: " + answerLeftOut);
    // The file the load did not take whole goes beside itself before it is written over.
    const auto leftOut = FCacheLeftOut.find(fileName);
    if (leftOut != FCacheLeftOut.end()) {
      // When the old file cannot be set aside the call ends before the save, so its unread content
      // is not overwritten. The new answer is still in the container and is used from there.
      if (FileExists(path) && SetAsideUnreadableFile(path, leftOut->second, fileName).empty())
        return;
      FCacheLeftOut.erase(leftOut);
    }
    // A failed save is only logged: the look-ups work from the container, and the file matters
    // just for a later run without the server.
    try {
      container.SaveToFile(path);
    } catch (const Exception& e) {
      if (TRef<IebLog> log = Framework()->Log()) log->SendException(e, fileName, false);
    }
    return;
  }
  std::error_code error;
  // A filled container means the file was read before, so it is not read again. The error-code
  // form of is_regular_file answers false for a missing file instead of throwing.
  if (container.HL7Message().SegmentCount() > 0 || !std::filesystem::is_regular_file(path, error))
    return;
  try {
    container.LoadFromFile(path);
    const std::string leftOut = LeaveOutUnreadable(container);
    if (!leftOut.empty()) {
      // Remembered by file name until the server next answers: the file on disk still holds the
      // segments dropped from memory, and saving over it would lose them.
      FCacheLeftOut[fileName] = leftOut;
      if (TRef<IebLog> log = Framework()->Log()) log->SendString(llError, fileName, leftOut);
    }
  } catch (const Exception& e) {
    // Not a message: kept beside, so that the next answer of the server, which rewrites the
    // file, loses nothing it held.
    container.Clear();
    if (TRef<IebLog> log = Framework()->Log()) log->SendException(e, fileName, false);
    // Once the file has been moved away, later calls without the server find no file and skip the
    // load, instead of failing on the same content each time.
    SetAsideUnreadableFile(path, e.Message(), fileName);
  }
}

void THL7RegistrarDirectory::LoadKnownServerNames() {
  TMFQCreate& container = *FKnownServerZDL;
  // The container, the flag and the file name belong together; the flag of the other list here
  // would suppress this fetch. The lambda may hold a reference because LoadCached runs it before
  // returning.
  LoadCached(container, FKnownServerNamesLoaded, kKnownServersFile,
             [&container] { container.GetRoutingList(kDefaultServer); });
}

void THL7RegistrarDirectory::LoadKnownHDList() {
  TMFQCreate& container = *FKnownHDList;
  LoadCached(container, FKnownHDListLoaded, kHDValuesFile, [&container] {
    container.GetHDValues(THL7HDLookupField::fldNamespaceID, "", kMaxHDValues, true,
                          kDefaultServer, true);
  });
}

TRef<IZDL> THL7RegistrarDirectory::GetServerZDL(const TRef<IHL7HD>& hd) {
  // Held through the load as well, so a request to the server makes other users of the lock wait.
  // It is recursive, so code already holding it on this thread can call in.
  std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
  LoadKnownServerNames();
  THL7MsgTranslator& decoder = FKnownServerZDL->HL7Decoder();
  for (std::int32_t index = 0; index < decoder.GetCount(); ++index) {
    // The container also holds segments of other kinds, such as the header; the first ZDL that
    // matches `hd` is the answer.
    if (decoder.GetSegmentName(index) != "ZDL") continue;
    TRef<IZDL> zdl = Supports<IZDL>(decoder.GetSegment(index));
    if (zdl && HDMatchesZDL(hd, zdl->GetPractice_ID(), zdl->GetOld_Practice_IDs_List(),
                            zdl->GetAlternative_Practice_IDs_List()))
      return zdl;
  }
  return nullptr;
}

TRef<IHL7HDList> THL7RegistrarDirectory::KnownServers() {
  std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
  LoadKnownHDList();
  TRef<IHL7HDList> list = MakeRef<THDDecoder>();
  bool have2184 = false;
  bool have1964 = false;
  THL7MsgTranslator& decoder = FKnownHDList->HL7Decoder();
  for (std::int32_t index = 0; index < decoder.GetCount(); ++index) {
    if (decoder.GetSegmentName(index) != "RDT") continue;
    TRef<IRDT> row = Supports<IRDT>(decoder.GetSegment(index));
    if (!row) continue;
    // Asking for the item one past the end is how a new entry is made: with three entries,
    // GetItem(3) gives the fourth.
    TRef<IHL7HD> hd = list->GetItem(list->GetCount());
    hd->SetNameSpaceID(row->GetField_Value(0));
    hd->SetUniversalID(row->GetField_Value(1));
    hd->SetUniversalIDType(row->GetField_Value(2));
    // An entry counts as one of the built-in laboratories only with the type "NATA"; the same
    // number under another type does not keep the built-in one out.
    if (hd->GetUniversalIDType() == "NATA") {
      have2184 = have2184 || hd->GetUniversalID() == "2184";
      have1964 = have1964 || hd->GetUniversalID() == "1964";
    }
  }
  const auto append = [&](const char* ns, const char* id) {
    TRef<IHL7HD> hd = list->GetItem(list->GetCount());
    hd->SetNameSpaceID(ns);
    hd->SetUniversalID(id);
    hd->SetUniversalIDType("NATA");
  };
  // A server list that has 2184 but not 1964 grows by one entry, and an empty list comes back with
  // both.
  if (!have2184) append("Queensland Medical Laboratories", "2184");
  if (!have1964) append("Sullivan and Nicolaides", "1964");
  return list;
}

// ---------------------------------------------------------------------------------------------
// Display names

void THL7RegistrarDirectory::BuildHDNames() {
  // The table is built once for the life of the object, so a later change to the stored section
  // does not show. The caller holds the registrar lock.
  if (FHDNamesBuilt) return;
  TRef<IFramework> framework = Framework();
  {
    // The storage lock covers only the read and is released at the end of this block, before the
    // identity is asked for.
    TSyncBracket bracket(framework->StorageSync(), false);
    framework->GlobalStorage()->ReadSectionValues(kHDNamesSection, FHDNames);
  }
  // Stored names win: a default goes in only where its key has no text.
  for (const auto& [key, value] : kDefaultHDNames)
    if (FHDNames.Values(key).empty()) FHDNames.SetValue(key, value);
  // The identity's own IDs go in before the lines of FHDNames, so a line with the same universal
  // ID replaces the name given here.
  for (const TRef<IHL7HD>& hd :
       {MyAssigningAuthority(), MyAssigningFacility(), MySendingApplication()})
    if (hd) FHDServiceID.Add(hd->GetUniversalID() + "=" + hd->GetNameSpaceID());
  for (int line = 0; line < FHDNames.Count(); ++line) {
    std::string nameSpace, universalID, rest;
    // "NATA^2184^N=..." has the universal ID "2184" and goes into the second table. "AUSHIC^^=..."
    // has none and serves HD_DisplayName only.
    SplitInThree(FHDNames[line], "^", nameSpace, universalID, rest);
    // A later line of the same universal ID replaces an earlier one.
    if (!universalID.empty()) FHDServiceID.SetValue(universalID, TextAfterEquals(FHDNames[line]));
  }
  FHDNamesBuilt = true;
}

std::string THL7RegistrarDirectory::HD_DisplayName(const TRef<IHL7HD>& hd, bool longName) {
  std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
  HALYARD_ASSERT(hd, "Assertion failure");
  BuildHDNames();
  // The key is all three components, so empty ones still give their "^": name space "AUSHICPR"
  // alone is looked up as "AUSHICPR^^" and gives "HIC Provider Number" as the long name and "PN"
  // as the short one.
  const std::string names = FHDNames.Values(hd->GetNameSpaceID() + "^" + hd->GetUniversalID() +
                                            "^" + hd->GetUniversalIDType());
  std::string name = longName ? TextBeforeChar('|', names) : TextAfterChar('|', names);
  // Falls back in two steps: the name space turned into words, then the universal ID when there is
  // no name space either.
  if (name.empty()) name = UnderscoreNameToWords(hd->GetNameSpaceID());
  return name.empty() ? hd->GetUniversalID() : name;
}

std::string THL7RegistrarDirectory::UniversalServiceID_Name(const std::string& universalID) {
  std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
  BuildHDNames();
  const int index = FHDServiceID.IndexOfName(universalID);
  return index < 0 ? universalID : FHDServiceID.ValueFromIndex(index);
}

// ---------------------------------------------------------------------------------------------
// Practice doctors

TRef<IHL7XCNList> THL7RegistrarDirectory::PracticeDoctors() {
  TRef<IHL7XCNList> list = MakeRef<TXCNDecoder>();
  // Called before the lock is taken, since it may ask the server. The local reference keeps the
  // details alive even if a log-out drops FZDL in the meantime.
  if (TRef<IZDL> zdl = MyServerZDL()) {
    std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
    AssignXCNList(zdl->GetDoctors_List(), list);
  }
  return list;
}

TRef<IHL7XCNList> THL7RegistrarDirectory::AbbreviatePracticeDoctors() {
  TRef<IHL7XCNList> doctors = PracticeDoctors();
  // Holds the numbers themselves, not positions, so deleting doctors in the loop below does not
  // upset it.
  std::vector<std::string> accepted;
  for (std::int32_t index = 0; index < doctors->GetCount(); ++index) {
    const std::string id = doctors->GetItem(index)->GetIDNumber();
    if (IsProviderIdentifier(id)) accepted.push_back(id);
  }
  TRef<ISTFCache> cache = HL7STFCache();
  // The listing itself is not used: asking for it refreshes the cache when a refresh is due.
  TStringList scratch;
  cache->STFList(scratch);
  // One entry per provider: the doctor listed by the record's maker ID (or organisation ID)
  // beside its provider number goes.
  for (const std::string& number : accepted) {
    TRef<ISTF> stf = LookUpProvider(cache, number);
    if (!stf) continue;
    const std::string providerNumber = IDOfKind(stf, TCXType::cxProviderNumber);
    // The twin may go only when the provider number itself is listed; otherwise the entry under
    // the other ID could be the doctor's only one.
    if (providerNumber.empty() ||
        std::find(accepted.begin(), accepted.end(), providerNumber) == accepted.end())
      continue;
    // With "P1" and "M7" both listed, and P1's record giving provider number P1 and maker ID M7,
    // the entry "M7" is deleted and "P1" stays.
    std::int32_t twin = DoctorWithID(doctors, IDOfKind(stf, TCXType::cxQuandrel));
    if (twin < 0)
      twin = DoctorWithID(doctors, IDOfKind(stf, TCXType::cxAUNationalProviderOrganisationIdentifier));
    if (twin >= 0) doctors->Delete(twin);
  }
  // Runs backwards so that a deletion does not shift entries still to be looked at. If three
  // doctors are all inactive, the entries at 2 and 1 go and the one at 0 stays. A doctor without a
  // record stays too.
  for (std::int32_t index = doctors->GetCount() - 1; index >= 0; --index) {
    TRef<ISTF> stf = LookUpProvider(cache, doctors->GetItem(index)->GetIDNumber());
    if (stf && stf->GetActive_Inactive_Flag() == "I" && doctors->GetCount() > 1)
      doctors->Delete(index);
  }
  return doctors;
}

TRef<IHL7XCNList> THL7RegistrarDirectory::PracticeDoctorsAbbreviated() {
  {
    std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
    if (FPracticeDoctorsAbbreviated) return CopyOf(FPracticeDoctorsAbbreviated);
  }
  try {
    // Worked out without the lock, since it may ask the server and refresh the provider cache. Two
    // threads may both do the work; the later result is then kept.
    TRef<IHL7XCNList> doctors = AbbreviatePracticeDoctors();
    std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
    FPracticeDoctorsAbbreviated = doctors;
    return CopyOf(FPracticeDoctorsAbbreviated);
  } catch (const Exception& e) {
    // After a failure the full list is given and nothing is kept, so the next call tries again.
    // PracticeDoctors is outside the try, so an exception from it reaches the caller.
    if (TRef<IebLog> log = Framework()->Log()) {
      log->SendString(2, kErrorGettingPracticeDoctors,
                      Format("Classname: %s\r\nMessage: %s", {e.ClassName(), e.Message()}));
      log->SendException(e, kPracticeDoctorsLocation, true);
    }
    return PracticeDoctors();
  }
}

// ---------------------------------------------------------------------------------------------
// The user and the security token

TRef<IHL7XCN> THL7RegistrarDirectory::UserXCN() {
  if (!ServerContacted())
    ExceptionFactory().RaiseException(nullptr, ExceptionClass<EHL7ServerNotAccessible>(),
                                      kUnableToContactServer);
  TRef<IebLogin> login = Framework()->Security();
  HALYARD_ASSERT(login, "Assertion failure");
  if (!login->GetActive()) login->Login();
  // The log-in gives the user as "ID=family^given": "D1=Smith^Ann" becomes ID number D1, family
  // name Smith and given name Ann.
  const std::string text = login->XCNUser();
  HALYARD_ASSERT(!text.empty(), "Assertion failure");
  auto xcn = MakeRef<TDefaultXCN>();
  xcn->SetIDNumber(TextBeforeChar('=', text));
  const std::string name = TextAfterChar('=', text);
  xcn->SetFamilyName(TextBeforeChar('^', name));
  xcn->SetGivenName(TextAfterChar('^', name));
  std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
  // Filled as a changeable object first, then wrapped, so that callers share an immutable one.
  FUserXCN = MakeRef<TImmutableXCN>(xcn);
  return FUserXCN;
}

TSecurityToken THL7RegistrarDirectory::SecurityToken() {
  std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
  // A filled user list is the mark of a token already held; a token with an empty list is asked
  // for again.
  if (!FSecurityToken.UserList.empty()) return FSecurityToken;
  if (ServerContacted()) {
    GetSocketPool()->UpdateServers();
    TRef<TGetSecurityToken> call = MakeRef<TGetSecurityToken>();
    // A failed call leaves the token empty, so that the next call asks again.
    if (!call->ExecuteInCallingThread())
      return TSecurityToken{"", "", TSecurityTokenSource::tsCallFailed, call->Refusal()};
    FSecurityToken = call->SecurityToken();
    return FSecurityToken;
  }
  // The server checks the rights of every call it takes, so no restriction is given here; each
  // such answer is on the security log.
  TRef<IConnectionManager> manager = GetConnectionManager();
  Framework()->SendSecurityMessage(kTokenWithoutServer,
                                   {manager ? manager->GetDefaultServer() : std::string()});
  // Returned but not stored. Its user list is not empty, so a stored copy would go on being given
  // after the server came back.
  return TSecurityToken{"ALL", "", TSecurityTokenSource::tsServerAway};
}

void THL7RegistrarDirectory::ForgetSecurityToken() {
  std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
  // The empty user list makes the next SecurityToken call ask again.
  FSecurityToken = TSecurityToken{};
}

void THL7RegistrarDirectory::UserHasLoggedOut() {
  std::lock_guard<std::recursive_mutex> guard(RegistrarLock());
  // What depends on the log-in goes: the token, the doctors and the home details, which are asked
  // for again on next use. The known servers, HD values and display names stay.
  FSecurityToken = TSecurityToken{};
  FPracticeDoctorsAbbreviated = nullptr;
  FZDL = nullptr;
}

}  // namespace halyard
