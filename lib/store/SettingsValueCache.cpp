// The value cache of pooled settings files, stamped with the database header's change counter.
#include "store/SettingsValueCache.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

#include "core/CharClass.h"
#include "core/RetryOnEintr.h"

namespace halyard {

namespace {

// Find and Keep do not look at this switch, so callers have to ask SettingsValueCacheEnabled()
// themselves.
std::atomic<bool> gCacheEnabled{true};

// FNV-1a over the bytes in upper case.
constexpr std::size_t kHashStart = 14695981039346656037ull;
constexpr std::size_t kHashFactor = 1099511628211ull;

// Takes a running hash, so a name can be hashed in pieces with the same result as in one go. The
// unsigned cast keeps bytes above 127 from being sign-extended.
inline std::size_t HashUpper(std::size_t hash, std::string_view text) {
  for (char c : text)
    hash = (hash ^ static_cast<unsigned char>(AsciiToUpper(c))) * kHashFactor;
  return hash;
}

// Whether `kept` (already upper case) is `text` with ASCII case ignored.
inline bool SameUpper(std::string_view kept, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    if (kept[i] != AsciiToUpper(text[i])) return false;
  return true;
}

}  // namespace

void SetSettingsValueCacheEnabled(bool enabled) {
  gCacheEnabled.store(enabled);
}

bool SettingsValueCacheEnabled() {
  // Relaxed order is enough, as no other data is published through the flag.
  return gCacheEnabled.load(std::memory_order_relaxed);
}

std::size_t TSettingsValueCache::THash::operator()(std::string_view kept) const noexcept {
  return HashUpper(kHashStart, kept);
}

std::size_t TSettingsValueCache::THash::operator()(const TName& name) const noexcept {
  std::size_t hash = HashUpper(kHashStart, name.Section);
  // The step for the zero byte that KeyOf() puts between section and key. Without it a TName would
  // hash differently from its stored text, and lookups would miss.
  hash = (hash ^ 0u) * kHashFactor;
  return HashUpper(hash, name.Key);
}

bool TSettingsValueCache::TEqual::operator()(const TName& name,
                                             std::string_view kept) const noexcept {
  const std::size_t sectionSize = name.Section.size();
  // The size test comes first and keeps the index in range. Section "Ui" and key "Font" need 2 + 1
  // + 4 = 7 bytes with a zero byte at index 2. The separator keeps "AB" + "C" apart from "A" +
  // "BC".
  if (kept.size() != sectionSize + 1 + name.Key.size() || kept[sectionSize] != '\0') return false;
  return SameUpper(kept, name.Section) && SameUpper(kept.substr(sectionSize + 1), name.Key);
}

TSettingsValueCache::TSettingsValueCache(std::string fileName) : FFileName(std::move(fileName)) {}

TSettingsValueCache::~TSettingsValueCache() {
  // The length must match the one used for mapping, and no other thread may still be reading a
  // stamp.
  if (const unsigned char* header = FHeader.load())
    ::munmap(const_cast<unsigned char*>(header), static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)));
}

// Reads the change counter when no mapping is at hand. It opens the file if needed, tries to map
// the header page, and falls back to a plain read; nullopt means that no stamp could be had.
std::optional<std::uint32_t> TSettingsValueCache::SlowStamp() {
  int fd = FOpenFd.load(std::memory_order_acquire);
  {
    std::lock_guard<std::mutex> guard(FFdLock);
    // Another thread may have mapped the page while this one waited for the lock.
    if (const unsigned char* header = FHeader.load(std::memory_order_acquire))
      return MappedStamp(header);
    if (!FFd) {
      // Without access-time updates the check is cheaper; only the file's owner may ask so.
      FFd.Reset(RetryOnEintr(
          [&] { return ::open(FFileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOATIME); }));
      if (!FFd && errno == EPERM)
        FFd.Reset(RetryOnEintr([&] { return ::open(FFileName.c_str(), O_RDONLY | O_CLOEXEC); }));
      FOpenFd.store(FFd.Get(), std::memory_order_release);
    }
    fd = FFd.Get();
    // The header's page is mapped once the file holds the counter. SQLite never makes a
    // database shorter than its first page, so the page stays backed by the file.
    struct stat info {};
    // The size test matters because touching a mapped page that lies wholly beyond the end of the
    // file raises SIGBUS.
    if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        info.st_size >= static_cast<off_t>(kChangeCounterOffset + 4)) {
      // A shared mapping shows later changes to the file, including those of other processes,
      // without a system call.
      void* view = ::mmap(nullptr, static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)), PROT_READ,
                          MAP_SHARED, fd, 0);
      if (view != MAP_FAILED) {
        const auto* header = static_cast<const unsigned char*>(view);
        FHeader.store(header, std::memory_order_release);
        return MappedStamp(header);
      }
    }
  }
  if (fd < 0) return std::nullopt;
  unsigned char bytes[4];
  // Runs outside the lock: pread takes its own offset and leaves the descriptor's position alone,
  // so threads do not disturb each other. A file too short for the counter gives fewer than 4
  // bytes and no stamp.
  const ssize_t got = RetryOnEintr(
      [&] { return ::pread(fd, bytes, sizeof bytes, static_cast<off_t>(kChangeCounterOffset)); });
  if (got != static_cast<ssize_t>(sizeof bytes)) return std::nullopt;
  // The counter is stored big-endian: bytes 0, 0, 1, 2 give 1 * 256 + 2 = 258.
  return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
         (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

// Builds the stored form, for example "UI", a zero byte and "FONT" for "Ui" and "Font". THash and
// TEqual depend on exactly this layout.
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
  const TName name{section, key};
  std::shared_lock<std::shared_mutex> guard(FLock);
  // Entries of another stamp are only ignored here, since a shared lock does not allow clearing
  // them; the next Keep() does that.
  if (!FHasStamp || FStamp != stamp) return false;
  auto found = FEntries.find(name);
  if (found == FEntries.end()) return false;
  const TEntry& kept = found->second;
  entry.Present = kept.Present;
  // A known absence is a hit too: the result is true with Present false.
  if (!kept.Present) return true;
  if (integer) {
    entry.Integer = kept.Integer;
    // An entry kept only as text is a miss for an integer request, and the other way round.
    return kept.Integer.has_value();
  }
  entry.Text = kept.Text;
  return kept.Text.has_value();
}

// The caller must take the stamp before reading the value. Taken afterwards, it could label an old
// value with the counter of a newer write.
void TSettingsValueCache::Keep(std::uint32_t stamp, const std::string& section,
                               const std::string& key, const TEntry& entry) {
  std::string name = KeyOf(section, key);
  std::unique_lock<std::shared_mutex> guard(FLock);
  if (!FHasStamp || FStamp != stamp) {
    FEntries.clear();
    FStamp = stamp;
    FHasStamp = true;
  }
  TEntry& kept = FEntries[std::move(name)];
  kept.Present = entry.Present;
  // Forms are merged, so a value kept first as text and later as an integer answers both kinds of
  // request.
  if (entry.Text) kept.Text = entry.Text;
  if (entry.Integer) kept.Integer = entry.Integer;
}

void TSettingsValueCache::Clear() {
  std::unique_lock<std::shared_mutex> guard(FLock);
  FEntries.clear();
  // Makes every Find() miss until the next Keep() sets a stamp. The open file and the mapped
  // header are left as they are.
  FHasStamp = false;
}

}  // namespace halyard
