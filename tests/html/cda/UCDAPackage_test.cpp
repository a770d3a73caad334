/*
 * Takes CDA packages through a full round trip: attachments, root document and optional signature
 * are written to a zip, loaded into a fresh package and compared, with unzip as an outside reader
 * of the entry names. Hand-made zips test name matching, the size limits and refused input. Signed
 * packages go on to VerifyPackageSignature, some changed after loading, and the outcome line is
 * compared. Small model classes play the OCL document so that GenerateFromModel can be run with
 * and without files. An approver must be set before a package is generated with a certificate.
 */
#include "html/cda/UCDAPackage.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "PKI/RegisterPKI.h"
#include "PKI/libxmlCrypto.h"
#include "core/Exception.h"
#include "hl7/types/HL7Contrns.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "ocl/ebOCLAny.h"
#include "html/CDATestSupport.h"
#include "html/HTMLExceptions.h"
#include "html/HTMLTestSupport.h"
#include "platform/ChildProcess.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"
#include "util/ebBase64.h"

namespace halyard {
namespace {

// Shared steps for the package tests: BuildPackage gives the zip as a string, which Loaded reads
// into a new object, so nothing set on the generating package can reach the checks except through
// the archive.
class CDAPackageTest : public HTMLTest {
 protected:
  void SetUp() override {
    HTMLTest::SetUp();
    RegisterPKI();
  }

  static TRef<IHL7XXN> Approver() {
    TRef<TDefaultXCN> approver = MakeRef<TDefaultXCN>();
    approver->SetPrefix("Dr");
    approver->SetGivenName("Ann");
    approver->SetFamilyName("Approver");
    return approver;
  }

  // A package with a logo and a PDF, signed by `signer` when given.
  static std::string BuildPackage(const testnet::TTestCert* signer,
                                  const std::string& document = SmallCDADocument()) {
    TRef<TCDAPackage> package = TCDAPackage::CreatePackageRoot(document);
    TMemoryStream logo;
    // The counts are exact byte lengths: \x89 is one byte and "PNG logo" eight, making 9. Writing
    // leaves the stream at its end, hence the step back to 0 before it is handed over.
    logo.WriteBuffer("\x89PNG logo", 9);
    logo.SetPosition(0);
    package->AddFileAttachment("logo.png", logo, true);
    TMemoryStream report;
    report.WriteBuffer("%PDF-1.4 report", 15);
    report.SetPosition(0);
    package->AddFileAttachment("report.pdf", report, false);
    package->SetApprover(Approver());
    // A null signer becomes a null certificate, which leaves CDA_SIGN.XML out. The approver is set
    // either way, since signing fails without one.
    TMemoryStream zip;
    package->Generate(signer ? SigningCertificate(*signer) : nullptr, zip);
    return StreamText(zip);
  }

  static TRef<TCDAPackage> Loaded(const std::string& zip) {
    TRef<TCDAPackage> package = MakeRef<TCDAPackage>();
    package->LoadCDAPackage(std::vector<std::uint8_t>(zip.begin(), zip.end()));
    return package;
  }

  // `unzip -l`'s entry names, in archive order.
  static std::vector<std::string> ListedByUnzip(const std::string& zip) {
    ScopedFolder folder("cda-package");
    const std::string path = folder.Write("package.zip", zip);
    TSpawnRequest request;
    request.Arguments = {"unzip", "-Z1", path};
    request.Capture = true;
    TChildProcess child(request);
    EXPECT_EQ(child.Wait(60000), TWaitOutcome::Ended);
    std::vector<std::string> names;
    std::string line;
    for (char ch : child.Output()) {
      if (ch == '\n') {
        names.push_back(line);
        line.clear();
      } else {
        line += ch;
      }
    }
    return names;
  }
};

TEST_F(CDAPackageTest, UnsignedLayoutHasAttachmentsFolderAndRootOnly) {
  const std::string zip = BuildPackage(nullptr);
  EXPECT_EQ(ListedByUnzip(zip),
            (std::vector<std::string>{"IHE_XDM/SUBSET01/logo.png", "IHE_XDM/SUBSET01/report.pdf",
                                      "IHE_XDM/SUBSET01/", "IHE_XDM/SUBSET01/CDA_ROOT.XML"}));
  TRef<TCDAPackage> package = Loaded(zip);
  EXPECT_EQ(StreamText(package->GetRootDocument()->GetFileContent()), SmallCDADocument());
  // An unsigned package still has a signature object; it is the empty content that tells there is
  // no signature.
  EXPECT_EQ(package->GetCDASignature()->GetFileContent().Size(), 0);
  ASSERT_EQ(package->GetAttachmentList()->GetCount(), 2);
  EXPECT_TRUE(Supports<IClinicalDocumentLogo>(package->GetAttachmentList()->GetItems(0)));
  EXPECT_FALSE(Supports<IClinicalDocumentLogo>(package->GetAttachmentList()->GetItems(1)));
  EXPECT_EQ(StreamText(package->GetAttachmentList()->GetItems(1)->GetFileContent()),
            "%PDF-1.4 report");
}

TEST_F(CDAPackageTest, SignedPackageCarriesTheManifestDigestAndApprover) {
  const std::string zip = BuildPackage(TCDASigners::Shared().Trusted.get());
  EXPECT_EQ(ListedByUnzip(zip).back(), "IHE_XDM/SUBSET01/CDA_SIGN.XML");
  TRef<TCDAPackage> package = Loaded(zip);
  const std::string signature = StreamText(package->GetCDASignature()->GetFileContent());
  // The signature names the root by file name alone, without its folder, and carries the base64
  // SHA-1 of its exact bytes, so the digest is worked out here from the same text.
  const std::string digest = SHA1DigestBase64(SmallCDADocument());
  EXPECT_NE(signature.find("<Reference URI=\"CDA_ROOT.XML\"><DigestMethod Algorithm=\"" +
                           std::string(kXmlDSigSHA1) + "\"/><DigestValue>" + digest +
                           "</DigestValue>"),
            std::string::npos)
      << signature;
  EXPECT_NE(signature.find("<personId>http://ns.electronichealth.net.au/id/hi/hpii/1.0/"
                           "8003619900015717</personId><personName><nameTitle>Dr</nameTitle>"
                           "<givenName>Ann</givenName><familyName>Approver</familyName>"),
            std::string::npos)
      << signature;
  // The identifier and the signing time differ from run to run, so both are matched by form. The
  // id_ prefix matters because an XML ID may not start with a digit, as a bare hexadecimal value
  // could.
  EXPECT_TRUE(std::regex_search(signature, std::regex("<signedPayloadData xmlns=\"[^\"]+\" "
                                                      "id=\"id_[0-9a-f]{8}-[0-9a-f]{4}-")))
      << signature;
  EXPECT_TRUE(std::regex_search(
      signature, std::regex("<signingTime>\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z<")));
}

TEST_F(CDAPackageTest, SigningWithoutApproverFailsAndKeepsTheUnsignedEntries) {
  TRef<TCDAPackage> package = TCDAPackage::CreatePackageRoot(SmallCDADocument());
  TMemoryStream zip;
  // Generate reaches the approver check after the folder and root are written, and the stream is
  // left as a readable zip. A caller that catches the error therefore cannot take a non-empty
  // stream as a sign of success.
  ExpectRaisesPrefix<EAssertionFailed>(
      [&] { package->Generate(SigningCertificate(*TCDASigners::Shared().Trusted), zip); },
      "Approver required for signing");
  EXPECT_EQ(ListedByUnzip(StreamText(zip)),
            (std::vector<std::string>{"IHE_XDM/SUBSET01/", "IHE_XDM/SUBSET01/CDA_ROOT.XML"}));
}

TEST_F(CDAPackageTest, ApproverHPIIFromTheAuthorIdentifier) {
  struct Case {
    const char* name;
    std::string root;
    const char* expected;
  };
  // The first root gives the sixteen digits after "1.2.36.1.2001.1003.0."; "12345", with fewer
  // than sixteen characters, comes back whole.
  const Case cases[] = {
      {"OID root", "1.2.36.1.2001.1003.0.8003619900015717", "8003619900015717"},
      {"shorter than sixteen", "12345", "12345"},
      {"none", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string document = SmallCDADocument(c.root);
    // Renaming HPI-I to HPI-O in the text leaves no identifier of the wanted kind, so the result
    // must be empty and not another identifier's number.
    if (c.root.empty()) document = std::regex_replace(document, std::regex("HPI-I"), "HPI-O");
    EXPECT_EQ(TCDAPackage::CreatePackageRoot(document)->GetApproverHPII(), c.expected);
  }
}

TEST_F(CDAPackageTest, EntriesFoundByFileNameWhateverTheFolderOrCase) {
  struct Case {
    const char* name;
    std::vector<TZipEntryBytes> entries;
    std::vector<std::string> attachments;  // name and whether a logo
  };
  // Matching goes by the last part of the path, with either slash as separator and without regard
  // to case for the root: "../../CDA_ROOT.XML" is the root and "/abs/notes.txt" becomes
  // "notes.txt". Attachment names keep their own case, a logo is told by its name, as Logo.JPEG
  // shows, and names ending in a slash yield no attachment.
  const Case cases[] = {
      {"backslash names",
       {{"IHE_XDM\\SUBSET01\\CDA_ROOT.XML", "<root/>"}, {"IHE_XDM\\SUBSET01\\Logo.JPEG", "j"}},
       {"Logo.JPEG logo"}},
      {"lower-case root", {{"IHE_XDM/SUBSET01/cda_root.xml", "<root/>"},
                           {"IHE_XDM/SUBSET01/Report.pdf", "p"}}, {"Report.pdf file"}},
      {"folders skipped, names kept as text",
       {{"IHE_XDM/", ""}, {"IHE_XDM/SUBSET01/", ""}, {"../../CDA_ROOT.XML", "<root/>"},
        {"/abs/notes.txt", "n"}},
       {"notes.txt file"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRef<TCDAPackage> package = Loaded(ZipOf(c.entries));
    EXPECT_EQ(StreamText(package->GetRootDocument()->GetFileContent()), "<root/>");
    std::vector<std::string> attachments;
    for (int index = 0; index < package->GetAttachmentList()->GetCount(); ++index) {
      TRef<IClinicalDocumentFile> file = package->GetAttachmentList()->GetItems(index);
      attachments.push_back(file->GetFileName() +
                            (Supports<IClinicalDocumentLogo>(file) ? " logo" : " file"));
    }
    EXPECT_EQ(attachments, c.attachments);
  }
}

TEST_F(CDAPackageTest, PackagesBeyondTheLimitsAreRefusedWhole) {
  std::vector<TZipEntryBytes> many;
  // The bound is inclusive: indexes 0 to 1000 make 1,001 entries, one over the limit.
  for (int index = 0; index <= kCDAPackageMaxEntries; ++index)
    many.push_back({"IHE_XDM/SUBSET01/f" + std::to_string(index) + ".txt", "x"});
  struct Case {
    const char* name;
    std::vector<TZipEntryBytes> entries;
    const char* message;
  };
  // The 65 MB entry of one repeated letter would break the ratio limit as well, so its message
  // shows that the size limit is reported first. The 8 MB of zero bytes stays under 64 MB, which
  // leaves the ratio to refuse it.
  const Case cases[] = {
      {"1,001 entries", many, "CDA package exceeds 1000 entries"},
      {"an entry of 65 MB",
       {{"IHE_XDM/SUBSET01/CDA_ROOT.XML", std::string(65u * 1024u * 1024u, 'a')}},
       "CDA package exceeds 64 MB per entry"},
      {"a zip bomb", {{"IHE_XDM/SUBSET01/CDA_ROOT.XML", std::string(8u * 1024u * 1024u, '\0')}},
       "CDA package exceeds a compression ratio of 200:1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string zip = ZipOf(c.entries);
    TRef<TCDAPackage> package = MakeRef<TCDAPackage>();
    ExpectRaises<ECDAPackageError>(
        [&] { package->LoadCDAPackage(std::vector<std::uint8_t>(zip.begin(), zip.end())); },
        c.message);
    // A refusal leaves the package with an empty root and no attachments, and both objects can
    // still be asked for their contents.
    EXPECT_EQ(package->GetRootDocument()->GetFileContent().Size(), 0);
    EXPECT_EQ(package->GetAttachmentList()->GetCount(), 0);
  }
}

TEST_F(CDAPackageTest, DamagedZipRaisesLibzipsMessage) {
  std::string zip = BuildPackage(nullptr);
  // A zip's directory stands at its end, so cutting the archive in half removes it and libzip
  // finds no archive, although the leading bytes are unchanged.
  zip.resize(zip.size() / 2);
  TRef<TCDAPackage> package = MakeRef<TCDAPackage>();
  ExpectRaises<ECDAPackageError>(
      [&] { package->LoadCDAPackage(std::vector<std::uint8_t>(zip.begin(), zip.end())); },
      "Not a zip archive");
}

// Each signed package, changed or not, and the line its page shows.
TEST_F(CDAPackageTest, SignatureOutcomes) {
  const TCDASigners& signers = TCDASigners::Shared();
  struct Case {
    const char* name;
    const testnet::TTestCert* signer;
    // Applied to the loaded package in memory, after signing and after the zip has been read; null
    // means leave it unchanged.
    std::function<void(TCDAPackage&)> change;
    std::string line;
  };
  // The new root differs in the last digit of the author's number, 8 for 7. The old content is
  // cleared first because a load writes at the current position and could leave a tail of the
  // longer text. The signature is untouched, so the failure shows as a digest mismatch and not as
  // a bad signature.
  const auto replaceRoot = [](TCDAPackage& package) {
    package.GetRootDocument()->GetFileContent().Clear();
    package.GetRootDocument()->LoadFromXML(
        SmallCDADocument("1.2.36.1.2001.1003.0.8003619900015718"));
  };
  const auto changeSignatureValue = [](TCDAPackage& package) {
    std::string text = StreamText(package.GetCDASignature()->GetFileContent());
    // The opening tag is 16 characters long, so value points at the first base64 character.
    // Putting B for A, or A for another character, is sure to change it and keeps the text valid
    // base64.
    const std::size_t value = text.find("<SignatureValue>") + 16;
    text[value] = text[value] == 'A' ? 'B' : 'A';
    package.GetCDASignature()->GetFileContent().Clear();
    package.GetCDASignature()->LoadFromXML(text);
  };
  const auto damageSignatureFile = [](TCDAPackage& package) {
    package.GetCDASignature()->GetFileContent().Clear();
    package.GetCDASignature()->LoadFromXML("<signedPayload><unclosed>");
  };
  // For Stranger and Expired the package is left as signed, so the signer check decides the line.
  // The unsigned package gives an empty line and no failure text.
  const Case cases[] = {
      {"trusted signer", signers.Trusted.get(), nullptr, "signature verified by Dr Ann Approver"},
      {"root changed after signing", signers.Trusted.get(), replaceRoot,
       "signature not verified: digest mismatch"},
      {"signature bytes changed", signers.Trusted.get(), changeSignatureValue,
       "signature not verified: bad signature"},
      {"damaged signature file", signers.Trusted.get(), damageSignatureFile,
       "signature not verified: damaged signature file"},
      {"signer of an unknown CA", signers.Stranger.get(), nullptr,
       "signature not verified: certificate not trusted"},
      {"expired signer", signers.Expired.get(), nullptr,
       "signature not verified: certificate expired"},
      {"unsigned", nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRef<TCDAPackage> package = Loaded(BuildPackage(c.signer));
    if (c.change) c.change(*package);
    const TCDASignatureOutcome outcome =
        VerifyPackageSignature(*package, CheckSignerAgainstTestRoot);
    EXPECT_EQ(outcome.Line(), c.line);
    // Signed tells that a signature is there, not that it holds: it is true for the damaged file
    // and the expired signer too.
    EXPECT_EQ(outcome.Signed, c.signer != nullptr);
  }
}

TEST_F(CDAPackageTest, Base64PackageLoadsAsItsBytes) {
  const std::string zip = BuildPackage(nullptr);
  TRef<TCDAPackage> package = MakeRef<TCDAPackage>();
  package->LoadCDAPackageBase64(Base64EncodeAnsi(zip));
  EXPECT_EQ(StreamText(package->GetRootDocument()->GetFileContent()), SmallCDADocument());
}

// An instance identifier with only its root.
TRef<III> TestII(const std::string& root) {
  return TRef<III>(
      TII::CreateValued(nullptr, nullptr, nullptr, nullptr, OCLNewString(root), nullptr, nullptr).get());
}

TRef<IINT> TestINT(std::int64_t value) { return TRef<IINT>(TINT::CreateValued(OCLNewInteger(value)).get()); }

// A document model as the OCL value layer gives one: its XML under the element name asked for,
// its identifier and version number, and, when made with files, those files as a file list.
class TTestClinicalDocumentModel : public TOCLAny,
                                   public virtual IPOCD_MT000040_ClinicalDocument {
 public:
  TTestClinicalDocumentModel(TRef<III> id, TRef<IINT> versionNumber)
      : FId(std::move(id)), FVersionNumber(std::move(versionNumber)) {}
  // The test document with its root element named as asked, so only "ClinicalDocument" gives
  // back the document itself.
  std::string asXML(const std::string& elementName) override {
    // Every match is replaced, in the closing tag as well as the opening one. Asking for
    // "ClinicalDocument" puts the same text back; another name would make the root comparison in
    // GeneratedFromAModel fail.
    return std::regex_replace(SmallCDADocument(), std::regex("ClinicalDocument"),
                              std::string(elementName));
  }
  TRef<III> GetId() override { return FId; }
  TRef<IINT> GetVersionNumber() override { return FVersionNumber; }

 private:
  TRef<III> FId;
  TRef<IINT> FVersionNumber;
};

// Files reach the generator through a second interface on the same object. The tests pass the
// model as a plain document reference, so the list has to be found by asking the object for that
// interface; a model without it gives a package without attachments.
class TTestClinicalDocumentModelWithFiles : public TTestClinicalDocumentModel,
                                            public virtual IClinicalDocumentFileList {
 public:
  using TTestClinicalDocumentModel::TTestClinicalDocumentModel;
  void Add(const TRef<IClinicalDocumentFile>& file) override { FFiles.push_back(file); }
  void Clear() override { FFiles.clear(); }
  int GetCount() override { return static_cast<int>(FFiles.size()); }
  TRef<IClinicalDocumentFile> GetItems(int index) override {
    return FFiles.at(static_cast<std::size_t>(index));
  }

 private:
  std::vector<TRef<IClinicalDocumentFile>> FFiles;
};

TRef<IClinicalDocumentFile> ModelFile(bool logo, const std::string& name,
                                      const std::string& bytes) {
  TRef<TClinicalDocumentFile> file =
      logo ? TRef<TClinicalDocumentFile>(MakeRef<TClinicalDocumentLogo>(name))
           : MakeRef<TClinicalDocumentFile>(name);
  // LoadFromXML stores the bytes as given, whether or not they are XML: \x89 is not valid UTF-8 on
  // its own and must come out of the zip unchanged.
  file->LoadFromXML(bytes);
  return file;
}

TEST_F(CDAPackageTest, GeneratedFromAModel) {
  const auto withFiles = [] {
    TRef<TTestClinicalDocumentModelWithFiles> model = MakeRef<TTestClinicalDocumentModelWithFiles>(
        TestII("2.25.4711"), TestINT(3));
    model->Add(ModelFile(true, "logo.png", "\x89PNG logo"));
    model->Add(ModelFile(false, "report.pdf", "%PDF-1.4 report"));
    return TRef<IPOCD_MT000040_ClinicalDocument>(model);
  };
  struct Case {
    const char* name;
    TRef<IPOCD_MT000040_ClinicalDocument> model;
    std::vector<std::string> entries;
    std::vector<std::string> attachments;  // name and whether a logo
    std::string documentId;
    int versionNo;
  };
  // A model without an identifier gives an empty document id. The version falls back to 1 when the
  // number is missing and also when it is present with a null flavour and no value.
  const Case cases[] = {
      {"model with files",
       withFiles(),
       {"IHE_XDM/SUBSET01/logo.png", "IHE_XDM/SUBSET01/report.pdf", "IHE_XDM/SUBSET01/",
        "IHE_XDM/SUBSET01/CDA_ROOT.XML"},
       {"logo.png logo \x89PNG logo", "report.pdf file %PDF-1.4 report"},
       "2.25.4711",
       3},
      {"model without files",
       MakeRef<TTestClinicalDocumentModel>(TestII("2.25.42"), TestINT(12)),
       {"IHE_XDM/SUBSET01/", "IHE_XDM/SUBSET01/CDA_ROOT.XML"},
       {},
       "2.25.42",
       12},
      {"no identifier, no version number",
       MakeRef<TTestClinicalDocumentModel>(nullptr, nullptr),
       {"IHE_XDM/SUBSET01/", "IHE_XDM/SUBSET01/CDA_ROOT.XML"},
       {},
       "",
       1},
      {"version number with a null flavour and no value",
       MakeRef<TTestClinicalDocumentModel>(TestII("2.25.43"),
                                           TRef<IINT>(TINT::CreateNullFlavor("NI").get())),
       {"IHE_XDM/SUBSET01/", "IHE_XDM/SUBSET01/CDA_ROOT.XML"},
       {},
       "2.25.43",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRef<TCDAPackage> generator = MakeRef<TCDAPackage>();
    // An id set beforehand must be replaced by the model's, even by an empty one.
    generator->SetDocumentId("set before");
    TMemoryStream zip;
    generator->GenerateFromModel(c.model, nullptr, zip);
    EXPECT_EQ(generator->GetDocumentId(), c.documentId);
    EXPECT_EQ(generator->GetDocumentVersionNo(), c.versionNo);
    EXPECT_EQ(ListedByUnzip(StreamText(zip)), c.entries);
    TRef<TCDAPackage> package = Loaded(StreamText(zip));
    EXPECT_EQ(StreamText(package->GetRootDocument()->GetFileContent()), SmallCDADocument());
    std::vector<std::string> attachments;
    for (int index = 0; index < package->GetAttachmentList()->GetCount(); ++index) {
      TRef<IClinicalDocumentFile> file = package->GetAttachmentList()->GetItems(index);
      attachments.push_back(file->GetFileName() +
                            (Supports<IClinicalDocumentLogo>(file) ? " logo " : " file ") +
                            StreamText(file->GetFileContent()));
    }
    EXPECT_EQ(attachments, c.attachments);
  }
}

TEST_F(CDAPackageTest, SignedFromAModelVerifies) {
  TRef<TCDAPackage> generator = MakeRef<TCDAPackage>();
  // The approver belongs to the generator and not to the model, so it is set before signing. The
  // loaded package is a new object and can get the name on the outcome line only from the zip.
  generator->SetApprover(Approver());
  TMemoryStream zip;
  generator->GenerateFromModel(
      MakeRef<TTestClinicalDocumentModel>(TestII("2.25.7"), TestINT(1)),
      SigningCertificate(*TCDASigners::Shared().Trusted), zip);
  EXPECT_EQ(ListedByUnzip(StreamText(zip)).back(), "IHE_XDM/SUBSET01/CDA_SIGN.XML");
  TRef<TCDAPackage> package = Loaded(StreamText(zip));
  EXPECT_EQ(VerifyPackageSignature(*package, CheckSignerAgainstTestRoot).Line(),
            "signature verified by Dr Ann Approver");
}

TEST_F(CDAPackageTest, GeneratingFromNoModelFailsAndWritesNothing) {
  TRef<TCDAPackage> generator = MakeRef<TCDAPackage>();
  TMemoryStream zip;
  // The model is checked before anything is written, unlike the approver, whose absence is found
  // after the unsigned entries are in the stream.
  ExpectRaisesPrefix<EAssertionFailed>([&] { generator->GenerateFromModel(nullptr, nullptr, zip); },
                                       "CDA model required");
  EXPECT_EQ(zip.Size(), 0);
}

}  // namespace
}  // namespace halyard
