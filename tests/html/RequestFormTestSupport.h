// The request form tests' fixture: the page framework with the PKI signer, orders made from their
// segments and read through the order-message handler, a login whose rights a test chooses, and
// the pages read back with libxml2.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PKI/RegisterPKI.h"
#include "ReportPageTestSupport.h"
#include "collections/HDValue.h"
#include "config/OrderConfig.h"
#include "core/ebSecurityIntf.h"
#include "ebobj/ebUserLevel.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/structures/HL7MessageAnalysisORMAccess.h"
#include "hl7client/handlers/ORMHandler.h"
#include "html/generators/ebhtmlORM.h"
#include "security/HL7SecurityObj.h"
#include "support/FakeLogin.h"
#include "util/ebString.h"

namespace halyard {

// The header of the test orders: received by the installation's own facility.
inline constexpr const char* kRequestFormMSH =
    "MSH|^~\\&|GP|CLINIC|LAB|HOMEAF|20260101120000||ORM^O01|CTL1|P|2.3.1\r";
inline constexpr const char* kRequestFormPID =
    "PID|1||2123456701^^^AUSHIC~F123^^^HOMEAA&1.2.36.1&ISO^MR^HOMEAF||CITIZEN^JANE^QUINN||"
    "19800214|F|||1 Main St^^Sydney^NSW^2000||^PRN^CP^^^^0411222333~^NET^Internet^jane@example.org"
    "|^WPN^PH^^^^0299998888\r";

// One order group: ORC and OBR with the fields a test gives (1-based), the others empty.
struct TFormGroup {
  std::vector<std::pair<int, std::string>> ORC;
  std::vector<std::pair<int, std::string>> OBR;
  std::string OBX;
};

// A test with number and name, status "NW", and ORC-9 empty.
inline TFormGroup FormTest(const std::string& code, const std::string& name = "") {
  return {{{1, "NW"}}, {{1, "1"}, {4, code + "^" + (name.empty() ? code + " test" : name)}}, ""};
}

// The capability bits of the rights the form asks for.
inline constexpr int kCreateProvisionalReportsBit = 8;
inline constexpr int kManageOrdersBit = 26;

class RequestFormTest : public ReportPageTest {
 protected:
  void SetUp() override {
    ReportPageTest::SetUp();
    RegisterPKI();
    Registrar->FAF = MakeRef<TDefaultHD>("HOMEAF", "", "");
  }
  void TearDown() override {
    SetMessageKeyHashFunction(nullptr);
    RunningTestFramework().FSecurity = nullptr;
    FSecurity.reset();
    ReportPageTest::TearDown();
  }

  // The user logged in with the capabilities given by bit.
  void LogIn(const std::vector<int>& bits) {
    TUserLevel level = EmptyUserLevel();
    for (int bit : bits) level = IncludeCapability(level, bit);
    FSecurity = THL7Security::CreateForUser("JOE", level, etNone, "");
    auto login = MakeRef<TFakeLogin>(FSecurity->HL7Security());
    login->User = "JOE";
    RunningTestFramework().FSecurity = login;
  }

  static std::string Segment(const std::string& name, int fieldCount,
                             const std::vector<std::pair<int, std::string>>& fields) {
    std::vector<std::string> values(fieldCount);
    for (const auto& [number, value] : fields) values[number - 1] = value;
    std::string segment = name;
    for (const std::string& value : values) segment += "|" + value;
    return segment + "\r";
  }
  // The message of the groups after the header segments.
  static std::string OrderText(const std::vector<TFormGroup>& groups,
                               const std::string& header = kRequestFormPID) {
    std::string text = std::string(kRequestFormMSH) + header;
    for (const TFormGroup& group : groups) {
      text += Segment("ORC", 25, group.ORC) + Segment("OBR", 45, group.OBR) + group.OBX;
    }
    return text;
  }
  // The orders of the text's first message; the view keeps its handler.
  static TRef<IMESSAGE_ORM> Order(const std::string& text) {
    return CreateORMHandlerAccess(text)->ORM();
  }
  static TRef<IMESSAGE_ORM> Order(const std::vector<TFormGroup>& groups,
                           const std::string& header = kRequestFormPID) {
    return Order(OrderText(groups, header));
  }

  static TRef<IORMDisplayParams> Params(TPathStylesheetType printType, bool showButtons = false,
                                        const std::string& display = "", bool multiple = false,
                                        bool embed = false) {
    TRef<IORMDisplayParams> params = MakeRef<TORMDisplayParams>();
    params->SetPrintType(printType);
    params->SetShowButtons(showButtons);
    params->SetActiveDisplayTypes(display);
    params->SetUsePrePrintMultiple(multiple);
    params->SetEmbedBarcodeImages(embed);
    return params;
  }
  // The text of the form of `orm` rendered by `generator`.
  static std::string Render(TebHTMLGenerationForORM& generator, const TRef<IMESSAGE_ORM>& orm,
                            const TRef<IORMDisplayParams>& params) {
    generator.SetORM(orm);
    return generator.RenderHTML(params);
  }
  std::string Render(const TRef<IMESSAGE_ORM>& orm, const TRef<IORMDisplayParams>& params) {
    TRef<TebHTMLGenerationForORM> generator = MakeRef<TebHTMLGenerationForORM>();
    if (Clock) generator->SetClock(Clock);
    return Render(*generator, orm, params);
  }
  // The pages of a rendering, split at the page breaks.
  static std::vector<std::string> Pages(const std::string& text) {
    std::vector<std::string> pages;
    const std::string pageBreak = "<div class=\"pagebreak\"></div>";
    std::size_t start = 0;
    for (std::size_t at = text.find(pageBreak); at != std::string::npos;
         at = text.find(pageBreak, start)) {
      pages.push_back(text.substr(start, at - start));
      start = at + pageBreak.size();
    }
    pages.push_back(text.substr(start));
    return pages;
  }

  std::function<TDateTime()> Clock;
  std::unique_ptr<THL7Security> FSecurity;
};

}  // namespace halyard
