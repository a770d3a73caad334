// The value cache of pooled settings files, stamped with the database header's change counter.
#include "store/SettingsValueCache.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

#include "core/CharClass.h"
#include "core/RetryOnEintr.h"

namespace halyard {

namespace {

std::atomic<bool> gCacheEnabled{true};

constexpr off_t kChangeCounterOffset = 24;

}  // namespace

void SetSettingsValueCacheEnabled(bool enabled) {
  gCacheEnabled.store(enabled);
}

bool SettingsValueCacheEnabled() {
  return gCacheEnabled.load(std::memory_order_relaxed);
}

TSettingsValueCache::TSettingsValueCache(std::string fileName) : FFileName(std::move(fileName)) {}

std::optional<std::uint32_t> TSettingsValueCache::Stamp() {
  int fd = FOpenFd.load(std::memory_order_acquire);
  if (fd < 0) {
    std::lock_guard<std::mutex> guard(FFdLock);
    if (!FFd) {
      // Without access-time updates the check is cheaper; only the file's owner may ask so.
      FFd.Reset(RetryOnEintr(
          [&] { return ::open(FFileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOATIME); }));
      if (!FFd && errno == EPERM)
        FFd.Reset(RetryOnEintr([&] { return ::open(FFileName.c_str(), O_RDONLY | O_CLOEXEC); }));
      FOpenFd.store(FFd.Get(), std::memory_order_release);
    }
    fd = FFd.Get();
  }
  if (fd < 0) return std::nullopt;
  unsigned char bytes[4];
  const ssize_t got = RetryOnEintr([&] { return ::pread(fd, bytes, sizeof bytes, kChangeCounterOffset); });
  if (got != static_cast<ssize_t>(sizeof bytes)) return std::nullopt;
  return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
         (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

std::string TSettingsValueCache::KeyOf(const std::string& section, const std::string& key) {
  std::string text;
  text.reserve(section.size() + key.size() + 1);
  for (char c : section) text += AsciiToUpper(c);
  text += '\0';
  for (char c : key) text += AsciiToUpper(c);
  return text;
}

bool TSettingsValueCache::Find(std::uint32_t stamp, const std::string& section,
                               const std::string& key, bool integer, TEntry& entry) const {
  const std::string name = KeyOf(section, key);
  std::shared_lock<std::shared_mutex> guard(FLock);
  if (!FHasStamp || FStamp != stamp) return false;
  auto found = FEntries.find(name);
  if (found == FEntries.end()) return false;
  const TEntry& kept = found->second;
  entry.Present = kept.Present;
  if (!kept.Present) return true;
  if (integer) {
    entry.Integer = kept.Integer;
    return kept.Integer.has_value();
  }
  entry.Text = kept.Text;
  return kept.Text.has_value();
}

void TSettingsValueCache::Keep(std::uint32_t stamp, const std::string& section,
                               const std::string& key, const TEntry& entry) {
  const std::string name = KeyOf(section, key);
  std::unique_lock<std::shared_mutex> guard(FLock);
  if (!FHasStamp || FStamp != stamp) {
    FEntries.clear();
    FStamp = stamp;
    FHasStamp = true;
  }
  TEntry& kept = FEntries[name];
  kept.Present = entry.Present;
  if (entry.Text) kept.Text = entry.Text;
  if (entry.Integer) kept.Integer = entry.Integer;
}

void TSettingsValueCache::Clear() {
  std::unique_lock<std::shared_mutex> guard(FLock);
  FEntries.clear();
  FHasStamp = false;
}

}  // namespace halyard
