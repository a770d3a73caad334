// The provider rows of referral pages: the referring provider first, then the other providers
// of the referral with their roles and addresses.
#pragma once

#include "core/ebInterface.h"
#include "html/style/UHTMLDisplayParams.h"

namespace halyard {

class IMESSAGE_REF;
class IPRDList;
class TXMLNode;

inline constexpr const char* kReferringProviderRole = "RP";

class IHTMLforPRD : public virtual IInterface {
 public:
  virtual TRef<IPRDList> GetPRDList() = 0;
  // The header, the referring provider, then every provider of another role in rows
  // alternating "even" and "odd".
  virtual void RenderProviders(TXMLNode* table, const TRef<IHTMLDisplayParams>& params) = 0;
  // The first provider of role "RP" as "Referring Provider"; nothing without one.
  virtual void RequestedBy(TXMLNode* table, const TRef<IHTMLDisplayParams>& params) = 0;
  virtual void SetPRDList(const TRef<IPRDList>& value) = 0;
};

class TebPRDhtmlGeneration : public TebInterfacedObject, public virtual IHTMLforPRD {
 public:
  explicit TebPRDhtmlGeneration(const TRef<IPRDList>& prdList) : FPRDList(prdList) {}

  TRef<IPRDList> GetPRDList() override { return FPRDList; }
  void RenderProviders(TXMLNode* table, const TRef<IHTMLDisplayParams>& params) override;
  void RequestedBy(TXMLNode* table, const TRef<IHTMLDisplayParams>& params) override;
  void SetPRDList(const TRef<IPRDList>& value) override { FPRDList = value; }
  void RenderTableHeader(TXMLNode* table);

 private:
  TRef<IPRDList> FPRDList;
};

// The PRD segments of a referral, read out once, as the provider rows take them.
TRef<IPRDList> ReferralPRDList(const TRef<IMESSAGE_REF>& ref);

// A provider row generator for the referral's PRD segments, which must be given.
TRef<IHTMLforPRD> CreatePRDGenerator(const TRef<IPRDList>& prdList);

}  // namespace halyard
