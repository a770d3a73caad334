// The drug database's monograph mark-up to an HTML fragment: paragraphs, heading spans, bold and
// italic, sub- and superscript, and table or chemical-structure images between TB and ETB. A
// single-pass scanner with a 512-character pending buffer; text passes as it stands, except that
// a "<" which opens no tag is written as "&lt;".
#pragma once

#include <bitset>
#include <string>

#include "core/ebInterface.h"
#include "html/seams/MIMSRenderersIntf.h"

namespace halyard {

enum TebMIMSTextLexorState { sNormal, sInTag, sEnd };

class TebMIMSTextParser {
 public:
  TebMIMSTextParser();
  virtual ~TebMIMSTextParser();
  TebMIMSTextParser(const TebMIMSTextParser&) = delete;
  TebMIMSTextParser& operator=(const TebMIMSTextParser&) = delete;

  // A new parser for one text: the fragment `MIMSText` gives in the section `AContentTitle`.
  static std::string Execute(const TRef<IMedicationHTMLAdapter>& AMedicationHTMLAdapter,
                             const std::string& MIMSText, const std::string& AContentTitle);

  void ParseMIMSText(const std::string& MIMSText);
  const std::string& Output() const { return FOutputString; }

  const std::string& ContentTitle() const { return FContentTitle; }
  void SetContentTitle(const std::string& value) { FContentTitle = value; }
  const TRef<IMedicationHTMLAdapter>& MedicationHTMLAdapter() const {
    return FMedicationHTMLAdapter;
  }
  void SetMedicationHTMLAdapter(const TRef<IMedicationHTMLAdapter>& value) {
    FMedicationHTMLAdapter = value;
  }

 protected:
  virtual void ProcessImage(const std::string& imageName);
  // True when the tag is one of the mark-up's own.
  virtual bool ProcessTag(const std::string& tag);
  virtual bool WriteOutput(const std::string& text);

 private:
  static constexpr std::size_t kPendingSize = 512;
  enum TStyle { csBold = 0, csItalic = 1 };

  void AddPending(char ch);
  void AddPending(const std::string& text);
  void FlushPending();
  void OpenStyle(TStyle style);
  void CloseStyle(TStyle style);
  void CloseStyles();

  std::string FBuffer;
  std::string FMIMSString;
  std::int32_t FCurrentIndex = 1;
  char FCurrentChar = '\0';
  TebMIMSTextLexorState FLexorState = sNormal;
  std::string FLastIdentifier;
  bool FGettingIdentifier = false;
  std::string FOutputString;
  std::bitset<2> FCharState;
  std::string FContentTitle;
  TRef<IMedicationHTMLAdapter> FMedicationHTMLAdapter;
};

// TebMIMSTextParser::Execute.
std::string MIMSTextToHTML(const TRef<IMedicationHTMLAdapter>& adapter, const std::string& text,
                           const std::string& contentTitle);

}  // namespace halyard

namespace halyard {

// An HTML fragment as well-formed XHTML: read leniently (unclosed and crossed elements closed
// where an HTML reader closes them, a bare "&" as text, entities as their characters) and written
// back as XML. The monograph's sections pass through it before they join the page.
std::string MIMSFragmentToXHTML(const std::string& html);

}  // namespace halyard
