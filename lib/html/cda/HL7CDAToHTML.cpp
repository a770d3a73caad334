// CDA documents rendered as XHTML.
#include "html/cda/HL7CDAToHTML.h"

#include <libxml/tree.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "XML/LibxmlDocument.h"
#include "XML/LibxmlNode.h"
#include "XML/LibxmlSetup.h"
#include "XML/LibxmlStyle.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/structures/HL7MessageAnalysisMDMAccess.h"
#include "html/HTMLExceptions.h"
#include "html/xhtml/UCreateHTML.h"
#include "html/xhtml/UHTMLToXHTML.h"
#include "util/UtilExceptions.h"
#include "util/ebBase64.h"
#include "util/ebCommon.h"

namespace halyard {

namespace {

// Kept in lower case and without the full stop, because IsCDAFileExtension compares exactly and
// the package path lower-cases an entry's extension before it asks.
constexpr std::array<std::string_view, 6> kCDAHandedBackTypes = {"png", "jpg", "jpeg",
                                                                 "bmp", "gif", "pdf"};
constexpr const char* kExpectedEDContent = "Expected ED content not found";
constexpr const char* kExpectedEDZipContent = "Expected ED Zip content not found";
// Raised on both package paths: when no entry bears the root's name, and when the loaded root
// document is empty.
constexpr const char* kCDARootNotFound = "CDA_ROOT.XML not found in package";
constexpr const char* kNoMessageContent = "There was no message content in %s";
constexpr const char* kCDASignatureLineClass = "cdaSignature";

// Renders what a CDA document mostly holds when a published style sheet is missing: the title,
// the sections with their titles and narrative blocks (paragraphs, lists, tables, images named
// by the document's observation media), inside a "CONTENT" division.
constexpr const char* kBuiltInCDAStyleSheet = R"xsl(<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:n1="urn:hl7-org:v3" xmlns="http://www.w3.org/1999/xhtml" exclude-result-prefixes="n1">
  <xsl:output method="xml" encoding="UTF-8" omit-xml-declaration="yes"/>
  <xsl:key name="media" match="n1:observationMedia" use="@ID"/>
  <xsl:template match="/">
    <html>
      <head><title><xsl:value-of select="n1:ClinicalDocument/n1:title"/></title></head>
      <body>
        <div class="CONTENT">
          <h1><xsl:value-of select="n1:ClinicalDocument/n1:title"/></h1>
          <xsl:apply-templates
              select="n1:ClinicalDocument/n1:component/n1:structuredBody//n1:section"/>
        </div>
      </body>
    </html>
  </xsl:template>
  <xsl:template match="n1:section">
    <div class="section">
      <h2><xsl:value-of select="n1:title"/></h2>
      <xsl:apply-templates select="n1:text"/>
    </div>
  </xsl:template>
  <xsl:template match="n1:text"><div><xsl:apply-templates/></div></xsl:template>
  <xsl:template match="n1:paragraph"><p><xsl:apply-templates/></p></xsl:template>
  <xsl:template match="n1:content|n1:linkHtml|n1:footnote">
    <span><xsl:apply-templates/></span>
  </xsl:template>
  <xsl:template match="n1:br"><br/></xsl:template>
  <xsl:template match="n1:sub"><sub><xsl:apply-templates/></sub></xsl:template>
  <xsl:template match="n1:sup"><sup><xsl:apply-templates/></sup></xsl:template>
  <xsl:template match="n1:list[@listType='ordered']"><ol><xsl:apply-templates/></ol></xsl:template>
  <xsl:template match="n1:list"><ul><xsl:apply-templates/></ul></xsl:template>
  <xsl:template match="n1:item"><li><xsl:apply-templates/></li></xsl:template>
  <xsl:template match="n1:table|n1:caption|n1:thead|n1:tbody|n1:tfoot|n1:tr|n1:th|n1:td">
    <xsl:element name="{local-name()}">
      <xsl:copy-of select="@colspan|@rowspan"/>
      <xsl:apply-templates/>
    </xsl:element>
  </xsl:template>
  <xsl:template match="n1:renderMultiMedia">
    <img alt="" src="{key('media', @referencedObject)/n1:value/n1:reference/@value}"/>
  </xsl:template>
</xsl:stylesheet>
)xsl";

// The program's post-transform: the whole page or its "CONTENT" divisions, `pre` text as runs
// between `br` elements, class "generictd" as "NewVal"; everything else copied.
constexpr const char* kCDAPostTransform = R"xsl(<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:x="http://www.w3.org/1999/xhtml" exclude-result-prefixes="x">
  <xsl:output method="xml" encoding="UTF-8"/>
  <xsl:param name="fullHTML" select="'0'"/>
  <xsl:template match="/">
    <xsl:choose>
      <xsl:when test="string($fullHTML) = '0'">
        <html><body><xsl:apply-templates select="//x:div[@class = 'CONTENT']"/></body></html>
      </xsl:when>
      <xsl:otherwise><xsl:apply-templates/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>
  <xsl:template match="x:pre">
    <pre>
      <xsl:call-template name="preLines">
        <xsl:with-param name="text" select="string(.)"/>
      </xsl:call-template>
    </pre>
  </xsl:template>
  <xsl:template name="preLines">
    <xsl:param name="text"/>
    <xsl:choose>
      <xsl:when test="contains($text, '&#10;')">
        <xsl:value-of select="substring-before($text, '&#10;')"/>
        <br/>
        <xsl:call-template name="preLines">
          <xsl:with-param name="text" select="substring-after($text, '&#10;')"/>
        </xsl:call-template>
      </xsl:when>
      <xsl:otherwise><xsl:value-of select="$text"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>
  <xsl:template match="@class[. = 'generictd']">
    <xsl:attribute name="class">NewVal</xsl:attribute>
  </xsl:template>
  <xsl:template match="@*|node()">
    <xsl:copy><xsl:apply-templates select="@*|node()"/></xsl:copy>
  </xsl:template>
</xsl:stylesheet>
)xsl";

void LogCDADebug(const std::string& message, const std::string& value) {
  if (TRef<IebLog> log = FrameworkLog()) log->SendString(llDebug, message, value);
}

// Adds a '/' only where the folder lacks one: "data" and "data/" with "CDA" both give "data/CDA".
// An empty folder gives the bare name, a relative path.
std::string JoinFolder(std::string folder, std::string_view name) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + std::string(name);
}

// The text of the style sheet in the CDA folder, or the built-in one when the file is missing.
std::string CDAStyleSheetText(const char* fileName) {
  // The file is read again for each rendering, so a style sheet put into the folder takes effect
  // with the next document.
  const std::string path = JoinFolder(CDAStyleSheetFolder(), fileName);
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    if (TRef<IebLog> log = FrameworkLog())
      log->SendString(llError, "CDA style sheet missing, the built-in one renders instead", path);
    return kBuiltInCDAStyleSheet;
  }
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Any value but ssHL7Org gets the Nehta file, so a new enum value needs its own case here. The
// Agency file is not reached through this function; CDABytesToHTML names it directly.
const char* StyleSheetFileOf(TScanReportCDAStyleSheet styleSheet) {
  return styleSheet == TScanReportCDAStyleSheet::ssHL7Org ? kHL7OrgCDAStyleSheetFile
                                                          : kNehtaCDAStyleSheetFile;
}

// The document transformed by the style sheet file and cleaned up by Tidy (which also takes out
// whatever the style sheet wrote that a received page must not carry).
std::string RenderCDADocument(const TRef<TLibXMLDoc>& document, const char* styleSheetFile) {
  std::string transformed;
  TransformWithStylesheet(document, CDAStyleSheetText(styleSheetFile), transformed, nullptr);
  return TidyHTMLToXHTML(transformed);
}

TRef<TLibXMLDoc> ParseCDADocument(std::string_view bytes) {
  TRef<TLibXMLDoc> document = MakeRef<TLibXMLDoc>();
  document->LoadFromString(std::string(bytes));
  return document;
}

// Walks depth first, in document order, through the node, its following siblings and their
// descendants. Comparing the local name alone finds a body in the XHTML namespace as well as one
// in no namespace, which is what the post-transform writes for a content-only page.
xmlNode* FindElementByLocalName(xmlNode* node, const char* localName) {
  for (; node; node = node->next) {
    if (node->type != XML_ELEMENT_NODE) continue;
    if (xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(localName)) == 0) return node;
    if (xmlNode* found = FindElementByLocalName(node->children, localName)) return found;
  }
  return nullptr;
}

// Puts the signature line first in the page's body; the text is escaped by libxml.
std::string WithSignatureLine(const std::string& page, const std::string& line) {
  // Without a line, as for an unsigned package, the page comes back as it is, neither parsed nor
  // serialised again.
  if (line.empty() || page.empty()) return page;
  TRef<TLibXMLDoc> document = MakeRef<TLibXMLDoc>();
  document->LoadFromXHTMLString(page);
  xmlNode* body = FindElementByLocalName(xmlDocGetRootElement(document->GetxmlDoc()), "body");
  if (!body) return page;
  // The paragraph takes the body's namespace, which may be none, to match its surroundings. It is
  // made without content because xmlNewDocNode would read entity references in it;
  // xmlNodeAddContent takes raw text, so a signer called "A & B" comes out escaped.
  xmlNode* paragraph = xmlNewDocNode(document->GetxmlDoc(), body->ns,
                                     reinterpret_cast<const xmlChar*>("p"), nullptr);
  xmlNodeAddContent(paragraph, reinterpret_cast<const xmlChar*>(line.c_str()));
  xmlSetProp(paragraph, reinterpret_cast<const xmlChar*>("class"),
             reinterpret_cast<const xmlChar*>(kCDASignatureLineClass));
  if (body->children)
    xmlAddPrevSibling(body->children, paragraph);
  else
    xmlAddChild(body, paragraph);
  return document->SaveAsString();
}

// The length is tested first so that the four reads stay in range. CDABytesToHTML takes bytes that
// fail this test for a bare XML document.
bool IsZipLocalFileSignature(const std::vector<std::uint8_t>& bytes) {
  return bytes.size() >= 4 && bytes[0] == 'P' && bytes[1] == 'K' && bytes[2] == 3 && bytes[3] == 4;
}

// The package's images in the page as data: URIs; an image naming no attachment keeps its src.
std::string InlinePackageImages(const std::string& xhtml, ICDAPackage& package) {
  TRef<TLibXMLDoc> page = MakeRef<TLibXMLDoc>();
  page->LoadFromXHTMLString(xhtml);
  TRef<TLibxmlXpath> xpath = MakeRef<TLibxmlXpath>(page);
  xpath->RegisterNS("html", kXHTMLNamespace);
  TRef<ILibxmlNodeList> images = xpath->EvalNodes("//html:img");
  TRef<IClinicalDocumentFileList> attachments = package.GetAttachmentList();
  // A null node list counts as no images: the loop does not run and the page is only serialised
  // again.
  for (int index = 0; images && index < images->GetCount(); ++index) {
    TRef<ILibxmlNode> image = images->GetItems(index);
    const std::string source = image->GetAttributeByName("src");
    for (int file = 0; file < attachments->GetCount(); ++file) {
      TRef<IClinicalDocumentFile> attachment = attachments->GetItems(file);
      // LoadCDAPackage strips folders from attachment names, so a src of "logo.png" finds the
      // entry "A/LOGO.PNG", while a src that itself names a folder finds nothing.
      if (!SameText(attachment->GetFileName(), source)) continue;
      TMemoryStream& content = attachment->GetFileContent();
      // The media type comes from the attachment's name: for LOGO.PNG the src becomes
      // "data:image/png;base64," followed by the encoded content. The first attachment of that
      // name wins.
      image->SetAttributeByName("src", "data:" + attachment->GetMediaType() + ";base64," +
                                           Base64Encode(content.Memory(), content.Size()));
      break;
    }
  }
  return page->SaveAsString();
}

}  // namespace

// The path is worked out on each call because the base directory may have changed since the last
// one. If it has, the old folder's registration for XML reading is withdrawn before the new one is
// entered; an unchanged folder skips this. The lock keeps two threads from switching folders at
// once.
std::string CDAStyleSheetFolder() {
  static std::mutex folderLock;
  static std::string trustedFolder;
  const std::string folder = JoinFolder(Framework()->Base_Directory(), kCDAStyleSheetFolder);
  std::lock_guard<std::mutex> guard(folderLock);
  if (folder != trustedFolder) {
    // With an error_code the call does not throw: a folder that cannot be made shows up later as a
    // missing style sheet, and the built-in one is used.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!trustedFolder.empty()) RemoveTrustedXMLFolder(trustedFolder);
    AddTrustedXMLFolder(folder);
    trustedFolder = folder;
  }
  return folder;
}

bool IsCDAFileExtension(std::string_view text) {
  for (std::string_view type : kCDAHandedBackTypes)
    if (text == type) return true;
  return false;
}

std::string ProcessCDARootXML(const std::string& entryName, TMemoryStream& package,
                              TScanReportCDAStyleSheet styleSheet) {
  TMemoryStream entry;
  // False for a missing entry and for an empty one alike, since `entry` starts empty and only its
  // final size is judged.
  if (!ExtractZipEntry(package, entryName, entry)) {
    const std::string message = Format(kNoMessageContent, {entryName});
    if (TRef<IebLog> log = FrameworkLog())
      log->SendString(llError, "HL7CDAToHTML.ProcessCDARootXML", message);
    throw EQDException(message);
  }
  return RenderCDADocument(
      ParseCDADocument(std::string_view(entry.Memory(), static_cast<std::size_t>(entry.Size()))),
      StyleSheetFileOf(styleSheet));
}

std::string CDAPackageMDMToHTML(const TRef<IMESSAGE_MDM>& message, TCDAPackageFiles& attachments,
                                TScanReportCDAStyleSheet styleSheet,
                                const TCDASignerCheck& signerCheck) {
  if (!message) throw EAssertionFailed("CDAPackageMDMToHTML needs a message");
  // A message whose OBX is null is not stopped here; it ends in the "Expected ED content not
  // found" error of the next function.
  return CDAPackageOBXToHTML(message->OBX(), attachments, styleSheet, signerCheck);
}

// Works on the bytes twice: the package object is loaded for the signature check, while the entry
// list, with its full names, drives the rendering and the collecting of files. Files are gathered
// in `found` and moved to the caller only at the end, so an exception on the way leaves
// `attachments` as it was.
std::string CDAPackageOBXToHTML(const TRef<IOBX>& obx, TCDAPackageFiles& attachments,
                                TScanReportCDAStyleSheet styleSheet,
                                const TCDASignerCheck& signerCheck) {
  if (!obx || !SameText(obx->GetValue_Type(), "ED"))
    ExceptionFactory().RaiseException(nullptr, ExceptionClass<EHL7ParserException>(),
                                      kExpectedEDContent);
  // Only the first repetition of the observation value is used. If it is null or of another type,
  // the next test refuses it before anything is read from it.
  TRef<IHL7ED> value = Supports<IHL7ED>(obx->GetObservation_Value(0));
  if (!value || !SameText(value->GetMainTypeData(), "application") ||
      !SameText(value->GetDataSubType(), "zip") || !SameText(value->GetEncoding(), "base64"))
    ExceptionFactory().RaiseException(nullptr, ExceptionClass<EHL7ParserException>(),
                                      kExpectedEDZipContent);
  TBytesStream zip(Base64DecodeBytes(value->GetData()));
  TRef<TCDAPackage> package = MakeRef<TCDAPackage>();
  package->LoadCDAPackage(zip);
  // Each zip function rewinds the stream before reading, so `zip` can be read here after
  // LoadCDAPackage and again by ProcessCDARootXML.
  const std::vector<TCDAZipEntry> entries = ReadZipEntries(zip);
  if (!entries.empty()) {
    TStringList names;
    for (const TCDAZipEntry& entry : entries) names.Add(entry.Name);
    LogCDADebug("The file list %s", names.CommaText());
  }

  std::string result;
  bool rendered = false;
  TCDAPackageFiles found;
  for (const TCDAZipEntry& entry : entries) {
    const std::string& entryName = entry.Name;
    const std::string fileName = CDAPackageFileName(entryName);
    if (SameText(fileName, kCDARootFileName)) {
      result = ProcessCDARootXML(entryName, zip, styleSheet);
      rendered = true;
      continue;
    }
    // A folder entry such as "A/B/" ends in its separator, which leaves an empty file name.
    if (fileName.empty()) continue;
    const std::size_t dot = entryName.find('.');
    if (dot == std::string::npos || !IsCDAFileExtension(LowerCase(entryName.substr(dot + 1))))
      continue;
    if (entry.Bytes.empty()) continue;
    auto content = std::make_unique<TMemoryStream>();
    content->WriteBuffer(entry.Bytes.data(), static_cast<std::int64_t>(entry.Bytes.size()));
    // Writing left the position at the end; the receiver expects to read from the start.
    content->SetPosition(0);
    found.push_back({fileName, std::move(content)});
  }
  // The flag is tested rather than an empty `result`, which could also come from a root document
  // that rendered to nothing.
  if (!rendered) throw ECDAPackageError(kCDARootNotFound);
  result = WithSignatureLine(result, VerifyPackageSignature(*package, signerCheck).Line());
  for (TCDAPackageFile& file : found) attachments.push_back(std::move(file));
  return result;
}

// The value must not be null: it is used at once, whereas the OBX path turns a missing value into
// an exception.
std::string OBXCDAToHTML(const TRef<IHL7ED>& value, bool contentOnly,
                         const TCDASignerCheck& signerCheck) {
  return CDABytesToHTML(value->LoadDataTBytes(), contentOnly, signerCheck);
}

std::string CDABytesToHTML(const std::vector<std::uint8_t>& bytes, bool contentOnly,
                           const TCDASignerCheck& signerCheck) {
  if (bytes.size() < 4) return kUnableToConvertCDA;
  if (!IsZipLocalFileSignature(bytes)) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // A bare document has no signature file, so no signature line is added and `signerCheck` is
    // not called.
    return FinishCDAHTML(RenderCDADocument(ParseCDADocument(text), kAgencyCDAStyleSheetFile),
                         contentOnly);
  }
  TRef<TCDAPackage> package = MakeRef<TCDAPackage>();
  package->LoadCDAPackage(bytes);
  // A package has a root document object from construction on, empty until a root is loaded, so
  // size zero covers both a missing and an empty CDA_ROOT.XML.
  TMemoryStream& root = package->GetRootDocument()->GetFileContent();
  if (root.Size() == 0) throw ECDAPackageError(kCDARootNotFound);
  const std::string rendered = RenderCDADocument(
      ParseCDADocument(std::string_view(root.Memory(), static_cast<std::size_t>(root.Size()))),
      kAgencyCDAStyleSheetFile);
  const std::string page = FinishCDAHTML(InlinePackageImages(rendered, *package), contentOnly);
  // The signature line goes in last because, with `contentOnly`, the post-transform keeps just the
  // "CONTENT" divisions and would drop a paragraph standing beside them.
  return WithSignatureLine(page, VerifyPackageSignature(*package, signerCheck).Line());
}

std::string FinishCDAHTML(const std::string& xhtml, bool contentOnly) {
  // Starting from the input makes it the answer both when the transform returns false and when it
  // throws.
  std::string result = xhtml;
  try {
    TRef<TLibXMLDoc> page = MakeRef<TLibXMLDoc>();
    page->LoadFromXHTMLString(xhtml);
    TStringList params;
    // The style sheet compares string($fullHTML) with '0', so content-only must arrive as "0"; any
    // other value copies the whole page.
    params.Add(std::string("fullHTML=") + (contentOnly ? "0" : "1"));
    std::string finished;
    if (TransformWithStylesheet(page, kCDAPostTransform, finished, &params)) result = finished;
  } catch (const Exception&) {
    // A page the post-transform cannot take is shown as it came.
  }
  LogCDADebug("FinishCDAHTML", result);
  return result;
}

}  // namespace halyard
