// A folder of files the program writes for a while and removes again: it remembers the names it
// stored so that it deletes exactly those, also when it is destroyed.
#pragma once

#include <string>
#include <vector>

#include "core/ebInterface.h"

namespace halyard {

class TStream;

inline constexpr const char* kInvalidRepositoryFileName = "Invalid file name \"%s\"";

class IFileRepository : public virtual IInterface {
 public:
  // The folder, ending with a path delimiter.
  virtual std::string GetRootDirectory() = 0;
  // Writes the whole stream as `fileName` in the folder (files 0600) and returns its full path.
  // A name already listed (in any letter case) or already on disk keeps its file when the
  // content is the same; other content is written beside it as "<stem>_1<ext>", "_2", ... and
  // that path is returned, so a document never shows another one's pages. Raises
  // "Invalid file name" for a name that is not a plain name, before anything is listed.
  virtual std::string AddFileStream(const std::string& fileName, TStream& stream) = 0;
  // Unlists the name and deletes its file when it exists; a file that can't be deleted is left.
  virtual void DeleteFile(const std::string& fileName) = 0;
  // Deletes every listed file that still exists, from the last to the first; names whose file
  // someone else removed stay listed.
  virtual void DeleteFiles() = 0;
  // True when the name (in any letter case) is listed.
  virtual bool HasFile(const std::string& fileName) = 0;
};

class TFileRepository : public TebInterfacedObject, public virtual IFileRepository {
 public:
  // The folder is not created here; its owner makes it.
  explicit TFileRepository(const std::string& rootDirectory);
  ~TFileRepository() override;

  std::string GetRootDirectory() override { return FRootDirectory; }
  std::string AddFileStream(const std::string& fileName, TStream& stream) override;
  void DeleteFile(const std::string& fileName) override;
  void DeleteFiles() override;
  bool HasFile(const std::string& fileName) override;

 private:
  int ListedIndex(const std::string& fileName) const;

  std::string FRootDirectory;
  std::vector<std::string> FFileList;
};

// True for a name that stays inside its folder: not empty, no "/" or "\", no NUL, not "." or
// "..". Raises EQDException "Invalid file name" otherwise.
void CheckPlainFileName(const std::string& fileName);

// The bytes of the whole file, or false when it can't be read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

}  // namespace halyard
