/*
 * Checks the links that switch a result group between its display types, and the filter that
 * removes control characters from written pages. The link tests build one list of display types
 * per group in shared display parameters, then render the links of one group from them. Groups
 * have to be added in order, because a link's display_type value holds one position for each
 * group.
 */
#include "html/generators/ebhtmlHL7Message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XML/XMLLite.h"
#include "hl7/types/HL7TypesCodes.h"
#include "html/HTMLTestSupport.h"

namespace halyard {
namespace {

class AlternateViewLinksTest : public HTMLTest {
 protected:
  // Appends a list for the next group with these kinds; `active` is the active position or -1.
  void AddGroup(const std::vector<TDisplaySegmentType>& kinds, int active) {
    TRef<IDisplaySegmentTypeListContainer> container =
        Params->GetDisplaySegmentTypeListContainer();
    // Asking for the index equal to the count yields the list of the next group, so the first call
    // fills group 0 and the second group 1.
    TRef<IDisplaySegmentTypeList> list =
        container->GetDisplaySegmentTypeList(container->GetCount());
    for (std::size_t position = 0; position < kinds.size(); ++position) {
      const TDisplaySegmentType type = kinds[position];
      // The atomic kind gets -1 in place of its position; with {dstAtomic, dstPDF} the PDF kind
      // gets 1.
      TRef<IDisplaySegmentType> kind = MakeRef<TDisplaySegmentTypeData>(
          DisplaySegmentTypeToStr(type), DisplaySegmentTypeToCaption(type),
          type == TDisplaySegmentType::dstAtomic ? -1 : static_cast<std::int32_t>(position), true);
      // With -1 as the active position no kind matches, so the whole group stays inactive.
      kind->SetActive(static_cast<int>(position) == active);
      list->Add(kind);
    }
  }
  std::string Links(std::int32_t group) {
    TXMLNode cell("td");
    MakeRef<TebhtmlHL7Message>()->AddAlternateViewLinks(&cell, Params, group);
    return cell.innerHTML();
  }

  TRef<IHTMLDisplayParams> Params = MakeRef<THtmlDisplayParams>();
};

TEST_F(AlternateViewLinksTest, EachKindLinksTheWholeNewChoice) {
  using enum TDisplaySegmentType;
  AddGroup({dstAtomic, dstPDF}, 0);
  AddGroup({dstHTML, dstRTF}, 1);
  AddGroup({dstText, dstImage}, -1);
  TRef<IDisplaySegmentType> pdf =
      Params->GetDisplaySegmentTypeListContainer()->GetDisplaySegmentTypeList(0)
          ->GetDisplaySegmentType(1);
  // The value 1,1,0 takes the new position 1 for group 0, keeps the active position 1 of group 1,
  // and uses 0 for group 2, which has no active kind.
  const std::string link = "<a id=\"id_resultsAlternateView_0_1\" href=\"action=CHANGE_DISPLAY_"
                           "TYPE&amp;refresh=true&amp;hint=" + pdf->GetDisplayName() +
                           "&amp;display_type=1,1,0&amp;display_segment_type=PDF&amp;"
                           "active_message_index=0&amp;display_segment_index=1\">"
                           "<img src=\"display_type_PDF.png\" /></a>";
  const std::string links = Links(0);
  EXPECT_NE(links.find("<span>&nbsp;</span>" + link), std::string::npos) << links;
  EXPECT_NE(links.find("display_type=0,1,0&amp;display_segment_type=ATOMIC"), std::string::npos);
  // RTF is already the active kind of group 1, yet it still gets a link, and that link repeats the
  // present choice 0,1,0.
  EXPECT_NE(Links(1).find("id_resultsAlternateView_1_1\" href=\"action=CHANGE_DISPLAY_TYPE"
                          "&amp;refresh=true&amp;hint=" +
                          Params->GetDisplaySegmentTypeListContainer()
                              ->GetDisplaySegmentTypeList(1)
                              ->GetDisplaySegmentType(1)
                              ->GetDisplayName() +
                          "&amp;display_type=0,1,0&amp;display_segment_type=RTF"),
            std::string::npos);
}

TEST_F(AlternateViewLinksTest, AGroupWithoutKindsGivesNothing) {
  AddGroup({}, -1);
  EXPECT_EQ(Links(0), "");
}

TEST_F(AlternateViewLinksTest, ActivePositionAndIcons) {
  using enum TDisplaySegmentType;
  AddGroup({dstAtomic, dstHTMLFull, dstOther}, 2);
  TRef<IDisplaySegmentTypeList> list =
      Params->GetDisplaySegmentTypeListContainer()->GetDisplaySegmentTypeList(0);
  EXPECT_EQ(TebhtmlHL7Message::ActiveDisplayTypeIndex(list), 2);
  EXPECT_EQ(TebhtmlHL7Message::DisplayTypeIconName(list->GetDisplaySegmentType(1)),
            "display_type_HTML_FULL.png");
  // Once no kind is active the index falls back to 0, not to -1.
  list->GetDisplaySegmentType(2)->SetActive(false);
  EXPECT_EQ(TebhtmlHL7Message::ActiveDisplayTypeIndex(list), 0);
}

// Form feeds and references to control characters (other than tab, line feed and carriage
// return, in at most three digits) go; everything else stays as written.
TEST(WrittenPages, LoseTheControlCharactersXMLCannotCarry) {
  struct Case {
    std::string page;
    std::string expected;
  };
  // The filter makes one pass: "&&#2;#3;" loses "&#2;" and the "&#3;" that then forms is kept.
  // "&#001;" goes while "&#0001;" stays because of its fourth digit, and a reference without its
  // semicolon or with a letter in it stays too.
  const Case cases[] = {
      {"", ""},
      {"<p>plain &amp; &nbsp; text</p>", "<p>plain &amp; &nbsp; text</p>"},
      {"a\fb\f", "ab"},
      {"\f\f", ""},
      {"<p>&#1;x&#31;y&#0;</p>", "<p>xy</p>"},
      {"&#9;&#10;&#13;&#32;&#127;", "&#9;&#10;&#13;&#32;&#127;"},
      {"&#001;&#0001;", "&#0001;"},
      {"&#1", "&#1"},
      {"&#;&#x1;&#1x;", "&#;&#x1;&#1x;"},
      {"&&#2;#3;", "&#3;"},
      {"&amp;#1;", "&amp;#1;"},
      {"\f&#5;\f&#12;z", "z"},
      {"end &#7;", "end "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    EXPECT_EQ(WithoutXMLControlCharacters(c.page), c.expected);
  }
}

}  // namespace
}  // namespace halyard
