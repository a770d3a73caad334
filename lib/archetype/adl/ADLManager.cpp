#include "archetype/adl/ADLManager.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "archetype/adl/ADLText.h"
#include "archetype/adl/ADLUtils.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/StringList.h"
#include "core/ebLogIntf.h"
#include "platform/ebFileList.h"
#include "wlt/wltHTTP.h"
#include "wlt/wltHTTP_SB_SSL.h"
#include "wlt/wltURI.h"

namespace halyard::adl {

namespace {

std::string BareFileName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string ReadADLFileText(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary | std::ios::ate);
  if (!in) throw EFOpenError("Cannot open file \"" + fileName + "\"");
  // Refused before it is read: a file past the bound never fills memory.
  const std::streamoff size = in.tellg();
  if (size > 0) CheckADLTextSize(static_cast<std::size_t>(size));
  in.seekg(0);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) throw EReadError("Cannot read file \"" + fileName + "\"");
  return DecodeADLBytes(bytes.str());
}

bool IsSafeArchetypeID(std::string_view archetypeId) {
  if (archetypeId.empty() || archetypeId.size() > 255) return false;
  if (archetypeId.front() == '.' || archetypeId.find("..") != std::string_view::npos) return false;
  for (const char c : archetypeId) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

std::string FetchArchetypeADL(const std::string& baseUrl, const std::string& archetypeId) {
  if (!IsSafeArchetypeID(archetypeId))
    throw Exception(ADLFill(kInvalidArchetypeIdentifier, archetypeId));
  if (baseUrl.empty()) throw Exception(kArchetypeServerNotSet);
  std::string base = baseUrl;
  while (!base.empty() && base.back() == '/') base.pop_back();
  const TwltURI uri(base);
  const bool secure = uri.Protocol() == "https";
  const bool loopback = uri.Protocol() == "http" && IsLoopbackHost(uri.Host());
  if (!secure && !loopback) throw Exception(ADLFill(kArchetypeServerNotSecure, baseUrl));

  TwltHTTP_SB_SSL client;
  client.SetTimeout(kADLDownloadTimeoutMs);
  client.SetConnectTimeout(kADLDownloadTimeoutMs);
  client.SetMaxResponseSize(kMaxADLDownloadBytes);
  client.SetHandleRedirects(false);
  client.SetExceptOnError(false);
  client.SetAllowCookies(false);
  TStringStream body;
  const int status = client.Get(base + "/adl/" + archetypeId + ".adl", body);
  if (status != 200) {
    std::string message = kArchetypeServerStatus;
    message.replace(message.find("%d"), 2, std::to_string(status));
    throw Exception(ADLFill(message, archetypeId));
  }
  return DecodeADLBytes(body.DataString());
}

TADLManager::TADLManager(TADLTextParser parser) : FParser(std::move(parser)) {}

TADLManager::~TADLManager() = default;

TADLrecord& TADLManager::GetItems(int index) {
  if (index < 0 || index >= Count())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return *FCache[static_cast<std::size_t>(index)];
}

int TADLManager::AddArchetype(TRef<IArchetype> archetype, const std::string& fileName) {
  if (!archetype) throw Exception("No archetype to add");
  const std::string id = archetype->ArchetypeID();
  const int existing = Indexof(id);
  if (existing >= 0) return existing;
  auto record = std::make_unique<TADLrecord>();
  record->Archetype = std::move(archetype);
  record->Filename = fileName;
  FCache.push_back(std::move(record));
  TrimCache();
  return Indexof(id);
}

bool TADLManager::ArchetypebyID(const std::string& archetypeId, TRef<IArchetype>& archetype) {
  archetype = nullptr;
  const int index = Indexof(archetypeId);
  if (index >= 0) {
    TADLrecord& record = *FCache[static_cast<std::size_t>(index)];
    archetype = record.Archetype;
    record.SetUseageCount(record.UseageCount() + 1);
    return true;
  }
  TRef<IArchetype> fetched = DownloadArchetype(archetypeId);
  AddArchetype(fetched, fetched->ArchetypeID() + ".adl");
  archetype = std::move(fetched);
  return true;
}

void TADLManager::Clear() { FCache.clear(); }

void TADLManager::Delete(int index) {
  GetItems(index);
  FCache.erase(FCache.begin() + index);
}

int TADLManager::Indexof(const std::string& archetypeId) const {
  for (std::size_t i = 0; i < FCache.size(); ++i)
    if (SameText(FCache[i]->Archetype->ArchetypeID(), archetypeId)) return static_cast<int>(i);
  return -1;
}

void TADLManager::TrimCache() {
  while (Count() > FMaxCacheSize && !FCache.empty()) FCache.erase(FCache.begin());
}

TRef<IArchetype> TADLManager::FindByFileName(const std::string& fileName) const {
  for (const auto& record : FCache)
    if (SameText(record->Filename, fileName)) return record->Archetype;
  return nullptr;
}

TRef<IArchetype> TADLManager::LoadADLFile(const std::string& fileName) {
  const std::string bare = BareFileName(fileName);
  if (TRef<IArchetype> found = FindByFileName(bare)) return found;
  TRef<IArchetype> parsed = FParser(ReadADLFileText(fileName));
  if (!parsed) throw Exception(ADLFill("No archetype was read from \"%s\"", fileName));
  AddArchetype(parsed, bare);
  return parsed;
}

int TADLManager::ReadFolder(const std::string& folderName, TStringList& list) {
  TFileList files;
  files.SetMask("*.adl");
  files.SetDirectory(folderName);
  files.ReadFileNames();
  std::string folder = folderName;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  for (int i = 0; i < files.Count(); ++i) {
    const std::string name = files[i];
    try {
      TRef<IArchetype> archetype = LoadADLFile(folder + name);
      list.SetValue(name, archetype->ArchetypeID());
    } catch (const Exception& e) {
      if (TRef<IebLog> log = FrameworkLog()) {
        log->SendString(2, kErrorLoadingArchetype, name);
        log->SendException(e, "TADLManager.ReadFolder", true);
      }
    }
  }
  return files.Count();
}

std::string TADLManager::ServerURL() const {
  if (!FServerURL.empty() || !FServerURLSource) return FServerURL;
  return FServerURLSource();
}

TRef<IArchetype> TADLManager::DownloadArchetype(const std::string& archetypeId) {
  const std::string text = FetchArchetypeADL(ServerURL(), archetypeId);
  TRef<IArchetype> archetype = FParser(text);
  if (!SameText(archetype->ArchetypeID(), archetypeId)) {
    std::string message = ADLFill(kArchetypeServerOther, archetype->ArchetypeID());
    throw Exception(ADLFill(message, archetypeId));
  }
  return archetype;
}

}  // namespace halyard::adl
