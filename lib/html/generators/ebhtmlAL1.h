// The allergy rows of referral pages.
#pragma once

#include <string>

#include "core/ebInterface.h"

namespace halyard {

class IAL1;
class TXMLNode;

class IHTMLforAL1 : public virtual IInterface {
 public:
  // Substance (in red), reaction type, severity, the reactions joined by " + " and the date.
  virtual void RenderAllergy(TXMLNode* table, const TRef<IAL1>& al1,
                             const std::string& rowClass) = 0;
  virtual void RenderHeader(TXMLNode* table) = 0;
};

class TebAL1htmlGeneration : public TebInterfacedObject, public virtual IHTMLforAL1 {
 public:
  void RenderAllergy(TXMLNode* table, const TRef<IAL1>& al1, const std::string& rowClass) override;
  void RenderHeader(TXMLNode* table) override;
};

TRef<IHTMLforAL1> CreateAL1Generator();

}  // namespace halyard
