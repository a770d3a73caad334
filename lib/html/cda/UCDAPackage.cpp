// CDA document packages: the zip written and read through libzip, the signature file through
// the XML signing service.
#include "html/cda/UCDAPackage.h"

#include <openssl/x509.h>
#include <zip.h>

#include <ctime>
#include <deque>

#include "PKI/IPKI.h"
#include "PKI/PKIGlobal.h"
#include "PKI/PKIObjects.h"
#include "PKI/PKIX509Certificate.h"
#include "PKI/libxmlCrypto.h"
#include "XML/LibxmlDocument.h"
#include "XML/LibxmlNode.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "hl7/HL7DataTypesGen.h"
#include "html/HTMLExceptions.h"
#include "util/XMLDateTime.h"
#include "util/ebBase64.h"
#include "util/ebGUIDText.h"
#include "util/ebTimeZone.h"
#include "wlt/wltCertStorage.h"
#include "wlt/wltX509.h"

namespace halyard {

namespace {

// The namespaces of the Australian CDA package and signed-payload schemas.
constexpr const char* kSignedPayloadNamespace =
    "http://ns.electronichealth.net.au/xsp/xsd/SignedPayload/2010";
constexpr const char* kESignatureNamespace =
    "http://ns.electronichealth.net.au/cdaPackage/xsd/eSignature/2012";
constexpr const char* kCDAExtensionsNamespace =
    "http://ns.electronichealth.net.au/Ci/Cda/Extensions/3.0";
constexpr const char* kXMLSchemaInstanceNamespace = "http://www.w3.org/2001/XMLSchema-instance";
constexpr const char* kHL7V3Namespace = "urn:hl7-org:v3";
constexpr const char* kHPIIdentifierPrefix = "http://ns.electronichealth.net.au/id/hi/hpii/1.0/";
constexpr const char* kApproverRequired = "Approver required for signing";
constexpr const char* kCDAModelRequired = "CDA model required";
// The element name the model's XML is written under.
constexpr std::string_view kCDAModelRootElement = "ClinicalDocument";
constexpr std::size_t kHPIIDigits = 16;

// The argument completes the sentence: "1000 entries" gives "CDA package exceeds 1000 entries".
// These texts are written out by hand, so they must be changed together with the limits they name.
[[noreturn]] void RaiseCDAPackageLimit(const std::string& limit) {
  throw ECDAPackageError("CDA package exceeds " + limit);
}

std::string ZipErrorText(zip_error_t& error) {
  // Copied first, because the text belongs to the error object that zip_error_fini clears.
  const std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

// Takes the whole stream whatever its position, which lets several functions read one stream in
// turn. The stream is left at its end.
std::string StreamBytesFromStart(TStream& stream) {
  std::string bytes(static_cast<std::size_t>(stream.Size()), '\0');
  stream.SetPosition(0);
  stream.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  return bytes;
}

// A view, not a copy: it holds only while the stream is neither changed nor destroyed. Callers
// that need to keep the bytes build a string from it.
std::string_view MemoryBytes(TMemoryStream& stream) {
  return std::string_view(stream.Memory(), static_cast<std::size_t>(stream.Size()));
}

// A received package opened over its bytes, its limits checked once before anything is read.
class TCDAZipReader {
 public:
  explicit TCDAZipReader(std::string bytes) : FBytes(std::move(bytes)) {
    if (FBytes.size() > kCDAPackageMaxTotalBytes) RaiseCDAPackageLimit("256 MB in all");
    zip_error_t error;
    zip_error_init(&error);
    // libzip makes no copy of the buffer, and the 0 tells it not to free it, so FBytes must stay
    // unchanged for as long as FZip is open.
    zip_source_t* source = zip_source_buffer_create(FBytes.data(), FBytes.size(), 0, &error);
    if (!source) throw ECDAPackageError(ZipErrorText(error));
    // ZIP_CHECKCONS adds libzip's stricter consistency checks on opening. On success the archive
    // owns the source; on failure it is still held here, hence the free below.
    FZip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!FZip) {
      zip_source_free(source);
      throw ECDAPackageError(ZipErrorText(error));
    }
    zip_error_fini(&error);
    CheckLimits();
  }
  // The destructor's body runs before FBytes is destroyed, so the archive is closed while its
  // buffer still exists. Nothing is written back.
  ~TCDAZipReader() { zip_discard(FZip); }
  TCDAZipReader(const TCDAZipReader&) = delete;
  TCDAZipReader& operator=(const TCDAZipReader&) = delete;

  // CheckLimits adds one size per entry, so each index below Count() has a checked size for
  // Extract to use.
  int Count() const { return static_cast<int>(FSizes.size()); }
  std::string Name(int index) const {
    const char* name = zip_get_name(FZip, static_cast<zip_uint64_t>(index), ZIP_FL_ENC_GUESS);
    // An entry without a name gives an empty one, which the package loaders skip as they do a
    // folder.
    return name ? name : "";
  }
  int IndexOf(std::string_view name) const {
    for (int index = 0; index < Count(); ++index)
      if (Name(index) == name) return index;
    return -1;
  }
  // The entry's bytes; never more than its checked size.
  std::string Extract(int index) const {
    const zip_uint64_t size = FSizes[static_cast<std::size_t>(index)];
    zip_file_t* file = zip_fopen_index(FZip, static_cast<zip_uint64_t>(index), 0);
    if (!file) throw ECDAPackageError(zip_strerror(FZip));
    std::string bytes(static_cast<std::size_t>(size), '\0');
    zip_int64_t total = 0;
    // One read may deliver less than asked, so the loop runs until the declared size is reached or
    // the data ends. An entry declared as 100 bytes that yields 60 is cut to 60 below, so the zero
    // filling is not taken for content.
    while (static_cast<zip_uint64_t>(total) < size) {
      const zip_int64_t count = zip_fread(file, bytes.data() + total, size - total);
      if (count < 0) {
        const std::string message = zip_file_strerror(file);
        zip_fclose(file);
        throw ECDAPackageError(message);
      }
      if (count == 0) break;
      total += count;
    }
    zip_fclose(file);
    bytes.resize(static_cast<std::size_t>(total));
    return bytes;
  }

 private:
  // Judges the sizes the archive declares, without unpacking anything. Extract later allocates by
  // these sizes, so the checks here also bound its memory.
  void CheckLimits() {
    const zip_int64_t count = zip_get_num_entries(FZip, 0);
    if (count > kCDAPackageMaxEntries) RaiseCDAPackageLimit("1000 entries");
    std::uint64_t total = 0;
    for (zip_int64_t index = 0; index < count; ++index) {
      zip_stat_t stat;
      zip_stat_init(&stat);
      if (zip_stat_index(FZip, static_cast<zip_uint64_t>(index), 0, &stat) != 0)
        throw ECDAPackageError(zip_strerror(FZip));
      // An unknown size counts as 0, and Extract then returns nothing for the entry. An unknown
      // compressed size also counts as 0, so a non-empty entry fails the ratio test.
      const std::uint64_t size = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
      const std::uint64_t compressed = (stat.valid & ZIP_STAT_COMP_SIZE) ? stat.comp_size : 0;
      if (size > kCDAPackageMaxEntryBytes) RaiseCDAPackageLimit("64 MB per entry");
      total += size;
      if (total > kCDAPackageMaxTotalBytes) RaiseCDAPackageLimit("256 MB in all");
      // Multiplying avoids a division by a compressed size of 0. At 200:1, 1,000 compressed bytes
      // may stand for 200,000 but not 200,001; an empty entry, 0 against 0, passes.
      if (size > compressed * kCDAPackageMaxCompressionRatio)
        RaiseCDAPackageLimit("a compression ratio of 200:1");
      FSizes.push_back(size);
    }
  }

  std::string FBytes;
  zip_t* FZip = nullptr;
  std::vector<zip_uint64_t> FSizes;
};

// A package being written into memory; the added bytes are kept until the archive is closed.
class TCDAZipWriter {
 public:
  TCDAZipWriter() {
    zip_error_t error;
    zip_error_init(&error);
    FSource = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!FSource) throw ECDAPackageError(ZipErrorText(error));
    // Closing the archive releases its own reference to the source; this extra one keeps the
    // written bytes readable for Finish.
    zip_source_keep(FSource);
    FZip = zip_open_from_source(FSource, ZIP_TRUNCATE, &error);
    if (!FZip) {
      // Two references are held at this point, one from creation and one from zip_source_keep, so
      // two frees are needed.
      zip_source_free(FSource);
      zip_source_free(FSource);
      throw ECDAPackageError(ZipErrorText(error));
    }
    zip_error_fini(&error);
  }
  ~TCDAZipWriter() {
    // FZip is null once Finish has closed or discarded the archive; otherwise the unfinished
    // archive is dropped here.
    if (FZip) zip_discard(FZip);
    zip_source_free(FSource);
  }
  TCDAZipWriter(const TCDAZipWriter&) = delete;
  TCDAZipWriter& operator=(const TCDAZipWriter&) = delete;

  void AddFile(const std::string& name, std::string bytes) {
    // libzip reads the buffer only when the archive is closed, so the bytes must stay in place
    // until then. A deque leaves its elements where they are as it grows; a vector would move
    // them.
    const std::string& kept = FKept.emplace_back(std::move(bytes));
    zip_source_t* source = zip_source_buffer(FZip, kept.data(), kept.size(), 0);
    if (!source) throw ECDAPackageError(zip_strerror(FZip));
    // With ZIP_FL_OVERWRITE a later file of the same name replaces the earlier one instead of
    // failing. The source passes to the archive only on success, so a failure frees it here.
    if (zip_file_add(FZip, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
      zip_source_free(source);
      throw ECDAPackageError(zip_strerror(FZip));
    }
  }
  // A folder entry with the directory attribute (16) and the time of now.
  void AddFolder(const std::string& name) {
    const zip_int64_t index = zip_dir_add(FZip, name.c_str(), ZIP_FL_ENC_UTF_8);
    if (index < 0) throw ECDAPackageError(zip_strerror(FZip));
    const auto entry = static_cast<zip_uint64_t>(index);
    zip_file_set_external_attributes(FZip, entry, 0, ZIP_OPSYS_DOS, 0x10);
    zip_file_set_mtime(FZip, entry, std::time(nullptr), 0);
  }
  // Closes the archive and appends its bytes to the stream.
  void Finish(TStream& stream) {
    // The entries are compressed and written at this point, from the buffers in FKept. A failed
    // close leaves the archive open, so it is discarded and FZip cleared, which keeps the
    // destructor from discarding it again.
    if (zip_close(FZip) != 0) {
      const std::string message = zip_strerror(FZip);
      zip_discard(FZip);
      FZip = nullptr;
      throw ECDAPackageError(message);
    }
    FZip = nullptr;
    // The finished archive is read back in blocks of up to 64 KiB. The target stream is first
    // written here, so a failed close appends nothing to it.
    if (zip_source_open(FSource) != 0) throw ECDAPackageError("CDA package not written");
    char buffer[64 * 1024];
    for (zip_int64_t count; (count = zip_source_read(FSource, buffer, sizeof buffer)) > 0;)
      stream.WriteBuffer(buffer, count);
    zip_source_close(FSource);
  }

 private:
  zip_source_t* FSource = nullptr;
  zip_t* FZip = nullptr;
  std::deque<std::string> FKept;
};

// Narrower than the media type table: a TIFF or PDF has a media type of its own but does not count
// as a logo.
bool IsCDALogoExtension(std::string_view fileName) {
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string extension = UpperCase(fileName.substr(dot));
  return extension == ".PNG" || extension == ".JPG" || extension == ".JPEG" || extension == ".GIF";
}

void ReplaceContent(IClinicalDocumentFile& file, const std::string& bytes) {
  // A new stream is used because writing over the old one would leave its tail behind whenever the
  // new content is shorter.
  auto content = std::make_unique<TMemoryStream>();
  content->WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  content->SetPosition(0);
  file.SetFileContent(std::move(content));
}

TRef<ILibxmlNode> AddElement(const TRef<ILibxmlNode>& parent, const std::string& name,
                             const std::string& value, const std::string& namespaceURI = "") {
  TRef<ILibxmlNode> child = parent->AddChild(name, namespaceURI, "");
  if (!value.empty()) child->SetValue(value);
  return child;
}

std::string CommonNameOf(X509* certificate) {
  char name[256] = {};
  // A negative result means the subject has no common name. A name longer than 255 bytes is cut to
  // leave room for its terminator.
  if (X509_NAME_get_text_by_NID(X509_get_subject_name(certificate), NID_commonName, name,
                                sizeof name) < 0)
    return std::string();
  return name;
}

TCDASignatureOutcome NotVerified(const std::string& reason) {
  TCDASignatureOutcome outcome;
  outcome.Signed = true;
  outcome.Reason = reason;
  return outcome;
}

}  // namespace

std::string CDAPackageFileName(std::string_view entryName) {
  // The backslash is looked for only when there is no '/'. "A/B/LOGO.PNG" and "A\LOGO.PNG" both
  // give "LOGO.PNG"; the folder entry "A/B/" gives an empty name.
  std::size_t cut = entryName.rfind('/');
  if (cut == std::string_view::npos) cut = entryName.rfind('\\');
  return std::string(cut == std::string_view::npos ? entryName : entryName.substr(cut + 1));
}

bool ListZipEntries(TStream& stream, TStringList& list) {
  TCDAZipReader reader(StreamBytesFromStart(stream));
  for (int index = 0; index < reader.Count(); ++index) list.Add(reader.Name(index));
  return reader.Count() > 0;
}

std::vector<TCDAZipEntry> ReadZipEntries(TStream& stream) {
  TCDAZipReader reader(StreamBytesFromStart(stream));
  std::vector<TCDAZipEntry> entries;
  for (int index = 0; index < reader.Count(); ++index)
    entries.push_back({reader.Name(index), reader.Extract(index)});
  return entries;
}

bool ExtractZipEntry(TStream& zipStream, std::string_view entryName, TStream& target) {
  TCDAZipReader reader(StreamBytesFromStart(zipStream));
  const int index = reader.IndexOf(entryName);
  if (index >= 0) {
    const std::string bytes = reader.Extract(index);
    target.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  }
  // The target must come in empty, because its size, not the finding of the entry, decides the
  // result.
  return target.Size() > 0;
}

// The signature and root files start as empty objects, not null, so later code can ask for their
// content directly and take size zero to mean there is none.
TCDAPackage::TCDAPackage()
    : FAttachmentList(MakeRef<TClinicalDocumentFileList>()),
      FCDASignature(MakeRef<TClinicalDocumentFile>()),
      FRootDocument(MakeRef<TClinicalDocumentFile>()) {}

TCDAPackage::~TCDAPackage() = default;

TRef<TCDAPackage> TCDAPackage::CreatePackageRoot(std::string_view fileContent) {
  TRef<TCDAPackage> package = MakeRef<TCDAPackage>();
  package->AddRootDocument(fileContent);
  return package;
}

void TCDAPackage::AddFileAttachment(std::string_view fileName, const std::string& filePath,
                                    bool logo) {
  if (logo)
    FAttachmentList->Add(TClinicalDocumentFile::CreateFromFile<TClinicalDocumentLogo>(fileName,
                                                                                      filePath));
  else
    FAttachmentList->Add(TClinicalDocumentFile::CreateFromFile(fileName, filePath));
}

void TCDAPackage::AddFileAttachment(std::string_view fileName, TStream& fileContent, bool logo) {
  // The copy is taken from the stream's position, whatever its size says.
  std::string bytes(static_cast<std::size_t>(fileContent.Size() - fileContent.Position()), '\0');
  fileContent.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  TRef<TClinicalDocumentFile> file =
      logo ? TRef<TClinicalDocumentFile>(MakeRef<TClinicalDocumentLogo>(fileName))
           : MakeRef<TClinicalDocumentFile>(fileName);
  ReplaceContent(*file, bytes);
  FAttachmentList->Add(file);
}

void TCDAPackage::AddRootDocument(std::string_view fileContent) {
  FRootDocument->SetFileName(kCDARootFileName);
  FRootDocument->LoadFromXML(fileContent);
}

void TCDAPackage::Generate(const TRef<IwltX509Certificate>& certificate, TMemoryStream& stream) {
  TCDAZipWriter writer;
  const std::string folder(kCDAPackageFolder);
  for (int index = 0; index < FAttachmentList->GetCount(); ++index) {
    TRef<IClinicalDocumentFile> file = FAttachmentList->GetItems(index);
    writer.AddFile(folder + file->GetFileName(), std::string(MemoryBytes(file->GetFileContent())));
  }
  writer.AddFolder(folder);
  // Added after the attachments, so that the root document replaces an attachment of the same
  // name; the signature, added last, does the same.
  writer.AddFile(folder + FRootDocument->GetFileName(),
                 std::string(MemoryBytes(FRootDocument->GetFileContent())));
  if (certificate) {
    std::string signature;
    try {
      signature = SignPackage(certificate);
    } catch (...) {
      // When signing fails the caller still gets a complete unsigned package in `stream`, and the
      // exception goes on to report the failure.
      writer.Finish(stream);
      throw;
    }
    writer.AddFile(folder + std::string(kCDASignFileName), signature);
  }
  writer.Finish(stream);
}

void TCDAPackage::GenerateFromModel(const TRef<IPOCD_MT000040_ClinicalDocument>& cdaModel,
                                    const TRef<IwltX509Certificate>& certificate,
                                    TMemoryStream& stream) {
  HALYARD_ASSERT(cdaModel, kCDAModelRequired);
  // Must come before Generate, which writes the root document, and whose signing step takes both
  // its digest and the approver's identifier from it.
  AddRootDocument(cdaModel->asXML(std::string(kCDAModelRootElement)));
  // A model that is also a file list brings its own files, which join those already attached.
  if (TRef<IClinicalDocumentFileList> files = Supports<IClinicalDocumentFileList>(cdaModel))
    for (int index = 0; index < files->GetCount(); ++index)
      FAttachmentList->Add(files->GetItems(index));
  const TRef<III> id = cdaModel->GetId();
  const TRef<IOCLString> root = id ? id->Getroot() : nullptr;
  FDocumentId = root ? root->GetasString() : std::string();
  // A document without a version number keeps the one it has (1 after construction).
  // So does one whose version number has no value (a null flavour).
  if (const TRef<IINT> versionNumber = cdaModel->GetVersionNumber())
    if (const TRef<IOCLInteger> value = versionNumber->Getvalue())
      FDocumentVersionNo = static_cast<int>(value->GetasInt64());
  Generate(certificate, stream);
}

std::string TCDAPackage::SignPackage(const TRef<IwltX509Certificate>& certificate) {
  HALYARD_ASSERT(FApprover, kApproverRequired);
  TRef<TLibXMLDoc> built = TLibXMLDoc::CreateNew("signedPayload", kSignedPayloadNamespace);
  TRef<ILibxmlNode> root = built->Getroot();
  // This Signature stays empty until TlibxmlCrypto::Sign fills it. It stands beside the signed
  // data, not inside it, so filling it does not change what is signed.
  AddElement(AddElement(root, "signatures", ""), "Signature", "", kXmlDSigNamespace);
  TRef<ILibxmlNode> data = AddElement(root, "signedPayloadData", "", kSignedPayloadNamespace);
  // A GUID may begin with a digit, which an XML ID must not do; the prefix prevents that.
  data->SetAttributeByName("id", "id_" + NewGUIDTextLower());
  TRef<ILibxmlNode> signature = AddElement(data, "eSignature", "", kESignatureNamespace);
  TRef<ILibxmlNode> reference =
      AddElement(AddElement(signature, "Manifest", "", kXmlDSigNamespace), "Reference", "");
  // VerifyPackageSignature finds the digest through this URI, so the name here and the one in its
  // XPath must stay alike.
  reference->SetAttributeByName("URI", std::string(kCDARootFileName));
  AddElement(reference, "DigestMethod", "")->SetAttributeByName("Algorithm", kXmlDSigSHA1);
  AddElement(reference, "DigestValue",
             SHA1DigestBase64(MemoryBytes(FRootDocument->GetFileContent())));
  AddElement(signature, "signingTime", DateTimeToXMLDateTime(NowUTC()));
  TRef<ILibxmlNode> approver = AddElement(signature, "approver", "");
  // The identifier is taken from the author in the root document, while the name parts below come
  // from FApprover.
  AddElement(approver, "personId", kHPIIdentifierPrefix + GetApproverHPII());
  TRef<ILibxmlNode> name = AddElement(approver, "personName", "");
  AddElement(name, "nameTitle", FApprover->GetPrefix());
  AddElement(name, "givenName", FApprover->GetGivenName());
  AddElement(name, "familyName", FApprover->GetFamilyName());
  AddElement(name, "nameSuffix", FApprover->GetSuffix());

  // Read again so that every element carries the namespace it declares before it is
  // canonicalised for the signature.
  TRef<TLibXMLDoc> payload = MakeRef<TLibXMLDoc>();
  payload->LoadFromString(root->GetXMLOuter());
  TRef<ILibxmlNode> payloadRoot = payload->Getroot();
  // Looked up in the tree that was read again, since signing nodes of the tree first built would
  // leave the text returned below unsigned.
  TRef<ILibxmlNode> signatureElement =
      payloadRoot->GetNodeByLocalName("signatures", 0)->GetNodeByLocalName("Signature", 0);
  TlibxmlCrypto::Sign(certificate, {payloadRoot->GetNodeByLocalName("signedPayloadData", 0)},
                      signatureElement);
  // Taken after signing, so it includes the filled Signature. Changing the signedPayloadData in
  // this text afterwards would break the signature.
  const std::string text = payloadRoot->GetXMLOuter();
  FCDASignature->SetFileName(kCDASignFileName);
  ReplaceContent(*FCDASignature, text);
  return text;
}

std::string TCDAPackage::GetApproverHPII() {
  TRef<TLibXMLDoc> document = MakeRef<TLibXMLDoc>();
  document->LoadFromString(std::string(MemoryBytes(FRootDocument->GetFileContent())));
  TRef<TLibxmlXpath> xpath = MakeRef<TLibxmlXpath>(document);
  xpath->RegisterNS("ext", kCDAExtensionsNamespace);
  xpath->RegisterNS("xsi", kXMLSchemaInstanceNamespace);
  xpath->RegisterNS("d", kHL7V3Namespace);
  const std::string root = xpath->EvalString(
      "/d:ClinicalDocument/d:author/d:assignedAuthor/d:assignedPerson/ext:asEntityIdentifier/"
      "ext:id[@assigningAuthorityName='HPI-I']/@root");
  // Keeps the end of the identifier: from a root of 37 characters it returns the 16 that begin at
  // index 21. A root of 16 characters or fewer comes back whole.
  return root.size() > kHPIIDigits ? root.substr(root.size() - kHPIIDigits) : root;
}

void TCDAPackage::LoadCDAPackage(TStream& cdaPackage) {
  TCDAZipReader reader(StreamBytesFromStart(cdaPackage));
  // Everything is read before anything is kept, so a failure leaves the package as it was.
  std::string rootBytes;
  std::string signatureBytes;
  bool hasRoot = false;
  bool hasSignature = false;
  std::vector<TRef<IClinicalDocumentFile>> attachments;
  for (int index = 0; index < reader.Count(); ++index) {
    // The folder is ignored and the names are compared without regard to case, so the root and
    // signature files are recognised wherever they lie in the zip.
    const std::string fileName = CDAPackageFileName(reader.Name(index));
    if (SameText(fileName, kCDARootFileName)) {
      rootBytes = reader.Extract(index);
      hasRoot = true;
    } else if (SameText(fileName, kCDASignFileName)) {
      signatureBytes = reader.Extract(index);
      hasSignature = true;
    } else if (!fileName.empty()) {
      TRef<TClinicalDocumentFile> file =
          IsCDALogoExtension(fileName)
              ? TRef<TClinicalDocumentFile>(MakeRef<TClinicalDocumentLogo>(fileName))
              : MakeRef<TClinicalDocumentFile>(fileName);
      ReplaceContent(*file, reader.Extract(index));
      attachments.push_back(file);
    }
  }
  // A zip without a root or a signature leaves the present one in place. Attachments are appended,
  // so loading a second package adds its files to those of the first.
  if (hasRoot) ReplaceContent(*FRootDocument, rootBytes);
  if (hasSignature) ReplaceContent(*FCDASignature, signatureBytes);
  for (const TRef<IClinicalDocumentFile>& file : attachments) FAttachmentList->Add(file);
}

void TCDAPackage::LoadCDAPackage(const std::vector<std::uint8_t>& data) {
  TBytesStream stream(data);
  LoadCDAPackage(stream);
}

void TCDAPackage::LoadCDAPackageBase64(std::string_view dataStringBase64) {
  TBytesStream stream(Base64DecodeBytes(dataStringBase64));
  LoadCDAPackage(stream);
}

std::string TCDASignatureOutcome::Line() const {
  // Unsigned gives an empty line, which WithSignatureLine takes as nothing to add. A failed check
  // reads, for example, "signature not verified: digest mismatch".
  if (!Signed) return std::string();
  return Verified ? "signature verified by " + SignerName : "signature not verified: " + Reason;
}

std::string CheckSignerWithProcessPKI(X509* signer) {
  try {
    // Held until the function returns, so it covers reading the report as well as the
    // verification.
    TPKILockBracket lock;
    TRef<IPKICertificateVerification> report =
        GetPKI()->VerifyCertificate(MakeRef<TPKIX509Certificate>(signer, false));
    if (report->Success()) return std::string();
    // The first failed check supplies the detail; the plain text below is left for a report that
    // fails without a failed check of its own.
    for (int index = 0; index < report->Count(); ++index)
      if (!report->GetCheckSuccess(index))
        return "certificate not trusted (" + report->GetCheckMessage(index) + ")";
    return "certificate not trusted";
  } catch (const Exception& e) {
    // A failure while checking becomes a reason like any other, so the page can still be shown
    // with its "not verified" line.
    return "certificate not trusted (" + e.Message() + ")";
  }
}

// Goes from the file inwards: is there a signature file, can its parts be found, does the
// manifest's digest fit the root document, does the signature hold, is the signer accepted. The
// first step that fails sets the reason. Exceptions from parsing and from the signature check
// become outcomes, not errors for the caller.
TCDASignatureOutcome VerifyPackageSignature(ICDAPackage& package,
                                            const TCDASignerCheck& signerCheck) {
  TMemoryStream& signatureFile = package.GetCDASignature()->GetFileContent();
  if (signatureFile.Size() == 0) return TCDASignatureOutcome();
  TRef<TLibXMLDoc> document = MakeRef<TLibXMLDoc>();
  TRef<ILibxmlNode> data;
  TRef<ILibxmlNode> signature;
  std::string manifestDigest;
  try {
    document->LoadFromString(std::string(MemoryBytes(signatureFile)));
    TRef<TLibxmlXpath> xpath = MakeRef<TLibxmlXpath>(document);
    xpath->RegisterNS("sp", kSignedPayloadNamespace);
    xpath->RegisterNS("es", kESignatureNamespace);
    xpath->RegisterNS("ds", kXmlDSigNamespace);
    data = xpath->EvalNode("/sp:signedPayload/sp:signedPayloadData");
    signature = xpath->EvalNode("/sp:signedPayload/sp:signatures/ds:Signature");
    manifestDigest = xpath->EvalString(
        "/sp:signedPayload/sp:signedPayloadData/es:eSignature/ds:Manifest/"
        "ds:Reference[@URI='CDA_ROOT.XML']/ds:DigestValue");
  } catch (const Exception&) {
    return NotVerified("damaged signature file");
  }
  if (!data || !signature || manifestDigest.empty()) return NotVerified("damaged signature file");
  // The signature below covers only signedPayloadData. This digest ties the root document to that
  // data; without the comparison a changed document would pass beside an intact signature.
  if (manifestDigest != SHA1DigestBase64(MemoryBytes(package.GetRootDocument()->GetFileContent())))
    return NotVerified("digest mismatch");
  TRef<IwltX509Certificate> signer;
  try {
    TlibxmlCrypto::Verify(signer, {data}, signature);
  } catch (const Exception&) {
    return NotVerified("bad signature");
  }
  X509* signerCertificate = signer ? signer->asX509Certificate().Handle() : nullptr;
  // A signature that yields no certificate counts as bad, so `signerCheck` and CommonNameOf are
  // not given null.
  if (!signerCertificate) return NotVerified("bad signature");
  // An empty reason means the signer is accepted; any other text goes into the outcome as it
  // stands. A replacement check must keep to this.
  const std::string reason = signerCheck(signerCertificate);
  if (!reason.empty()) return NotVerified(reason);
  TCDASignatureOutcome outcome;
  outcome.Signed = true;
  outcome.Verified = true;
  outcome.SignerName = CommonNameOf(signerCertificate);
  return outcome;
}

}  // namespace halyard
