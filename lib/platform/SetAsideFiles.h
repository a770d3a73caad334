// Stored files that could not be read whole, kept beside themselves under a name of their own, so
// that no save made after them loses what they held; and the one notice the person gets of each.
#pragma once

#include <string>
#include <string_view>

namespace halyard {

// A kept file is named "<file>.unreadable-<yyyymmddhhnnss>", with "-2", "-3", ... after it when
// a file of that name exists already.
inline constexpr const char* kSetAsideInfix = ".unreadable-";
inline constexpr const char* kSetAsideTitle = "A stored file was set aside";
// The file, why it could not be read whole, and the name it is kept under.
inline constexpr const char* kSetAsideText =
    "%s could not be read whole (%s). It is kept as %s; the program goes on from what could be "
    "read.";
// The file, why, and why it could not be moved: nothing is written over it.
inline constexpr const char* kNotSetAsideText =
    "%s could not be read whole (%s) and could not be set aside (%s); it is left as it is and "
    "changes are kept in memory only.";

// Moves `fileName` to the first free kept name beside it, never over another file; gives the
// kept name. Raises EInOutError "Cannot set aside file "<file>". <reason>" when it stays.
std::string SetAsideFile(const std::string& fileName);
// The same under a name a store's own rule gives (`keptName`), never over another file: with
// "-2", "-3", ... after it when that name is taken. Gives the name it took.
std::string SetAsideFileAs(const std::string& fileName, const std::string& keptName);
// Writes `bytes` under the first free kept name beside `fileName` (what a store held in memory
// when it could not go on from it); gives the name. Raises as a failed write does.
std::string KeepCopyBeside(const std::string& fileName, std::string_view bytes);
// Whether `entry` (a name without folder) is the kept name of a file named `name`.
bool IsSetAsideNameOf(std::string_view entry, std::string_view name);

// Sets `fileName` aside because of `reason` and tells the person once, in the log at `location`
// and in the notification area (kSetAsideText). Gives the kept name; empty when the file could
// not be moved (told with kNotSetAsideText), in which case the caller must not write over it.
std::string SetAsideUnreadableFile(const std::string& fileName, const std::string& reason,
                                   const std::string& location);

}  // namespace halyard
