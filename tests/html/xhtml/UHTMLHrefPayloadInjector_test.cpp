#include "html/xhtml/UHTMLHrefPayloadInjector.h"

#include <gtest/gtest.h>

#include <string>

#include "XML/XMLLite.h"
#include "core/Streams.h"
#include "html/HTMLTestSupport.h"
#include "html/InjectorTestSupport.h"
#include "support/TestFramework.h"
#include "util/ebBase64.h"

namespace halyard {
namespace {

class HrefPayloadInjection : public HTMLTest {
 protected:
  TScopedLogFramework Logged;
};

// The href and download attributes of the page's links, "href|download" each.
std::vector<std::string> Links(const std::string& page) {
  std::vector<std::string> links;
  ForEachElement(page, [&](TXMLNode& node) {
    if (node.Name() == "a")
      links.push_back(node.GetAttributeByName("href") + "|" +
                      (node.HasAttribute("download") ? node.GetAttributeByName("download")
                                                     : "<none>"));
  });
  return links;
}

TEST_F(HrefPayloadInjection, ListedPayloadsBecomeDownloadsAndOtherLinksEmpty) {
  TMemoryStream report;
  report.WriteBuffer("%PDF-1.4", 8);
  TMemoryStream letter;
  letter.WriteBuffer("doc", 3);
  TStringList attachments;
  attachments.AddObject("report.PDF", &report);
  attachments.AddObject("letter.doc", &letter);
  attachments.AddObject("gone.rtf", nullptr);
  TRef<THTMLHrefPayloadInjector> injector = MakeRef<THTMLHrefPayloadInjector>();
  injector->Load("<html><body><p><a href=\"report.PDF\">r</a><a href=\"letter.doc\">l</a>"
                 "<a href=\"https://lab.example/\">w</a><a href=\"gone.rtf\">g</a></p></body>"
                 "</html>",
                 attachments);
  EXPECT_EQ(Links(injector->InjectPayloads()),
            (std::vector<std::string>{
                "data:application/pdf;base64," + Base64EncodeAnsi("%PDF-1.4") + "|report.PDF",
                "|<none>", "|<none>", "|<none>"}));
  const std::vector<TLoggedCall> logged =
      Logged.Log().CallsWith(llError, "THTMLHrefPayloadInjector.ConvertPayloadURI");
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_TRUE(logged[0].Value.starts_with("EAssertionFailed: Nil Image Stream"))
      << logged[0].Value;
}

TEST_F(HrefPayloadInjection, OldNameReplacedIgnoringCase) {
  TRef<THTMLHrefPayloadInjector> injector = MakeRef<THTMLHrefPayloadInjector>();
  injector->Load("<html><body><p><a href=\"Report.PDF\">r</a><a href=\"x.pdf\">x</a></p></body>"
                 "</html>");
  EXPECT_EQ(Links(injector->UpdateHrefFilename("report.pdf", "side/report.pdf")),
            (std::vector<std::string>{"side/report.pdf|<none>", "x.pdf|<none>"}));
}

TEST(HrefPayloadNames, PayloadFileNames) {
  struct Case {
    const char* name;
    bool payload;
  };
  const Case cases[] = {{"scan.RTF", true}, {"result.pit", true}, {"a.b.Pdf", true},
                        {"image.png", false}, {"pdf", true}, {"letter.doc", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsPayloadFileName(c.name), c.payload);
  }
}

}  // namespace
}  // namespace halyard
