// Merge groups: a private folder per merge, holding the report and its PDF attachments as files
// until they are combined into one PDF; and the combination itself.
#pragma once

#include <string>
#include <vector>

#include "core/ebInterface.h"
#include "print/UFileRepository.h"

namespace halyard {

class TStream;

class IPDFMergeManager : public virtual IInterface {
 public:
  // Writes the stream into the group (see IFileRepository::AddFileStream) and returns its path;
  // an unknown group does nothing and returns an empty text.
  virtual std::string AddPDFStream(const std::string& subDirectory, const std::string& fileName,
                                   TStream& stream) = 0;
  // A new group's folder, with its trailing delimiter.
  virtual std::string NewPDFMergeGroup() = 0;
  virtual void RemovePDF(const std::string& subDirectory, const std::string& fileName) = 0;
  // Deletes the group's folder with everything in it; an unknown group does nothing.
  virtual void RemovePDFMergeGroup(const std::string& subDirectory) = 0;
};

class TPDFMergeManager : public TebInterfacedObject, public virtual IPDFMergeManager {
 public:
  // Makes the base folder (0700) and removes the groups earlier runs left in it; the PDF view
  // manager's files there stay.
  explicit TPDFMergeManager(const std::string& baseDirectory);
  ~TPDFMergeManager() override;

  std::string AddPDFStream(const std::string& subDirectory, const std::string& fileName,
                           TStream& stream) override;
  std::string NewPDFMergeGroup() override;
  void RemovePDF(const std::string& subDirectory, const std::string& fileName) override;
  void RemovePDFMergeGroup(const std::string& subDirectory) override;

 private:
  IFileRepository* Group(const std::string& subDirectory);

  std::string FBaseDirectory;
  std::vector<TRef<IFileRepository>> FPDFGroupList;
};

// Combines PDF files into one document. The merge needs no window, so it runs on the calling
// thread, whichever that is.
class TMergePDFInMainThread {
 public:
  // Writes into `stream`, from its position, the pages of every file of `attachments` in order
  // (primary first). Raises "Unable to load FAttachmentStringList[0] to merge with other PDF
  // attachments" for an unreadable primary and EQDException "Unable to load <path> to merge
  // with primary PDF report" for a later one; the stream then holds nothing of this merge.
  static void GenerateInMainThread(TStream& stream, const std::vector<std::string>& attachments);
};

// A random folder name from 0 to 999 inside `parent`, made 0700 (drawn again while taken).
// Raises "Cannot create directory '<path>'".
std::string CreateRandomTempFolder(const std::string& parent);

// The process's manager on the temporary folder, made on first use.
TRef<IPDFMergeManager> PDFMergeManager();
void ReleasePDFMergeManager();

}  // namespace halyard
