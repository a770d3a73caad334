// The files of a CDA document package.
#include "html/cda/UCDAAttachments.h"

#include <openssl/evp.h>

#include <algorithm>

#include "core/Exception.h"
#include "core/StrCase.h"
#include "util/ebBase64.h"

namespace halyard {

namespace {

struct TCDAMediaTypeRow {
  std::string_view Extension;
  std::string_view MediaType;
};
// Extensions are in upper case with their full stop, the form CDAMediaTypeOfFileName looks up. One
// that is not listed, such as ".BMP", gets "application/octet-stream".
constexpr TCDAMediaTypeRow kCDAMediaTypes[] = {
    {".PNG", "image/png"},       {".JPG", "image/jpeg"}, {".JPEG", "image/jpeg"},
    {".GIF", "image/gif"},       {".TIF", "image/tiff"}, {".TIFF", "image/tiff"},
    {".PDF", "application/pdf"},
};
constexpr std::int64_t kCDAFileCopyBlock = 1024 * 1024;

}  // namespace

std::string CDAMediaTypeOfFileName(std::string_view fileName) {
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos) return std::string();
  // "report.v2.Pdf" gives ".PDF" and so "application/pdf"; a name ending in a full stop gives "."
  // and the general type.
  const std::string extension = UpperCase(fileName.substr(dot));
  for (const TCDAMediaTypeRow& row : kCDAMediaTypes)
    if (extension == row.Extension) return std::string(row.MediaType);
  return "application/octet-stream";
}

std::string SHA1DigestBase64(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha1(), nullptr) != 1)
    throw Exception("SHA-1 digest failed");
  return Base64Encode(digest, length);
}

TClinicalDocumentFile::TClinicalDocumentFile(std::string_view fileName)
    : FFileContent(std::make_unique<TMemoryStream>()), FFileName(fileName) {}

TClinicalDocumentFile::~TClinicalDocumentFile() = default;

TMemoryStream& TClinicalDocumentFile::GetFileContent() {
  // Each call rewinds the one shared stream, so a caller reading in steps must keep the reference
  // instead of asking again.
  FFileContent->SetPosition(0);
  return *FFileContent;
}

std::string TClinicalDocumentFile::GetIntegrityCheck() {
  // Empty means not computed yet. A real value cannot be empty: the 20 bytes of a SHA-1 digest
  // make 28 Base64 characters, even for empty content.
  if (FIntegrityCheck.empty()) {
    FIntegrityCheck = SHA1DigestBase64(
        std::string_view(FFileContent->Memory(), static_cast<std::size_t>(FFileContent->Size())));
    FFileContent->SetPosition(0);
  }
  return FIntegrityCheck;
}

std::string TClinicalDocumentFile::GetMediaType() {
  return CDAMediaTypeOfFileName(FFileName);
}

void TClinicalDocumentFile::SetFileContent(std::unique_ptr<TMemoryStream> value) {
  // Null becomes an empty stream, so the other methods can use FFileContent without a test.
  FFileContent = value ? std::move(value) : std::make_unique<TMemoryStream>();
}

void TClinicalDocumentFile::LoadFromXML(std::string_view xmlData) {
  FFileContent->WriteBuffer(xmlData.data(), static_cast<std::int64_t>(xmlData.size()));
}

void TClinicalDocumentFile::LoadFromFile(const std::string& filePath) {
  TFileStream file(filePath, fmOpenRead | fmShareDenyNone);
  LoadFromStream(file);
}

void TClinicalDocumentFile::LoadFromStream(TStream& stream) {
  std::string block;
  // A source of 2.5 MiB is copied as 1, 1 and 0.5 MiB, so memory for the block stays bounded; an
  // empty source copies nothing.
  for (std::int64_t left = stream.Size(); left > 0;) {
    const std::int64_t count = std::min(left, kCDAFileCopyBlock);
    block.resize(static_cast<std::size_t>(count));
    stream.ReadBuffer(block.data(), count);
    FFileContent->WriteBuffer(block.data(), count);
    left -= count;
  }
}

void TClinicalDocumentFileList::Add(const TRef<IClinicalDocumentFile>& clinicalDocumentFile) {
  std::lock_guard<std::mutex> guard(FLock);
  FList.push_back(clinicalDocumentFile);
}

void TClinicalDocumentFileList::Clear() {
  std::lock_guard<std::mutex> guard(FLock);
  FList.clear();
}

int TClinicalDocumentFileList::GetCount() {
  std::lock_guard<std::mutex> guard(FLock);
  return static_cast<int>(FList.size());
}

TRef<IClinicalDocumentFile> TClinicalDocumentFileList::GetItems(int index) {
  std::lock_guard<std::mutex> guard(FLock);
  // GetCount and GetItems lock separately, so a list cleared between the two calls raises here
  // instead of being read past its end.
  if (index < 0 || index >= static_cast<int>(FList.size()))
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return FList[static_cast<std::size_t>(index)];
}

}  // namespace halyard
