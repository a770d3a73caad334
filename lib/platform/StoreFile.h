// A store's own file between its load and its saves: a file that is there and cannot be read is
// never taken for an empty one nor written over, and a file whose load left something out is set
// aside beside itself before the first save writes over it; each told once.
#pragma once

#include <string>

namespace halyard {

inline constexpr const char* kStoreFileUnreadableTitle = "A stored file cannot be read";
// The file and why it cannot be read.
inline constexpr const char* kStoreFileUnreadableText =
    "%s is there but cannot be read (%s). It is left as it is, and changes are kept in memory "
    "only until the program closes.";

class TStoreFile {
 public:
  // `location` names the store in the log.
  TStoreFile(std::string fileName, std::string location);

  // The file's bytes; empty for a file that is not there. A file that is there and cannot be
  // read (a folder in its place, no right to read it) gives empty too, is told, and is held:
  // no save is made over it.
  std::string Read();
  // The load did not take the whole file (`what` it left out): it is set aside before the next
  // save writes over it.
  void LeftOut(const std::string& what);
  // Before each save: true when the save may write the file, which is set aside first when the
  // load left something out; false while the file could not be read, or could not be set aside
  // (told once, by SetAsideUnreadableFile).
  bool BeforeSave();
  // Whether the file was there and could not be read.
  bool Unreadable() const { return !FUnreadable.empty(); }
  const std::string& FileName() const { return FFileName; }

 private:
  std::string FFileName;
  std::string FLocation;
  std::string FUnreadable;  // why the file there could not be read
  std::string FLeftOut;     // what the load left out, until the file is set aside
};

}  // namespace halyard
