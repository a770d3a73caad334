// The product monograph page: product images and links to the abbreviated data of its
// presentations, the boxed warning, then one headed section per monograph topic. Also what the
// four drug-information pages share: the page frame, the drug-page style rules and the logo block.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "html/seams/MIMSRenderersIntf.h"
#include "html/style/DHTMLORXStyleSheet.h"
#include "html/xhtml/UHL7ContentProducer.h"

namespace halyard {

class TXMLNode;

inline constexpr const char* kMIMSReportTitle = "MIMS Report";
inline constexpr const char* kMIMSFullInfoUnavailable =
    "Full Product Information is not available for this product.";
inline constexpr const char* kMIMSBoxedWarningStyle =
    "border:1px #FF0000 solid; background-color: #FFFFCC";

// The style sheets every drug page is made with; each renderer owns its own, so pages may be
// built on any thread.
class TMIMSPageStyles {
 public:
  TMIMSPageStyles();
  // A whole page: an XHTML Strict document titled `title`, its style the drug-page rules then the
  // result style sheet without the NHS styles, and a body of class "QDR" that `fill` fills.
  std::string Render(const std::string& title, const std::function<void(TXMLNode& body)>& fill);

 private:
  TdmHTMLORXStyleSheet FMainStyleSheet;
  THL7ContentProducer FStyleSheet;
};

// The publisher's logo floating right, and the drug database's edition under it.
void AddMIMSLogoBlock(TXMLNode& parent, IMedicationHTMLAdapter& adapter);
// A child element with raw markup as its text (the database's text stays markup).
TXMLNode* AddMIMSElement(TXMLNode& parent, const char* name, const std::string& markup = {});
// Whether the signed-in user may view the drug database.
bool UserCanViewMIMS();

class TebHTMLForMIMSReport : public TebInterfacedObject, public virtual IHTMLForMIMSReport {
 public:
  explicit TebHTMLForMIMSReport(TRef<IMedicationHTMLAdapter> AMedicationHTMLAdapter);

  bool GetBasicDisplay() const { return FBasicDisplay; }
  void SetBasicDisplay(bool value) { FBasicDisplay = value; }
  TRef<IMIMS_ACCESS> GetMIMSMessage() const { return FMIMSMessage; }
  void SetMIMSMessage(const TRef<IMIMS_ACCESS>& value) override { FMIMSMessage = value; }
  std::string RenderHTML(const TRef<IHTMLDisplayParams>& params) override;

 private:
  void AddProductRow(TXMLNode& parent, IMESSAGE_MIMS_FULL_DRUG& full);
  void AddSection(TXMLNode& table, const std::string& title, const std::string& text);
  void RenderBody(TXMLNode& body);

  bool FBasicDisplay = false;
  TRef<IMedicationHTMLAdapter> FMedicationHTMLAdapter;
  TRef<IMIMS_ACCESS> FMIMSMessage;
  std::unique_ptr<TMIMSPageStyles> FStyles;
};

}  // namespace halyard
