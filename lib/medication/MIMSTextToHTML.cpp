// The monograph mark-up scanner.
#include "medication/MIMSTextToHTML.h"

#include "collections/HDValue.h"  // the display parameters hold a counted HD
#include "XML/XMLLiteWriter.h"
#include "core/StrCase.h"

namespace halyard {

namespace {

// Indexed by TStyle, as the closing strings are, so both arrays must keep the order of csBold and
// csItalic.
constexpr const char* kStyleOpen[] = {"<b>", "<i>"};
constexpr const char* kStyleClose[] = {"</b>", "</i>"};
constexpr const char* kCompositionTitle = "Composition";

}  // namespace

TebMIMSTextParser::TebMIMSTextParser() {
  FBuffer.reserve(kPendingSize);
  FOutputString.reserve(4096);
}

TebMIMSTextParser::~TebMIMSTextParser() = default;

// Uses a fresh parser per text because ParseMIMSText clears neither FOutputString nor the open
// styles: a second text through the same parser would be appended to the first. Title and adapter
// are set before the scan, since ProcessImage reads them while it runs.
std::string TebMIMSTextParser::Execute(const TRef<IMedicationHTMLAdapter>& AMedicationHTMLAdapter,
                                       const std::string& MIMSText,
                                       const std::string& AContentTitle) {
  TebMIMSTextParser parser;
  parser.SetMedicationHTMLAdapter(AMedicationHTMLAdapter);
  parser.SetContentTitle(AContentTitle);
  parser.ParseMIMSText(MIMSText);
  return parser.FOutputString;
}

std::string MIMSTextToHTML(const TRef<IMedicationHTMLAdapter>& adapter, const std::string& text,
                           const std::string& contentTitle) {
  return TebMIMSTextParser::Execute(adapter, text, contentTitle);
}

// Text given here goes straight to the output, ahead of whatever FBuffer still holds, so a caller
// must flush first or know the buffer is empty.
bool TebMIMSTextParser::WriteOutput(const std::string& text) {
  FOutputString += text;
  return true;
}

void TebMIMSTextParser::FlushPending() {
  if (FBuffer.empty()) return;
  WriteOutput(FBuffer);
  FBuffer.clear();
}

// A full buffer is flushed before the append, so FBuffer holds at most 512 characters.
void TebMIMSTextParser::AddPending(char ch) {
  if (FBuffer.size() >= kPendingSize) FlushPending();
  FBuffer += ch;
}

void TebMIMSTextParser::AddPending(const std::string& text) {
  for (const char ch : text) AddPending(ch);
}

// FCharState records which elements are open, so a second B before a D writes no second opening
// element.
void TebMIMSTextParser::OpenStyle(TStyle style) {
  if (FCharState.test(style)) return;
  AddPending(kStyleOpen[style]);
  FCharState.set(style);
}

void TebMIMSTextParser::CloseStyle(TStyle style) {
  if (!FCharState.test(style)) return;
  AddPending(kStyleClose[style]);
  FCharState.reset(style);
}

void TebMIMSTextParser::CloseStyles() {
  CloseStyle(csBold);
  CloseStyle(csItalic);
}

// Both states share FBuffer: in sNormal it collects output, in sInTag the characters since the
// "<". A change of state therefore empties it first, or text and tag names would run together.
// FCurrentIndex counts from 1, hence the subtraction when a character is read.
void TebMIMSTextParser::ParseMIMSText(const std::string& MIMSText) {
  FMIMSString = MIMSText;
  FLexorState = sNormal;
  FCurrentIndex = 1;
  const auto length = static_cast<std::int32_t>(FMIMSString.size());
  while (FCurrentIndex <= length && FLexorState != sEnd) {
    FCurrentChar = FMIMSString[static_cast<std::size_t>(FCurrentIndex - 1)];
    if (FLexorState == sInTag) {
      if (FCurrentChar == '>') {
        FLexorState = sNormal;
        // The tag is copied out and the buffer cleared before ProcessTag, which appends its HTML
        // to that same buffer.
        const std::string tag = FBuffer;
        FBuffer.clear();
        ProcessTag(tag);
      } else if (FCurrentChar == '<') {
        // The "<" before opened no tag: it is text, and this one is handled afresh.
        WriteOutput("&lt;");
        // The buffer holds what followed the earlier sign, so it goes out after the escaped sign:
        // "1 < 2 < 3" becomes "1 &lt; 2 &lt; 3".
        FlushPending();
        FLexorState = sNormal;
        // Skips the increment, so the same character is read again in sNormal and starts a tag of
        // its own.
        continue;
      } else {
        AddPending(FCurrentChar);
      }
    } else if (FCurrentChar == '<') {
      if (FGettingIdentifier) {
        // After TB the text is an image name: it is kept for ETB and not written out.
        FLastIdentifier = FBuffer;
        FBuffer.clear();
      } else {
        FlushPending();
      }
      FLexorState = sInTag;
    } else {
      AddPending(FCurrentChar);
    }
    ++FCurrentIndex;
  }
  // A "<" the text ends inside of is kept as text rather than lost.
  if (FLexorState == sInTag) WriteOutput("&lt;");
  FlushPending();
}

// Compares the whole text between the signs, letter case ignored, so a name with a space or an
// attribute falls to the last branch. ParseMIMSText ignores the result.
bool TebMIMSTextParser::ProcessTag(const std::string& tag) {
  const std::string upper = UpperCase(tag);
  if (upper == "P") {
    AddPending("<p>");
  } else if (upper == "HD2" || upper == "HD2I" || upper == "HD3" || upper == "HD3I" ||
             upper == "HD4" || upper == "HD4I") {
    // Open bold and italic end before the heading's span begins, so they do not cross into it. The
    // class takes the upper-case name: "hd2i" gives "mimsHD2I".
    CloseStyles();
    AddPending("<span class=\"mims" + upper + "\">");
  } else if (upper == "T2" || upper == "T3" || upper == "T4") {
    AddPending("</span>");
  } else if (upper == "B") {
    OpenStyle(csBold);
  } else if (upper == "I") {
    OpenStyle(csItalic);
  } else if (upper == "BI") {
    OpenStyle(csBold);
    OpenStyle(csItalic);
  } else if (upper == "D") {
    CloseStyles();
  } else if (upper == "SUB") {
    AddPending("<sub>");
  } else if (upper == "/SUB") {
    AddPending("</sub>");
  } else if (upper == "SUP") {
    AddPending("<sup>");
  } else if (upper == "/SUP") {
    AddPending("</sup>");
  } else if (upper == "TB") {
    FGettingIdentifier = true;
  } else if (upper == "ETB") {
    // An ETB with no TB before it writes nothing, yet still counts as a known tag.
    if (FGettingIdentifier) {
      ProcessImage(FLastIdentifier);
      AddPending("<p>");
      FGettingIdentifier = false;
      FLastIdentifier.clear();
    }
  } else {
    // Writing directly keeps the order because ParseMIMSText has just emptied the buffer. The tag
    // itself is added in its own letter case, not the upper-case copy.
    WriteOutput("&lt;");
    AddPending(tag + "&gt;");
    FlushPending();
    return false;
  }
  return true;
}

// The section title, letter case ignored, picks which adapter call supplies the image's source.
// Without an adapter the source stays empty, but the image element is still written.
void TebMIMSTextParser::ProcessImage(const std::string& imageName) {
  const std::string fileName = imageName + ".gif";
  std::string source;
  if (FMedicationHTMLAdapter) {
    source = SameText(FContentTitle, kCompositionTitle)
                 ? FMedicationHTMLAdapter->AddChemicalStructureImage(fileName)
                 : FMedicationHTMLAdapter->AddTableImage(fileName);
  }
  AddPending("<br><img src=\"" + XMLEscape(source) + "\">");
}

}  // namespace halyard

#include <libxml/HTMLparser.h>
#include <libxml/xmlsave.h>

#include "core/Utf8.h"

namespace halyard {

namespace {

// Well-formed UTF-8 of characters XML can carry: ill-formed bytes become U+FFFD, control
// characters other than TAB, LF and CR and the two non-characters U+FFFE and U+FFFF are dropped.
std::string XMLCharacters(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  // Utf8DecodeNext moves pos past what it read, so the loop has no step of its own.
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t ch = Utf8DecodeNext(text, pos);
    if ((ch < 0x20 && ch != '\t' && ch != '\n' && ch != '\r') || ch == 0xFFFE || ch == 0xFFFF) {
      continue;
    }
    Utf8Append(clean, ch);
  }
  return clean;
}

}  // namespace

// The wrapping div gives bare text and sibling elements one parent that can be found again after
// the parse. An empty fragment or a failed parse gives "".
std::string MIMSFragmentToXHTML(const std::string& html) {
  if (html.empty()) return {};
  const std::string wrapped = "<html><body><div>" + XMLCharacters(html) + "</div></body></html>";
  htmlDocPtr doc = htmlReadMemory(wrapped.data(), static_cast<int>(wrapped.size()), nullptr,
                                  "UTF-8",
                                  HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
  if (!doc) return {};
  std::string result;
  // The nodes belong to doc, so it is freed after they have been saved.
  xmlNodePtr node = xmlDocGetRootElement(doc);
  // html > body > div, the fragment's own element.
  for (int depth = 0; node && depth < 2; ++depth) {
    xmlNodePtr child = node->children;
    while (child && child->type != XML_ELEMENT_NODE) child = child->next;
    node = child;
  }
  if (node) {
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer, "UTF-8", XML_SAVE_AS_XML | XML_SAVE_NO_DECL);
    if (save) {
      // Saves the div's children one by one, which keeps the wrapper out of the result.
      for (xmlNodePtr child = node->children; child; child = child->next) xmlSaveTree(save, child);
      // Closing flushes the save context into the buffer, so the content is read after this and
      // before the buffer is freed.
      xmlSaveClose(save);
      result.assign(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
                    static_cast<std::size_t>(xmlBufferLength(buffer)));
    }
    xmlBufferFree(buffer);
  }
  xmlFreeDoc(doc);
  return result;
}

}  // namespace halyard
