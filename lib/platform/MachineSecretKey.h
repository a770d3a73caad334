// The installation's machine key for secret settings: 256 random bits in a file of their own
// beside the settings database, made at the first write of a secret and readable by the owner
// (and, where the folder is shared through its group, by the group) only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace halyard {

using TMachineSecretKey = std::array<std::uint8_t, 32>;

// What the key is wanted for. Reading never makes a key; writing makes one when the file is
// missing, unless values enciphered with the key of that file are stored already (they would
// be left behind under a key no longer there, and values written later under a new key that
// the old file, brought back from a backup, would not read).
enum class TMachineKeyUse { Read, Write };

// Reads the key file `fileName`. A missing file is made for a write when no probe finds
// enciphered values: 32 random bytes written to a temporary file of mode 0600 (0640 when the
// folder is group-writable) and linked to the name, so two processes that make it at once end
// up with the one key that won; the folder is synced and the making logged at level 2. The file
// is never replaced. False, with `reason` set, when the file is missing ("<file> is missing"),
// cannot be made or read, is a symbolic link, is not a regular file of 32 bytes, belongs to
// another user (unless it belongs to the folder's group and its mode is at most 0640, as the
// key of a group-shared folder is made) or can be read or written by others. Keys once read are
// kept for the process's life.
bool TryMachineSecretKey(const std::string& fileName, TMachineSecretKey& key, std::string& reason,
                         TMachineKeyUse use);

// Answers whether values enciphered with the key of `keyFile` are stored already. Each library
// that stores enciphered values adds one, under a name of its own (adding a name again replaces
// its probe). A probe that raises counts as an answer of yes.
using TEncipheredValuesProbe = std::function<bool(const std::string& keyFile)>;
void SetEncipheredValuesProbe(const std::string& name, TEncipheredValuesProbe probe);

// While one lives on a thread, the making of a key is kept for LogPendingMachineKeyNotes instead
// of being logged at once: code that runs where the framework's log cannot be had (the settings
// import, inside the making of the store) sets one.
class TDeferMachineKeyLog {
 public:
  TDeferMachineKeyLog();
  ~TDeferMachineKeyLog();
  TDeferMachineKeyLog(const TDeferMachineKeyLog&) = delete;
  TDeferMachineKeyLog& operator=(const TDeferMachineKeyLog&) = delete;

 private:
  bool FPrevious;
};
// Logs the makings kept so far.
void LogPendingMachineKeyNotes();

// Forgets the keys read so far (tests that remove key files).
void ForgetMachineSecretKeys();

}  // namespace halyard
