// The program's ini-file bases: the ini file made from a class reference with its file name, and
// the in-memory ini file whose save replaces its file atomically and marks it as UTF-8.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/Encoding.h"
#include "store/IniFiles.h"

namespace halyard {

class TStream;

// Ini files that a store makes from a class reference, given only the file name.
class TebCustomIniFile : public TCustomIniFile {
 public:
  explicit TebCustomIniFile(const std::string& fileName) : TCustomIniFile(fileName) {}
};

// A class reference to a TebCustomIniFile descendant.
using TebCustomIniFileClass =
    std::function<std::unique_ptr<TebCustomIniFile>(const std::string& fileName)>;

// The first line of every file TSafeMemIniFile writes, after the byte-order mark.
inline constexpr const char* kSafeIniGuardLine =
    "; This line allows INI file readers ignorant of BOM to safely read the first section by "
    "ignoring the first line which may contain a BOM";

// The lines a TMemIniFile reading `bytes` leaves out (comments, lines before the first section),
// not counting the guard line TSafeMemIniFile writes first: what a save would lose of the file.
std::size_t SafeIniLinesLeftOut(const std::string& bytes);

// An in-memory ini file whose UpdateFile writes the UTF-8 byte-order mark, a comment guard line
// and the content to a temporary file beside the target and then renames it over the target, so
// the target is either the old file or the whole new one. A failure raises and leaves the target
// as it was.
class TSafeMemIniFile : public TMemIniFile {
 public:
  explicit TSafeMemIniFile(const std::string& fileName) : TMemIniFile(fileName) {}
  // Reads the content from the stream in `encoding` (a byte-order mark wins); no file name.
  TSafeMemIniFile(TStream& stream, TTextEncoding encoding);

  void UpdateFile() override;
  // The mode UpdateFile gives the file (exactly, whatever the umask); without it the mode of the
  // file it replaces, or 0666 less the umask.
  void SetFileMode(unsigned mode) { FMode = mode; }

 private:
  std::optional<unsigned> FMode;
};

}  // namespace halyard
