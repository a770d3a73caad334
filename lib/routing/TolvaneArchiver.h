// The message archiver: received and sent messages filed per facility under "ARCHIVE/IN" and
// "ARCHIVE/OUT", application acknowledgements beside the sent message they answer (else in
// "ARCHIVE/OUT/ORPHAN"), and sent messages found again by order or document number.
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "core/StringList.h"
#include "core/ebInterface.h"

namespace halyard {

class IHL7HD;

// The answer of a route that gives no HL7 reply; never archived.
inline constexpr const char* kNoReplyAnswer = "OK";
inline constexpr const char* kArchivesInSection = "FILE_ARCHIVES_IN";
inline constexpr const char* kArchivesOutSection = "FILE_ARCHIVES_OUT";

class ITolvaneArchiver : public virtual IInterface {
 public:
  // Messages are the bytes to write, already in their MSH-18 encoding.
  virtual void AddApplicationACK(const std::string& mshID, const std::string& hl7Message,
                                 const std::string& fileName) = 0;
  virtual void AddIncomingFile(const TRef<IHL7HD>& hd, const std::string& hl7Message,
                               const std::string& fileName, std::string& realFilename) = 0;
  virtual void AddOutGoingFile(const TRef<IHL7HD>& hd, const std::string& hl7Message,
                               const std::string& fileName) = 0;
  virtual bool FindSentMessage(const std::string& entityIdentifier, const TRef<IHL7HD>& hd,
                               const TStringList& xcnIDList, std::string& fileName,
                               std::string& mshID, TRef<IHL7HD>& sendingApplication) = 0;
  virtual bool IncomingFileExists(const TRef<IHL7HD>& hd, const std::string& hl7Message,
                                  const std::string& fileName) = 0;

  // The text forms (UTF-8 text; both forms are std::string here, hence the names): the text is
  // converted to the encoding its MSH-18 names, left as it is when that encoding is a subset of
  // the text's, then archived as by the byte forms.
  void AddApplicationACKText(const std::string& mshID, const std::string& hl7Text,
                             const std::string& fileName);
  void AddIncomingFileText(const TRef<IHL7HD>& hd, const std::string& hl7Text,
                           const std::string& fileName, std::string& realFilename);
  void AddOutGoingFileText(const TRef<IHL7HD>& hd, const std::string& hl7Text,
                           const std::string& fileName);
};

class TTolvaneArchiver : public TebInterfacedObject, public virtual ITolvaneArchiver {
 public:
  // The folders lie under `baseDirectory`; facility folder names are kept in the global
  // settings.
  explicit TTolvaneArchiver(const std::string& baseDirectory);

  void AddApplicationACK(const std::string& mshID, const std::string& hl7Message,
                         const std::string& fileName) override;
  void AddIncomingFile(const TRef<IHL7HD>& hd, const std::string& hl7Message,
                       const std::string& fileName, std::string& realFilename) override;
  void AddOutGoingFile(const TRef<IHL7HD>& hd, const std::string& hl7Message,
                       const std::string& fileName) override;
  bool FindSentMessage(const std::string& entityIdentifier, const TRef<IHL7HD>& hd,
                       const TStringList& xcnIDList, std::string& fileName, std::string& mshID,
                       TRef<IHL7HD>& sendingApplication) override;
  bool IncomingFileExists(const TRef<IHL7HD>& hd, const std::string& hl7Message,
                          const std::string& fileName) override;
  // Archives the old files of the archive folders now (the zip task with its defaults).
  void ZipOldFiles();

  const std::string& IncomingBase() const { return FBaseDirectoryIN; }
  const std::string& OutgoingBase() const { return FBaseDirectoryOUT; }
  const std::string& OrphanFolder() const { return FOrphanFolder; }

 private:
  std::string FacilityFolder(const TRef<IHL7HD>& hd, const std::string& base,
                             const std::string& section);
  static std::string Write(const std::string& folder, const std::string& fileName,
                           const std::string& hl7Message);

  std::string FBaseDirectoryIN;
  std::string FBaseDirectoryOUT;
  std::string FOrphanFolder;
  std::map<std::string, std::string> FSavedFileMap;  // sent file name without extension → folder
  std::mutex FMapLock;
  std::mutex FFolderLock;  // a new facility's folder is looked up and made by one thread
};

// The process's archiver over the framework's base directory, made on first use.
TRef<ITolvaneArchiver> GetTolvaneArchiver();
void ReleaseTolvaneArchiver();

}  // namespace halyard
