// The key store: the program's stand-in for the Windows registry. Keys are backslash-separated
// paths ("SOFTWARE\Quandrel\WinLog") holding named text, 32-bit integer and binary values.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PlatformExceptions.h"

namespace halyard {

// krCurrentUser lives in <ConfigHome>/halyard/registry, private to the user; krLocalMachine in
// /etc/halyard/registry, readable by all and writable only by administrators.
enum TKeyRoot { krCurrentUser, krLocalMachine };
enum TKeyDataType { kdUnknown, kdString, kdInteger, kdBinary };

using TKeyBytes = std::vector<std::uint8_t>;
struct TKeyStoreCache;

// Overrides the files behind the two roots; an empty name restores the default. Only tests call
// it: the program never does. Without an override the user file follows $XDG_CONFIG_HOME and the
// machine file is always /etc/halyard/registry.
void SetKeyStoreFiles(const std::string& userFile, const std::string& machineFile);
std::string KeyStoreFileName(TKeyRoot root);

// How long a store object answers from the content it parsed last without looking at its file
// again. A write through any store object of this process is seen by the next read at once; a
// change made by another process, or an edit of the file in place, is seen within this time.
inline constexpr std::chrono::milliseconds kKeyStoreRecheckInterval{50};

// The monotonic clock the interval above is measured with (CLOCK_MONOTONIC_COARSE). Only tests
// replace it; nullptr restores it.
using TKeyStoreClock = std::chrono::nanoseconds (*)();
void SetKeyStoreClock(TKeyStoreClock clock);

// While one is alive on a thread, each key store file is looked at once by the reads of that
// thread: a read that asks several store objects of the same file in turn (a chain of settings
// stores asking each member whether it holds a key) takes one look at the file, not one per
// object. Scopes nest; the outermost one ends the sharing.
class TKeyStoreReadScope {
 public:
  TKeyStoreReadScope();
  ~TKeyStoreReadScope();
  TKeyStoreReadScope(const TKeyStoreReadScope&) = delete;
  TKeyStoreReadScope& operator=(const TKeyStoreReadScope&) = delete;
};

// The keys and values of one root. Key paths and value names compare without regard to case and
// keep the spelling they were first written with; "" names a key's default value. Empty path
// parts are ignored, so "\A\\B\" is "A\B".
//
// A store object keeps the content it parsed last. A read looks at the file (its inode, size and
// modification and change times) when something was written to it through this process since
// the last look, or when the last look is kKeyStoreRecheckInterval old, and at most once per
// read scope; it parses the file again only when the file differs from what was parsed. Every
// write locks the store against other processes, reads it again, applies the change and replaces
// the file in one step, so concurrent writers never lose each other's values. A failed write
// raises EOSError and changes nothing; a write to the machine root never falls back to the
// user's file.
class TKeyStore {
 public:
  explicit TKeyStore(TKeyRoot root);

  TKeyRoot Root() const { return FRoot; }
  std::string FileName() const { return KeyStoreFileName(FRoot); }

  // A key exists once written to, created, or when a key below it exists.
  bool KeyExists(std::string_view key) const;
  bool ValueExists(std::string_view key, std::string_view name) const;
  // kdUnknown when the value does not exist.
  TKeyDataType GetDataType(std::string_view key, std::string_view name) const;
  // The names of the key's direct subkeys, in order without regard to case.
  std::vector<std::string> GetKeyNames(std::string_view key) const;
  // The names of the key's values, in the order they were first written.
  std::vector<std::string> GetValueNames(std::string_view key) const;

  // Missing keys or values give nothing (or the default); a value of another type raises
  // ERegistryException.
  std::optional<std::string> FindString(std::string_view key, std::string_view name) const;
  std::optional<std::int32_t> FindInteger(std::string_view key, std::string_view name) const;
  std::optional<TKeyBytes> FindBinary(std::string_view key, std::string_view name) const;
  std::string ReadString(std::string_view key, std::string_view name,
                         const std::string& defaultValue = {}) const;
  std::int32_t ReadInteger(std::string_view key, std::string_view name,
                           std::int32_t defaultValue = 0) const;
  TKeyBytes ReadBinary(std::string_view key, std::string_view name) const;

  // Writes make the key (and its parents) when missing and replace a value of any type.
  void CreateKey(std::string_view key);
  void WriteString(std::string_view key, std::string_view name, std::string_view value);
  void WriteInteger(std::string_view key, std::string_view name, std::int32_t value);
  void WriteBinary(std::string_view key, std::string_view name, const TKeyBytes& value);
  // False when there was nothing to delete. DeleteKey removes the subkeys too.
  bool DeleteValue(std::string_view key, std::string_view name);
  bool DeleteKey(std::string_view key);

 private:
  TKeyRoot FRoot;
  // Shared by copies of the store object.
  std::shared_ptr<TKeyStoreCache> FCache;
};

}  // namespace halyard
