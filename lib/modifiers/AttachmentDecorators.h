// Decorators for attachments and links: ED values re-encoded or retyped, URI reference pointers
// turned into text or replaced when not secure, and the HTML display put first in its report.
#pragma once

#include <string>

#include "modifiers/DisplayDecorators.h"

namespace halyard {

inline constexpr const char* kInsecureLinkNotice =
    "This hyperlink has been removed for privacy and safety because the sender did not send a "
    "secure hyperlink (https://)";

// Every ED OBX not in Base64 re-encoded to Base64.
class TBase64EncodeOBXED : public TDecoratorOf<TBase64EncodeOBXED> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Base 64 Encode OBX ED"; }

 protected:
  std::string ModifyMessage(THL7MsgTranslator*& translator, bool singleMessageOnly) override;
};

// The ED type of data of an RTF display ("RTF^^AUSPDI") changed from "TX" to "AP".
class TSetRTFEDSubtypeTXToAP : public TDecoratorOf<TSetRTFEDSubtypeTXToAP> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Set RTF ED Subtype TX to AP"; }

 protected:
  std::string ModifyMessage(THL7MsgTranslator*& translator, bool singleMessageOnly) override;
};

// Every URI link (an RP OBX whose application has universal ID type "URI") becomes an FT OBX
// holding its URL.
class TConvertOBX_RP_URLToFT : public TDecoratorOf<TConvertOBX_RP_URLToFT> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Convert OBX RP URL links to FT"; }

 protected:
  std::string ModifyMessage(THL7MsgTranslator*& translator, bool singleMessageOnly) override;
};

// Each HTML display OBX moved to the place of its report's first OBX.
class TResequence_HTML_OBX_ToFirst : public TDecoratorOf<TResequence_HTML_OBX_ToFirst> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Resequence HTML OBX to First"; }

 protected:
  std::string ModifyMessage(THL7MsgTranslator*& translator, bool singleMessageOnly) override;
};

// Each URI link whose URL does not start with "https://" (any case) becomes an ST OBX holding
// the insecure-link notice.
class TReplaceInsecureOBXRPLinks
    : public TDecoratorOf<TReplaceInsecureOBXRPLinks, TIndividualMessageDecorator> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Replace insecure OBX RP Links with message"; }

 protected:
  void DoProcessIndividualMessage(THL7MsgTranslator*& translator) override;
};

// A PDF display ("PDF^^AUSPDI") in Base64 whose data starts "%PDF" (and has more than those
// four bytes) gets the ED subtype "PDF". Data that does not decode is left as it is.
class TSetEDSubtypeToPDFIfEDPDFdetected : public TDecoratorOf<TSetEDSubtypeToPDFIfEDPDFdetected> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Set ED Subtype to PDF if ED PDF detected"; }

 protected:
  std::string ModifyMessage(THL7MsgTranslator*& translator, bool singleMessageOnly) override;
};

// Each URI link is also written, with its label, at the end of its report's text OBX (the first
// FT OBX after the OBR that is no AUSPDI or PIT display); an insecure one as the notice. Links
// before the report text, and reports without one, are left alone.
class TAppendOBX_RP_URLToReportFT : public TDecoratorOf<TAppendOBX_RP_URLToReportFT> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Append OBX RP URL links to Report OBX FT"; }

 protected:
  std::string ModifyMessage(THL7MsgTranslator*& translator, bool singleMessageOnly) override;
};

inline constexpr const char* kNoRPLinkDataSource = "No data source to remove the RP Link Segment";

// Drops every URI link after the first report text OBX of its message; links before it stay.
class TRemoveURIRPLinkSegment
    : public TDecoratorOf<TRemoveURIRPLinkSegment, TIndividualMessageDecorator> {
 public:
  explicit TRemoveURIRPLinkSegment(std::unique_ptr<TDecoratorModifier> decorated)
      : TDecoratorOf(std::move(decorated), kNoRPLinkDataSource) {}
  static std::string DisplayName() { return "Remove RP Link Segment"; }

 protected:
  void DoProcessIndividualMessage(THL7MsgTranslator*& translator) override;
};

void RegisterAttachmentDecorators();

}  // namespace halyard
