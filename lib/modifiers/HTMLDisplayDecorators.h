// Decorators that change the XHTML display segment ("HTML^...^AUSPDI") of a report in place:
// between ED and FT, non-ASCII characters as numeric references, the OBX-3 text cleared, and
// edits of the XHTML document it carries (headers stripped or replaced, link targets and the
// root's attributes dropped, the text before the html element cut).
#pragma once

#include <memory>
#include <string>

#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IPV1Gen.h"
#include "modifiers/DisplayDecorators.h"

namespace halyard {

class TXMLDoc;
class TXMLNode;

inline constexpr const char* kProcessXHTMLResultCaption = "ProcessXHTML Result";

// Calls ProcessHTMLDisplaySegment for every OBX the translator shows whose OBX-3 matches
// "HTML^^AUSPDI" by CECodesMatch (case-sensitive, so "html^^auspdi" is left alone).
class THTMLDisplayManipulation : public TDecoratorModifier {
 public:
  using TDecoratorModifier::TDecoratorModifier;

 protected:
  std::string ModifyMessage(THL7MsgTranslator*& translator, bool singleMessageOnly) override;
  virtual void ProcessHTMLDisplaySegment(const TRef<IOBX>& obx) = 0;
};

// The document of an ED ("ed" too: any case) or FT display segment through ProcessHTML, stored
// back in the same ED type, subtype and encoding.
class TXHTMLDocManipulation : public THTMLDisplayManipulation {
 public:
  using THTMLDisplayManipulation::THTMLDisplayManipulation;

 protected:
  void ProcessHTMLDisplaySegment(const TRef<IOBX>& obx) override;
  virtual std::string ProcessHTML(const std::string& html) = 0;
};

// Text holding "<?xml" parsed (no DTD is read and no entity expanded beyond the XML five and
// numeric references), changed by ProcessXHTML and written back; other text left as it is.
// Text that holds "<?xml" but is not well-formed raises the reader's error.
class TXHTMLManip : public TXHTMLDocManipulation {
 public:
  using TXHTMLDocManipulation::TXHTMLDocManipulation;

 protected:
  std::string ProcessHTML(const std::string& html) override;
  virtual void ProcessXHTML(TXMLDoc& doc) = 0;
};

class TConvertHTMLDisplayEDToFT
    : public TDecoratorOf<TConvertHTMLDisplayEDToFT, THTMLDisplayManipulation> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Convert HTML Display segment ED to FT"; }

 protected:
  void ProcessHTMLDisplaySegment(const TRef<IOBX>& obx) override;
};

// An FT display becomes a Base64 ED of type TEXT, subtype HTML.
class TConvertHTMLDisplayFTToED
    : public TDecoratorOf<TConvertHTMLDisplayFTToED, THTMLDisplayManipulation> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Convert HTML Display segment FT to ED"; }

 protected:
  void ProcessHTMLDisplaySegment(const TRef<IOBX>& obx) override;
};

class THTMLDisplaySegmentDeleteOBR3TextComponent
    : public TDecoratorOf<THTMLDisplaySegmentDeleteOBR3TextComponent, THTMLDisplayManipulation> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Remove text component from OBX-3 for HTML display"; }

 protected:
  void ProcessHTMLDisplaySegment(const TRef<IOBX>& obx) override;
};

// The text from the first "<html" on (case-sensitive); the text unchanged without one.
class TXHTMLToHTML : public TDecoratorOf<TXHTMLToHTML, TXHTMLDocManipulation> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Convert XHTML to HTML"; }

 protected:
  std::string ProcessHTML(const std::string& html) override;
};

// Every div of class "sendingAuthorityHeader" (the whole class value) removed with its subtree.
class TXHTMLStripPatientHeader : public TDecoratorOf<TXHTMLStripPatientHeader, TXHTMLManip> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Strip patient header from XHTML Display Segment"; }

 protected:
  void ProcessXHTML(TXMLDoc& doc) override;
};

// Every div of class "resultsHeaderContainer" removed with its subtree.
class TXHTMLStripResultsHeader : public TDecoratorOf<TXHTMLStripResultsHeader, TXHTMLManip> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Strip results header from XHTML Display Segment"; }

 protected:
  void ProcessXHTML(TXMLDoc& doc) override;
};

// The "target" attribute of every link ("a") deleted.
class TXHTMLRemoveHyperlinkTarget : public TDecoratorOf<TXHTMLRemoveHyperlinkTarget, TXHTMLManip> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() {
    return "Remove XHTML Display Segment links open in a new window/tab attribute";
  }

 protected:
  void ProcessXHTML(TXMLDoc& doc) override;
};

class TXHTMLRemoveHTMLParentNodeAttributes
    : public TDecoratorOf<TXHTMLRemoveHTMLParentNodeAttributes, TXHTMLManip> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "XHTML Display - remove html parent node attributes"; }

 protected:
  void ProcessXHTML(TXMLDoc& doc) override;
};

// Characters above 127 of the display as decimal references ("&#233;"); one beyond the basic
// plane as one reference to its code point.
class TConvertHTMLUnicodeCharsToDecimalEntities
    : public TDecoratorOf<TConvertHTMLUnicodeCharsToDecimalEntities, THTMLDisplayManipulation> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Convert HTML unicode chars to decimal entities"; }
  virtual std::string EncodeHTMLText(const std::string& text);

 protected:
  void ProcessHTMLDisplaySegment(const TRef<IOBX>& obx) override;
};

// As the decimal form, in upper-case hexadecimal ("&#xE9;").
class TConvertHTMLUnicodeCharsToHexEntities
    : public TDecoratorOf<TConvertHTMLUnicodeCharsToHexEntities,
                          TConvertHTMLUnicodeCharsToDecimalEntities> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Convert HTML unicode chars to hex entities"; }
  std::string EncodeHTMLText(const std::string& text) override;
};

inline constexpr const char* kReplacePatientHeaderNeedsPIDAndOBR =
    "Replace patient header needs a PID and an OBR";

// In each ORU and REF, every div of class "patientHeader" of the XHTML display replaced by a
// new one, appended as the last child of the same parent, holding the simple report header of
// the message's patient, first order and visit (for a referral, a visit whose consulting doctor
// is the intended recipient). Other messages are copied as they are.
class TXHTMLReplacePatientHeader
    : public TDecoratorOf<TXHTMLReplacePatientHeader, TIndividualMessageDecorator> {
 public:
  using TDecoratorOf::TDecoratorOf;
  ~TXHTMLReplacePatientHeader() override;
  static std::string DisplayName() { return "Replace patient header with a simplified version"; }

 protected:
  void DoProcessIndividualMessage(THL7MsgTranslator*& translator) override;

 private:
  void ProcessHTMLDisplaySegment(const TRef<IOBX>& obx);
  void ProcessXHTML(TXMLDoc& doc);
  // Holds the referral's scratch visit.
  std::unique_ptr<THL7Combo> FScratch;
  TRef<IPID> FPID;
  TRef<IOBR> FOBR;
  TRef<IPV1> FPV1;
};

void RegisterHTMLDisplayDecorators();

}  // namespace halyard
