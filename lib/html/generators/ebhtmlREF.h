// The referral page: one referral message (the sender's banner and the patient banner, the
// associated providers, allergies, diagnoses, current medications, one report block per result
// group, past medications and the colour legend) as an XHTML page or, for the web, as one
// "QDR" division.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/DateUtils.h"
#include "core/ebInterface.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7/structures/HL7MessageAnalysisREFAccess.h"
#include "html/generators/ebhtmlHL7Message.h"
#include "html/generators/ebhtmlORX.h"
#include "html/style/UHTMLDisplayParams.h"

namespace halyard {

class TXMLDoc;
class TXMLNode;
class TdmHTMLORXStyleSheet;

// The condition that marks a medication taken from the national health record's prescription
// and dispense view.
inline constexpr const char* kMHRDispenseMedication = "MHR Prescription Dispense Medication";

class IHTMLforREF : public virtual IInterface {
 public:
  virtual TBuildLinksEvent GetOnBuildLinksEvent() = 0;
  virtual TRef<IMESSAGE_REF> GetREF() = 0;
  // The page of REF (which must be set); null parameters mean the defaults. A full page clears
  // REF afterwards, a web fragment leaves it set. The action bar of result group i is filled
  // by the event with i.
  virtual std::string RenderHTML(const TRef<IHTMLDisplayParams>& displayParams) = 0;
  virtual void SetOnBuildLinksEvent(const TBuildLinksEvent& value) = 0;
  virtual void SetREF(const TRef<IMESSAGE_REF>& value) = 0;
};

class TebREFhtmlGeneration : public TebhtmlHL7Message, public virtual IHTMLforREF {
 public:
  using TClock = std::function<TDateTime()>;

  TebREFhtmlGeneration();
  ~TebREFhtmlGeneration() override;

  TBuildLinksEvent GetOnBuildLinksEvent() override { return FOnBuildLinksEvent; }
  TRef<IMESSAGE_REF> GetREF() override { return FREF; }
  std::string RenderHTML(const TRef<IHTMLDisplayParams>& displayParams) override;
  void SetOnBuildLinksEvent(const TBuildLinksEvent& value) override {
    FOnBuildLinksEvent = value;
  }
  void SetREF(const TRef<IMESSAGE_REF>& value) override { FREF = value; }
  // The referral seen as a result message: its patient and the current result group.
  TRef<IMESSAGE_ORX> GetORX() { return FORX; }
  void SetORX(const TRef<IMESSAGE_ORX>& value) { FORX = value; }
  // The present moment that tells current from past medications (the wall clock unless set).
  void SetClock(TClock clock) { FClock = std::move(clock); }

  // The whole page of `ref` into `doc` (a fresh document); all three must be given. REF is
  // cleared afterwards.
  void BuildHTML(TXMLDoc* doc, const TRef<IMESSAGE_REF>& ref,
                 const TRef<IHTMLDisplayParams>& displayParams);

 private:
  enum class TMedicationList : std::uint8_t { Current, FromMHR, Past };

  void BuildBody(TXMLNode* node, const TRef<IHTMLDisplayParams>& params);
  TXMLNode* BuildSendingAuthorityHeader(TXMLNode* body, const TRef<IHTMLDisplayParams>& params);
  void BuildPatientHeader(TXMLNode* headerDiv, const TRef<IHTMLDisplayParams>& params);
  void BuildProviders(TXMLNode* body, const TRef<IHTMLDisplayParams>& params);
  void BuildAllergies(TXMLNode* body, const TRef<IHTMLDisplayParams>& params);
  void BuildDiagnoses(TXMLNode* body, const TRef<IHTMLDisplayParams>& params);
  void BuildMedications(TXMLNode* body, const TRef<IHTMLDisplayParams>& params,
                        TMedicationList list);
  void BuildReportList(TXMLNode* body, const TRef<IHTMLDisplayParams>& params);
  void BuildResultGroup(TXMLNode* list, const TRef<IHTMLDisplayParams>& params,
                        std::int32_t index);
  void BuildReportBlock(TXMLNode* list, const TRef<IHTMLDisplayParams>& params,
                        std::int32_t index);
  void BuildFooter(TXMLNode* list, const TRef<IHTMLDisplayParams>& params);

  TBuildLinksEvent FOnBuildLinksEvent;
  TRef<IMESSAGE_ORX> FORX;
  TRef<IMESSAGE_REF> FREF;
  std::unique_ptr<TdmHTMLORXStyleSheet> FStyleSheet;
  TClock FClock;
};

TRef<IHTMLforREF> CreateREFHTMLGenerator();

}  // namespace halyard
