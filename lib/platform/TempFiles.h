// The program's own temporary and junk folders, kept under a base folder that the framework
// registers, and the system's temporary folder.
#pragma once

#include <functional>
#include <string>

#include "core/ScopedFd.h"

namespace halyard {

// Gives the base folder under which the temporary and junk folders live.
using TTempBaseDirectoryFunction = std::function<std::string()>;

// Sets the base-folder function. Raises EQDException when one is already set.
void RegisterTempBaseDirectoryFunction(TTempBaseDirectoryFunction function);
// Clears the base-folder function; the last base folder it gave stays in use. Raises EQDException
// when none is set.
void UnregisterTempBaseDirectoryFunction();
// Forgets the function and the remembered base folder, as at the end of the process.
void FinalizeTempFiles();

// The registered function's folder (remembered for later calls), else the remembered folder,
// else the current directory.
std::string GetTempBaseDirectory();
// The base folder's "Temp" folder, made when missing (one level, 0700); no trailing delimiter.
// Raises EQDException "Cannot create directory '<path>'" when it cannot be made, and as
// CheckOwnFolder when it is not this user's own.
std::string GetTempDirectory();
// A folder of this user's that no one else may write into; one that others may only read or enter
// is made 0700. Raises EQDException "Cannot create directory '<path>'" when the name is no folder
// (a file, a link, nothing) and kFolderNotPrivate when another user owns the folder or may write
// into it.
void CheckOwnFolder(const std::string& folder);
inline constexpr const char* kFolderNotPrivate =
    "The folder '%s' is not private to this user: another user owns it or may write into it";
inline constexpr const char* kFolderIsALink = "%s is a link";
inline constexpr const char* kFolderIsNoFolder = "%s is not a folder";
// Raises EQDException kFolderChainNotPrivate naming the first folder, from `folder` itself up to
// the user's home (or up to "/" for a folder outside the home), that another user could change:
// one that neither this user nor root owns, or that group or others may write into, unless root
// owns it and its sticky bit is set (as the system's temporary folder). A link on the way counts
// by its owner; the folders it leads to are checked as well. "Cannot create directory '<path>'"
// when a folder on the way is missing.
void CheckFolderChainPrivate(const std::string& folder);
inline constexpr const char* kFolderChainNotPrivate =
    "The folder '%s' may be changed by another user: it must belong to this user or to root and "
    "be writable by no one else";
// For a folder whose files the program runs or trusts when it reads them back (packages, caches):
// CheckFolderChainPrivate, and kFolderIsALink when `folder` itself is a link. The folder's mode
// is not changed.
void CheckTrustedFolder(const std::string& folder);
// For a cache that then works without its folder: why CheckTrustedFolder refuses `folder`,
// written to the framework's log (level 2, under `location`, as `format` with the folder and the
// reason); empty when the folder is trusted. A log that fails leaves the answer as it is.
std::string TrustedFolderRefusal(const std::string& folder, const char* location,
                                 const char* format);
// `folder` checked as CheckFolderChainPrivate and CheckOwnFolder do, then opened (never through a
// link) and judged again through the descriptor, so what is used afterwards through it is the
// folder checked whatever later happens to its name. Raises as those do, kFolderIsALink when the
// name became a link, and kFolderNotPrivate when what was opened is not this user's own (0700).
TScopedFd OpenPrivateFolder(const std::string& folder);
// A new folder "<temp folder>/<n>" with n from 0 to 999. Raises EQDException "Cannot create
// directory '<path>'" when the folder cannot be made or all 1000 names are taken.
std::string CreateUniqueTempSubdirectory();
// $TEMP, else $TMP, else the system's temporary folder ($TMPDIR or /tmp), without a trailing
// delimiter.
std::string GetSystemTempDirectory();
// GetTempDirectory; when that folder lies on a removable drive as `isRemovable`
// (IsOnRemovableDrive by default) judges it, the folder "halyard-<user id>" inside
// GetSystemTempDirectory instead, made for this user only (0700). Either is checked by
// CheckOwnFolder and raises as it does.
std::string GetLocalTempDirectory();
std::string GetLocalTempDirectory(bool (*isRemovable)(const std::string& path));
// $JUNK unchanged when set (never made), else the base folder's "junk/" folder with a trailing
// delimiter, made when `create` is set and it is missing.
std::string GetJunkDirectory(bool create);
// A new empty file in the system's temporary folder (CreateTempFileName).
std::string NewTempFileName(const std::string& prefix);
// The system's temporary folder, $TMPDIR when it is an absolute path, else /tmp, with a trailing
// delimiter.
std::string GetWindowsTempPath();

}  // namespace halyard
