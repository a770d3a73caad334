// The diagnosis rows of referral pages.
#pragma once

#include <string>

#include "core/ebInterface.h"

namespace halyard {

class IDG1;
class TXMLNode;

class IHTMLforDG1 : public virtual IInterface {
 public:
  // The diagnosis code's text, its date ("&nbsp;" without one) and the type's description.
  virtual void RenderDiagnosis(TXMLNode* table, const TRef<IDG1>& dg1,
                               const std::string& rowClass) = 0;
  virtual void RenderHeader(TXMLNode* table) = 0;
};

class TebDG1htmlGeneration : public TebInterfacedObject, public virtual IHTMLforDG1 {
 public:
  void RenderDiagnosis(TXMLNode* table, const TRef<IDG1>& dg1,
                       const std::string& rowClass) override;
  void RenderHeader(TXMLNode* table) override;
};

TRef<IHTMLforDG1> CreateDG1HTMLGenerator();

}  // namespace halyard
