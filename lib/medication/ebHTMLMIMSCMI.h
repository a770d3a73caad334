// One consumer medicine information document: an HTML leaflet in the page, a PDF one in a panel
// the viewer fills from its file, with the links back to the product and its list.
#pragma once

#include <string>

#include "medication/ebhtmlMIMSCMIList.h"

namespace halyard {

inline constexpr const char* kMIMSCMITitle = "MIMS CMI";
inline constexpr const char* kCMIPDFPanelStyle =
    "align: left; height: 936px; width: 800px; border: none; hspace: 0;";

class TebHTMLForMIMSCMI : public TebInterfacedObject,
                          public virtual IHTMLForMIMSCMI,
                          protected TMIMSCMIPageData {
 public:
  void SetMIMSMessage(const TRef<IMIMS_ACCESS>& value) override { FMIMSMessage = value; }
  void SetMIMSMessageAB(const TRef<IMIMS_ABBREV_DRUG>& value) override { FMIMSMessageAB = value; }
  void SetMIMSMessageFull(const TRef<IMIMS_ACCESS>& value) override { FMIMSMessageFull = value; }
  void SetActiveProdCode(const std::string& value) override { FActiveProdCode = value; }
  void SetBasicDisplay(bool value) { FBasicDisplay = value; }
  void SetTitle(const std::string& value) override { FTitle = value; }
  void SetLocation(const std::string& value) override { FLocation = value; }
  std::string RenderHTML(const TRef<IHTMLDisplayParams>& params) override;

 private:
  void RenderBody(TXMLNode& body);

  std::string FLocation;
  std::string FTitle;
};

}  // namespace halyard
