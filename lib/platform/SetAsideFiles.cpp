// Stored files set aside beside themselves.
#include "platform/SetAsideFiles.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

#include "core/DateUtils.h"
#include "core/Exception.h"
#include "core/StoreNotices.h"
#include "core/SysError.h"
#include "core/SysUtils.h"
#include "platform/AtomicFile.h"

namespace halyard {

namespace {

// More files of one name set aside within one second than this is no store's doing.
constexpr int kKeptNameAttempts = 1000;

std::string KeptName(const std::string& stem, int attempt) {
  return attempt == 1 ? stem : stem + "-" + std::to_string(attempt);
}

std::string KeptStem(const std::string& fileName) {
  return fileName + kSetAsideInfix + FormatDateTime("yyyymmddhhnnss", Now());
}

[[noreturn]] void RaiseNotSetAside(const std::string& fileName, int error) {
  throw EInOutError("Cannot set aside file \"" + fileName + "\". " + ErrnoText(error));
}

// Renames without replacing: false when `to` exists.
bool RenameToNewName(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST) return false;
  // A file system without the flag: a second link is as exclusive.
  if (errno != EINVAL && errno != ENOSYS) RaiseNotSetAside(from, errno);
  if (::link(from.c_str(), to.c_str()) != 0) {
    if (errno == EEXIST) return false;
    RaiseNotSetAside(from, errno);
  }
  ::unlink(from.c_str());
  return true;
}

}  // namespace

std::string SetAsideFileAs(const std::string& fileName, const std::string& keptName) {
  for (int attempt = 1; attempt <= kKeptNameAttempts; ++attempt) {
    const std::string kept = KeptName(keptName, attempt);
    if (RenameToNewName(fileName, kept)) return kept;
  }
  RaiseNotSetAside(fileName, EEXIST);
}

std::string SetAsideFile(const std::string& fileName) {
  return SetAsideFileAs(fileName, KeptStem(fileName));
}

std::string KeepCopyBeside(const std::string& fileName, std::string_view bytes) {
  const std::string stem = KeptStem(fileName);
  // The copy is whole on the disk before it takes a name, and never takes one that exists.
  TAtomicFileWriter writer(stem, std::nullopt, nullptr, TAtomicTarget::NameUsedOnce);
  writer.Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  for (int attempt = 1; attempt <= kKeptNameAttempts; ++attempt) {
    const std::string kept = KeptName(stem, attempt);
    if (writer.CommitAsNewFile(kept)) return kept;
  }
  RaiseNotSetAside(fileName, EEXIST);
}

bool IsSetAsideNameOf(std::string_view entry, std::string_view name) {
  const std::string_view infix = kSetAsideInfix;
  if (!entry.starts_with(name) || entry.substr(name.size()).substr(0, infix.size()) != infix)
    return false;
  const std::string_view rest = entry.substr(name.size() + infix.size());
  constexpr std::size_t kStampDigits = 14;
  if (rest.size() < kStampDigits) return false;
  for (std::size_t index = 0; index < rest.size(); ++index) {
    const char c = rest[index];
    const bool digit = c >= '0' && c <= '9';
    if (index < kStampDigits ? !digit : !(digit || (c == '-' && index == kStampDigits)))
      return false;
  }
  return rest.size() == kStampDigits || rest.size() > kStampDigits + 1;
}

std::string SetAsideUnreadableFile(const std::string& fileName, const std::string& reason,
                                   const std::string& location) {
  try {
    const std::string kept = SetAsideFile(fileName);
    TellStoreEvent(fileName, kSetAsideTitle, Format(kSetAsideText, {fileName, reason, kept}),
                   location);
    return kept;
  } catch (const Exception& e) {
    TellStoreTrouble(fileName, "not set aside", kSetAsideTitle,
                     Format(kNotSetAsideText, {fileName, reason, e.Message()}), location);
    return {};
  }
}

}  // namespace halyard
