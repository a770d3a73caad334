// The drug-database reply cache.
#include "medication/ebMimsCache.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "core/CharClass.h"
#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/FrameworkLog.h"
#include "core/StoreNotices.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "ebobj/ebBusyIndicator.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/model/HL7RDTIntf.h"
#include "hl7client/calls/DVQQGenerate.h"
#include "hl7client/calls/HL7Combo.h"
#include "medication/dmMimsIntf.h"
#include "platform/AtomicFile.h"
#include "platform/FolderWalk.h"
#include "platform/Paths.h"
#include "platform/ProcessTasks.h"
#include "platform/SetAsideFiles.h"
#include "platform/StoreFile.h"
#include "platform/TempFiles.h"
#include "platform/ebSystemInfo.h"
#include "store/ebIniFiles.h"
#include "util/UtilExceptions.h"
#include "util/ebCommon.h"

namespace halyard {

namespace {

constexpr const char* kGetMimsHeaderLocation = "TMimsDiskCache.GetMimsHeader";
constexpr const char* kStoreLocation = "TMimsDiskCache.Store";
constexpr const char* kCacheLocation = "TMimsDiskCache";

// Says which bytes may stand in a file name as they are. "%" is not among them, which keeps the
// encoding in MimsFileArgument unambiguous.
bool IsPlainFileByte(unsigned char byte) {
  return IsAsciiAlnum(static_cast<char>(byte)) || byte == '.' || byte == '-' || byte == '_';
}

// The hourglass, only for a caller on the main thread: a worker never touches the cursor.
TRef<IInterface> BusyHold() {
  // Callers keep the result in a local variable for the whole call; on a worker thread that
  // variable is simply null.
  return IsProcessMainThread() ? ShowBusyIndicator() : nullptr;
}

// Each argument is encoded before it goes into the pattern, so a code holding "/" cannot lead out
// of the cache folder. The pattern itself is used as it stands.
std::string FileNamed(const char* pattern, std::initializer_list<std::string> arguments) {
  TArgs args;
  for (const std::string& argument : arguments) args.emplace_back(MimsFileArgument(argument));
  return Format(pattern, args);
}

// A stream over bytes, at position 0.
std::unique_ptr<TMemoryStream> StreamOf(const std::string& bytes) {
  auto stream = std::make_unique<TMemoryStream>();
  if (!bytes.empty()) stream->Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  // Writing leaves the position at the end, where a reader would find nothing, so the stream is
  // wound back.
  stream->SetPosition(0);
  return stream;
}

// Null means the file could not be opened or read. An empty file is a different result: a valid
// pointer to an empty string, which callers have to test for themselves.
TMimsBytes ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return nullptr;
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return nullptr;
  return std::make_shared<const std::string>(std::move(bytes));
}

struct TCacheInstance {
  std::unique_ptr<TMimsDiskCache> Cache;
};

// The holder is made on first use and stays empty until MimsDiskCache fills it. Callers take
// MimsCacheLock before they touch it.
TCacheInstance& CacheInstance() {
  static TCacheInstance instance;
  return instance;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Names

std::string MimsFileArgument(const std::string& argument) {
  // "." and ".." consist of plain bytes but name folders, so they are picked out here and encoded
  // whole; the second becomes "%2E%2E".
  const bool dots = argument == "." || argument == "..";
  if (!dots && std::all_of(argument.begin(), argument.end(),
                           [](char c) { return IsPlainFileByte(static_cast<unsigned char>(c)); }))
    return argument;
  if (dots) return PercentEncode(argument, [](unsigned char) { return true; });
  // Because "%" is encoded too, two different arguments cannot end as the same text: "a/b" becomes
  // "a%2Fb", while an argument that already reads "a%2Fb" becomes "a%252Fb".
  return PercentEncode(argument, [](unsigned char byte) { return !IsPlainFileByte(byte); });
}

std::string MimsImageFileName(const std::string& itemName) {
  const std::size_t dot = itemName.rfind('.');
  const std::size_t folder = itemName.find_last_of("/\\");
  // A dot counts as the start of an extension only after the last folder separator. "pic.jpg"
  // keeps its name, "pic" becomes "pic.gif", and in "a.b/pic" the dot at 1 lies before the
  // separator at 3, so ".gif" is added there as well.
  const bool hasExtension =
      dot != std::string::npos && (folder == std::string::npos || dot > folder);
  return kMimsImagePrefixFile + MimsFileArgument(hasExtension ? itemName : itemName + ".gif");
}

// ---------------------------------------------------------------------------------------------
// TNamedObjectQueue

void TNamedObjectQueue::Push(const std::string& name, TMimsBytes object) {
  // The front holds the entry used last and the back the one due to go first. Names are kept in
  // lower case so that lookups ignore case. An entry of the same name is not replaced, but the new
  // one stands before it and is therefore the one found.
  FEntries.insert(FEntries.begin(), {LowerCase(name), std::move(object)});
  Trim();
}

// A hit also counts as a use and moves the entry to the front; a miss leaves `object` untouched.
bool TNamedObjectQueue::FindByName(const std::string& name, TMimsBytes& object) {
  const std::string key = LowerCase(name);
  const auto found = std::find_if(FEntries.begin(), FEntries.end(),
                                  [&key](const auto& entry) { return entry.first == key; });
  if (found == FEntries.end()) return false;
  object = found->second;
  // Moves just the found entry and keeps the order of the rest: with a, b, c in the queue, finding
  // c gives c, a, b.
  std::rotate(FEntries.begin(), found, found + 1);
  return true;
}

// Shows the entry that would be dropped next, without counting as a use, so the order stays as it
// was.
bool TNamedObjectQueue::Peek(std::string& name, TMimsBytes& object) const {
  if (FEntries.empty()) return false;
  name = FEntries.back().first;
  object = FEntries.back().second;
  return true;
}

bool TNamedObjectQueue::Pop(std::string& name, TMimsBytes& object) {
  if (!Peek(name, object)) return false;
  FEntries.pop_back();
  return true;
}

void TNamedObjectQueue::PopAndBurn() {
  if (!FEntries.empty()) FEntries.pop_back();
}

// The index counts from 0 at the most recently used entry and must be below the count; it is not
// checked here.
void TNamedObjectQueue::Delete(std::int32_t index) {
  FEntries.erase(FEntries.begin() + index);
}

// Erases every entry of that name, since Push can leave an older one behind the newer, and that
// one would otherwise be found next.
void TNamedObjectQueue::Remove(const std::string& name) {
  const std::string key = LowerCase(name);
  std::erase_if(FEntries, [&key](const auto& entry) { return entry.first == key; });
}

void TNamedObjectQueue::SetMaxSize(std::int32_t value) {
  FMaxSize = value;
  Trim();
}

void TNamedObjectQueue::Trim() {
  // A limit of zero or less means no limit, so nothing is dropped.
  if (FMaxSize <= 0) return;
  while (Count() > FMaxSize) PopAndBurn();
}

// ---------------------------------------------------------------------------------------------
// The cache

std::recursive_mutex& MimsCacheLock() {
  static std::recursive_mutex lock;
  return lock;
}

TMimsDiskCache::TMimsDiskCache(const std::string& cacheDir)
    : FCacheDir(IncludeTrailingPathDelimiter(cacheDir)) {
  // The folder has to exist before it can be judged. The path ends in a delimiter from here on, so
  // file names are simply appended to it.
  ForceDirectories(FCacheDir);
  // A reply read back from the folder is shown and checked against as the server's own: a folder
  // that someone else could fill is not used at all.
  FFolderRefusal = TrustedFolderRefusal(FCacheDir, kCacheLocation, kMimsCacheFolderRefused);
  // With a refusal the object still works, but from memory alone: each method that would touch the
  // folder tests this text first.
  if (!FFolderRefusal.empty()) return;
  // What a writer killed mid-write left.
  SweepWriterTemporariesOnce(FCacheDir);
}

TMimsDiskCache::~TMimsDiskCache() = default;

// Takes the same lock as the methods, so a caller can hold several calls together. Each Lock needs
// its own Unlock on the same thread.
void TMimsDiskCache::Lock() {
  MimsCacheLock().lock();
}

void TMimsDiskCache::Unlock() {
  MimsCacheLock().unlock();
}

std::int32_t TMimsDiskCache::MaxMemElements() {
  std::lock_guard<std::recursive_mutex> guard(MimsCacheLock());
  return FMemCache.MaxSize();
}

void TMimsDiskCache::SetMaxMemElements(std::int32_t value) {
  std::lock_guard<std::recursive_mutex> guard(MimsCacheLock());
  FMemCache.SetMaxSize(value);
}

// Looks in memory first, then in the folder, and keeps what it read for the next call. Null means
// that neither has it. It takes no lock itself, so the caller must hold MimsCacheLock.
TMimsBytes TMimsDiskCache::Cached(const std::string& fileName) {
  TMimsBytes bytes;
  if (FMemCache.FindByName(fileName, bytes)) return bytes;
  if (!FFolderRefusal.empty()) return nullptr;
  const std::string path = FCacheDir + fileName;
  if (!FileExists(path)) return nullptr;
  bytes = ReadWholeFile(path);
  if (bytes) FMemCache.Push(fileName, bytes);
  return bytes;
}

// Drops a name from both places. Removing only the file would let the damaged bytes be found again
// in memory. The caller must hold the lock.
void TMimsDiskCache::Forget(const std::string& fileName, const std::string& reason) {
  FMemCache.Remove(fileName);
  if (!FFolderRefusal.empty() || !FileExists(FCacheDir + fileName)) return;
  // Damaged outside the program: kept beside, so that nothing it held is lost, and asked again.
  SetAsideUnreadableFile(FCacheDir + fileName, reason, kCacheLocation);
}

// Sends one query, which `build` sets up, and returns the raw reply. Nothing is checked or stored
// here; that is left to LoadReply and Store.
std::string TMimsDiskCache::Exchange(const TBuild& build) {
  // A query of its own for each exchange, so that no lock is held while the server answers.
  TdmVQQ vqq;
  // The reader checks replies itself, so every error reaches the caller the same way.
  vqq.SetException_on_Error(false);
  build(vqq);
  return vqq.Execute(THL7MessageType::mtMASTER, kDefaultServerName);
}

// With a usable folder the index is read afresh on each call and the result belongs to `read`, so
// `read` has to outlive the returned reference. With a refused folder the cache keeps one index
// per name in memory, so that values written by one call are there for the next.
TMemIniFile& TMimsDiskCache::Index(const char* name, std::unique_ptr<TMemIniFile>& read) {
  if (FFolderRefusal.empty()) {
    read = std::make_unique<TSafeMemIniFile>(FCacheDir + name);
    return *read;
  }
  std::unique_ptr<TMemIniFile>& held = FHeldIndexes[name];
  if (!held) held = std::make_unique<TMemIniFile>();
  return *held;
}

// Asked before an index file is saved or deleted. It reads the file as it is on disk and reports
// lines that the ini reader would drop, since overwriting the file would lose them. On false the
// caller leaves the file alone.
bool TMimsDiskCache::IndexMayBeWritten(const char* name) {
  if (!FFolderRefusal.empty()) return true;  // held in memory only
  TStoreFile file(FCacheDir + name, kCacheLocation);
  const std::size_t leftOut = SafeIniLinesLeftOut(file.Read());
  if (leftOut > 0) file.LeftOut(std::to_string(leftOut) + " lines that are no setting left out");
  return file.BeforeSave();
}

// Parses a reply fresh from the server and uses its header, if it has one, to notice that the drug
// data has changed. A change empties the whole cache, so a reply must be stored after this call,
// not before.
TRef<IMIMS_ACCESS> TMimsDiskCache::LoadReply(const std::string& reply) {
  TRef<IMIMS_ACCESS> access = CreateMimsAccess(reply);
  if (access->GetMims_Header_Count() > 0) {
    const TRef<IMims_Header> header = access->GetMims_Header();
    CheckDataVersion(header->start_date(), header->delete_date(), header->DataVersion());
    // Comes second because a data change above also clears the index that holds the AMT version;
    // this step asks the server and can write it again. It does so with a query of its own, for
    // each reply that has a header.
    ValidateAMTVersion();
  }
  return access;
}

// The path shared by the lookups below: a cached reply if it can be read, otherwise a query, the
// version checks and a store. `fetch` brings the file name, the query and, where needed, a `Read`
// step that tries out the part of the reply the caller wants.
TRef<IMIMS_ACCESS> TMimsDiskCache::Fetch(const TFetch& fetch) {
  const TRef<IInterface> busy = BusyHold();
  {
    std::lock_guard<std::recursive_mutex> guard(MimsCacheLock());
    // Empty bytes count as missing only where the request says so; otherwise they go on to the
    // parser like any others.
    if (TMimsBytes bytes = Cached(fetch.FileName);
        bytes && !(fetch.EmptyIsAbsent && bytes->empty())) {
      try {
        std::unique_ptr<TMemoryStream> stream = StreamOf(*bytes);
        TRef<IMIMS_ACCESS> access = CreateMimsAccess(*stream, fetch.Encoding);
        // Run inside the try, so that a part that cannot be read sets the file aside and leads to
        // a new query, where the caller would otherwise meet the error.
        if (fetch.Read) fetch.Read(*access);
        return access;
      } catch (const std::exception& e) {
        PassOnOutOfMemory(e);
        // A file that is no reply (damaged outside the program) counts as absent.
        Forget(fetch.FileName, e.what());
      }
    }
  }
  // The server is asked outside the lock: a slow answer holds up only its own caller, and two
  // callers missing the same name both ask (the later store wins; both hold the same reply).
  const std::string reply = Exchange(fetch.Build);
  TRef<IMIMS_ACCESS> access = LoadReply(reply);
  // Runs before the store, so a reply whose wanted part raises an error reaches the caller as that
  // error and is not kept.
  if (fetch.Read) fetch.Read(*access);
  Store(fetch.FileName, reply);
  return access;
}

// Writes the file first and then the memory entry. If the write fails the reply still goes into
// memory and the caller sees no error. Empty bytes are refused with an exception before anything
// is changed.
void TMimsDiskCache::Store(const std::string& fileName, const std::string& bytes) {
  if (bytes.empty()) throw Exception(kSavingNullString);
  std::lock_guard<std::recursive_mutex> guard(MimsCacheLock());
  // The bytes are shared and constant, so someone who got them from the cache can go on using them
  // after the entry has been dropped.
  auto copy = std::make_shared<const std::string>(bytes);
  try {
    if (FFolderRefusal.empty()) {
      WriteFileAtomically(FCacheDir + fileName, *copy);
      StoreTroubleEnded(FCacheDir);
    }
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    // The reply lives in memory only. A full or read-only disk fails every store after it, so
    // it is told once, until a store goes through again.
    TellStoreTrouble(FCacheDir, "store failed", kMimsCacheStoreFailedTitle,
                     Format(kMimsCacheStoreFailed, {FCacheDir, e.what()}), kStoreLocation);
    FMemCache.Push(fileName, std::move(copy));
    return;
  }
  FMemCache.Push(fileName, std::move(copy));
}

// The letter before the code keeps the two kinds of lookup apart: code "123" is kept as
// "MIMSFULL_M123.hl7" here and as "MIMSFULL_P123.hl7" when asked for by product.
TRef<IMIMS_ACCESS> TMimsDiskCache::GetFullProductInfoByMancode(const std::string& manCode) {
  return Fetch({FileNamed("MIMSFULL_M%s.hl7", {manCode}), "",
                [&](TdmVQQ& vqq) { vqq.Build_Mims_FullProductInfo_By_MancodeQuery(manCode); }});
}

TRef<IMIMS_ACCESS> TMimsDiskCache::GetFullProductInfoByProdcode(const std::string& prodCode) {
  return Fetch({FileNamed("MIMSFULL_P%s.hl7", {prodCode}), "", [&](TdmVQQ& vqq) {
                  vqq.BuildMIMSFullProductInformationByProdCodeQuery(prodCode);
                }});
}

TRef<IMIMS_ACCESS> TMimsDiskCache::GetMimsQueryAbbrevProductByProdCode(
    const std::string& prodCode) {
  return Fetch({FileNamed("MIMSBRIEF_P%s.hl7", {prodCode}), kEncodingUTF8,
                [&](TdmVQQ& vqq) { vqq.Build_Mims_Query_Abbrev_Product_By_prodcode(prodCode); }});
}

// The table of contents is the one request here that treats an empty file as missing. Its file is
// also the one GetMimsHeader reads, so a call here can spare that method a query.
TRef<IMESSAGE_MIMS_TOC> TMimsDiskCache::GetMimsTOC() {
  return Fetch({kMimsTOCFile, kEncodingUTF8, [](TdmVQQ& vqq) { vqq.Build_Mims_TOC_Query(); }, true,
                [](IMIMS_ACCESS& access) { access.MIMS_TOC(); }})
      ->MIMS_TOC();
}

TRef<IMESSAGE_MIMS_DRUG_RESULT> TMimsDiskCache::GetMimsSubIndex(const std::string& section,
                                                                const std::string& subsection) {
  // Section and subsection both go into the file name, so each subsection is cached on its own.
  // The last step reads the results once while an error can still be handled by Fetch.
  return Fetch({FileNamed("MIMS_TOC_%s_%s.hl7", {section, subsection}), kEncodingUTF8,
                [&](TdmVQQ& vqq) { vqq.Build_Mims_Drugs_By_TCI_subsection(section, subsection); },
                false, [](IMIMS_ACCESS& access) { access.MIMS_DRUG_RESULTS(); }})
      ->MIMS_DRUG_RESULTS();
}

TRef<IMIMSSeverityList> TMimsDiskCache::GetMimsSeverityList() {
  return Fetch({"MIMS_INT_SEVERITY.hl7", kEncodingUTF8,
                [](TdmVQQ& vqq) { vqq.Build_Mims_Query_Severity_List(); }, false,
                [](IMIMS_ACCESS& access) { access.GetMIMS_SeverityList(); }})
      ->GetMIMS_SeverityList();
}

TRef<IMESSAGE_MIMS_MANIDDAT_LIST> TMimsDiskCache::GetMimsImageColours() {
  return Fetch({"MIMS_MANIDDAT_LIST.hl7", kEncodingUTF8,
                [](TdmVQQ& vqq) { vqq.Build_Mims_Query_List_Image_Colours(); }, false,
                [](IMIMS_ACCESS& access) { access.GetMIMS_MANIDDAT_LIST(); }})
      ->GetMIMS_MANIDDAT_LIST();
}

TRef<IMIMS_ACCESS> TMimsDiskCache::GetMIMSCMIList(const std::string& prodCode,
                                                  const std::string& formCode) {
  // Without a form code the name leaves that part out: "123" alone gives "MIMS_CMI_LIST_123.hl7",
  // and with "TAB" it is "MIMS_CMI_LIST_123_TAB.hl7". The list for one form thus never replaces
  // the general one.
  const std::string name = formCode.empty()
                               ? FileNamed("MIMS_CMI_LIST_%s.hl7", {prodCode})
                               : FileNamed("MIMS_CMI_LIST_%s_%s.hl7", {prodCode, formCode});
  return Fetch({name, kEncodingUTF8,
                [&](TdmVQQ& vqq) { vqq.Build_Mims_Query_CMI_List(prodCode, formCode); }});
}

// The type is part of the name because the same document code may be asked for in more than one
// type, and each reply is kept separately.
TRef<IMIMS_ACCESS> TMimsDiskCache::GetMIMSCMI(const std::string& cmiCode,
                                              const std::string& cmiType) {
  return Fetch({FileNamed("MIMS_CMI_%s_%s.hl7", {cmiCode, cmiType}), kEncodingUTF8,
                [&](TdmVQQ& vqq) { vqq.Build_Mims_Query_CMI(cmiCode, cmiType); }});
}

// Takes the header from the cached table of contents, or asks the server when that is missing,
// empty or unreadable. A reply fetched here is checked for a version change but not stored. Null
// means there is no header or, with `exceptOnError` off, that the server gave an error.
TRef<IMims_Header> TMimsDiskCache::GetMimsHeader(bool exceptOnError) {
  const TRef<IInterface> busy = BusyHold();
  try {
    TRef<IMIMS_ACCESS> access;
    {
      std::lock_guard<std::recursive_mutex> guard(MimsCacheLock());
      if (TMimsBytes bytes = Cached(kMimsTOCFile); bytes && !bytes->empty()) {
        try {
          std::unique_ptr<TMemoryStream> stream = StreamOf(*bytes);
          access = CreateMimsAccess(*stream, "");
        } catch (const std::exception& e) {
          PassOnOutOfMemory(e);
          Forget(kMimsTOCFile, e.what());
        }
      }
    }
    // Reached with the lock released, so a slow server does not hold up other users of the cache.
    if (!access) access = LoadReply(Exchange([](TdmVQQ& vqq) { vqq.Build_Mims_TOC_Query(); }));
    if (access->GetMims_Header_Count() == 0) return nullptr;
    const TRef<IMims_Header> header = access->GetMims_Header();
    // Raised as this type on purpose of the handler below, which counts it among the server
    // errors.
    if (!header) throw EInvalidCast("Invalid class typecast");
    return MakeRef<TMimsHeaderValues>(header->delete_date(), header->start_date(),
                                      header->IssueDate(), header->DataVersion());
  } catch (const Exception& e) {
    const bool serverError =
        dynamic_cast<const EHL7ResponseException*>(&e) || dynamic_cast<const EInvalidCast*>(&e);
    // Only a response error or a failed cast is handled here. Anything else goes to the caller
    // unchanged, whatever `exceptOnError` says, and the folder is not cleared for it.
    if (!serverError) throw;
    if (!exceptOnError) return nullptr;
    // The folder is cleared and the user told whatever the log does.
    RunWithoutRaising(kGetMimsHeaderLocation, [&e] {
      if (TRef<IebLog> log = FrameworkLog())
        log->SendString(2, kGetMimsHeaderLocation, e.ClassName() + ": " + e.Message());
    });
    ClearDisk();
    throw Exception(kMimsDataUnreachable);
  }
}

// Looks only in the cache and never asks the server. On false `image` is null, and the caller has
// to get the image itself and hand it to PushImage.
bool TMimsDiskCache::GetMimsImage(const std::string& itemName, TMimsBytes& image) {
  std::lock_guard<std::recursive_mutex> guard(MimsCacheLock());
  image = Cached(MimsImageFileName(itemName));
  return image != nullptr;
}

void TMimsDiskCache::PushImage(const std::string& itemName, const std::string& data) {
  // Uses the same naming as GetMimsImage, so "pic" and "pic.gif" are one entry. Empty data raises
  // the exception from Store.
  Store(MimsImageFileName(itemName), data);
}

void TMimsDiskCache::GetServerDataVersion(std::string& hl7StartDate, std::string& hl7EndDate,
                                          std::string& issueDate, std::string& dataVersion) {
  const TRef<IInterface> busy = BusyHold();
  // Cleared before the query, so the caller sees blanks and not old values if the reply has no
  // header or the query fails.
  hl7StartDate.clear();
  hl7EndDate.clear();
  issueDate.clear();
  dataVersion.clear();
  TRef<IMIMS_ACCESS> access =
      CreateMimsAccess(Exchange([](TdmVQQ& vqq) { vqq.Build_Mims_Query_DataVersion(); }));
  if (access->GetMims_Header_Count() == 0) return;
  const TRef<IMims_Header> header = access->GetMims_Header();
  hl7StartDate = header->start_date();
  hl7EndDate = header->delete_date();
  issueDate = header->IssueDate();
  dataVersion = header->DataVersion();
}

void TMimsDiskCache::GetServerDataVersion(std::string& hl7StartDate, std::string& hl7EndDate,
                                          std::string& dataVersion) {
  std::string issueDate;
  GetServerDataVersion(hl7StartDate, hl7EndDate, issueDate, dataVersion);
}

void TMimsDiskCache::GetServerAMTVersion(std::string& amtCodeSystem, std::string& amtVersion,
                                         std::string& dataVersion) {
  const TRef<IInterface> busy = BusyHold();
  amtCodeSystem.clear();
  amtVersion.clear();
  dataVersion.clear();
  const std::string reply = Exchange([](TdmVQQ& vqq) { vqq.Build_Mims_Query_AMTVersion(); });
  // This reply is walked segment by segment. The first RDT row whose field 0 is "MIMS" supplies
  // the three values from fields 1 to 3, and later rows are not looked at. If there is no such
  // row, all three stay blank.
  THL7Combo combo;
  combo.SetException_on_Error(false);
  if (reply.empty()) return;
  combo.LoadFromString(reply);
  THL7MsgTranslator& translator = combo.HL7Decoder();
  for (std::int32_t index = 0; index < translator.GetCount(); ++index) {
    if (translator.GetSegmentName(index) != "RDT") continue;
    TRef<IRDT> row = Supports<IRDT>(translator.GetSegment(index));
    if (!row || row->GetField_Value(0) != "MIMS") continue;
    amtCodeSystem = row->GetField_Value(1);
    amtVersion = row->GetField_Value(2);
    dataVersion = row->GetField_Value(3);
    return;
  }
}

// Reads what was recorded locally and does not ask the server, unlike GetServerAMTVersion. A
// missing entry comes back as an empty string.
void TMimsDiskCache::GetAMTVersion(std::string& amtCodeSystem, std::string& amtVersion,
                                   std::string& dataVersion) {
  std::lock_guard<std::recursive_mutex> guard(MimsCacheLock());
  std::unique_ptr<TMemIniFile> read;
  TMemIniFile& ini = Index(kMimsCacheAMTIni, read);
  amtCodeSystem = Trim(ini.ReadString(kMimsCacheAMTSection, kAMTCodeSystemKey, ""));
  amtVersion = Trim(ini.ReadString(kMimsCacheAMTSection, kAMTVersionKey, ""));
  dataVersion = Trim(ini.ReadString(kMimsCacheAMTSection, kDataVersionReadKey, ""));
}

void TMimsDiskCache::ValidateDataVersion() {
  std::string start, end, version;
  GetServerDataVersion(start, end, version);
  // A server that gives no dates is taken as having said nothing, so the cache is kept. The
  // version alone may be blank.
  if (!start.empty() && !end.empty()) CheckDataVersion(start, end, version);
}

void TMimsDiskCache::ValidateAMTVersion() {
  std::string codeSystem, version, dataVersion;
  GetServerAMTVersion(codeSystem, version, dataVersion);
  if (!codeSystem.empty() && !version.empty()) CheckAMTVersion(codeSystem, version, dataVersion);
}

// Compares the given values with the recorded ones and, if even one differs, empties memory and
// folder and records the new ones. The lock is held throughout, so no other thread can store a
// reply between the clearing and the recording.
void TMimsDiskCache::CheckDataVersion(const std::string& start, const std::string& end,
                                      const std::string& version) {
  std::lock_guard<std::recursive_mutex> guard(MimsCacheLock());
  {
    // This reading ends with the block, before ClearAll may remove the file it came from.
    std::unique_ptr<TMemIniFile> read;
    TMemIniFile& ini = Index(kMimsCacheIni, read);
    if (Trim(ini.ReadString(kMimsCacheSection, kStartDateKey, "")) == start &&
        Trim(ini.ReadString(kMimsCacheSection, kEndDateKey, "")) == end &&
        Trim(ini.ReadString(kMimsCacheSection, kDataVersionReadKey, "")) == version)
      return;
  }
  ClearAll();
  // Read again after the clearing, so the new values are written into what is left and not into
  // the state from before.
  std::unique_ptr<TMemIniFile> read;
  TMemIniFile& ini = Index(kMimsCacheIni, read);
  ini.WriteString(kMimsCacheSection, kStartDateKey, start);
  ini.WriteString(kMimsCacheSection, kEndDateKey, end);
  ini.WriteString(kMimsCacheSection, kDataVersionWriteKey, version);
  // The replies are gone by now in either case; only the recording of the new values is given up
  // when the file must be left alone.
  if (!IndexMayBeWritten(kMimsCacheIni)) return;
  ini.UpdateFile();
}

// Records a changed AMT version but, unlike CheckDataVersion, leaves the cached replies in place.
void TMimsDiskCache::CheckAMTVersion(const std::string& codeSystem, const std::string& version,
                                     const std::string& dataVersion) {
  std::lock_guard<std::recursive_mutex> guard(MimsCacheLock());
  std::string storedSystem, storedVersion, storedData;
  // Takes the lock a second time on this thread, which the recursive mutex allows.
  GetAMTVersion(storedSystem, storedVersion, storedData);
  if (storedSystem == codeSystem && storedVersion == version && storedData == dataVersion) return;
  std::unique_ptr<TMemIniFile> read;
  TMemIniFile& ini = Index(kMimsCacheAMTIni, read);
  ini.WriteString(kMimsCacheAMTSection, kAMTCodeSystemKey, codeSystem);
  ini.WriteString(kMimsCacheAMTSection, kAMTVersionKey, version);
  ini.WriteString(kMimsCacheAMTSection, kDataVersionWriteKey, dataVersion);
  if (!IndexMayBeWritten(kMimsCacheAMTIni)) return;
  ini.UpdateFile();
}

// Holds the lock over both steps, so no lookup can run between them and bring a file back into
// memory.
void TMimsDiskCache::ClearAll() {
  std::lock_guard<std::recursive_mutex> guard(MimsCacheLock());
  ClearMemory();
  ClearDisk();
}

void TMimsDiskCache::ClearDisk() {
  std::lock_guard<std::recursive_mutex> guard(MimsCacheLock());
  if (!FFolderRefusal.empty()) {
    // A refused folder is not touched, not even to delete from it. The indexes held in memory
    // stand for its files here and are emptied in their place.
    for (auto& held : FHeldIndexes) held.second->Clear();
    return;
  }
  std::error_code error;
  for (const auto& entry : FolderEntries(FCacheDir, error)) {
    std::error_code ignored;
    // Subfolders are left alone; only entries directly in the folder are removed.
    if (entry.is_directory(ignored)) continue;
    // What an index file's reader leaves out is kept beside it, and stays; one that cannot be
    // read is left as it is.
    const std::string name = entry.path().filename().string();
    if (IsSetAsideNameOf(name, kMimsCacheIni) || IsSetAsideNameOf(name, kMimsCacheAMTIni)) continue;
    if ((name == kMimsCacheIni || name == kMimsCacheAMTIni) && !IndexMayBeWritten(name.c_str()))
      continue;
    // A file that cannot be deleted is passed over without an error, so one locked file does not
    // stop the rest from being cleared.
    std::filesystem::remove(entry.path(), ignored);
  }
}

void TMimsDiskCache::ClearMemory() {
  std::lock_guard<std::recursive_mutex> guard(MimsCacheLock());
  FMemCache.Clear();
}

// ---------------------------------------------------------------------------------------------
// The process's cache

std::string MimsCacheFolder() {
  const std::string base = Framework()->Base_Directory();
  // The cache normally lies under the program's base directory. If that is on a removable drive,
  // the local temporary directory is used, so the replies are not written to the drive.
  if (!IsOnRemovableDrive(base)) return IncludeTrailingPathDelimiter(base) + kMimsCacheFolder;
  return IncludeTrailingPathDelimiter(GetLocalTempDirectory()) + kMimsCacheFolder;
}

// Creates the cache on the first call, under the lock, so that two threads cannot make two. The
// reference holds only until ReleaseMimsDiskCache; a call after that makes a new cache.
TMimsDiskCache& MimsDiskCache() {
  std::lock_guard<std::recursive_mutex> guard(MimsCacheLock());
  if (!CacheInstance().Cache)
    CacheInstance().Cache = std::make_unique<TMimsDiskCache>(MimsCacheFolder());
  return *CacheInstance().Cache;
}

void ReleaseMimsDiskCache() {
  std::lock_guard<std::recursive_mutex> guard(MimsCacheLock());
  // Destroys the object and its memory entries, while files in the folder stay for the next cache.
  // No one may still be using a reference from MimsDiskCache at this point.
  CacheInstance().Cache.reset();
}

}  // namespace halyard
