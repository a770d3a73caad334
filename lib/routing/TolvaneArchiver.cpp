// The message archiver.
#include "routing/TolvaneArchiver.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "collections/HDValue.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/ebCreationLock.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebStorageIntf.h"
#include "hl7/IMSHGen.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/IOBRGen.h"
#include "hl7/IPV1Gen.h"
#include "hl7/ITXAGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "hl7/util/HL7REF2ORU.h"
#include "hl7/util/HL7UtilFiles.h"
#include "platform/AtomicFile.h"
#include "platform/FolderWalk.h"
#include "platform/Paths.h"
#include "routing/ArchiveZIPManager.h"
#include "routing/RoutingStatus.h"
#include "util/ebString.h"

namespace halyard {
namespace fs = std::filesystem;

namespace {

constexpr const char* kNilHDText = "Passed nil HD to TRouting Proxy";
constexpr const char* kFindPlace = "TTolvaneArchiver.FindSentMessage";
constexpr const char* kEmptyHDKey = "^^";
constexpr const char* kUnknownFolder = "Unknown";

std::string WithoutExtension(const std::string& fileName) {
  const std::size_t dot = fileName.rfind('.');
  return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

// The extension of a sent file up to its first "_" (".ORU_2" gives ".ORU").
std::string SentTypeOf(const std::string& fileName) {
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string::npos) return {};
  const std::string extension = fileName.substr(dot);
  return extension.substr(0, extension.find('_'));
}

// The bytes of a message text in the encoding its MSH-18 names. "OK" stays "OK".
THL7EncodedData ToMSH18Bytes(const std::string& hl7Text) {
  return THL7Message::ConvertFromStringToTHL7EncodedData(
      hl7Text, std::nullopt, false, false,
      THL7Message_ChangeMSH18RuleStrategy::NoChangeIfTargetEncodingIsSubsetOfCurrentMSH18);
}

}  // namespace

void ITolvaneArchiver::AddApplicationACKText(const std::string& mshID, const std::string& hl7Text,
                                             const std::string& fileName) {
  AddApplicationACK(mshID, ToMSH18Bytes(hl7Text), fileName);
}

void ITolvaneArchiver::AddIncomingFileText(const TRef<IHL7HD>& hd, const std::string& hl7Text,
                                           const std::string& fileName,
                                           std::string& realFilename) {
  AddIncomingFile(hd, ToMSH18Bytes(hl7Text), fileName, realFilename);
}

void ITolvaneArchiver::AddOutGoingFileText(const TRef<IHL7HD>& hd, const std::string& hl7Text,
                                           const std::string& fileName) {
  AddOutGoingFile(hd, ToMSH18Bytes(hl7Text), fileName);
}

TTolvaneArchiver::TTolvaneArchiver(const std::string& baseDirectory) {
  const std::string root = IncludeTrailingChar(baseDirectory, '/') + "ARCHIVE/";
  FBaseDirectoryIN = root + "IN/";
  FBaseDirectoryOUT = root + "OUT/";
  FOrphanFolder = FBaseDirectoryOUT + "ORPHAN/";
  for (const std::string& folder : {root, FBaseDirectoryIN, FBaseDirectoryOUT, FOrphanFolder})
    ForceDirectories(folder);
  TRef<IFramework> framework = Framework();
  TStringList lines;
  {
    TSyncBracket reading(framework->StorageSync(), false);
    framework->GlobalStorage()->ReadSectionValues(kArchivesOutSection, lines);
  }
  for (int index = 0; index < lines.Count(); ++index) {
    const std::string folder = FBaseDirectoryOUT + lines.ValueFromIndex(index) + "/";
    std::error_code error;
    if (lines.ValueFromIndex(index).empty() || !fs::is_directory(folder, error)) continue;
    for (const fs::directory_entry& item : FolderEntries(folder, error))
      if (item.is_regular_file())
        FSavedFileMap.emplace(WithoutExtension(item.path().filename().string()), folder);
  }
}

std::string TTolvaneArchiver::FacilityFolder(const TRef<IHL7HD>& hd, const std::string& base,
                                             const std::string& section) {
  HALYARD_ASSERT(hd, kNilHDText);
  std::string key = PercentEscapeKey(HDToText(hd));
  if (key.empty()) key = kEmptyHDKey;
  TRef<IFramework> framework = Framework();
  TRef<IebStorage> storage = framework->GlobalStorage();
  std::lock_guard<std::mutex> guard(FFolderLock);
  std::string name;
  {
    TSyncBracket reading(framework->StorageSync(), false);
    name = storage->ReadString(section, key, "");
  }
  if (name.empty()) {
    TSyncBracket writing(framework->StorageSync(), true);
    name = MakeSafeFileName(HDToDisplayText(hd));
    if (name.empty()) name = kUnknownFolder;
    const std::string nameSpace = MakeSafeFileName(hd->GetNameSpaceID());
    for (int attempt = 0; fs::exists(base + name); ++attempt)
      name = nameSpace + "_" + std::to_string(attempt);
    ForceDirectories(base + name);
    storage->WriteString(section, key, name);
    storage->UpdateFile();
  }
  const std::string folder = base + name + "/";
  ForceDirectories(folder);
  return folder;
}

std::string TTolvaneArchiver::Write(const std::string& folder, const std::string& fileName,
                                    const std::string& hl7Message) {
  SweepWriterTemporariesOnce(folder);
  const std::string path = MakeArchiveFileName(fileName, folder);
  // Whole or not at all: the sent-message search passes over a file it cannot read.
  WriteFileAtomically(path, hl7Message);
  return path;
}

void TTolvaneArchiver::AddIncomingFile(const TRef<IHL7HD>& hd, const std::string& hl7Message,
                                       const std::string& fileName, std::string& realFilename) {
  realFilename.clear();
  HALYARD_ASSERT(hd, "Assertion failure");
  if (hl7Message == kNoReplyAnswer) return;
  realFilename = Write(FacilityFolder(hd, FBaseDirectoryIN, kArchivesInSection), fileName,
                       hl7Message);
}

bool TTolvaneArchiver::IncomingFileExists(const TRef<IHL7HD>& hd, const std::string&,
                                          const std::string& fileName) {
  return fs::exists(FacilityFolder(hd, FBaseDirectoryIN, kArchivesInSection) + fileName);
}

void TTolvaneArchiver::AddOutGoingFile(const TRef<IHL7HD>& hd, const std::string& hl7Message,
                                       const std::string& fileName) {
  if (hl7Message == kNoReplyAnswer) return;
  const std::string folder = FacilityFolder(hd, FBaseDirectoryOUT, kArchivesOutSection);
  Write(folder, fileName, hl7Message);
  std::lock_guard<std::mutex> guard(FMapLock);
  FSavedFileMap.emplace(WithoutExtension(fileName), folder);
}

void TTolvaneArchiver::AddApplicationACK(const std::string& mshID, const std::string& hl7Message,
                                         const std::string& fileName) {
  HALYARD_ASSERT(!mshID.empty(), "Assertion failure");
  if (hl7Message == kNoReplyAnswer) return;
  const std::string key = RemoveInvalidFileNameCharsAndSpaces(mshID);
  std::string folder = FOrphanFolder;
  {
    std::lock_guard<std::mutex> guard(FMapLock);
    const auto found = FSavedFileMap.find(key);
    if (found != FSavedFileMap.end()) folder = found->second;
  }
  Write(folder, fileName, hl7Message);
}

bool TTolvaneArchiver::FindSentMessage(const std::string& entityIdentifier,
                                       const TRef<IHL7HD>& hd, const TStringList& xcnIDList,
                                       std::string& fileName, std::string& mshID,
                                       TRef<IHL7HD>& sendingApplication) {
  fileName.clear();
  mshID.clear();
  sendingApplication = MakeRef<TDefaultHD>();
  const std::string folder = FacilityFolder(hd, FBaseDirectoryOUT, kArchivesOutSection);
  std::vector<std::string> names;
  for (const fs::directory_entry& item : FolderEntries(folder))
    if (item.is_regular_file()) names.push_back(item.path().filename().string());
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string type = SentTypeOf(name);
    if (type != ".ORU" && type != ".REF" && type != ".ORM") continue;
    // One archived file that no longer reads (damaged on the disk) is passed over, left as it
    // is, and the search goes on with the others.
    try {
      THL7ComboBase combo;
      try {
        combo.LoadFromFile(folder + name);
      } catch (const std::exception& error) {
        PassOnOutOfMemory(error);
        LogRoutingException(error, kFindPlace);
      }
      THL7MsgTranslator& decoder = combo.HL7Decoder();
      TRef<IMSH> msh;
      if (!decoder.FirstOfSegmentType<IMSH>("MSH", msh)) continue;
      mshID = msh->GetMessage_Control_ID();
      sendingApplication = msh->GetSending_Application();
      const std::string messageType = msh->GetMessage_Type()->GetMessageType();
      bool matched = false;
      if (SameText(messageType, "ORU")) {
        TRef<IPV1> pv1;
        if (decoder.FirstOfSegmentType<IPV1>("PV1", pv1))
          matched = xcnIDList.IndexOf(pv1->GetConsulting_Doctor(0)->GetIDNumber()) >= 0;
      } else if (SameText(messageType, "REF")) {
        const TRef<IHL7XCN> recipient =
            FindIntendedRecipient(decoder, decoder.IndexOfFirst<IMSH>(), false);
        matched = recipient && xcnIDList.IndexOf(recipient->GetIDNumber()) >= 0;
      } else if (SameText(messageType, "MDM")) {
        for (std::int32_t index = decoder.GetCount() - 1; index >= 0; --index) {
          const std::string segment = decoder.GetSegmentName(index);
          if (segment == "PV1") {
            TRef<IPV1> pv1;
            decoder.RetrieveSegment<IPV1>(index, pv1);
            const std::string id = pv1->GetConsulting_Doctor(0)->GetIDNumber();
            matched = id.empty() || xcnIDList.IndexOf(id) >= 0;
          } else if (segment == "TXA") {
            TRef<ITXA> txa;
            decoder.RetrieveSegment<ITXA>(index, txa);
            if (SameText(txa->GetUnique_Document_Number()->GetEntityIdentifier(),
                         entityIdentifier)) {
              fileName = folder + name;
              return true;
            }
          }
        }
      }
      // No recipient rule exists for orders: they never match.
      TRef<IOBR> obr;
      if (decoder.FirstOfSegmentType<IOBR>("OBR", obr)) {
        if (matched &&
            SameText(obr->GetFiller_Order_No()->GetEntityIdentifier(), entityIdentifier)) {
          fileName = folder + name;
          return true;
        }
        mshID.clear();
      }
    } catch (const Exception& error) {
      LogRoutingException(error, kFindPlace);
      mshID.clear();
      sendingApplication = MakeRef<TDefaultHD>();
    }
  }
  return false;
}

void TTolvaneArchiver::ZipOldFiles() {
  TZIPArchiveFilesTask task;
  task.Execute();
}

// -----------------------------------------------------------------------------------------------
// The process's archiver

namespace {

struct TArchiverState {
  TebCreationLock CreationLock;
  std::mutex Lock;
  TRef<ITolvaneArchiver> Published;
};

TArchiverState& ArchiverState() {
  static TArchiverState state;
  return state;
}

}  // namespace

TRef<ITolvaneArchiver> GetTolvaneArchiver() {
  TArchiverState& state = ArchiverState();
  {
    std::lock_guard<std::mutex> guard(state.Lock);
    if (state.Published) return state.Published;
  }
  TCreationLockGuard creation(state.CreationLock);
  {
    std::lock_guard<std::mutex> guard(state.Lock);
    if (state.Published) return state.Published;
  }
  TRef<ITolvaneArchiver> made = MakeRef<TTolvaneArchiver>(Framework()->Base_Directory());
  std::lock_guard<std::mutex> guard(state.Lock);
  state.Published = made;
  return made;
}

void ReleaseTolvaneArchiver() {
  TRef<ITolvaneArchiver> released;
  std::lock_guard<std::mutex> guard(ArchiverState().Lock);
  released = std::move(ArchiverState().Published);
}

}  // namespace halyard
