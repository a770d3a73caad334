// The header above a rendered result report: who the patient is and what was requested, from
// the patient, order and visit segments, in one of the report layouts.
#pragma once

#include <cstdint>
#include <string>

#include "core/ebInterface.h"
#include "hl7/HL7DataTypesGen.h"
#include "html/style/UHTMLDisplayParams.h"

namespace halyard {

class TXMLNode;
class IPID;
class IOBR;
class IPV1;

enum class TebReportHeaderType : std::uint8_t {
  rhSimpleReport,   // the compact header of messages for practice systems
  rhSingleReport,   // the patient banner of the result page
  rhMultireport,    // one line per report of a multi-report page
  rhMultiNHSReport  // nothing
};

class IHTMLforPatientHeader : public virtual IInterface {
 public:
  // Writes the header of the current layout under `parentNode`. Display options, PID and OBR
  // must be assigned.
  virtual void GenerateHTML(TXMLNode* parentNode,
                            const TRef<IHTMLDisplayParams>& displayParams) = 0;
  virtual TRef<IHL7XCN> GetAddressee() = 0;
  virtual TebReportHeaderType GetHeaderType() = 0;
  virtual TRef<IOBR> GetOBR() = 0;
  virtual TRef<IPID> GetPID() = 0;
  virtual TRef<IPV1> GetPV1() = 0;
  virtual void SetAddressee(const TRef<IHL7XCN>& value) = 0;
  virtual void SetHeaderType(TebReportHeaderType value) = 0;
  virtual void SetOBR(const TRef<IOBR>& value) = 0;
  virtual void SetPID(const TRef<IPID>& value) = 0;
  virtual void SetPV1(const TRef<IPV1>& value) = 0;
};

class TebHeaderHTMLGeneration : public TebInterfacedObject, public virtual IHTMLforPatientHeader {
 public:
  void GenerateHTML(TXMLNode* parentNode, const TRef<IHTMLDisplayParams>& displayParams) override;
  TRef<IHL7XCN> GetAddressee() override { return FAddressee; }
  TebReportHeaderType GetHeaderType() override { return FHeaderType; }
  TRef<IOBR> GetOBR() override { return FOBR; }
  TRef<IPID> GetPID() override { return FPID; }
  TRef<IPV1> GetPV1() override { return FPV1; }
  void SetAddressee(const TRef<IHL7XCN>& value) override { FAddressee = value; }
  void SetHeaderType(TebReportHeaderType value) override { FHeaderType = value; }
  void SetOBR(const TRef<IOBR>& value) override { FOBR = value; }
  void SetPID(const TRef<IPID>& value) override { FPID = value; }
  void SetPV1(const TRef<IPV1>& value) override { FPV1 = value; }

  // OBR-22 and OBR-7 as display dates with time ("Invalid date" when unreadable).
  std::string Reported();
  std::string TestDate();

 private:
  void PatientBanner(TXMLNode* parentNode);
  void BannerNameRow(TXMLNode* body);
  void BannerContactRow(TXMLNode* body);
  void BannerOrderRow(TXMLNode* body);
  void BannerRequestRow(TXMLNode* body);
  void CompactHeader(TXMLNode* parentNode);
  void MultiReportLine(TXMLNode* parentNode);
  void AddProviderLink(TXMLNode* parent, const std::string& id, const std::string& fullName);
  void AddCopiesToList(TXMLNode* parent);
  void AddLabNumber(TXMLNode* parent);
  std::string AddresseeLine();

  TRef<IHL7XCN> FAddressee;
  TebReportHeaderType FHeaderType = TebReportHeaderType::rhSingleReport;
  TRef<IOBR> FOBR;
  TRef<IPID> FPID;
  TRef<IPV1> FPV1;
  TRef<IHTMLDisplayParams> FParams;  // during GenerateHTML only
};

// A header for one report, in the banner layout until told otherwise.
TRef<IHTMLforPatientHeader> CreatePatientHeader(const TRef<IPID>& pid, const TRef<IOBR>& obr,
                                                const TRef<IPV1>& pv1);

}  // namespace halyard
