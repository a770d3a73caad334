// The value cache of a pooled settings file: values read once are answered from memory for as
// long as the database has not been committed to since, by this process or any other.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "core/ScopedFd.h"

namespace halyard {

// Whether pooled settings files answer reads from their value caches (on unless switched off);
// the benchmarks compare both.
void SetSettingsValueCacheEnabled(bool enabled);
bool SettingsValueCacheEnabled();

// Values of one settings database keyed by section and key (ASCII case ignored), valid for one
// stamp: the file change counter of the database header (4 bytes at offset 24), which SQLite
// increments at every commit in the rollback-journal mode the settings files use. A reader takes
// the stamp, looks the value up, and on a miss reads it through SQLite and keeps it only when the
// stamp is still the same afterwards, so a value kept never predates the last commit seen.
class TSettingsValueCache {
 public:
  // One cached value: absent, or the stored text; integer reads keep SQLite's own conversion.
  struct TEntry {
    bool Present = false;
    std::optional<std::string> Text;
    std::optional<int> Integer;
  };

  explicit TSettingsValueCache(std::string fileName);

  // The database's stamp now; null when it cannot be read (no file yet, a file shorter than the
  // header, an error): the caller then reads through SQLite without the cache.
  std::optional<std::uint32_t> Stamp();
  // The entry of section/key when one was kept under `stamp` that answers the read: absent, or
  // holding the integer (`integer`) or the text. Only that part is copied into `entry`.
  bool Find(std::uint32_t stamp, const std::string& section, const std::string& key,
            bool integer, TEntry& entry) const;
  // Merges `entry` into the entry of section/key under `stamp`; a new stamp drops every entry
  // kept under another.
  void Keep(std::uint32_t stamp, const std::string& section, const std::string& key,
            const TEntry& entry);
  // Drops everything (this process changed the database).
  void Clear();

 private:
  static std::string KeyOf(const std::string& section, const std::string& key);

  std::string FFileName;
  std::mutex FFdLock;  // guards opening FFd
  TScopedFd FFd;
  std::atomic<int> FOpenFd{-1};  // FFd once open
  mutable std::shared_mutex FLock;
  std::uint32_t FStamp = 0;
  bool FHasStamp = false;
  std::unordered_map<std::string, TEntry> FEntries;
};

}  // namespace halyard
