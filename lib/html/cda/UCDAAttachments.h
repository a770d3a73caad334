// The files of a CDA document package held in memory: the document, its signature file and its
// attachments, each named, with its media type and an integrity check; logos are files that say
// they are images; an ordered list holds them.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/Streams.h"
#include "core/ebInterface.h"

namespace halyard {

class IClinicalDocumentFile : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{25D9DD43-D715-4D0D-ADDD-DDD7E6179C7B}";
  // The content, positioned at 0; it stays owned by the file.
  virtual TMemoryStream& GetFileContent() = 0;
  virtual std::string GetFileName() = 0;
  // Base64 of the SHA-1 of the whole content, computed on first request and kept from then on.
  virtual std::string GetIntegrityCheck() = 0;
  virtual std::string GetMediaType() = 0;
  virtual void SetFileContent(std::unique_ptr<TMemoryStream> value) = 0;
  virtual void SetFileName(std::string_view value) = 0;
  // Writes the text's UTF-8 bytes (no byte-order mark) at the content's current position.
  virtual void LoadFromXML(std::string_view xmlData) = 0;
};

// Asked of a file to tell a logo from another attachment; adds nothing.
class IClinicalDocumentLogo : public virtual IClinicalDocumentFile {
 public:
  static constexpr const char* kGuid = "{B49454D2-391A-4F7A-BD7A-C6CA9A6ADC96}";
};

class TClinicalDocumentFile : public TebInterfacedObject, public virtual IClinicalDocumentFile {
 public:
  explicit TClinicalDocumentFile(std::string_view fileName = {});
  ~TClinicalDocumentFile() override;

  // Raises the file-open error when the path cannot be opened.
  template <class T = TClinicalDocumentFile>
  static TRef<T> CreateFromFile(std::string_view fileName, const std::string& filePath) {
    TRef<T> file = MakeRef<T>(fileName);
    file->LoadFromFile(filePath);
    return file;
  }
  template <class T = TClinicalDocumentFile>
  static TRef<T> CreateFromStream(std::string_view fileName, TStream& stream) {
    TRef<T> file = MakeRef<T>(fileName);
    file->LoadFromStream(stream);
    return file;
  }

  TMemoryStream& GetFileContent() override;
  std::string GetFileName() override { return FFileName; }
  std::string GetIntegrityCheck() override;
  std::string GetMediaType() override;
  void SetFileContent(std::unique_ptr<TMemoryStream> value) override;
  void SetFileName(std::string_view value) override { FFileName = value; }
  void LoadFromXML(std::string_view xmlData) override;

  // The file's bytes, shared with other readers and writers.
  void LoadFromFile(const std::string& filePath);
  // Copies the stream's size in bytes from its current position (in blocks of 1 MiB) to the
  // content's position: a source not at its start raises the stream read error.
  void LoadFromStream(TStream& stream);

 private:
  std::unique_ptr<TMemoryStream> FFileContent;
  std::string FFileName;
  std::string FIntegrityCheck;
};

class TClinicalDocumentLogo : public TClinicalDocumentFile, public virtual IClinicalDocumentLogo {
 public:
  using TClinicalDocumentFile::TClinicalDocumentFile;
};

class IClinicalDocumentFileList : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{3F3A31C8-A0F3-4B6F-BD15-2180C68E6B39}";
  virtual void Add(const TRef<IClinicalDocumentFile>& clinicalDocumentFile) = 0;
  virtual void Clear() = 0;
  virtual int GetCount() = 0;
  // Raises EListError for an index outside the list.
  virtual TRef<IClinicalDocumentFile> GetItems(int index) = 0;
};

// Safe to share between threads.
class TClinicalDocumentFileList : public TebInterfacedObject,
                                  public virtual IClinicalDocumentFileList {
 public:
  void Add(const TRef<IClinicalDocumentFile>& clinicalDocumentFile) override;
  void Clear() override;
  int GetCount() override;
  TRef<IClinicalDocumentFile> GetItems(int index) override;

 private:
  std::mutex FLock;
  std::vector<TRef<IClinicalDocumentFile>> FList;
};

// The media type of a file name by its extension (after the last full stop, any case): the
// image types, TIFF and PDF by name, "application/octet-stream" for any other, "" for none.
std::string CDAMediaTypeOfFileName(std::string_view fileName);
// Base64 (no line breaks) of the SHA-1 digest of the bytes.
std::string SHA1DigestBase64(std::string_view bytes);

}  // namespace halyard
