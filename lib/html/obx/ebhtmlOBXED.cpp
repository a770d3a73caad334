// Encapsulated-data rows of the result table.
#include "html/obx/ebhtmlOBXED.h"

#include "XML/XMLLite.h"
#include "config/ConfigObjects.h"
#include "config/HTMLConfig.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "html/UUserMessages.h"
#include "html/cda/HL7CDAToHTML.h"
#include "html/seams/PDFDocumentStoreIntf.h"
#include "html/seams/RTFMeasurementIntf.h"
#include "html/seams/XFDFManagerIntf.h"
#include "html/xhtml/UHTMLImageInjector.h"
#include "html/xhtml/UHTMLText.h"
#include "html/xhtml/UXHTMLDocumentImplementation.h"
#include "platform/Paths.h"
#include "util/ebBase64.h"
#include "util/ebGUIDText.h"
#include "util/ebString.h"

namespace halyard {

namespace {

// The save links build their href as this prefix, the row's key, a bar and a suggested file name,
// for example "action=SAVE_STREAM-<key>|PAT01_3.pdf". The key is FSRCValue, so a method that
// replaces that key must do so before it writes the link.
constexpr const char* kEDSaveStreamAction = "action=SAVE_STREAM-";
constexpr const char* kEDSpaces = "&nbsp; &nbsp;";
constexpr const char* kEDThreeSpaces = "&nbsp;&nbsp;&nbsp;";
// Compared exactly, case included, with the namespace of the value's source application in
// TextRows.
constexpr const char* kEDPKISourceApplication = "AUSHICPKI";
constexpr const char* kEDNotImplemented = "Not implemented.";
// Upper limit in pixels for an image on an interactive page, and also the width used when the
// image's own size could not be read; see ImageWidthText.
constexpr std::int32_t kEDMaxImageWidth = 850;
// The "htmlfull" panel leaves room for the viewer's own bar.
constexpr std::int32_t kEDHTMLFullPanelMargin = 28;

// Adds a row with one cell across the whole table and sets no row class on it. The display panels
// use it, while text rows set their class themselves.
TXMLNode* EDPlainCell(TXMLNode* parentNode, const TRef<IHTMLDisplayParams>& params) {
  TXMLNode* cell = parentNode->NodeNew("tr")->NodeNew("td");
  cell->AttributeAdd("colspan", params->GetColSpan());
  return cell;
}

// The 24-pixel icon of the save and open links.
void EDLinkIcon(TXMLNode* link, const char* icon = "Save_As.gif") {
  TXMLNode* image = link->NodeNew("img");
  image->AttributeAdd("height", 24);
  image->AttributeAdd("width", 24);
  image->AttributeAdd("border", 0);
  image->AttributeAdd("src", icon);
}


TXMLNode* EDActionLink(TXMLNode* parent, const std::string& href, const std::string& text) {
  TXMLNode* link = parent->NodeNew("a");
  link->AttributeAdd("class", "Action");
  link->AttributeAdd("href", href);
  link->AddTextNode(text);
  return link;
}


bool EDIsImageType(THL7ED_Type type) {
  return type == THL7ED_Type::edImage || type == THL7ED_Type::edNonScannedImage ||
         type == THL7ED_Type::edScannedDocument || type == THL7ED_Type::edScannedImage;
}

// Subtypes this program has no decoder for: they are offered as binary data to save.
bool EDHasNoImageDecoder(const std::string& subType) {
  return SameText(subType, "DICOM") || SameText(subType, "EMF") || SameText(subType, "WMF");
}

// Searching backwards from position 0 can match just at the very start, so the rest of a long text
// is not scanned. Leading white space or a line break before the header makes this false.
bool EDStartsAsHL7(const std::string& text) {
  return text.rfind("MSH", 0) == 0 || text.rfind("FHS", 0) == 0;
}

// Copies byte for byte with no character set conversion; zero bytes stay in the string.
std::string EDText(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// ---- Image headers ------------------------------------------------------------------------------

std::uint32_t EDBigEndian(const std::vector<std::uint8_t>& bytes, std::size_t at, int count) {
  // The first byte ends up highest: 01 2C gives 1 * 256 + 44 = 300. There is no bounds check here,
  // so the caller must make sure that at + count lies within the data, and count must not exceed 4
  // or the upper bytes are shifted out.
  std::uint32_t value = 0;
  for (int index = 0; index < count; ++index) value = value << 8 | bytes[at + index];
  return value;
}

std::uint32_t EDLittleEndian(const std::vector<std::uint8_t>& bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  // Runs from the last byte down to the first, so that the last one ends up highest: 2C 01 gives
  // 300. The same bounds duty falls on the caller as for EDBigEndian.
  for (int index = count; index > 0; --index) value = value << 8 | bytes[at + index - 1];
  return value;
}

// Walks the JPEG segments until it meets a frame header, which holds the picture's size. It gives
// false when the data ends first or a segment does not start with 0xFF. The caller has already
// checked the two opening bytes, hence the start at offset 2.
bool EDJPEGSize(const std::vector<std::uint8_t>& bytes, std::uint32_t& width,
                std::uint32_t& height) {
  std::size_t at = 2;
  while (at + 4 <= bytes.size()) {
    if (bytes[at] != 0xFF) return false;
    const std::uint8_t marker = bytes[at + 1];
    // A marker may be preceded by extra 0xFF fill bytes. Moving on by one byte keeps the last 0xFF
    // as the start of the real marker.
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    // These markers stand alone with no length field. Reading a length after them would take the
    // next marker's bytes for a size and lose the segment chain.
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      at += 2;
      continue;
    }
    const std::uint32_t length = EDBigEndian(bytes, at + 2, 2);
    // The frame headers lie in the range C0 to CF, but C4, C8 and CC in that range are not frame
    // headers, and reading a size from them would give nonsense.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                       marker != 0xCC;
    if (frame) {
      // The loop condition guarantees just 4 bytes from here, while the width ends at offset 9:
      // marker 2, length 2, precision 1, height 2, width 2. Height comes before width.
      if (at + 9 > bytes.size()) return false;
      height = EDBigEndian(bytes, at + 5, 2);
      width = EDBigEndian(bytes, at + 7, 2);
      return true;
    }
    // The length counts its own two bytes, so less than 2 is damaged data. A segment at offset 2
    // with length 16 puts the next one at 2 + 2 + 16 = 20.
    if (length < 2) return false;
    at += 2 + length;
  }
  return false;
}

// Finds the first image directory and picks width and height out of its entries. The caller must
// have checked the signature and the 8 header bytes, and must pass both sizes in as 0, because a
// tag that is not found leaves its size untouched and the final test relies on that.
bool EDTIFFSize(const std::vector<std::uint8_t>& bytes, std::uint32_t& width,
                std::uint32_t& height) {
  // The first byte decides the byte order for all later reads, through the lambda below.
  const bool little = bytes[0] == 'I';
  auto read = [&](std::size_t at, int count) {
    return little ? EDLittleEndian(bytes, at, count) : EDBigEndian(bytes, at, count);
  };
  const std::uint32_t directory = read(4, 4);
  // The offset comes from the data. Comparing it with the size first keeps the unsigned
  // subtraction from wrapping, and the second test leaves room for the 2-byte entry count.
  if (directory > bytes.size() || bytes.size() - directory < 2) return false;
  const std::uint32_t entries = read(directory, 2);
  for (std::uint32_t entry = 0; entry < entries; ++entry) {
    // Entries are 12 bytes each and follow the 2-byte count: with the directory at 8, entry 0
    // starts at 10 and entry 1 at 22.
    const std::size_t at = directory + 2 + std::size_t{12} * entry;
    if (at + 12 > bytes.size()) return false;
    const std::uint32_t tag = read(at, 2);
    const std::uint32_t fieldType = read(at + 2, 2);
    if (tag != 256 && tag != 257) continue;
    // A type 3 value takes just the first 2 bytes of the 4-byte value field. In a big-endian file
    // the width 640 is stored as 02 80 00 00, and reading all 4 bytes would give 41943040.
    const std::uint32_t value = fieldType == 3 ? read(at + 8, 2) : read(at + 8, 4);
    (tag == 256 ? width : height) = value;
  }
  return width > 0 && height > 0;
}

}  // namespace

// Builds the row for data that is offered rather than shown: a name cell, a caption cell and a
// link cell, which is returned so that the caller can add its own link. The caption is set as
// markup, so it must already be escaped; an empty one leaves the cell blank.
TXMLNode* AddBinaryDataRow(TebOBXHtmlLine& line, TXMLNode* parentNode,
                           const TRef<IHTMLDisplayParams>& params, const std::string& caption) {
  TXMLNode* row = line.AddRow(parentNode, params);
  const std::string name = line.OBX()->GetObservation_Identifier()->GetText();
  TXMLNode* nameCell = row->NodeNew("td");
  if (name.empty()) {
    nameCell->SetValueDirect("No Filename");
  } else {
    nameCell->AttributeAdd("align", "left");
    // With a document adapter the bare name is written; otherwise it gets a blue "Filename: "
    // label.
    if (params->GetDocumentAdapter()) {
      nameCell->SetValueDirect(OBXRowText(name));
    } else {
      TXMLNode* font = nameCell->NodeNew("font");
      font->AttributeAdd("color", "blue");
      font->SetValueDirect(OBXRowText("Filename: " + name));
    }
  }
  TXMLNode* captionCell = row->NodeNew("td");
  captionCell->AttributeAdd("colspan", 2);
  captionCell->AttributeAdd("align", "left");
  captionCell->SetValueDirect(caption);
  TXMLNode* linkCell = row->NodeNew("td");
  linkCell->AttributeAdd("align", "right");
  // The name cell takes one column and the caption two, so the rest is the column span less 3:
  // with 8 columns this cell covers 5. The table must therefore have more than 3 columns.
  linkCell->AttributeAdd("colspan", params->GetColSpan() - 3);
  linkCell->AddTextNode(kEDSpaces);
  return linkCell;
}

// Recognises the format from the leading bytes, not from the subtype the sender gave, and reads
// the size from the header without decoding the picture. Both results are 0 whenever it returns
// false, so a caller never sees half a size.
bool EncapsulatedImageSize(const std::vector<std::uint8_t>& bytes, std::int32_t& width,
                           std::int32_t& height) {
  width = 0;
  height = 0;
  std::uint32_t readWidth = 0;
  std::uint32_t readHeight = 0;
  const std::size_t size = bytes.size();
  bool known = false;
  // Each branch first asks for as many bytes as its last size field needs: here 20 + 4 = 24, for
  // GIF 8 + 2 = 10, for BMP 22 + 4 = 26. The reading helpers do not check this themselves.
  if (size >= 24 && EDBigEndian(bytes, 0, 4) == 0x89504E47 && EDBigEndian(bytes, 12, 4) ==
                                                                  0x49484452) {
    readWidth = EDBigEndian(bytes, 16, 4);
    readHeight = EDBigEndian(bytes, 20, 4);
    known = true;
  } else if (size >= 10 && bytes[0] == 'G' && bytes[1] == 'I' && bytes[2] == 'F') {
    readWidth = EDLittleEndian(bytes, 6, 2);
    readHeight = EDLittleEndian(bytes, 8, 2);
    known = true;
  } else if (size >= 26 && bytes[0] == 'B' && bytes[1] == 'M') {
    readWidth = EDLittleEndian(bytes, 18, 4);
    const auto signedHeight = static_cast<std::int32_t>(EDLittleEndian(bytes, 22, 4));
    // A BMP stored from the top row down has a negative height: FFFFFE20 is -480 and becomes 480.
    // Negating as unsigned stays defined even for the lowest 32-bit value, which gives 2^31 and is
    // then refused by the limit below. A negative width reads as a huge number and is refused the
    // same way.
    readHeight = signedHeight < 0 ? 0u - static_cast<std::uint32_t>(signedHeight)
                                  : static_cast<std::uint32_t>(signedHeight);
    known = true;
  } else if (size >= 4 && bytes[0] == 0xFF && bytes[1] == 0xD8) {
    known = EDJPEGSize(bytes, readWidth, readHeight);
  } else if (size >= 8 && ((bytes[0] == 'I' && bytes[1] == 'I' && bytes[2] == 42 &&
                            bytes[3] == 0) ||
                           (bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 &&
                            bytes[3] == 42))) {
    known = EDTIFFSize(bytes, readWidth, readHeight);
  }
  // Keeps both sides within the signed 32-bit results, so the casts at the end cannot turn a large
  // header value into a negative size.
  constexpr std::uint32_t kLargestSide = 1u << 30;
  if (!known || readWidth == 0 || readHeight == 0 || readWidth > kLargestSide ||
      readHeight > kLargestSide) {
    return false;
  }
  width = static_cast<std::int32_t>(readWidth);
  height = static_cast<std::int32_t>(readHeight);
  return true;
}

// ---- TebhtmlOBXED -------------------------------------------------------------------------------

// What one rendering reads once: the value, its kinds, the flags as this row sees them and the
// decoded bytes.
struct TebhtmlOBXED::TRowContext {
  TXMLNode* Parent = nullptr;
  TRef<IHTMLDisplayParams> Params;
  TRef<IDisplaySegmentType> DisplaySegmentType;
  TRef<IHTMLConfig> Config;
  TRef<IHL7ED> Value;
  THL7ED_Type Type = THL7ED_Type::edNone;
  THL7ED_SubType SubType = THL7ED_SubType::stNone;
  std::string SubTypeText;
  // These three flags are copies with the AUSPDI case already applied: for such a display segment
  // they are all false, whatever Params says. Reading the same flag from Params can give a
  // different answer.
  bool ShowExtraLinks = false;
  bool ForWeb = false;
  bool ForPrinter = false;
  // While this is false, Bytes holds nothing usable, and RenderHTML sends the row to BinaryDataRow
  // alone.
  bool Decoded = false;
  std::vector<std::uint8_t> Bytes;

  std::string SourceNamespace() {
    // The source application may be absent, in which case the namespace is empty and matches no
    // known sender.
    TRef<IHL7HD> source = Value->GetSourceApplication();
    return source ? source->GetNameSpaceID() : std::string();
  }
  // Web output does not switch these links off. The save rows for images and HL7 messages test
  // ForWeb as well, so they are stricter than this.
  bool LinksShown() const { return ShowExtraLinks && !ForPrinter; }
  void AdapterData() {
    TRef<IHTMLDocumentAdapter> adapter = Params->GetDocumentAdapter();
    // Both are needed: an ordinary result row has no display segment to attach the data to, and a
    // page without an adapter has nobody to receive it. In either case nothing happens.
    if (adapter && DisplaySegmentType) {
      adapter->AddDisplaySegmentData(DisplaySegmentType, THL7ED_SubType::stHTML, Bytes);
    }
  }
  void AdapterNotImplemented() {
    TRef<IHTMLDocumentAdapter> adapter = Params->GetDocumentAdapter();
    if (adapter && DisplaySegmentType) {
      adapter->AddDisplaySegment(DisplaySegmentType, 1, kEDNotImplemented);
    }
  }
};

TebhtmlOBXED::~TebhtmlOBXED() = default;

// The match ignores case, so "ed" is accepted too.
bool TebhtmlOBXED::CanRender(const std::string& key) { return SameText(key, "ED"); }

// Reads the value once into a context and hands it to the one method that fits its kind. The index
// parameter has no name here and stays as the caller passed it.
void TebhtmlOBXED::RenderHTML(TXMLNode* parentNode,
                              const TRef<IHTMLDisplayParams>& displayParams, std::int32_t&,
                              const TRef<IDisplaySegmentType>& displaySegmentType) {
  TRowContext context;
  context.Value = Supports<IHL7ED>(OBX()->GetObservation_Value(0));
  // Raised before anything is added to the table, so a value of another type leaves no partial row
  // behind.
  if (!context.Value) throw EInvalidCast("Interface not supported");
  context.Parent = parentNode;
  context.Params = displayParams;
  context.DisplaySegmentType = displaySegmentType;
  context.Config = FrameworkConfig()->HTMLConfig();
  context.Value->DataTypesPresent(context.Type, context.SubType);
  context.SubTypeText = context.Value->GetDataSubType();
  const bool aus = displayParams->GetForAUSPDIDisplaySegment();
  context.ShowExtraLinks = displayParams->GetShowExtraLinks() && !aus;
  context.ForWeb = displayParams->GetForWeb() && !aus;
  context.ForPrinter = displayParams->GetForPrinter() && !aus;
  // The key by which links, panels and GetImage refer to this row's data. It must be set before a
  // row method runs; XFDFRows and PDFPanel later replace it with the key their own store gives
  // them.
  FSRCValue = context.Value->GetTheHashCode();
  // Damaged Base64 or hexadecimal data is shown as such instead of failing the page.
  try {
    context.Bytes = context.Value->LoadDataTBytes();
    context.Decoded = true;
  } catch (const Exception&) {
    context.Decoded = false;
  }
  if (!context.Decoded) {
    BinaryDataRow(context);
    return;
  }
  const THL7ED_SubType subType = context.SubType;
  // The order of these tests matters. RTF, XFDF, PostScript and PDF go by subtype even when the
  // main type is text, while a text type wins over the CDA subtype. XFDF with no manager present
  // falls through to the later tests and may end as text, image or binary data.
  if (subType == THL7ED_SubType::stRTF) {
    RTFPanel(context);
  } else if (subType == THL7ED_SubType::stXFDF && XFDFManager()) {
    XFDFRows(context);
  } else if (subType == THL7ED_SubType::stPostScript || subType == THL7ED_SubType::stPDF) {
    PDFPanel(context);
  } else if (context.Type == THL7ED_Type::edFreeText ||
             context.Type == THL7ED_Type::edMachineReadableText) {
    TextRows(context);
  } else if (subType == THL7ED_SubType::stCDA) {
    CDARow(context);
  } else if (EDIsImageType(context.Type) && !EDHasNoImageDecoder(context.SubTypeText)) {
    ImageRows(context);
  } else {
    BinaryDataRow(context);
  }
}

std::string TebhtmlOBXED::SaveFileName(TRowContext& context, const std::string& extension) {
  // A suggested name only: the patient's file name and the set ID, never a path.
  return MakeSafeFileName(context.Params->GetPatient_Filename() + "_" + OBX()->GetSet_ID() +
                          extension);
}

void TebhtmlOBXED::RTFPanel(TRowContext& context) {
  // A document that cannot be laid out is offered to save, never shown at a guessed height.
  TRef<IRTFMeasurement> measurement = RTFMeasurement();
  if (!measurement) {
    BinaryDataRow(context);
    return;
  }
  std::int32_t height = 0;
  // Measured before any row is added, so a failure can still fall back to the binary row without
  // leaving an empty panel above it.
  try {
    TBytesStream rtf(context.Bytes);
    height = measurement->GetRTFHeightMeasurement(rtf);
  } catch (const Exception&) {
    BinaryDataRow(context);
    return;
  }
  TXMLNode* panel = EDPlainCell(context.Parent, context.Params)->NodeNew("panel");
  panel->AttributeAdd("name", "wptools");
  panel->AttributeAdd("src", FSRCValue);
  panel->AttributeAdd("align", "left");
  panel->AttributeAdd("alt", "This is a RTF display Panel");
  panel->AttributeAdd("height", height);
  panel->AttributeAdd("width", 700);
  panel->AttributeAdd("border", 0);
  panel->AttributeAdd("hspace", 0);

  TXMLNode* row = AddRow(context.Parent, context.Params);
  TXMLNode* cell = row->NodeNew("td");
  cell->AttributeAdd("colspan", 2);
  cell->AttributeAdd("align", "center");
  cell->AddTextNode(kEDSpaces);
  if (context.Params->GetShowSaveAsLink()) {
    AddSaveAsLink(cell, kEDSaveStreamAction + FSRCValue + "|" + SaveFileName(context, ".rtf"),
               "action", "Save_as.gif");
  }
  // The save link above depends on its own display flag alone, so it can appear in print output
  // too. The second cell, which fills the remaining columns, is for the external editor and needs
  // the extra links.
  if (!context.LinksShown()) return;
  TXMLNode* extra = row->NodeNew("td");
  extra->AttributeAdd("align", "center");
  extra->AttributeAdd("colspan", context.Params->GetColSpan() - 2);
  extra->AddTextNode(kEDSpaces);
  if (context.Config->GetAllowOpenWithExternalRTFEditor()) {
    TXMLNode* link = extra->NodeNew("a");
    link->AttributeAdd("href", "action=OPEN_WITH_WP-" + FSRCValue + "|" +
                                   SaveFileName(context, ".rtf"));
    link->AttributeAdd("class", "Action");
    link->AddTextNode("Open&nbsp;with&nbsp;external&nbsp;Word&nbsp;Processor");
    EDLinkIcon(link);
  }
}

// RenderHTML comes here only when a manager exists, so it is used without a further check.
void TebhtmlOBXED::XFDFRows(TRowContext& context) {
  TRef<IXFDFManager> manager = XFDFManager();
  {
    TBytesStream xfdf(context.Bytes);
    manager->LoadXFDF(FSRCValue, xfdf);
  }
  // From here on the manager's key replaces the hash code. The open and save actions below refer
  // to the document the manager has just loaded, so this has to come after the load and before the
  // links.
  FSRCValue = manager->XFDFKey();
  const bool oni = context.Config->GetONIXFDF();
  TXMLNode* row = context.Parent->NodeNew("tr");
  AddClass(RowClass(context.Params), row);
  TXMLNode* cell = row->NodeNew("td");
  cell->AttributeAdd("colspan", context.Params->GetColSpan());
  cell->NodeNew("b")->AddTextNode(oni ? "ONI File" : "XFDF File");
  cell->AddTextNode(kEDThreeSpaces);
  cell->AddTextNode(oni ? "Profile: " : "Associated PDF: ");
  cell->NodeNew("i")->AddTextNode(OBXRowText(manager->PDFFileName()));
  // Called before the early return, so the adapter gets its entry even when the links are not
  // shown.
  context.AdapterNotImplemented();
  if (!context.LinksShown()) return;
  cell->AddTextNode("&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;");
  EDActionLink(cell, "action=OPEN_XFDF-" + FSRCValue, "Open");
  cell->AddTextNode(kEDThreeSpaces);
  EDLinkIcon(EDActionLink(cell,
                          "action=SAVE_XFDF-" + FSRCValue + "|" +
                              MakeSafeFileName(ChangeFileExt(manager->PDFFileName(), ".xfdf")),
                          "Save Data as XFDF"));
  cell->AddTextNode(kEDThreeSpaces);
  EDLinkIcon(EDActionLink(cell,
                          "action=SAVE_MERGE_PDF-" + FSRCValue + "|" +
                              MakeSafeFileName(manager->MergedPDFFileName()),
                          "Save Data As PDF"));
  if (!context.Config->GetShowXFDF()) return;
  TXMLNode* panel = EDPlainCell(context.Parent, context.Params)->NodeNew("panel");
  panel->AttributeAdd("name", "xfdfview");
  // The source is a pair, file name and location, split by a bar. Without an associated PDF the
  // second half is the marker "_MISSING_", so the pair keeps its form.
  panel->AttributeAdd("src", manager->PDFFileName() + "|" +
                                 (manager->HasAssociatedPDF() ? manager->PDFLocation()
                                                              : std::string("_MISSING_")));
  panel->AttributeAdd("align", "left");
  panel->AttributeAdd("alt", "This is a XFDF display Panel");
  panel->AttributeAdd("height", std::to_string(UserMessages()->GetViewerHeight()) + "px");
  panel->AttributeAdd("Width", "100%");
  panel->AttributeAdd("border", 0);
  panel->AttributeAdd("hspace", 0);
}

void TebhtmlOBXED::PDFPanel(TRowContext& context) {
  {
    TBytesStream pdf(context.Bytes);
    // The store returns the key under which it holds the document. Both the save link and the
    // panel use that key, so the document has to be added before either is built.
    FSRCValue = PDFDocumentStore()->AddDocumentStream(FSRCValue + ".pdf", pdf);
  }
  if (context.LinksShown()) {
    TXMLNode* cell = AddRow(context.Parent, context.Params)->NodeNew("td");
    cell->AttributeAdd("colspan", context.Params->GetColSpan());
    cell->AttributeAdd("align", "left");
    cell->NodeNew("b")->AddTextNode("PDF Document");
    cell->AddTextNode(kEDThreeSpaces);
    AddSaveAsLink(cell, kEDSaveStreamAction + FSRCValue + "|" + SaveFileName(context, ".pdf"),
               "Action", "Save_As.gif");
  }
  TXMLNode* panel = EDPlainCell(context.Parent, context.Params)->NodeNew("panel");
  panel->AttributeAdd("name", "pdfview");
  panel->AttributeAdd("src", FSRCValue);
  panel->AttributeAdd("align", "left");
  panel->AttributeAdd("alt", "This is a PDF display Panel");
  panel->AttributeAdd("height", UserMessages()->GetViewerHeight());
  panel->AttributeAdd("width", "100%");
  panel->AttributeAdd("border", 0);
  panel->AttributeAdd("hspace", 0);
}

// The markup goes into the cell as it is. Callers must pass text that has been through OBXRowText
// or ReceivedHTMLCellMarkup, never raw text from a message.
void TebhtmlOBXED::FreeTextRow(TRowContext& context, const std::string& markup) {
  TXMLNode* row = context.Parent->NodeNew("tr");
  AddClass(RowClass(context.Params), row);
  TXMLNode* cell = row->NodeNew("td");
  cell->AttributeAdd("colspan", context.Params->GetColSpan());
  cell->AttributeAdd("class", "freeText");
  cell->SetValueDirect(markup);
}

void TebhtmlOBXED::TextRows(TRowContext& context) {
  const std::string text = EDText(context.Bytes);
  // Tested before the subtype, so text from this source is shown beside the logo whatever subtype
  // it carries, HTML included.
  if (context.SourceNamespace() == kEDPKISourceApplication) {
    TXMLNode* row = context.Parent->NodeNew("tr");
    AddClass(RowClass(context.Params), row);
    const std::string style = AbnormalStyle();
    if (!style.empty()) row->AttributeAdd("style", style);
    TXMLNode* cell = row->NodeNew("td");
    cell->AttributeAdd("align", "center");
    TXMLNode* logo = cell->NodeNew("img");
    logo->AttributeAdd("src", context.ForWeb ? "resources/images/pki_logo.gif" : "pki_logo.gif");
    logo->NodeNew("br");
    logo->AddTextNode(OBXRowText(text));
    context.AdapterData();
    return;
  }
  switch (context.SubType) {
    case THL7ED_SubType::stHTML: {
      // Sender HTML goes through the clean-up first, so nothing live from outside reaches the
      // page.
      FreeTextRow(context, ReceivedHTMLCellMarkup(text));
      context.AdapterData();
      return;
    }
    case THL7ED_SubType::stOctetStream:
      // A generic octet stream is treated as HL7 just when its text starts like a message.
      // Otherwise the break leads to the plain text row at the end of the method.
      if (EDStartsAsHL7(text)) {
        EmbeddedMessages(context, text);
        return;
      }
      break;
    case THL7ED_SubType::stHL7:
      if (EDStartsAsHL7(text)) {
        // This row offers the message for saving and does not show its content, so it has no place
        // in print or web output. Nothing at all is added in those cases.
        if (!context.ShowExtraLinks || context.ForPrinter || context.ForWeb) return;
        TXMLNode* cell = AddRow(context.Parent, context.Params)->NodeNew("td");
        cell->AttributeAdd("colspan", context.Params->GetColSpan());
        cell->AttributeAdd("align", "left");
        TRef<IHL7CE> identifier = OBX()->GetObservation_Identifier();
        // The observation's own name is preferred and is escaped, as it comes from the message;
        // the fixed label stands in when that name is empty.
        cell->AddTextNode(!identifier->GetText().empty()
                              ? OBXRowText(CEToDisplayText(identifier, false, false))
                              : std::string("HL7 Message"));
        cell->AddTextNode(kEDThreeSpaces);
        if (!context.Params->GetShowSaveAsLink()) return;
        TXMLNode* saveCell = AddRow(context.Parent, context.Params)->NodeNew("td");
        saveCell->AttributeAdd("align", "left");
        saveCell->AttributeAdd("colspan", context.Params->GetColSpan());
        saveCell->AddTextNode(kEDSpaces);
        AddSaveAsLink(saveCell,
                   kEDSaveStreamAction + FSRCValue + "|" + SaveFileName(context, ".hl7"),
                   "Action", "Save_As.gif");
        return;
      }
      break;
    default:
      break;
  }
  // Reached by plain text, by subtypes with no case above, and by data marked as HL7 or octet
  // stream that does not start like a message.
  FreeTextRow(context, OBXRowText(text));
  context.AdapterData();
}

namespace {

// The document OBX of a document message: its first encapsulated value.
TRef<IOBX> EDDocumentOBX(THL7MsgTranslator& decoder) {
  // Takes the first OBX whose value type is ED, in segment order, and skips those that cannot be
  // retrieved. The result is null when there is none.
  for (std::int32_t index = 0; index < decoder.GetCount(); ++index) {
    if (decoder.GetSegmentName(index) != "OBX") continue;
    TRef<IOBX> obx;
    if (decoder.RetrieveSegment<IOBX>(index, obx) && obx && SameText(obx->GetValue_Type(), "ED")) {
      return obx;
    }
  }
  return nullptr;
}

// The CDA package of a document message as one self-contained page.
std::string EDDocumentMessageHTML(THL7MsgTranslator& decoder) {
  TCDAPackageFiles attachments;
  const std::string html =
      CDAPackageOBXToHTML(EDDocumentOBX(decoder), attachments, TScanReportCDAStyleSheet::ssNehta);
  // The list holds plain pointers to streams that the attachments still own. The attachments must
  // therefore live until InjectImages has finished, which their place in this function ensures.
  TStringList images;
  for (TCDAPackageFile& file : attachments) {
    images.AddObject(file.Name, static_cast<TStream*>(file.Content.get()));
  }
  TRef<THTMLImageInjector> injector = MakeRef<THTMLImageInjector>();
  injector->Load(html, images);
  return injector->InjectImages();
}

std::string EDTemporaryFolder(const TRef<IHTMLDisplayParams>& params) {
  // A folder already set in the display parameters wins; otherwise TEMP below the program's base
  // directory is used. The folder is created if needed, so the caller can write to it at once.
  std::string folder = params->GetTemporaryDirectory();
  if (folder.empty()) folder = JoinPath(Framework()->Base_Directory(), "TEMP");
  ForceDirectories(folder);
  return folder;
}

}  // namespace

// Shows each embedded document message as a panel on a page saved to the temporary folder. Text in
// which no message is found adds no rows.
void TebhtmlOBXED::EmbeddedMessages(TRowContext& context, const std::string& text) {
  context.AdapterNotImplemented();
  THL7ComboBase combo;
  combo.LoadFromString(text);
  THL7MsgTranslator& decoder = combo.HL7Decoder();
  // Set before counting, so that the count and the index below refer to single messages.
  decoder.SetIndividualMessages(true);
  const std::int32_t count = decoder.MessageCount();
  for (std::int32_t message = 0; message < count; ++message) {
    decoder.SetMessageIndex(message);
    TRef<IMSH> msh;
    decoder.FirstOfSegmentType<IMSH>(msh);
    TRef<IHL7MSG> messageType = msh ? msh->GetMessage_Type() : nullptr;
    // The first message that is not MDM with event T02, or has no message type, ends the loop: the
    // whole text is shown as plain text, not just that message. Panels already added for earlier
    // messages stay in the table.
    if (!messageType || messageType->GetMessageType() != "MDM" ||
        messageType->GetTriggerEvent() != "T02") {
      FreeTextRow(context, OBXRowText(text));
      return;
    }
    const std::string html = EDDocumentMessageHTML(decoder);
    // The page is saved under a new name of our own, never one from the message.
    const std::string fileName = NewGUIDText();
    SaveStringToFile(JoinPath(EDTemporaryFolder(context.Params), fileName), html);
    TXMLNode* panel = EDPlainCell(context.Parent, context.Params)->NodeNew("panel");
    panel->AttributeAdd("name", "htmlfull");
    panel->AttributeAdd("src", fileName);
    panel->AttributeAdd("width", "100%");
    panel->AttributeAdd("height", UserMessages()->GetViewerHeight() - kEDHTMLFullPanelMargin);
  }
}

void TebhtmlOBXED::CDARow(TRowContext& context) {
  TXMLNode* row = context.Parent->NodeNew("tr");
  AddClass(RowClass(context.Params), row);
  TXMLNode* cell = row->NodeNew("td");
  cell->AttributeAdd("colspan", context.Params->GetColSpan());
  cell->AttributeAdd("class", "cdaHTML");
  // The converted document is a full page, and what precedes its html tag cannot stand inside a
  // table cell.
  cell->SetValueDirect(StripBeforeHTMLTag(OBXCDAToHTML(context.Value, true)));
}

// Gives pixels for interactive or adapter pages and a percentage for printed ones. In pixels, 600
// stays "600", 1200 is cut to "850", and an unknown width of 0 also gives "850". CacheImageSize
// must have run first, or FimWidth is still 0.
std::string TebhtmlOBXED::ImageWidthText(TRowContext& context) {
  const TRef<IHTMLDisplayParams>& params = context.Params;
  // These flags come straight from the display parameters, so the AUSPDI adjustment in the context
  // has no effect on the choice of unit.
  if (params->GetDocumentAdapter() || params->GetOnlineDocumentPrint() ||
      params->GetShowExtraLinks()) {
    return FimWidth == 0 || FimWidth > kEDMaxImageWidth ? std::to_string(kEDMaxImageWidth)
                                                        : std::to_string(FimWidth);
  }
  return std::to_string(context.Config->GetProfessionalPrintImagePercent()) + "%";
}

void TebhtmlOBXED::CacheImageSize(TRowContext& context) {
  // A height other than 0 means that an earlier call has read the size. After a failed read the
  // height is 0 again, so the next call tries once more.
  if (FimHeight != 0) return;
  FCachedStream = std::make_unique<TMemoryStream>();
  FCachedStream->WriteBuffer(context.Bytes.data(), static_cast<std::int64_t>(context.Bytes.size()));
  FCachedStream->SetPosition(0);
  // The copy is kept for GetImage only when the size could be read. Otherwise it is dropped, both
  // sizes go back to 0, and GetImage decodes the value afresh.
  if (!EncapsulatedImageSize(context.Bytes, FimWidth, FimHeight)) {
    FCachedStream.reset();
    FimWidth = 0;
    FimHeight = 0;
  }
}

namespace {

// For main type IM, subtype JPEG, encoding Base64 and namespace LAB this gives "Binary Data (IM :
// JPEG : Base64 : LAB)". The text is not escaped: ImageRows uses it as an attribute value, while
// EDCaption turns it into cell markup.
std::string EDCaptionText(const TRef<IHL7ED>& value, const std::string& sourceNamespace) {
  return "Binary Data (" + value->GetMainTypeData() + " : " + value->GetDataSubType() + " : " +
         value->GetEncoding() + " : " + sourceNamespace + ")";
}

std::string EDCaption(const TRef<IHL7ED>& value, const std::string& sourceNamespace) {
  return OBXRowText(EDCaptionText(value, sourceNamespace));
}

// Text as an attribute value: the characters XML cannot carry left out (the writer escapes the
// rest).
std::string EDAttributeText(std::string text) {
  std::erase_if(text, [](char ch) {
    // Without this cast a byte of 0x80 or above is negative where char is signed, would count as
    // less than 0x20, and accented letters would be removed along with the control characters.
    const auto byte = static_cast<unsigned char>(ch);
    return byte < 0x20 && ch != '\t' && ch != '\n' && ch != '\r';
  });
  return text;
}

std::string EDBase64Data(const TRef<IHL7ED>& value, const std::vector<std::uint8_t>& bytes) {
  // Data that arrived as Base64 is reused as sent, which saves encoding it again. Data in another
  // encoding, such as hexadecimal, is encoded from its decoded bytes.
  if (value->GetEncodingType() == THL7ED_Encoding::enBase64) return value->GetData();
  return Base64EncodeByteArray(bytes);
}

}  // namespace

void TebhtmlOBXED::ImageRows(TRowContext& context) {
  const TRef<IHTMLDisplayParams>& params = context.Params;
  TXMLNode* row = AddRow(context.Parent, params);
  std::string caption = EDAttributeText(EDCaptionText(context.Value, context.SourceNamespace()));
  // When captions are switched off for print, the alt text of the image becomes empty but the
  // attribute is still written.
  if (context.ForPrinter && !context.Config->GetImageCapOnPrint()) caption.clear();
  TRef<IHL7CE> identifier = OBX()->GetObservation_Identifier();
  if (!identifier->GetText().empty()) {
    TXMLNode* title = row->NodeNew("td");
    title->AttributeAdd("colspan", params->GetColSpan());
    title->SetValueDirect(OBXRowText(CEToDisplayText(identifier, false, false)));
    // The first row has gone to the title, so the image needs a row of its own. Without a title
    // the image uses the first row.
    row = AddRow(context.Parent, params);
  }
  // Has to come before the width is written below, because ImageWidthText reads the size this call
  // stores.
  CacheImageSize(context);
  const bool scanned = context.Type == THL7ED_Type::edScannedDocument ||
                       context.Type == THL7ED_Type::edScannedImage;
  TXMLNode* cell = row->NodeNew("td");
  cell->AttributeAdd("colspan", params->GetColSpan());
  cell->AttributeAdd("align", scanned ? "center" : "left");
  TXMLNode* image = cell->NodeNew("img");
  // The key is the usual source, and GetImage supplies the picture under that name. For images
  // that are not scans, embedding the data in the page comes before the AUSPDI link, which refers
  // to the picture by its set ID.
  if (scanned) {
    image->AttributeAdd("src", FSRCValue);
  } else if (params->GetEmbedImgSrcData()) {
    image->AttributeAdd("src", "data:image/png;base64," + EDBase64Data(context.Value,
                                                                       context.Bytes));
  } else if (params->GetForAUSPDIDisplaySegment()) {
    image->AttributeAdd("src", std::string(kHL7v2OBXImageLink) + OBX()->GetSet_ID());
  } else {
    image->AttributeAdd("src", FSRCValue);
  }
  image->AttributeAdd("width", ImageWidthText(context));
  image->AttributeAdd("alt", caption);
  if (!context.ShowExtraLinks || context.ForPrinter || context.ForWeb) return;
  TXMLNode* saveCell = AddRow(context.Parent, params)->NodeNew("td");
  saveCell->AttributeAdd("align", "left");
  saveCell->AttributeAdd("colspan", params->GetColSpan());
  saveCell->AddTextNode(kEDSpaces);
  AddSaveAsLink(saveCell,
             kEDSaveStreamAction + FSRCValue + "|" +
                 SaveFileName(context, "." + context.SubTypeText),
             "Action", "Save_As.gif");
}

void TebhtmlOBXED::BinaryDataRow(TRowContext& context) {
  const TRef<IHTMLDisplayParams>& params = context.Params;
  // Data that failed to decode gets a fixed message instead of the caption. That message stays
  // even where print captions are off, because the test below clears the caption of decoded data
  // alone.
  std::string caption = context.Decoded ? EDCaption(context.Value, context.SourceNamespace())
                                        : std::string(kInvalidEncapsulatedData);
  if (context.Decoded && context.ForPrinter && !context.Config->GetImageCapOnPrint()) {
    caption.clear();
  }
  TXMLNode* linkCell = AddBinaryDataRow(*this, context.Parent, params, caption);
  // Data that does not decode has nothing to save.
  if (!context.Decoded) return;
  // A page for a document adapter carries the data inside the link itself, so it does not rely on
  // the viewer's save action. Other pages get the action link, which refers to the data by key.
  if (params->GetDocumentAdapter()) {
    TXMLNode* link = linkCell->NodeNew("a");
    link->AttributeAdd("download", MakeSafeFileName(params->GetPatient_Filename() + "_" +
                                                    OBX()->GetSet_ID() + "_" +
                                                    OBX()->GetObservation_Identifier()->GetText() +
                                                    ".bin"));
    link->AttributeAdd("href", "data:application/octet-stream;base64," +
                                   EDBase64Data(context.Value, context.Bytes));
    link->AddTextNode("Download");
  } else if (params->GetShowSaveAsLink()) {
    AddSaveAsLink(linkCell, kEDSaveStreamAction + FSRCValue + "|" + SaveFileName(context, ""),
                  "Action", "Save_As.gif");
  }
}

// Hands out the picture behind this row's key. The result is false when there is nothing to add:
// an index other than 0, no list, an empty name, or a name already in the list. On true, the
// caller takes ownership of the stream, which may still be null.
bool TebhtmlOBXED::GetImage(std::int32_t index, std::string& name, void*& imageObject,
                            TStringList* images) {
  imageObject = nullptr;
  name = FSRCValue;
  // Just the part after the first equals sign is the name, so "id=abc" gives "abc"; a key without
  // one is used whole.
  const std::size_t equals = name.find('=');
  if (equals != std::string::npos) name = name.substr(equals + 1);
  if (name.empty() || index != 0 || !images || images->IndexOf(name) >= 0) return false;
  if (FCachedStream) {
    // Releasing the cached stream passes it to the caller and leaves the cache empty, so a later
    // call decodes the value again.
    imageObject = static_cast<TStream*>(FCachedStream.release());
    return true;
  }
  TRef<IHL7ED> value = Supports<IHL7ED>(OBX()->GetObservation_Value(0));
  if (!value) return true;
  auto stream = std::make_unique<TMemoryStream>();
  try {
    value->LoadDataStream(*stream);
  } catch (const Exception&) {
    // A value that cannot be decoded still returns true with a null object, and the name stays
    // filled in. The partly written stream is freed here.
    return true;
  }
  // Loading leaves the position at the end of the data, so it is set back for the reader to start
  // at the first byte.
  stream->SetPosition(0);
  imageObject = static_cast<TStream*>(stream.release());
  return true;
}

void RegisterOBXEDRenderer() {
  RegisterOBXLineRenderer(OBXLineRendererClassOf<TebhtmlOBXED>("TebhtmlOBXED", TOBXLinePlace::ED));
}

}  // namespace halyard
