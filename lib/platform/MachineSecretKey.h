// The installation's machine key for secret settings: 256 random bits in a file of their own
// beside the settings database, made at first need and readable by the owner (and, where the
// folder is shared through its group, by the group) only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace halyard {

using TMachineSecretKey = std::array<std::uint8_t, 32>;

// Reads the key file `fileName`, making it when it does not exist: 32 random bytes written to a
// temporary file of mode 0600 (0640 when the folder is group-writable) and linked to the name, so
// two processes that make it at once end up with the one key that won. The file is never
// replaced. False, with `reason` set, when the file cannot be made or read, is not a regular file
// of 32 bytes owned by the process's user, or can be read or written by others. Keys once read
// are kept for the process's life.
bool TryMachineSecretKey(const std::string& fileName, TMachineSecretKey& key, std::string& reason);

// Forgets the keys read so far (tests that remove key files).
void ForgetMachineSecretKeys();

}  // namespace halyard
