// CDA document packages: the IHE XDM zip that carries a CDA document with its attachments and,
// when signed, the signature file that binds the approving clinician to the document. Built,
// signed, read back within fixed limits, and their signature checked.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/StringList.h"
#include "html/cda/CDAModelIntf.h"
#include "html/cda/UCDAAttachments.h"
#include "wlt/wltCertStorage.h"

typedef struct x509_st X509;

namespace halyard {

class IHL7XXN;

// Every file of a package lies in this folder.
inline constexpr std::string_view kCDAPackageFolder = "IHE_XDM/SUBSET01/";
inline constexpr std::string_view kCDARootFileName = "CDA_ROOT.XML";
inline constexpr std::string_view kCDASignFileName = "CDA_SIGN.XML";

// What a received package may hold; beyond these it is refused whole before anything is
// extracted (ECDAPackageError "CDA package exceeds <limit>").
inline constexpr int kCDAPackageMaxEntries = 1000;
inline constexpr std::uint64_t kCDAPackageMaxEntryBytes = 64u * 1024u * 1024u;
inline constexpr std::uint64_t kCDAPackageMaxTotalBytes = 256u * 1024u * 1024u;
inline constexpr std::uint64_t kCDAPackageMaxCompressionRatio = 200;

class ICDAPackage : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{903B28BC-F10C-4E17-AE99-8D9215358343}";
  // Reads the file at `filePath` into a new attachment named `fileName`.
  virtual void AddFileAttachment(std::string_view fileName, const std::string& filePath,
                                 bool logo) = 0;
  // Copies the stream from its current position.
  virtual void AddFileAttachment(std::string_view fileName, TStream& fileContent, bool logo) = 0;
  // The root document, "CDA_ROOT.XML", as UTF-8.
  virtual void AddRootDocument(std::string_view fileContent) = 0;
  // Generates the package of a document model into `stream`: the model's XML as the root, its
  // files (when it offers IClinicalDocumentFileList) appended to the attachments, and its
  // identifier and version number taken over; signed when a certificate is given.
  virtual void GenerateFromModel(const TRef<IPOCD_MT000040_ClinicalDocument>& cdaModel,
                                 const TRef<IwltX509Certificate>& certificate,
                                 TMemoryStream& stream) = 0;
  virtual TRef<IHL7XXN> GetApprover() = 0;
  virtual TRef<IClinicalDocumentFileList> GetAttachmentList() = 0;
  virtual TRef<IClinicalDocumentFile> GetCDASignature() = 0;
  virtual std::string GetDocumentId() = 0;
  virtual TRef<IClinicalDocumentFile> GetRootDocument() = 0;
  virtual int GetDocumentVersionNo() = 0;
  // Raises ECDAPackageError for a damaged zip or one beyond the limits.
  virtual void LoadCDAPackage(TStream& cdaPackage) = 0;
  virtual void LoadCDAPackage(const std::vector<std::uint8_t>& data) = 0;
  virtual void LoadCDAPackageBase64(std::string_view dataStringBase64) = 0;
  virtual void SetApprover(const TRef<IHL7XXN>& value) = 0;
  virtual void SetDocumentId(std::string_view value) = 0;
  virtual void SetDocumentVersionNo(int value) = 0;
};

class TCDAPackage : public TebInterfacedObject, public virtual ICDAPackage {
 public:
  TCDAPackage();
  ~TCDAPackage() override;
  static TRef<TCDAPackage> CreatePackageRoot(std::string_view fileContent);

  void AddFileAttachment(std::string_view fileName, const std::string& filePath,
                         bool logo) override;
  void AddFileAttachment(std::string_view fileName, TStream& fileContent, bool logo) override;
  void AddRootDocument(std::string_view fileContent) override;
  void GenerateFromModel(const TRef<IPOCD_MT000040_ClinicalDocument>& cdaModel,
                         const TRef<IwltX509Certificate>& certificate,
                         TMemoryStream& stream) override;
  TRef<IHL7XXN> GetApprover() override { return FApprover; }
  TRef<IClinicalDocumentFileList> GetAttachmentList() override { return FAttachmentList; }
  TRef<IClinicalDocumentFile> GetCDASignature() override { return FCDASignature; }
  std::string GetDocumentId() override { return FDocumentId; }
  TRef<IClinicalDocumentFile> GetRootDocument() override { return FRootDocument; }
  int GetDocumentVersionNo() override { return FDocumentVersionNo; }
  void LoadCDAPackage(TStream& cdaPackage) override;
  void LoadCDAPackage(const std::vector<std::uint8_t>& data) override;
  void LoadCDAPackageBase64(std::string_view dataStringBase64) override;
  void SetApprover(const TRef<IHL7XXN>& value) override { FApprover = value; }
  void SetDocumentId(std::string_view value) override { FDocumentId = value; }
  void SetDocumentVersionNo(int value) override { FDocumentVersionNo = value; }

  // Writes the package into `stream`: the attachments, the folder, the root and, with a
  // certificate, the signature file. Signing needs an approver (assertion "Approver required for
  // signing"); the entries written before it stay in the stream.
  void Generate(const TRef<IwltX509Certificate>& certificate, TMemoryStream& stream);
  // The approver's HPI-I: the last 16 characters of the root document's author identifier of
  // authority "HPI-I"; empty when there is none.
  std::string GetApproverHPII();

 private:
  std::string SignPackage(const TRef<IwltX509Certificate>& certificate);

  TRef<IHL7XXN> FApprover;
  TRef<IClinicalDocumentFileList> FAttachmentList;
  TRef<IClinicalDocumentFile> FCDASignature;
  TRef<IClinicalDocumentFile> FRootDocument;
  std::string FDocumentId;
  int FDocumentVersionNo = 1;
};

// The entry names of the zip in `stream`, in archive order; false when it has none. Both raise
// ECDAPackageError for a damaged zip or one beyond the limits.
bool ListZipEntries(TStream& stream, TStringList& list);
// The named entry's bytes into `target`; true when it then holds any.
bool ExtractZipEntry(TStream& zipStream, std::string_view entryName, TStream& target);
struct TCDAZipEntry {
  std::string Name;
  std::string Bytes;
};
// Every entry of the zip in `stream` with its bytes, in archive order; raises as ListZipEntries.
std::vector<TCDAZipEntry> ReadZipEntries(TStream& stream);
// The part of an entry name after its last "/", else after its last "\", else the whole name.
std::string CDAPackageFileName(std::string_view entryName);

// The outcome of checking a package's signature. `Signed` is false when the package holds no
// "CDA_SIGN.XML"; then nothing is shown.
struct TCDASignatureOutcome {
  bool Signed = false;
  bool Verified = false;
  std::string SignerName;  // the signer certificate's common name, when verified
  std::string Reason;      // why not, when not verified
  // "signature verified by <name>" or "signature not verified: <reason>"; empty when unsigned.
  std::string Line() const;
};

// Judges the signer's certificate: empty when it is trusted, else the reason shown.
using TCDASignerCheck = std::function<std::string(X509* signer)>;
// The process PKI's judgement: trusted CAs, validity, revocation.
std::string CheckSignerWithProcessPKI(X509* signer);

// Checks the manifest digest against the CDA_ROOT.XML bytes, the XML signature over the signed
// payload, and the signer's certificate. Never raises for a damaged signature file.
TCDASignatureOutcome VerifyPackageSignature(ICDAPackage& package,
                                            const TCDASignerCheck& signerCheck =
                                                CheckSignerWithProcessPKI);

}  // namespace halyard
