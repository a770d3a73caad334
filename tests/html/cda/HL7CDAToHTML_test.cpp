/*
 * Renders clinical documents to HTML and checks the page, the files handed back and the errors
 * raised. One path takes a result's OBX holding a zipped package, applies a chosen style sheet,
 * hands back images and PDFs and reports on the signature. The other takes an ED value or plain
 * bytes, applies the agency sheet and writes package images into the page as data URIs. Both find
 * their style sheets under the framework's base directory, a scoped folder here, so a test writes
 * the sheets before it renders.
 */
#include "html/cda/HL7CDAToHTML.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "PKI/RegisterPKI.h"
#include "XML/XMLExceptions.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/IOBXGen.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7Contrns.h"
#include "html/CDATestSupport.h"
#include "html/HTMLExceptions.h"
#include "html/HTMLTestSupport.h"
#include "html/InjectorTestSupport.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"
#include "util/ebBase64.h"

namespace halyard {
namespace {

// A style sheet that names itself and writes what the rendering must then handle: images named
// in other case and outside the package, a three-line pre, a "generictd" cell, content outside
// the "CONTENT" division and a script.
std::string TestStyleSheet(const std::string& mark) {
  // The mark is joined to the document's title, so "nehta:Discharge summary" in a page proves both
  // which sheet ran and that it read the document.
  return "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" "
         "xmlns:n1=\"urn:hl7-org:v3\" xmlns=\"http://www.w3.org/1999/xhtml\" "
         "exclude-result-prefixes=\"n1\"><xsl:output method=\"xml\"/>"
         "<xsl:template match=\"/\"><html><head><title>t</title></head><body>"
         "<div class=\"CONTENT\"><p>" + mark + ":<xsl:value-of select=\"//n1:title\"/></p>"
         "<img src=\"LOGO.PNG\" alt=\"logo\"/><img src=\"elsewhere.png\" alt=\"x\"/>"
         "<pre>line one\nline two\nline three</pre>"
         "<table><tr><td class=\"generictd\">v</td></tr></table></div>"
         "<div class=\"outside\">outside</div><script>alert(1)</script>"
         "</body></html></xsl:template></xsl:stylesheet>";
}

// Runs the framework over a scoped data folder with a log that tests can query. No style sheets
// exist at the start, which the fallback test relies on; the others write what they need. Combo
// holds the message behind the OBX views made here.
class CDARendering : public ::testing::Test {
 protected:
  void SetUp() override {
    TTestServices services;
    services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
    services.Log = Log;
    services.BaseDirectory = Data.Path() + "/";
    StartTestFramework(services);
    RegisterXML();
    RegisterHTML();
    RegisterHL7();
    RegisterPKI();
  }
  void TearDown() override { StopTestFramework(); }

  void WriteStyleSheet(const char* fileName, const std::string& text) {
    Data.Write(std::string(kCDAStyleSheetFolder) + "/" + fileName, text);
  }
  void WriteAllStyleSheets() {
    // The folder is created before the sheets go into it. Each sheet carries a different mark, so
    // a page shows which file was applied.
    std::filesystem::create_directories(Data.File(kCDAStyleSheetFolder));
    WriteStyleSheet(kNehtaCDAStyleSheetFile, TestStyleSheet("nehta"));
    WriteStyleSheet(kHL7OrgCDAStyleSheetFile, TestStyleSheet("hl7org"));
    WriteStyleSheet(kAgencyCDAStyleSheetFile, TestStyleSheet("agency"));
  }

  // A package with the document, a logo, a PDF, notes and a doubly dotted image.
  static std::string PackageZip(const testnet::TTestCert* signer = nullptr) {
    TRef<TCDAPackage> package = TCDAPackage::CreatePackageRoot(SmallCDADocument());
    for (const char* name : {"logo.png", "report.pdf", "notes.txt", "scan.final.png"}) {
      // An attachment's content is its own name, so later checks can tell from the bytes alone
      // which file they got.
      TMemoryStream content;
      content.WriteBuffer(name, static_cast<std::int64_t>(std::strlen(name)));
      // Writing leaves the position at the end, so the stream is rewound before the package takes
      // its content.
      content.SetPosition(0);
      package->AddFileAttachment(name, content, false);
    }
    TRef<TDefaultXCN> approver = MakeRef<TDefaultXCN>();
    approver->SetFamilyName("Approver");
    package->SetApprover(approver);
    // Without a signer the package is generated with a null certificate and stays unsigned.
    TMemoryStream zip;
    package->Generate(signer ? SigningCertificate(*signer) : nullptr, zip);
    return StreamText(zip);
  }

  // The OBX of a result whose value is `value` (OBX-2 `valueType`).
  TRef<IOBX> OBXWith(const std::string& valueType, const std::string& value) {
    // Segments count from 0: MSH, PID, OBR, then the OBX at 3. Each call reloads the one Combo, so
    // the tests finish with one OBX before asking for the next.
    Combo.LoadFromString(
        "MSH|^~\\&|LAB|LABFAC|RCV|RCVFAC|20260101120000||ORU^R01|CTL0001|P|2.3.1\r"
        "PID|1||P1^^^AUTH||FIRST^PATIENT\rOBR|1||F11|DOC^Documents^L|||20260101\r"
        "OBX|1|" + valueType + "|CDA^Document^L||" + value + "\r");
    return Supports<IOBX>(Combo.HL7Decoder().GetSegment(3));
  }
  TRef<IOBX> PackageOBX(const std::string& zip) {
    // Base64 uses none of the HL7 delimiters, so the zip's bytes cannot split the field. The first
    // component stays empty; type, subtype, encoding and data follow.
    return OBXWith("ED", "^application^zip^Base64^" + Base64EncodeAnsi(zip));
  }

  static std::vector<std::string> Names(const TCDAPackageFiles& files) {
    std::vector<std::string> names;
    for (const TCDAPackageFile& file : files) names.push_back(file.Name);
    return names;
  }

  ScopedFolder Data{"cda-data"};
  TRef<TLinesLog> Log = MakeRef<TLinesLog>();
  THL7ComboBase Combo;
};

TEST_F(CDARendering, PackageOBXRendersTheRootWithTheChosenSheetAndHandsBackImagesAndPDFs) {
  WriteAllStyleSheets();
  const std::string zip = PackageZip();
  struct Case {
    TScanReportCDAStyleSheet choice;
    const char* mark;
  };
  const Case cases[] = {{TScanReportCDAStyleSheet::ssNehta, "nehta:Discharge summary"},
                        {TScanReportCDAStyleSheet::ssHL7Org, "hl7org:Discharge summary"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mark);
    TCDAPackageFiles files;
    const std::string page = CDAPackageOBXToHTML(PackageOBX(zip), files, c.choice);
    EXPECT_NE(page.find(c.mark), std::string::npos) << page;
    EXPECT_EQ(page.find("<script"), std::string::npos) << page;
    EXPECT_EQ(page.find("cdaSignature"), std::string::npos) << page;
    // The text file is not handed back, nor is "scan.final.png" although it ends in png; the
    // extension test at the end likewise refuses "final.png".
    EXPECT_EQ(Names(files), (std::vector<std::string>{"logo.png", "report.pdf"}));
    ASSERT_EQ(files.size(), 2u);
    // The position is checked before StreamText reads, so a caller can read the content from its
    // first byte without rewinding.
    EXPECT_EQ(files[1].Content->Position(), 0);
    EXPECT_EQ(StreamText(*files[1].Content), "report.pdf");
  }
}

TEST_F(CDARendering, BadValuesRaiseAndHandBackNothing) {
  WriteAllStyleSheets();
  // Both packages contain an image that could have been handed back, so the empty list checked
  // below shows that a failure leaves no partial result.
  const std::string noRoot = ZipOf({{"IHE_XDM/SUBSET01/logo.png", "png"}});
  const std::string badRoot = ZipOf({{"IHE_XDM/SUBSET01/CDA_ROOT.XML", "<ClinicalDocument>"},
                                     {"IHE_XDM/SUBSET01/logo.png", "png"}});
  struct Case {
    const char* name;
    std::string valueType;
    std::string value;
    const char* className;
    const char* message;  // null: any message
  };
  // The damaged zip also has its type in capitals and its encoding in lower case. It has to be
  // accepted as a zip value despite that, or the error would be the parser's and not the
  // package's. The malformed root is checked by class alone, as its text comes from the XML
  // library.
  const Case cases[] = {
      {"not ED", "ST", "text", "EHL7ParserException", "Expected ED content not found"},
      {"ED text", "ED", "^text^plain^A^words", "EHL7ParserException",
       "Expected ED Zip content not found"},
      {"no CDA_ROOT.XML", "ED", "^application^zip^Base64^" + Base64EncodeAnsi(noRoot),
       "ECDAPackageError", "CDA_ROOT.XML not found in package"},
      {"damaged zip", "ED", "^APPLICATION^ZIP^base64^" + Base64EncodeAnsi("PK\x03\x04 broken"),
       "ECDAPackageError", "Not a zip archive"},
      {"malformed root", "ED", "^application^zip^Base64^" + Base64EncodeAnsi(badRoot),
       "ElibxmlError", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCDAPackageFiles files;
    try {
      CDAPackageOBXToHTML(OBXWith(c.valueType, c.value), files,
                          TScanReportCDAStyleSheet::ssNehta);
      ADD_FAILURE() << "nothing raised";
    } catch (const Exception& e) {
      EXPECT_EQ(e.ClassName(), c.className);
      if (c.message) { EXPECT_EQ(e.Message(), c.message); }
    }
    EXPECT_TRUE(files.empty());
  }
}

TEST_F(CDARendering, AgencyRoadInlinesImagesAndRunsThePostTransform) {
  WriteAllStyleSheets();
  const std::string zip = PackageZip();
  // The logo's bytes are its name, so the expected data URI is that name in Base64.
  const std::string logoURI = "data:image/png;base64," + Base64EncodeAnsi("logo.png");
  struct Case {
    bool contentOnly;
    bool outsideKept;
  };
  // With content only, the division outside "CONTENT" is dropped; with the whole page it stays.
  // The other changes are expected in both.
  for (const Case& c : {Case{true, false}, Case{false, true}}) {
    SCOPED_TRACE(c.contentOnly ? "content only" : "whole page");
    TRef<IHL7ED> value = Supports<IHL7ED>(PackageOBX(zip)->GetObservation_Value(0));
    const std::string page = NormaliseMarkup(OBXCDAToHTML(value, c.contentOnly));
    EXPECT_NE(page.find("agency:Discharge summary"), std::string::npos) << page;
    EXPECT_EQ(page.find("outside</div>") != std::string::npos, c.outsideKept) << page;
    // The line ends inside the pre become break elements, so its three lines stay apart in the
    // markup.
    EXPECT_NE(page.find("line one<br/>line two<br/>line three</pre>"), std::string::npos)
        << page;
    EXPECT_NE(page.find("class=\"NewVal\""), std::string::npos) << page;
    EXPECT_EQ(page.find("generictd"), std::string::npos) << page;
    std::vector<std::string> sources;
    ForEachElement(page, [&](TXMLNode& node) {
      if (node.LocalName() == "img") sources.push_back(node.GetAttributeByName("src"));
    });
    // "LOGO.PNG" finds the attachment "logo.png" without regard to case and is inlined.
    // "elsewhere.png" has no attachment and keeps its source as written.
    EXPECT_EQ(sources, (std::vector<std::string>{logoURI, "elsewhere.png"}));
  }
}

TEST_F(CDARendering, BareDocumentsAndTinyValues) {
  WriteAllStyleSheets();
  const std::string document = SmallCDADocument();
  const std::string page =
      CDABytesToHTML(std::vector<std::uint8_t>(document.begin(), document.end()), true);
  EXPECT_NE(page.find("agency:Discharge summary"), std::string::npos) << page;
  // Three bytes give the fixed text instead of an exception, although they are markup too. The 17
  // bytes of the broken document below do reach the XML parser, which raises.
  EXPECT_EQ(CDABytesToHTML({'<', 'a', '>'}, true), kUnableToConvertCDA);
  const std::string broken = "<ClinicalDocument";
  EXPECT_THROW(CDABytesToHTML(std::vector<std::uint8_t>(broken.begin(), broken.end()), true),
               ElibxmlError);
}

TEST_F(CDARendering, MissingStyleSheetFallsBackToTheBuiltInOneAndSaysWhich) {
  // The image is reached in steps: renderMultiMedia names M1, the observationMedia with that ID
  // refers to "logo.png", and the package supplies that file's bytes for the data URI.
  const std::string body =
      "<text><paragraph>Seen today.</paragraph><table><tr><th>Test</th><td>5.4</td></tr>"
      "</table><renderMultiMedia referencedObject=\"M1\"/></text>"
      "<entry><observationMedia ID=\"M1\"><value><reference value=\"logo.png\"/></value>"
      "</observationMedia></entry>";
  const std::string document = SmallCDADocument("1.2.36.1.2001.1003.0.8003619900015717", body);
  TRef<TCDAPackage> package = TCDAPackage::CreatePackageRoot(document);
  TMemoryStream logo;
  // These four bytes encode as "UE5HIQ==": "PNG" gives "UE5H" and "!" gives "IQ==", the source
  // expected in the page.
  logo.WriteBuffer("PNG!", 4);
  logo.SetPosition(0);
  package->AddFileAttachment("logo.png", logo, true);
  TMemoryStream zip;
  package->Generate(nullptr, zip);
  const std::string bytes = StreamText(zip);

  // The zip goes in as plain bytes here, so the same function accepts a package as well as a bare
  // document.
  const std::string page = NormaliseMarkup(
      CDABytesToHTML(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), true));
  for (const char* part : {"<h1>Discharge summary</h1>", "<h2>Findings</h2>",
                           "<p>Seen today.</p>", "<th>Test</th>", "<td>5.4</td>",
                           "src=\"data:image/png;base64,UE5HIQ==\""}) {
    SCOPED_TRACE(part);
    EXPECT_NE(page.find(part), std::string::npos) << page;
  }
  // The page succeeds, so the log is where the absence shows: one error, with the full path of the
  // sheet that was looked for.
  const std::vector<TLoggedCall> missing = Log->CallsWith(llError, "CDA style sheet missing");
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_EQ(missing[0].Value, Data.File(kCDAStyleSheetFolder) + "/" + kAgencyCDAStyleSheetFile);
}

TEST_F(CDARendering, StyleSheetsReadNothingOutsideTheirFolderNorFromTheNetwork) {
  // This file lies in the data folder, one level above the style sheets. The sheet asks for it by
  // its path and then for a document over HTTP.
  const std::string secret = Data.Write("settings.xml", "<secret>pass-phrase-value</secret>");
  std::filesystem::create_directories(Data.File(kCDAStyleSheetFolder));
  WriteStyleSheet(kAgencyCDAStyleSheetFile,
                  "<xsl:stylesheet version=\"1.0\" "
                  "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                  "<xsl:template match=\"/\"><html><body><div class=\"CONTENT\"><p>start</p>"
                  "<p><xsl:copy-of select=\"document('" + secret + "')\"/></p>"
                  "<p><xsl:copy-of select=\"document('http://127.0.0.1:9/remote.xml')\"/></p>"
                  "</div></body></html></xsl:template></xsl:stylesheet>");
  const std::string document = SmallCDADocument();
  // Declared outside the try so that it is still empty when the transform raises. Raising and
  // rendering are both accepted, as long as the file's value does not appear.
  std::string page;
  try {
    page = CDABytesToHTML(std::vector<std::uint8_t>(document.begin(), document.end()), true);
  } catch (const Exception&) {
    // Refusing the read stops the transform: nothing of the style sheet's output is shown.
  }
  EXPECT_EQ(page.find("pass-phrase-value"), std::string::npos) << page;
}

TEST_F(CDARendering, SignedPackagesShowOneLineAboveTheDocument) {
  WriteAllStyleSheets();
  // The cases hold plain pointers into this shared set, which keeps ownership of the certificates.
  const TCDASigners& signers = TCDASigners::Shared();
  struct Case {
    const char* name;
    const testnet::TTestCert* signer;
    bool changeRoot;
    const char* line;  // null: none
  };
  const Case cases[] = {
      {"trusted", signers.Trusted.get(), false, "signature verified by Dr Ann Approver"},
      {"changed after signing", signers.Trusted.get(), true,
       "signature not verified: digest mismatch"},
      {"unknown CA", signers.Stranger.get(), false,
       "signature not verified: certificate not trusted"},
      {"unsigned", nullptr, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string zip = PackageZip(c.signer);
    // Rebuilds the zip with the same attachments and the old signature but a root with another
    // identifier. The signature itself is intact, so the mismatch comes from the root's digest.
    if (c.changeRoot) {
      TRef<TCDAPackage> package = MakeRef<TCDAPackage>();
      package->LoadCDAPackage(std::vector<std::uint8_t>(zip.begin(), zip.end()));
      std::vector<TZipEntryBytes> entries;
      for (int index = 0; index < package->GetAttachmentList()->GetCount(); ++index) {
        TRef<IClinicalDocumentFile> file = package->GetAttachmentList()->GetItems(index);
        entries.push_back({"IHE_XDM/SUBSET01/" + file->GetFileName(),
                           StreamText(file->GetFileContent())});
      }
      entries.push_back({"IHE_XDM/SUBSET01/CDA_ROOT.XML", SmallCDADocument("1.2.3.4")});
      entries.push_back({"IHE_XDM/SUBSET01/CDA_SIGN.XML",
                         StreamText(package->GetCDASignature()->GetFileContent())});
      zip = ZipOf(entries);
    }
    TCDAPackageFiles files;
    // The last argument decides whose certificate is trusted, so the result depends on the test
    // root and not on the machine's certificates.
    const std::string page =
        CDAPackageOBXToHTML(PackageOBX(zip), files, TScanReportCDAStyleSheet::ssNehta,
                            CheckSignerAgainstTestRoot);
    std::vector<std::string> lines;
    bool lineFirst = false;
    ForEachElement(page, [&](TXMLNode& node) {
      // The count is checked first because an empty body has no element 0. The signature line must
      // be the body's first element, ahead of all the style sheet wrote.
      if (node.LocalName() == "body" && node.Nodes()->ElementCount() > 0)
        lineFirst = node.Nodes()->GetElement(0)->GetAttributeByName("class") == "cdaSignature";
      if (node.GetAttributeByName("class") == "cdaSignature")
        lines.push_back(node.ValueAsString());
    });
    // The document is shown whatever the signature check finds; a failed check changes the line
    // above it, not the content.
    EXPECT_NE(page.find("nehta:Discharge summary"), std::string::npos) << page;
    if (c.line) {
      // Comparing whole lists also rules out a second line.
      EXPECT_EQ(lines, std::vector<std::string>{c.line});
      EXPECT_TRUE(lineFirst) << page;
    } else {
      EXPECT_TRUE(lines.empty()) << page;
    }
  }
}

// Received documents may declare entities: a nested expansion is refused, an external one is
// never read, so neither a file's text nor an expansion reaches the page.
TEST_F(CDARendering, DeclaredEntitiesNeitherExpandNorReadFiles) {
  WriteAllStyleSheets();
  const std::string secret = Data.Write("secret.txt", "pass-phrase-value");
  // Every level repeats the one below ten times. The 12 characters of l0 become 120 at l1 and 12
  // thousand million at l9, so full expansion would exhaust memory.
  std::string laughs = "<!ENTITY l0 \"lollollollol\">";
  for (int level = 1; level < 10; ++level) {
    std::string expansion;
    for (int copy = 0; copy < 10; ++copy) expansion += "&l" + std::to_string(level - 1) + ";";
    laughs += "<!ENTITY l" + std::to_string(level) + " \"" + expansion + "\">";
  }
  // The document without its XML declaration, behind a document type of its own.
  const auto declaring = [](const std::string& subset, const std::string& text) {
    // The text is put inside the document's body, so the entity reference stands where the
    // rendering would show its value.
    const std::string document = SmallCDADocument("1", "<text>" + text + "</text>");
    // An XML declaration may stand only at the very start and the document type must precede the
    // root, so everything before the root element is cut away.
    return "<!DOCTYPE ClinicalDocument [" + subset + "]>" +
           document.substr(document.find("<ClinicalDocument"));
  };
  struct Case {
    const char* name;
    std::string document;
    bool raises;
  };
  const Case cases[] = {
      {"nested expansion", declaring(laughs, "&l9;"), true},
      {"external file", declaring("<!ENTITY s SYSTEM \"file://" + secret + "\">", "&s;"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> bytes(c.document.begin(), c.document.end());
    std::string page;
    try {
      page = CDABytesToHTML(bytes, false);
      // Reached when nothing was raised, so together with the check in the handler it pins the
      // outcome both ways. The external entity must not stop the rendering.
      EXPECT_FALSE(c.raises);
    } catch (const ElibxmlError&) {
      EXPECT_TRUE(c.raises);
    }
    EXPECT_EQ(page.find("pass-phrase-value"), std::string::npos) << page;
    // These 18 characters are longer than the 12 of a single l0, so they can appear only if copies
    // were expanded side by side.
    EXPECT_EQ(page.find("lollollollollollol"), std::string::npos) << page;
  }
}

TEST(CDAFileExtensions, TheSixHandedBackTypes) {
  // The extension is compared with case and without its dot, so "png" passes while "PNG" and the
  // empty string do not.
  for (const char* type : {"png", "jpg", "jpeg", "bmp", "gif", "pdf"})
    EXPECT_TRUE(IsCDAFileExtension(type)) << type;
  for (const char* type : {"PNG", "final.png", "txt", "tiff", ""})
    EXPECT_FALSE(IsCDAFileExtension(type)) << type;
}

}  // namespace
}  // namespace halyard
