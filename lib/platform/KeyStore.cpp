// The key store's text files: parsing, the in-memory key tree, and writes that lock the store,
// re-read it and replace the file atomically.
//
// File layout (UTF-8), one section per key that has values or no subkeys:
//   # comment
//   [SOFTWARE\Quandrel\WinLog]
//   MaxLogLevel=sz:Details
//   Count=dword:0000002a
//   Blob=hex:00ff10
// Key path parts, value names and texts are %-escaped (control bytes, DEL, '%', '=', '[', ']',
// '#'), so no name or value can end a line, start a section or comment, or move the '='.
#include "platform/KeyStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "core/CharClass.h"
#include "core/RetryOnEintr.h"
#include "core/ScopedFd.h"
#include "core/StoreNotices.h"
#include "core/StrCase.h"
#include "core/SysError.h"
#include "core/SysUtils.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/SetAsideFiles.h"

namespace halyard {
namespace {

constexpr const char* kMachineFile = "/etc/halyard/registry";
constexpr const char* kUserFileUnderConfig = "halyard/registry";
constexpr const char* kFileHeader = "# Halyard key store (UTF-8). Names and texts are %-escaped.\n";
constexpr const char* kTypeString = "sz";
constexpr const char* kTypeInteger = "dword";
constexpr const char* kTypeBinary = "hex";
constexpr char kKeyDelimiter = '\\';
// How long a writer waits for another process to finish its write.
constexpr std::chrono::milliseconds kLockTimeout{10000};
constexpr std::chrono::milliseconds kLockPollInterval{5};

// ---------------------------------------------------------------------------------------------
// Overrides of the file names

struct TKeyStoreOverrides {
  std::mutex lock;
  std::string userFile;
  std::string machineFile;
};

TKeyStoreOverrides& Overrides() {
  static TKeyStoreOverrides overrides;
  return overrides;
}

// ---------------------------------------------------------------------------------------------
// Escaping

bool NeedsEscape(unsigned char c) {
  return c < 0x20 || c == 0x7F || c == '%' || c == '=' || c == '[' || c == ']' || c == '#';
}

// Lower-case hex digits, as the store has always been written.
std::string Escape(std::string_view text) {
  return PercentEncode(text, NeedsEscape, THexCase::Lower);
}

bool Unescape(std::string_view text, std::string& out) {
  return PercentDecode(text, out);
}

std::string HexBytes(std::string_view bytes) {
  return HexEncode(bytes, THexCase::Lower);
}

bool ParseHexBytes(std::string_view hex, std::string& out) {
  return HexDecode(hex, out);
}

// ---------------------------------------------------------------------------------------------
// The key tree

struct TKeyValue {
  std::string name;
  TKeyDataType type = kdUnknown;
  // Text bytes, binary bytes, or the 4 little-endian bytes of an integer.
  std::string data;
};

struct TKeyNode {
  std::string name;
  std::vector<TKeyValue> values;
  std::map<std::string, std::unique_ptr<TKeyNode>, TextLess> children;

  TKeyValue* FindValue(std::string_view valueName) {
    for (TKeyValue& value : values)
      if (SameText(value.name, valueName)) return &value;
    return nullptr;
  }

  void SetValue(std::string_view valueName, TKeyDataType type, std::string data) {
    TKeyValue* value = FindValue(valueName);
    if (value == nullptr) {
      values.push_back(TKeyValue{std::string(valueName), type, {}});
      value = &values.back();
    }
    value->type = type;
    value->data = std::move(data);
  }

  TKeyNode* Child(std::string_view childName) {
    auto found = children.find(childName);
    return found == children.end() ? nullptr : found->second.get();
  }

  TKeyNode& EnsureChild(std::string_view childName) {
    if (TKeyNode* child = Child(childName)) return *child;
    auto node = std::make_unique<TKeyNode>();
    node->name = std::string(childName);
    TKeyNode& added = *node;
    children.emplace(node->name, std::move(node));
    return added;
  }
};

std::vector<std::string_view> SplitKey(std::string_view key) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= key.size()) {
    std::size_t end = key.find(kKeyDelimiter, start);
    if (end == std::string_view::npos) end = key.size();
    if (end > start) parts.push_back(key.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

TKeyNode* FindKey(TKeyNode& root, std::string_view key) {
  TKeyNode* node = &root;
  for (std::string_view part : SplitKey(key)) {
    node = node->Child(part);
    if (node == nullptr) return nullptr;
  }
  return node;
}

TKeyNode& EnsureKey(TKeyNode& root, std::string_view key) {
  TKeyNode* node = &root;
  for (std::string_view part : SplitKey(key)) node = &node->EnsureChild(part);
  return *node;
}

// ---------------------------------------------------------------------------------------------
// Reading and writing the text

std::string EncodeInteger(std::int32_t value) {
  auto bits = static_cast<std::uint32_t>(value);
  std::string data(4, '\0');
  for (int i = 0; i < 4; ++i) data[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  return data;
}

std::int32_t DecodeInteger(const std::string& data) {
  std::uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= std::uint32_t(static_cast<unsigned char>(data[i])) << (8 * i);
  return static_cast<std::int32_t>(bits);
}

// One "name=type:data" line into the node; false when the line is not well formed or names a
// value a line before it set (that earlier line is then the one left out).
bool ParseValueLine(std::string_view line, TKeyNode& node) {
  std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return false;
  std::string name;
  if (!Unescape(line.substr(0, equals), name)) return false;
  std::string_view typed = line.substr(equals + 1);
  std::size_t colon = typed.find(':');
  if (colon == std::string_view::npos) return false;
  std::string_view type = typed.substr(0, colon);
  std::string_view payload = typed.substr(colon + 1);
  std::string data;
  const bool repeated = node.FindValue(name) != nullptr;
  if (type == kTypeString) {
    if (!Unescape(payload, data)) return false;
    node.SetValue(name, kdString, std::move(data));
  } else if (type == kTypeInteger) {
    if (payload.size() != 8 || !ParseHexBytes(payload, data)) return false;
    std::uint32_t bits = 0;
    for (char c : data) bits = (bits << 8) | static_cast<unsigned char>(c);
    node.SetValue(name, kdInteger, EncodeInteger(static_cast<std::int32_t>(bits)));
  } else if (type == kTypeBinary) {
    if (!ParseHexBytes(payload, data)) return false;
    node.SetValue(name, kdBinary, std::move(data));
  } else {
    return false;
  }
  return !repeated;
}

// Lines that are not well formed (hand edits gone wrong) are skipped, so one bad line does not
// hide the rest of the store; with `leftOut`, how many lines a write would not give back (such
// lines, comments other than the store's own header, values a later line set again).
std::unique_ptr<TKeyNode> ParseStore(std::string_view text, std::size_t* leftOut = nullptr) {
  auto root = std::make_unique<TKeyNode>();
  TKeyNode* current = nullptr;
  std::size_t start = 0;
  std::size_t skipped = 0;
  const std::string_view header =
      std::string_view(kFileHeader).substr(0, std::strlen(kFileHeader) - 1);
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line == header) continue;
    if (line.front() == '#') {
      ++skipped;
      continue;
    }
    if (line.front() == '[') {
      current = nullptr;
      if (line.back() != ']') {
        ++skipped;
        continue;
      }
      TKeyNode* node = root.get();
      bool wellFormed = true;
      std::string part;
      for (std::string_view escapedPart : SplitKey(line.substr(1, line.size() - 2))) {
        if (!Unescape(escapedPart, part)) {
          wellFormed = false;
          break;
        }
        node = &node->EnsureChild(part);
      }
      if (wellFormed)
        current = node;
      else
        ++skipped;
      continue;
    }
    if (current == nullptr || !ParseValueLine(line, *current)) ++skipped;
  }
  if (leftOut) *leftOut = skipped;
  return root;
}

void WriteValue(const TKeyValue& value, std::string& text) {
  text += Escape(value.name);
  text += '=';
  switch (value.type) {
    case kdString:
      text += std::string(kTypeString) + ':' + Escape(value.data);
      break;
    case kdInteger: {
      auto bits = static_cast<std::uint32_t>(DecodeInteger(value.data));
      std::string bigEndian;
      for (int shift = 24; shift >= 0; shift -= 8) bigEndian += static_cast<char>(bits >> shift);
      text += std::string(kTypeInteger) + ':' + HexBytes(bigEndian);
      break;
    }
    default:
      text += std::string(kTypeBinary) + ':' + HexBytes(value.data);
      break;
  }
  text += '\n';
}

void WriteNode(const TKeyNode& node, const std::string& path, bool isRoot, std::string& text) {
  // A key with subkeys but no values is implied by its subkeys' sections.
  bool needsSection = isRoot ? !node.values.empty() : !node.values.empty() || node.children.empty();
  if (needsSection) {
    text += '[' + path + "]\n";
    for (const TKeyValue& value : node.values) WriteValue(value, text);
  }
  for (const auto& [name, child] : node.children) {
    std::string childPath = isRoot ? Escape(name) : path + kKeyDelimiter + Escape(name);
    WriteNode(*child, childPath, false, text);
  }
}

std::string FormatStore(const TKeyNode& root) {
  std::string text = kFileHeader;
  WriteNode(root, "", true, text);
  return text;
}

// ---------------------------------------------------------------------------------------------
// Files

// The whole file; false with the error number when it cannot be read.
bool ReadStoreFile(const std::string& fileName, std::string& content, int& error) {
  content.clear();
  TScopedFd file(RetryOnEintr([&] { return ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC); }));
  if (!file) {
    error = errno;
    return false;
  }
  char buffer[16 * 1024];
  for (;;) {
    const ssize_t got = RetryOnEintr([&] { return ::read(file.Get(), buffer, sizeof buffer); });
    if (got < 0) {
      error = errno;
      return false;
    }
    if (got == 0) return true;
    content.append(buffer, static_cast<std::size_t>(got));
  }
}

// ---------------------------------------------------------------------------------------------
// When to look at the file again

std::chrono::nanoseconds CoarseMonotonicNow() {
  struct timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

std::atomic<TKeyStoreClock> gClock{&CoarseMonotonicNow};

std::chrono::nanoseconds Now() {
  return gClock.load(std::memory_order_relaxed)();
}

// Counts the writes made through this process to one store file: a reader that saw the same
// count at its last look knows nothing here has written since. The counters live as long as the
// process, one per file name ever written or read.
using TWriteCount = std::atomic<std::uint64_t>;

TWriteCount& WriteCountOf(const std::string& fileName) {
  static std::mutex lock;
  static std::map<std::string, std::unique_ptr<TWriteCount>> counts;
  std::lock_guard<std::mutex> guard(lock);
  std::unique_ptr<TWriteCount>& count = counts[fileName];
  if (!count) count = std::make_unique<TWriteCount>(0);
  return *count;
}

// Changed by every SetKeyStoreFiles, so the next read after it looks at the files again.
std::atomic<std::uint64_t> gFilesEpoch{0};

}  // namespace

// The parsed content of a store file as last read by one TKeyStore, with the identity of the file
// it was read from: the file is replaced whole by every write (a new inode), and an edit in place
// changes its size or its modification or change time, so a matching stamp means the same content.
// The stamp was last compared with the file at `lookedAt`, when the file's write count was
// `writesSeen`.
struct TKeyStoreCache {
  std::mutex lock;
  bool valid = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  struct timespec modified = {};
  struct timespec changed = {};
  std::string fileName;
  std::shared_ptr<TKeyNode> tree;
  TWriteCount* writeCount = nullptr;  // of `fileName`
  std::uint64_t writesSeen = 0;
  std::uint64_t filesEpoch = 0;
  std::chrono::nanoseconds lookedAt{};
};

namespace {

// The files a thread's read scope has looked at, with what stat said and when.
struct TScopeLook {
  std::string fileName;
  struct stat info;
  std::chrono::nanoseconds at;
};

struct TReadScopeState {
  int depth = 0;
  std::vector<TScopeLook> seen;
};

thread_local TReadScopeState tReadScope;

// stat of `fileName`, taken once per read scope on this thread; `at` is when it was taken.
int StatInScope(const std::string& fileName, struct stat& info, std::chrono::nanoseconds& at) {
  TReadScopeState& scope = tReadScope;
  if (scope.depth > 0) {
    for (const TScopeLook& look : scope.seen) {
      if (look.fileName == fileName) {
        info = look.info;
        at = look.at;
        return 0;
      }
    }
  }
  at = Now();
  const int result = ::stat(fileName.c_str(), &info);
  if (result == 0 && scope.depth > 0) scope.seen.push_back(TScopeLook{fileName, info, at});
  return result;
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool MatchesStamp(const TKeyStoreCache& cache, const std::string& fileName,
                  const struct stat& info) {
  return cache.valid && cache.fileName == fileName && cache.device == info.st_dev &&
         cache.inode == info.st_ino && cache.size == info.st_size &&
         SameTime(cache.modified, info.st_mtim) && SameTime(cache.changed, info.st_ctim);
}

// The store as a reader sees it: a store that is missing or that the process may not open
// (another user's file, a folder it may not enter) reads as empty, as a registry key that cannot
// be opened does. With a cache, a file whose stamp has not changed since it was parsed is not
// read again, and is not even looked at while nothing was written to it through this process and
// the last look is younger than kKeyStoreRecheckInterval.
std::shared_ptr<TKeyNode> LoadForRead(TKeyRoot root, TKeyStoreCache* cache = nullptr) {
  std::string fileName = KeyStoreFileName(root);
  auto unreadable = [&](int error) -> std::shared_ptr<TKeyNode> {
    if (error == ENOENT || error == ENOTDIR || error == EACCES || error == EPERM)
      return std::make_shared<TKeyNode>();
    throw EOSError("Cannot read key store \"" + fileName + "\". " + ErrnoText(error));
  };
  std::unique_lock<std::mutex> guard;
  struct stat info {};
  std::uint64_t writesSeen = 0;
  std::uint64_t filesEpoch = 0;
  std::chrono::nanoseconds lookedAt{};
  if (cache != nullptr) {
    guard = std::unique_lock<std::mutex>(cache->lock);
    // Read before the file is looked at: a write counted after this one makes the next read look.
    filesEpoch = gFilesEpoch.load(std::memory_order_acquire);
    if (cache->fileName != fileName || cache->writeCount == nullptr)
      cache->writeCount = &WriteCountOf(fileName);
    writesSeen = cache->writeCount->load(std::memory_order_acquire);
    // Nothing written here since the last look, and that look is recent: no need to look again.
    // (A look stamped later than now, from another clock, is not recent.)
    if (cache->valid && cache->fileName == fileName && cache->writesSeen == writesSeen &&
        cache->filesEpoch == filesEpoch) {
      const std::chrono::nanoseconds age = Now() - cache->lookedAt;
      if (age.count() >= 0 && age < kKeyStoreRecheckInterval) return cache->tree;
    }
    // One stat answers a read while the file is unchanged.
    if (StatInScope(fileName, info, lookedAt) == 0 && MatchesStamp(*cache, fileName, info)) {
      cache->writesSeen = writesSeen;
      cache->filesEpoch = filesEpoch;
      cache->lookedAt = lookedAt;
      return cache->tree;
    }
    lookedAt = Now();
  }
  TScopedFd file(RetryOnEintr([&] { return ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC); }));
  if (!file) return unreadable(errno);
  if (::fstat(file.Get(), &info) != 0) return unreadable(errno);
  std::string content;
  char buffer[16 * 1024];
  for (;;) {
    const ssize_t got = RetryOnEintr([&] { return ::read(file.Get(), buffer, sizeof buffer); });
    if (got < 0) return unreadable(errno);
    if (got == 0) break;
    content.append(buffer, static_cast<std::size_t>(got));
  }
  std::shared_ptr<TKeyNode> tree(ParseStore(content));
  if (cache != nullptr) {
    cache->valid = true;
    cache->fileName = fileName;
    cache->device = info.st_dev;
    cache->inode = info.st_ino;
    cache->size = info.st_size;
    cache->modified = info.st_mtim;
    cache->changed = info.st_ctim;
    cache->tree = tree;
    cache->writesSeen = writesSeen;
    cache->filesEpoch = filesEpoch;
    cache->lookedAt = lookedAt;
  }
  return tree;
}

[[noreturn]] void RaiseWriteError(const std::string& fileName, int error) {
  throw EOSError("Cannot write key store \"" + fileName + "\". " + ErrnoText(error));
}

// Makes the store's folder when missing: private for the user, readable by all for the machine.
void EnsureStoreFolder(const std::string& fileName, TKeyRoot root) {
  std::string folder = FolderOfFile(fileName);
  if (DirectoryExists(folder)) return;
  mode_t mode = root == krCurrentUser ? 0700 : 0755;
  std::string parent = FolderOfFile(folder);
  errno = 0;
  if (!ForceDirectories(parent)) RaiseWriteError(fileName, errno != 0 ? errno : EACCES);
  if (::mkdir(folder.c_str(), mode) == 0) {
    ::chmod(folder.c_str(), mode);  // the umask must not narrow a machine folder
  } else if (errno != EEXIST || !DirectoryExists(folder)) {
    RaiseWriteError(fileName, errno);
  }
}

// Holds an exclusive lock on the store's lock file, waiting a bounded time for other writers.
class TStoreLock {
 public:
  TStoreLock(const std::string& fileName, mode_t mode)
      : FFile(::open((fileName + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, mode)) {
    if (!FFile) RaiseWriteError(fileName, errno);
    auto deadline = std::chrono::steady_clock::now() + kLockTimeout;
    while (::flock(FFile.Get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK && errno != EINTR) RaiseWriteError(fileName, errno);
      if (std::chrono::steady_clock::now() >= deadline)
        throw EOSError("Cannot write key store \"" + fileName +
                       "\". Another process holds its lock too long");
      std::this_thread::sleep_for(kLockPollInterval);
    }
  }
  // Closing the descriptor releases the lock.

 private:
  TScopedFd FFile;
};

// A writer killed between making its temporary file and renaming it leaves the file beside the
// store, some holding partial copies: "<store>.XXXXXX" (mkstemp's six letters and digits, as
// earlier versions wrote it) or ".<store>.<12 hex digits>.tmp" (the atomic writer's). Temporary
// files exist only while their writer holds the store's lock, so whoever holds it may remove
// every one; the first writer of each store in a process does.
bool IsAbandonedTempName(const std::string& name, const std::string& storeName) {
  auto allOf = [&](std::size_t from, std::size_t count, bool (*test)(char)) {
    for (std::size_t index = from; index < from + count; ++index)
      if (!test(name[index])) return false;
    return true;
  };
  const std::string legacyPrefix = storeName + ".";
  if (name.size() == legacyPrefix.size() + 6 && name.compare(0, legacyPrefix.size(), legacyPrefix) == 0)
    return allOf(legacyPrefix.size(), 6, IsAsciiAlnum);
  const std::string prefix = "." + storeName + ".";
  const std::string suffix = ".tmp";
  if (name.size() == prefix.size() + 12 + suffix.size() &&
      name.compare(0, prefix.size(), prefix) == 0 &&
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
    return allOf(prefix.size(), 12, IsHexDigit);
  return false;
}

void RemoveAbandonedTempFiles(const std::string& fileName) {
  static std::mutex lock;
  static std::set<std::string> swept;
  {
    std::lock_guard<std::mutex> guard(lock);
    if (!swept.insert(fileName).second) return;
  }
  const std::string storeName = fileName.substr(fileName.rfind(PathDelim) + 1);
  std::unique_ptr<DIR, int (*)(DIR*)> entries(::opendir(FolderOfFile(fileName).c_str()), ::closedir);
  if (!entries) return;
  while (const dirent* entry = ::readdir(entries.get())) {
    if (IsAbandonedTempName(entry->d_name, storeName))
      ::unlinkat(::dirfd(entries.get()), entry->d_name, 0);
  }
}

// Applies `change` to the current content of the store under the store's lock. `change` returns
// false when it changed nothing; the file is then left as it is.
void ModifyStore(TKeyRoot root, const std::function<bool(TKeyNode&)>& change) {
  // A read after this write looks at the file again, even inside a read scope.
  tReadScope.seen.clear();
  static std::mutex processLock;  // threads of this process queue here before the file lock
  std::lock_guard<std::mutex> guard(processLock);
  std::string fileName = KeyStoreFileName(root);
  // Counted once the write is over, whether it succeeded or not, so that every store object of
  // this process looks at the file on its next read.
  struct TCountWrite {
    TWriteCount& count;
    ~TCountWrite() { count.fetch_add(1, std::memory_order_release); }
  } countWrite{WriteCountOf(fileName)};
  mode_t mode = root == krCurrentUser ? 0600 : 0644;
  EnsureStoreFolder(fileName, root);
  TStoreLock lock(fileName, mode);
  RemoveAbandonedTempFiles(fileName);
  std::string content;
  int error = 0;
  if (!ReadStoreFile(fileName, content, error) && error != ENOENT) RaiseWriteError(fileName, error);
  std::size_t leftOut = 0;
  std::unique_ptr<TKeyNode> tree = ParseStore(content, &leftOut);
  if (!change(*tree)) return;
  if (leftOut > 0) {
    // What the write would not give back is kept beside the store first, as it was; the store
    // itself is replaced in one rename, so no reader meets it missing.
    const std::string reason = std::to_string(leftOut) + " lines that are no key or value left out";
    const std::string kept = KeepCopyBeside(fileName, content);
    TellStoreEvent(fileName, kSetAsideTitle, Format(kSetAsideText, {fileName, reason, kept}),
                   "TKeyStore");
  }
  WriteFileAtomically(fileName, FormatStore(*tree), mode, RaiseWriteError);
}

[[noreturn]] void RaiseInvalidType(std::string_view name) {
  throw ERegistryException("Invalid data type for '" + std::string(name) + "'");
}

// The value's data when it exists with the wanted type; raises for another type.
std::optional<std::string> FindTyped(TKeyRoot root, TKeyStoreCache* cache, std::string_view key,
                                     std::string_view name, TKeyDataType type) {
  std::shared_ptr<TKeyNode> tree = LoadForRead(root, cache);
  TKeyNode* node = FindKey(*tree, key);
  TKeyValue* value = node ? node->FindValue(name) : nullptr;
  if (value == nullptr) return std::nullopt;
  if (value->type != type) RaiseInvalidType(name);
  return value->data;
}

}  // namespace

TKeyStoreReadScope::TKeyStoreReadScope() { ++tReadScope.depth; }

TKeyStoreReadScope::~TKeyStoreReadScope() {
  if (--tReadScope.depth == 0) tReadScope.seen.clear();
}

// ---------------------------------------------------------------------------------------------
// File names

void SetKeyStoreFiles(const std::string& userFile, const std::string& machineFile) {
  TKeyStoreOverrides& overrides = Overrides();
  std::lock_guard<std::mutex> guard(overrides.lock);
  overrides.userFile = userFile;
  overrides.machineFile = machineFile;
  gFilesEpoch.fetch_add(1, std::memory_order_release);
}

void SetKeyStoreClock(TKeyStoreClock clock) {
  gClock.store(clock != nullptr ? clock : &CoarseMonotonicNow, std::memory_order_relaxed);
}

std::string KeyStoreFileName(TKeyRoot root) {
  {
    TKeyStoreOverrides& overrides = Overrides();
    std::lock_guard<std::mutex> guard(overrides.lock);
    const std::string& overridden =
        root == krCurrentUser ? overrides.userFile : overrides.machineFile;
    if (!overridden.empty()) return overridden;
  }
  if (root == krCurrentUser)
    return IncludeTrailingPathDelimiter(ConfigHome()) + kUserFileUnderConfig;
  // The machine-wide store holds values that unlock things (the developer-mode key, the
  // system-log cap): the program reads it only from its fixed place, never from a place the
  // user's environment names.
  return kMachineFile;
}

// ---------------------------------------------------------------------------------------------
// Reads

TKeyStore::TKeyStore(TKeyRoot root) : FRoot(root), FCache(std::make_shared<TKeyStoreCache>()) {}

bool TKeyStore::KeyExists(std::string_view key) const {
  std::shared_ptr<TKeyNode> tree = LoadForRead(FRoot, FCache.get());
  return FindKey(*tree, key) != nullptr;
}

bool TKeyStore::ValueExists(std::string_view key, std::string_view name) const {
  return GetDataType(key, name) != kdUnknown;
}

TKeyDataType TKeyStore::GetDataType(std::string_view key, std::string_view name) const {
  std::shared_ptr<TKeyNode> tree = LoadForRead(FRoot, FCache.get());
  TKeyNode* node = FindKey(*tree, key);
  TKeyValue* value = node ? node->FindValue(name) : nullptr;
  return value ? value->type : kdUnknown;
}

std::vector<std::string> TKeyStore::GetKeyNames(std::string_view key) const {
  std::vector<std::string> names;
  std::shared_ptr<TKeyNode> tree = LoadForRead(FRoot, FCache.get());
  if (TKeyNode* node = FindKey(*tree, key))
    for (const auto& [name, child] : node->children) names.push_back(name);
  return names;
}

std::vector<std::string> TKeyStore::GetValueNames(std::string_view key) const {
  std::vector<std::string> names;
  std::shared_ptr<TKeyNode> tree = LoadForRead(FRoot, FCache.get());
  if (TKeyNode* node = FindKey(*tree, key))
    for (const TKeyValue& value : node->values) names.push_back(value.name);
  return names;
}

std::optional<std::string> TKeyStore::FindString(std::string_view key,
                                                 std::string_view name) const {
  return FindTyped(FRoot, FCache.get(), key, name, kdString);
}

std::optional<std::int32_t> TKeyStore::FindInteger(std::string_view key,
                                                   std::string_view name) const {
  std::optional<std::string> data = FindTyped(FRoot, FCache.get(), key, name, kdInteger);
  if (!data) return std::nullopt;
  return DecodeInteger(*data);
}

std::optional<TKeyBytes> TKeyStore::FindBinary(std::string_view key, std::string_view name) const {
  std::optional<std::string> data = FindTyped(FRoot, FCache.get(), key, name, kdBinary);
  if (!data) return std::nullopt;
  return TKeyBytes(data->begin(), data->end());
}

std::string TKeyStore::ReadString(std::string_view key, std::string_view name,
                                  const std::string& defaultValue) const {
  return FindString(key, name).value_or(defaultValue);
}

std::int32_t TKeyStore::ReadInteger(std::string_view key, std::string_view name,
                                    std::int32_t defaultValue) const {
  return FindInteger(key, name).value_or(defaultValue);
}

TKeyBytes TKeyStore::ReadBinary(std::string_view key, std::string_view name) const {
  return FindBinary(key, name).value_or(TKeyBytes());
}

// ---------------------------------------------------------------------------------------------
// Writes

void TKeyStore::CreateKey(std::string_view key) {
  ModifyStore(FRoot, [&](TKeyNode& root) {
    if (FindKey(root, key) != nullptr) return false;
    EnsureKey(root, key);
    return true;
  });
}

void TKeyStore::WriteString(std::string_view key, std::string_view name, std::string_view value) {
  ModifyStore(FRoot, [&](TKeyNode& root) {
    EnsureKey(root, key).SetValue(name, kdString, std::string(value));
    return true;
  });
}

void TKeyStore::WriteInteger(std::string_view key, std::string_view name, std::int32_t value) {
  ModifyStore(FRoot, [&](TKeyNode& root) {
    EnsureKey(root, key).SetValue(name, kdInteger, EncodeInteger(value));
    return true;
  });
}

void TKeyStore::WriteBinary(std::string_view key, std::string_view name, const TKeyBytes& value) {
  ModifyStore(FRoot, [&](TKeyNode& root) {
    EnsureKey(root, key).SetValue(name, kdBinary, std::string(value.begin(), value.end()));
    return true;
  });
}

bool TKeyStore::DeleteValue(std::string_view key, std::string_view name) {
  bool deleted = false;
  ModifyStore(FRoot, [&](TKeyNode& root) {
    TKeyNode* node = FindKey(root, key);
    if (node == nullptr) return false;
    for (auto it = node->values.begin(); it != node->values.end(); ++it) {
      if (SameText(it->name, name)) {
        node->values.erase(it);
        deleted = true;
        break;
      }
    }
    return deleted;
  });
  return deleted;
}

bool TKeyStore::DeleteKey(std::string_view key) {
  std::vector<std::string_view> parts = SplitKey(key);
  if (parts.empty()) return false;  // the root itself cannot be deleted
  bool deleted = false;
  ModifyStore(FRoot, [&](TKeyNode& root) {
    TKeyNode* parent = &root;
    for (std::size_t i = 0; i + 1 < parts.size() && parent != nullptr; ++i)
      parent = parent->Child(parts[i]);
    if (parent == nullptr) return false;
    auto found = parent->children.find(parts.back());
    if (found == parent->children.end()) return false;
    parent->children.erase(found);
    deleted = true;
    return true;
  });
  return deleted;
}

}  // namespace halyard
