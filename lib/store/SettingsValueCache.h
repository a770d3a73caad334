// The value cache of a pooled settings file: values read once are answered from memory for as
// long as the database has not been committed to since, by this process or any other.
#pragma once

#include <atomic>
#include <bit>
#include <cstdint>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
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
//
// The stamp is read from a shared read-only mapping of the header's page, which the kernel keeps
// the same as the file for every process writing it: checking it costs one load, no system call,
// so every read sees the last commit of any process at once. Until the file has a header (or
// where it cannot be mapped) the stamp is read with pread instead.
class TSettingsValueCache {
 public:
  // One cached value: absent, or the stored text; integer reads keep SQLite's own conversion.
  struct TEntry {
    bool Present = false;
    std::optional<std::string> Text;
    std::optional<int> Integer;
  };

  explicit TSettingsValueCache(std::string fileName);
  ~TSettingsValueCache();
  TSettingsValueCache(const TSettingsValueCache&) = delete;
  TSettingsValueCache& operator=(const TSettingsValueCache&) = delete;

  // The database's stamp now; null when it cannot be read (no file yet, a file shorter than the
  // header, an error): the caller then reads through SQLite without the cache.
  std::optional<std::uint32_t> Stamp() {
    if (const unsigned char* header = FHeader.load(std::memory_order_acquire))
      return MappedStamp(header);
    return SlowStamp();
  }
  // Whether the stamp is read from the mapping (no system call per read).
  bool StampIsMapped() const { return FHeader.load(std::memory_order_acquire) != nullptr; }
  // The entry of section/key when one was kept under `stamp` that answers the read: absent, or
  // holding the integer (`integer`) or the text. Only that part is copied into `entry`; nothing
  // is allocated unless a text is copied.
  bool Find(std::uint32_t stamp, const std::string& section, const std::string& key,
            bool integer, TEntry& entry) const;
  // Merges `entry` into the entry of section/key under `stamp`; a new stamp drops every entry
  // kept under another.
  void Keep(std::uint32_t stamp, const std::string& section, const std::string& key,
            const TEntry& entry);
  // Drops everything (this process changed the database).
  void Clear();

 private:
  // Section and key as the table looks them up, without copying them.
  struct TName {
    std::string_view Section;
    std::string_view Key;
  };
  // Kept names are the section, a NUL and the key, in upper case; hashing and comparing a TName
  // ignores ASCII case the same way, so a look-up builds no string.
  struct THash {
    using is_transparent = void;
    std::size_t operator()(std::string_view kept) const noexcept;
    std::size_t operator()(const TName& name) const noexcept;
  };
  struct TEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
    bool operator()(const TName& name, std::string_view kept) const noexcept;
    bool operator()(std::string_view kept, const TName& name) const noexcept {
      return (*this)(name, kept);
    }
  };

  static std::uint32_t MappedStamp(const unsigned char* header) {
    // SQLite writes the counter big-endian; another process may be writing it now, so the four
    // bytes are read in one aligned load.
    const std::uint32_t raw = __atomic_load_n(
        reinterpret_cast<const std::uint32_t*>(header + kChangeCounterOffset), __ATOMIC_ACQUIRE);
    if constexpr (std::endian::native == std::endian::little) return __builtin_bswap32(raw);
    return raw;
  }
  std::optional<std::uint32_t> SlowStamp();
  static std::string KeyOf(const std::string& section, const std::string& key);

  static constexpr std::size_t kChangeCounterOffset = 24;

  std::string FFileName;
  std::mutex FFdLock;  // guards opening FFd and mapping its header
  TScopedFd FFd;
  std::atomic<int> FOpenFd{-1};  // FFd once open
  std::atomic<const unsigned char*> FHeader{nullptr};  // the mapped header page once mapped
  mutable std::shared_mutex FLock;
  std::uint32_t FStamp = 0;
  bool FHasStamp = false;
  std::unordered_map<std::string, TEntry, THash, TEqual> FEntries;
};

}  // namespace halyard
