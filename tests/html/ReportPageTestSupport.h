// The report page tests' fixture: the row tests' framework, result texts loaded into the real
// result handler, and the pages read back through libxml2 for XPath questions.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OBXRowsTestSupport.h"
#include "XML/LibxmlDocument.h"
#include "html/xhtml/UCreateHTML.h"

namespace halyard {

inline constexpr const char* kReportPageMSH =
    "MSH|^~\\&|LAB|LABFAC|RCV|RCVFAC|20260101120000||ORU^R01|CTL0001|P|2.3.1\r";

// A page read back: XPath over it, XHTML elements under the prefix "h" (a web fragment has no
// namespace, so its expressions go without the prefix).
class TReadPage {
 public:
  explicit TReadPage(const std::string& text) : FDoc(MakeRef<TLibXMLDoc>()) {
    // A fragment gets the document type so that the XHTML entities resolve.
    const bool fragment = text.rfind("<?xml", 0) != 0 && text.rfind("<!DOCTYPE", 0) != 0;
    FDoc->LoadFromXHTMLString(fragment ? "<!DOCTYPE " + std::string(kXHTMLStrictDocType) + ">" +
                                             text
                                       : text);
    FXPath = MakeRef<TLibxmlXpath>(TRef<ILibxmlDocument>(FDoc));
    FXPath->RegisterNS("h", "http://www.w3.org/1999/xhtml");
  }
  int Count(const std::string& expression) {
    TRef<ILibxmlNodeList> nodes = FXPath->EvalNodes(expression);
    return nodes ? nodes->GetCount() : 0;
  }
  std::string Text(const std::string& expression) { return FXPath->EvalString(expression); }

 private:
  TRef<TLibXMLDoc> FDoc;
  TRef<ILibxmlXpath> FXPath;
};

class ReportPageTest : public OBXRowsTest {
 protected:
  // The first result message of `segments` (everything after the MSH).
  TRef<IMESSAGE_ORX> Result(const std::string& segments) {
    TRef<IORXAccess> access = MakeRef<TdmORXHandler>();
    access->ProcessMessage(kReportPageMSH + segments);
    Accesses.push_back(access);
    return access->ORX(0, 0, 0);
  }
};

}  // namespace halyard
