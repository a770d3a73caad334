// The result report page: one result message (patient header, action links, results header,
// order comments, the observation section, clinical information, the sending authority's header
// and footer, the colour legend and decision-support comments) as an XHTML page or, for the
// web, as one "QDR" division.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "config/PmsApplications.h"
#include "core/ebInterface.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "html/generators/ebhtmlHL7Message.h"
#include "html/style/UHTMLDisplayParams.h"

namespace halyard {

class TXMLDoc;
class TXMLNode;
class TdmHTMLORXStyleSheet;

// The page's action bar: the viewing page fills `div` with its action links for message
// `activeMessageIndex`. Pages rendered without one carry no links in the bar.
using TBuildLinksEvent = std::function<void(TXMLNode* div,
                                            const TRef<IHTMLDisplayParams>& displayParams,
                                            std::int32_t activeMessageIndex)>;

class IHTMLforORX : public virtual IInterface {
 public:
  virtual TRef<IOBXSequence> GetCDSComments() = 0;
  virtual TBuildLinksEvent GetOnBuildLinksEvent() = 0;
  virtual TRef<IMESSAGE_ORX> GetORX() = 0;
  // The page of ORX; null parameters mean the defaults. A full page clears ORX afterwards, a
  // web fragment leaves it set.
  virtual std::string RenderHTML(const TRef<IHTMLDisplayParams>& displayParams) = 0;
  virtual void SetCDSComments(const TRef<IOBXSequence>& value) = 0;
  virtual void SetOnBuildLinksEvent(const TBuildLinksEvent& value) = 0;
  virtual void SetORX(const TRef<IMESSAGE_ORX>& value) = 0;
};

class TebORXhtmlGeneration : public TebhtmlHL7Message, public virtual IHTMLforORX {
 public:
  explicit TebORXhtmlGeneration(TpmsApplication practiceSoftware);
  ~TebORXhtmlGeneration() override;

  TRef<IOBXSequence> GetCDSComments() override { return FCDSComments; }
  TBuildLinksEvent GetOnBuildLinksEvent() override { return FOnBuildLinksEvent; }
  TRef<IMESSAGE_ORX> GetORX() override { return FORX; }
  std::string RenderHTML(const TRef<IHTMLDisplayParams>& displayParams) override;
  void SetCDSComments(const TRef<IOBXSequence>& value) override { FCDSComments = value; }
  void SetOnBuildLinksEvent(const TBuildLinksEvent& value) override {
    FOnBuildLinksEvent = value;
  }
  void SetORX(const TRef<IMESSAGE_ORX>& value) override { FORX = value; }

  // The whole page of `orx` into `doc` (a fresh document); all three must be given.
  void BuildHTML(TXMLDoc* doc, const TRef<IMESSAGE_ORX>& orx,
                 const TRef<IHTMLDisplayParams>& displayParams);

 private:
  void BuildBody(TXMLNode* node, const TRef<IHTMLDisplayParams>& params);
  TXMLNode* BuildSendingAuthorityHeader(TXMLNode* body, const TRef<IHTMLDisplayParams>& params);
  void BuildPatientHeader(TXMLNode* headerDiv, const TRef<IHTMLDisplayParams>& params);
  void BuildReportContainer(TXMLNode* node, const TRef<IHTMLDisplayParams>& params);
  void BuildClinicalInformation(TXMLNode* container, const TRef<IHTMLDisplayParams>& params);
  TXMLNode* BuildSendingAuthorityFooter(TXMLNode* body, const TRef<IHTMLDisplayParams>& params);
  void BuildCDSComments(TXMLNode* body, const TRef<IHTMLDisplayParams>& params);
  TdmHTMLORXStyleSheet& StyleSheet();

  TRef<IOBXSequence> FCDSComments;
  TBuildLinksEvent FOnBuildLinksEvent;
  TRef<IMESSAGE_ORX> FORX;
  std::string FOverridenStylesheet;
  TpmsApplication FPracticeSoftware;
  // The fonts RenderHTML was given, for the style sheet of the next full page.
  std::string FPreferredMonospacedFont;
  std::string FPreferredProportionalFont;
  std::unique_ptr<TdmHTMLORXStyleSheet> FStyleSheet;
};

TRef<IHTMLforORX> CreateORXHTMLGenerator(TpmsApplication practiceSoftware);

// "FAMILY_GIVEN_birthdate" of the first patient name (the parts upper-cased).
std::string PatientFileName(const TRef<IMESSAGE_ORX>& orx);

}  // namespace halyard
