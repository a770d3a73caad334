// The ADL archetype folder: archetypes parsed from ADL text, kept by identifier in a small cache
// filled from single files, from a folder of "*.adl" files, or from the archetype server when an
// identifier is asked for that is not cached.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "archetype/adl/ADLArchetype.h"

namespace halyard {
class TStringList;
}

namespace halyard::adl {

// Turns ADL text into an archetype or raises; never answers none.
using TADLTextParser = std::function<TRef<IArchetype>(const std::string& text)>;

inline constexpr const char* kErrorLoadingArchetype = "Error loading archetype";
inline constexpr const char* kInvalidArchetypeIdentifier = "Invalid archetype identifier \"%s\"";
inline constexpr const char* kArchetypeServerStatus = "Archetype server answered %d for \"%s\"";
inline constexpr const char* kArchetypeServerOther = "Archetype server answered \"%s\" for \"%s\"";
inline constexpr const char* kArchetypeServerNotSet = "No archetype server address is set";
inline constexpr const char* kArchetypeServerNotSecure =
    "The archetype server address \"%s\" must be https";

// The most bytes an archetype server answer may carry, and how long a fetch may wait.
inline constexpr std::int64_t kMaxADLDownloadBytes = 4 * 1024 * 1024;
inline constexpr int kADLDownloadTimeoutMs = 30000;

// One cache entry.
class TADLrecord {
 public:
  TRef<IArchetype> Archetype;
  std::string ArchetypeName;  // not set by the folder
  std::string Filename;
  int UseageCount() const { return FUseageCount; }
  void SetUseageCount(int value) {
    if (value != FUseageCount) FUseageCount = value;
  }

 private:
  int FUseageCount = 0;
};

// Letters, digits, "_", "-" and "."; 1 to 255 characters, no leading dot, no "..".
bool IsSafeArchetypeID(std::string_view archetypeId);

// GET base + "/adl/" + identifier + ".adl": the base must be https (or http to a loopback
// host); 30 s, no redirects, at most 4 MB. Raises for a bad identifier or base, a transport
// failure or any status but 200; answers the body's text (byte-order mark, UTF-8 or Latin-1).
std::string FetchArchetypeADL(const std::string& baseUrl, const std::string& archetypeId);

class TADLManager {
 public:
  // `parser` reads the text of files and server answers (autodetecting the dialect).
  explicit TADLManager(TADLTextParser parser);
  ~TADLManager();
  TADLManager(const TADLManager&) = delete;
  TADLManager& operator=(const TADLManager&) = delete;

  // Oldest first.
  TADLrecord& GetItems(int index);
  // The index of the entry of the archetype's identifier: an existing one (letter case ignored,
  // the given archetype then not kept), or the new entry after trimming to MaxCacheSize.
  int AddArchetype(TRef<IArchetype> archetype, const std::string& fileName);
  // A cached archetype (its use counted), or one fetched from the server and cached under its
  // identifier and ".adl". Raises when it cannot be had; nothing is cached on a failure.
  bool ArchetypebyID(const std::string& archetypeId, TRef<IArchetype>& archetype);
  void Clear();
  int Count() const { return static_cast<int>(FCache.size()); }
  void Delete(int index);
  int MaxCacheSize() const { return FMaxCacheSize; }
  // Takes effect at the next addition.
  void SetMaxCacheSize(int value) { FMaxCacheSize = value; }
  // Letter case ignored; -1 when absent.
  int Indexof(const std::string& archetypeId) const;
  // An entry loaded under the same file name (folder ignored, letter case ignored), or the file
  // parsed and offered to AddArchetype under its bare name.
  TRef<IArchetype> LoadADLFile(const std::string& fileName);
  // Loads every "*.adl" file of the folder; `list` gets file name = identifier for each one
  // read. A file that fails is logged and skipped. Answers the number of files found.
  int ReadFolder(const std::string& folderName, TStringList& list);

  // The archetype server's base address ("https://host[:port][/path]"): the one set, else the
  // one the source gives at the time of the fetch; empty: no server.
  std::string ServerURL() const;
  void SetServerURL(std::string value) { FServerURL = std::move(value); }
  void SetServerURLSource(std::function<std::string()> source) {
    FServerURLSource = std::move(source);
  }

 private:
  void TrimCache();
  TRef<IArchetype> FindByFileName(const std::string& fileName) const;
  TRef<IArchetype> DownloadArchetype(const std::string& archetypeId);

  TADLTextParser FParser;
  std::vector<std::unique_ptr<TADLrecord>> FCache;
  int FMaxCacheSize = 20;
  std::string FServerURL;
  std::function<std::string()> FServerURLSource;
};

}  // namespace halyard::adl
