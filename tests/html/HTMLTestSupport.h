// The HTML tests' fixture: the XML and HTML libraries registered, and a whitespace-normalising
// comparison for generated markup.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "OBXRowFakes.h"
#include "XML/RegisterXML.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7client/handlers/DORXHandler.h"
#include "html/RegisterHTML.h"
#include "html/style/UHTMLDisplayParams.h"

namespace halyard {

class HTMLTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterXML();
    RegisterHTML();
  }
};

// The observation sequence of the first order of a result holding `observations`; the access
// behind it is kept in `accesses`, which must outlive the sequence's use.
inline TRef<IOBXSequence> LoadResultGroup(const std::string& observations,
                                          std::vector<TRef<IORXAccess>>& accesses) {
  TRef<IORXAccess> access = MakeRef<TdmORXHandler>();
  access->ProcessMessage(
      "MSH|^~\\&|LAB|LABFAC|RCV|RCVFAC|20260101120000||ORU^R01|CTL0001|P|2.3.1\r"
      "PID|1||P1^^^AUTH||FIRST^PATIENT\r"
      "OBR|1||F11|ELEC^Electrolytes^L|||20260101\r" +
      observations);
  accesses.push_back(access);
  return Supports<IOBXSequence>(access->ORX(0, 0, 0));
}

// Takes the parts it is handed and keeps nothing.
class TDiscardingDocumentAdapter : public TebInterfacedObject, public virtual IHTMLDocumentAdapter {
 public:
  void AddDisplaySegment(const TRef<IDisplaySegmentType>&, std::int32_t,
                         const std::string&) override {}
  void AddPart(const std::string&, const std::string&) override {}
  void AddAction(const std::string&) override {}
  void AddHeaderValue(const std::string&, const std::string&) override {}
  void AddReportValue(const std::string&, const std::string&) override {}
  void AddResultValue(const std::string&, const std::string&) override {}
  void AddCustomValue(const std::string&, const std::string&) override {}
  void AddPartWithAttribute(const std::string&, const std::string&, const std::string&,
                            const std::string&) override {}
  void AddDisplaySegmentData(const TRef<IDisplaySegmentType>&, THL7ED_SubType,
                             const std::vector<std::uint8_t>&) override {}
};

// Runs of whitespace become one blank; blanks next to "<" or ">" go.
inline std::string NormaliseMarkup(std::string_view text) {
  std::string collapsed;
  bool pendingBlank = false;
  for (char ch : text) {
    if (ch == ' ' || ch == '\n' || ch == '\r' || ch == '\t') {
      pendingBlank = true;
      continue;
    }
    if (pendingBlank && !collapsed.empty() && collapsed.back() != '>' && ch != '<')
      collapsed += ' ';
    pendingBlank = false;
    collapsed += ch;
  }
  return collapsed;
}

}  // namespace halyard
