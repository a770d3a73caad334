// The patient banner above a referral or report message: name (a link to the patient
// details), birth date with age, gender, address, telephone, Medicare and DVA numbers, and the
// laboratory number with the referral's dates.
#pragma once

#include <cstdint>
#include <string>

#include "core/ebInterface.h"
#include "hl7/HL7DataTypesGen.h"
#include "html/style/UHTMLDisplayParams.h"

namespace halyard {

class IMSH;
class IPID;
class IRF1;
class TXMLNode;

// The banner layout; any other header type writes nothing.
inline constexpr std::int32_t kREFBannerHeader = 0;

class IHTMLforREFPatientHeader : public virtual IInterface {
 public:
  // Adds the banner of the header type under `parentNode`. Display options, RF1 and PID must
  // be assigned.
  virtual void GenerateHTML(TXMLNode* parentNode,
                            const TRef<IHTMLDisplayParams>& displayParams) = 0;
  virtual TRef<IHL7XCN> GetAddressee() = 0;
  virtual std::int32_t GetHeaderType() = 0;
  virtual TRef<IMSH> GetMSH() = 0;
  virtual TRef<IRF1> GetRF1() = 0;
  virtual TRef<IPID> GetPID() = 0;
  virtual void SetAddressee(const TRef<IHL7XCN>& value) = 0;
  virtual void SetHeaderType(std::int32_t value) = 0;
  virtual void SetMSH(const TRef<IMSH>& value) = 0;
  virtual void SetRF1(const TRef<IRF1>& value) = 0;
  virtual void SetPID(const TRef<IPID>& value) = 0;
};

class TebREFHeaderHTMLGeneration : public TebInterfacedObject,
                                   public virtual IHTMLforREFPatientHeader {
 public:
  void GenerateHTML(TXMLNode* parentNode, const TRef<IHTMLDisplayParams>& displayParams) override;
  TRef<IHL7XCN> GetAddressee() override { return FAddressee; }
  std::int32_t GetHeaderType() override { return FHeaderType; }
  TRef<IMSH> GetMSH() override { return FMSH; }
  TRef<IRF1> GetRF1() override { return FRF1; }
  TRef<IPID> GetPID() override { return FPID; }
  void SetAddressee(const TRef<IHL7XCN>& value) override { FAddressee = value; }
  void SetHeaderType(std::int32_t value) override { FHeaderType = value; }
  void SetMSH(const TRef<IMSH>& value) override { FMSH = value; }
  void SetRF1(const TRef<IRF1>& value) override { FRF1 = value; }
  void SetPID(const TRef<IPID>& value) override { FPID = value; }

  // RF1-9 (process date) with the HTML date format with time; when empty, MSH-7 as
  // "d.m.yyyy hh:nn" ("" without MSH). "Invalid date" for text that is no date.
  std::string Reported();
  // RF1-7 (effective date) with the HTML date format with time.
  std::string TestDate();

 private:
  void AddNameRow(TXMLNode* body, const TRef<IHTMLDisplayParams>& params, TXMLNode* table);
  void AddContactRow(TXMLNode* body, const TRef<IHTMLDisplayParams>& params);
  void AddReferralRow(TXMLNode* body, const TRef<IHTMLDisplayParams>& params);

  TRef<IHL7XCN> FAddressee;  // kept for the page, not shown
  std::int32_t FHeaderType = kREFBannerHeader;
  TRef<IMSH> FMSH;
  TRef<IRF1> FRF1;
  TRef<IPID> FPID;
};

// A banner generator for the message's segments; the addressee is written only when given.
TRef<IHTMLforREFPatientHeader> CreateREFHeaderGenerator(const TRef<IMSH>& msh,
                                                        const TRef<IRF1>& rf1,
                                                        const TRef<IPID>& pid,
                                                        const TRef<IHL7XCN>& addressee);

}  // namespace halyard
