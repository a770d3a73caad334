// The consumer medicine information list page: the product's leaflets with the links to its
// presentations and its full information; and what the list and document pages share.
#pragma once

#include <memory>
#include <string>

#include "medication/ebHTMLMIMSReport.h"

namespace halyard {

inline constexpr const char* kMIMSCMIListTitle = "MIMS CMI List";
inline constexpr const char* kMIMSCMIChooseHint = " Please choose the one you want:";

// The replies and codes both consumer medicine information pages are given.
class TMIMSCMIPageData {
 public:
  TMIMSCMIPageData();

 protected:
  // The full-information link (for users who may view the drug database), then a "p" with the
  // abbreviated product's presentations and one with the full product's.
  void AddNavigation(TXMLNode& cell, const char* fullInformationText);

  std::string FActiveProdCode;
  bool FBasicDisplay = false;
  TRef<IMIMS_ACCESS> FMIMSMessage;
  TRef<IMIMS_ABBREV_DRUG> FMIMSMessageAB;
  TRef<IMIMS_ACCESS> FMIMSMessageFull;
  std::unique_ptr<TMIMSPageStyles> FStyles;
};

class TebHTMLForMIMSCMIList : public TebInterfacedObject,
                              public virtual IHTMLForMIMSCMIList,
                              protected TMIMSCMIPageData {
 public:
  void SetMIMSMessage(const TRef<IMIMS_ACCESS>& value) override { FMIMSMessage = value; }
  void SetMIMSMessageAB(const TRef<IMIMS_ABBREV_DRUG>& value) override { FMIMSMessageAB = value; }
  void SetMIMSMessageFull(const TRef<IMIMS_ACCESS>& value) override { FMIMSMessageFull = value; }
  void SetActiveProdCode(const std::string& value) override { FActiveProdCode = value; }
  void SetBasicDisplay(bool value) { FBasicDisplay = value; }
  std::string RenderHTML(const TRef<IHTMLDisplayParams>& params) override;

 private:
  void RenderBody(TXMLNode& body);
};

}  // namespace halyard
