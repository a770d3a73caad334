// The writer's authority area follows the item's authority type and script type.
#include <string>

#include "prescribing_ui/WriterBindingsTestSupport.h"

namespace halyard {
namespace {

constexpr const char* kRPBSNote = "This is Non-scheduled RPBS Item. Prior approval is required.";

// Made-up packs of the five kinds the authority area tells apart.
struct TAuthorityPacks {
  TRef<TRxPack> Plain = BindingsPack("PBS");
  TRef<TRxPack> Restricted = BindingsPack("PBS Restricted benefit");
  TRef<TRxPack> Authority = BindingsPack("PBS Authority required");
  TRef<TRxPack> Section100 = BindingsPack("PBS Section 100 (Highly Specialised Drugs)");
  TAuthorityPacks() {
    Restricted->SetRestrictedBenefitsIndication(BindingsIndication("Severe acne", "Skin only"));
    Authority->SetAuthorityIndication(BindingsIndication("Chronic pain", "Review in 3 months"));
    Authority->SetRestrictedBenefitsIndication(BindingsIndication("Unused", ""));
    Section100->SetRestrictedBenefitsIndication(BindingsIndication("Viral load", ""));
    Section100->SetS100Indication(BindingsIndication("HIV infection", "Specialist"));
  }
};

class TWriterAuthorityTest : public TWriterBindingsTest {
 protected:
  // Applies the pack as the selection would and lets the item announce `type`.
  void Announce(const TRef<TRxPack>& pack, TAuthorityType type) {
    P().FPack = pack;
    Item().SetPack(pack);
    Item().SetAuthorityType(type);
  }
  int Page() { return C().pcAuthority.ItemIndex(); }

  TAuthorityPacks Packs;
};

TEST_F(TWriterAuthorityTest, TheAuthorityTypeChoosesThePage) {
  constexpr int kHidden = -1;
  struct Case {
    const char* what;
    TRef<TRxPack> pack;
    TAuthorityType type;
    int page;  // kHidden: the authority area is hidden
    bool received;
    const char* indication;  // the item's AuthorityIndication (and the memo, when given)
    bool scriptNumber;
    const char* pageHas;  // in webAuthority (authority pages) or webIndications (restricted)
  };
  const int written = static_cast<int>(TWriterPage::tabHandwrittenAuthority);
  const int authority = static_cast<int>(TWriterPage::tabAuthority);
  const int streamlined = static_cast<int>(TWriterPage::tabStreamlinedAuthority);
  const int restricted = static_cast<int>(TWriterPage::tabRestrictedAuthority);
  const Case cases[] = {
      {"written", Packs.Authority, TAuthorityType::authInWriting, written, false, "", false, ""},
      {"telephone", Packs.Authority, TAuthorityType::authTelephone, authority, true,
       "Chronic pain", true, "Review in 3 months"},
      {"telephone, no pack", nullptr, TAuthorityType::authTelephone, authority, true, "", true,
       ""},
      {"more quantity, restricted pack", Packs.Restricted,
       TAuthorityType::authIncreaseMaximumQuantity, authority, true, "Severe acne", true,
       "Skin only"},
      {"more repeats", Packs.Authority, TAuthorityType::authIncreaseNumberRepeats, authority,
       true, "Chronic pain", true, "Chronic pain"},
      {"RPBS unlisted", Packs.Plain, TAuthorityType::authRPBSUnlistedforRepat, authority, true,
       kRPBSNote, true, kRPBSNote},
      // The indication comes from the selected row; with none it stays.
      {"streamlined", Packs.Plain, TAuthorityType::authStreamlined, streamlined, true,
       "left from before", true, ""},
      {"restricted", Packs.Restricted, TAuthorityType::authRestricted, restricted, false,
       "Severe acne", false, "Skin only"},
      {"none, section 100 pack", Packs.Section100, TAuthorityType::authNone, restricted, false,
       "Viral loadHIV infection", false, "Specialist"},
      {"none", Packs.Restricted, TAuthorityType::authNone, kHidden, false, "", false, ""},
      {"section 100", Packs.Section100, TAuthorityType::authSec100, authority, true,
       "Viral loadHIV infection", true, "Specialist"},
      {"section 100 on a plain pack", Packs.Plain, TAuthorityType::authSec100, kHidden, false, "",
       false, ""},
      {"not specified", Packs.Plain, TAuthorityType::authNotSpecified, kHidden, false,
       "left from before", false, ""},
      {"not specified, section 100 pack", Packs.Section100, TAuthorityType::authNotSpecified,
       restricted, false, "Viral loadHIV infection", false, "HIV infection"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    Item().SetAuthorityIndication("left from before");
    Announce(c.pack, c.type);
    const bool shown = c.page != kHidden;
    EXPECT_EQ(C().pnlAuthority.Visible(), shown);
    if (shown) {
      EXPECT_TRUE(C().pcAuthority.Visible());
      EXPECT_EQ(Page(), c.page);
      EXPECT_EQ(C().pnlReceivedAuthority.Visible(), c.received);
    }
    EXPECT_EQ(Item().GetAuthorityIndication(), c.indication);
    if (c.page == authority && c.pack) {
      EXPECT_EQ(C().mmoClinicalJustification.Text(), c.indication);
    }
    const std::string number = C().lblAuthorityScriptNumber.Caption();
    EXPECT_EQ(number.empty(), !c.scriptNumber) << number;
    EXPECT_EQ(Rx().GetScriptNumber(), number);
    EXPECT_EQ(Item().GetAuthorityFormNumber(), number);
    if (c.scriptNumber) {
      EXPECT_EQ(number.size(), 8u);
    }
    const std::string page = c.page == restricted ? C().webIndications.Text()
                                                  : C().webAuthority.Text();
    if (*c.pageHas) {
      EXPECT_NE(page.find(c.pageHas), std::string::npos) << page;
    } else if (c.page == authority) {
      EXPECT_EQ(page, "") << "no pack, no page";
    }
  }
}

TEST_F(TWriterAuthorityTest, ThePackAndTheQuantityDecideTheAuthorityShown) {
  // The pack's own type after the quantity check: the area is rebuilt with the loading done.
  P().SetPack(Packs.Authority);
  EXPECT_EQ(Item().GetAuthorityType(), TAuthorityType::authTelephone);
  EXPECT_TRUE(C().pnlAuthority.Visible());
  EXPECT_EQ(Page(), static_cast<int>(TWriterPage::tabAuthority));
  EXPECT_EQ(Item().GetAuthorityIndication(), "Chronic pain");
  EXPECT_EQ(Rx().GetScriptNumber().size(), 8u);

  Reset();
  P().SetPack(Packs.Restricted);
  EXPECT_EQ(Page(), static_cast<int>(TWriterPage::tabRestrictedAuthority));
  EXPECT_EQ(Item().GetAuthorityIndication(), "Severe acne");
  EXPECT_EQ(Rx().GetScriptNumber(), "");

  // More than the pack's quantity needs an authority, and back within it none.
  C().edtQuantity.SetText("60");
  EXPECT_EQ(Item().GetAuthorityType(), TAuthorityType::authIncreaseMaximumQuantity);
  EXPECT_EQ(Page(), static_cast<int>(TWriterPage::tabAuthority));
  EXPECT_EQ(C().mmoClinicalJustification.Text(), "Severe acne");
  const std::string number = Rx().GetScriptNumber();
  EXPECT_EQ(number.size(), 8u);
  C().edtQuantity.SetText("30");
  EXPECT_EQ(Page(), static_cast<int>(TWriterPage::tabRestrictedAuthority));
  EXPECT_EQ(Rx().GetScriptNumber(), "");
  C().edtQuantity.SetText("90");
  EXPECT_EQ(Rx().GetScriptNumber(), number);

  C().rbPrivate.SetChecked(true);
  EXPECT_FALSE(C().pnlAuthority.Visible()) << "private scripts need no authority";
  EXPECT_EQ(Item().GetAuthorityIndication(), "");
}

TEST_F(TWriterAuthorityTest, ATypedJustificationOutlivesTheQuantityCheck) {
  P().SetPack(Packs.Restricted);
  C().edtQuantity.SetText("60");
  ASSERT_EQ(Item().GetAuthorityType(), TAuthorityType::authIncreaseMaximumQuantity);
  ASSERT_EQ(C().mmoClinicalJustification.Text(), "Severe acne");
  C().mmoClinicalJustification.SetText("Failed two other agents");

  // The item announces the same type again on every quantity check.
  C().edtQuantity.SetText("61");
  C().edtDose.SetText("2 tablets");
  EXPECT_EQ(C().mmoClinicalJustification.Text(), "Failed two other agents");
  EXPECT_EQ(Item().GetAuthorityIndication(), "Failed two other agents");

  C().edtQuantity.SetText("30");
  EXPECT_EQ(Item().GetAuthorityIndication(), "Severe acne") << "the restriction needs no memo";
  C().edtQuantity.SetText("60");
  EXPECT_EQ(Item().GetAuthorityIndication(), "Failed two other agents");

  // Another pack builds the area from scratch.
  const TRef<TRxPack> other = BindingsPack("PBS Restricted benefit");
  other->SetRestrictedBenefitsIndication(BindingsIndication("Moderate acne", ""));
  P().SetPack(other);
  C().edtQuantity.SetText("60");
  EXPECT_EQ(C().mmoClinicalJustification.Text(), "Moderate acne");
  EXPECT_EQ(Item().GetAuthorityIndication(), "Moderate acne");
}

TEST_F(TWriterAuthorityTest, OneScriptNumberServesTheWholeWriter) {
  Announce(Packs.Authority, TAuthorityType::authTelephone);
  const std::string number = Rx().GetScriptNumber();
  ASSERT_EQ(number.size(), 8u);
  EXPECT_EQ(C().lblAuthorityScriptNumber.Caption(), number);

  Announce(Packs.Authority, TAuthorityType::authRestricted);
  EXPECT_EQ(Rx().GetScriptNumber(), "");
  EXPECT_EQ(Item().GetAuthorityFormNumber(), "");
  EXPECT_EQ(C().lblAuthorityScriptNumber.Caption(), "");

  Announce(Packs.Authority, TAuthorityType::authTelephone);
  EXPECT_EQ(Rx().GetScriptNumber(), number);
  EXPECT_EQ(Item().GetAuthorityFormNumber(), number);

  // Another writer draws the next number; a reopened script keeps its own.
  Reset();
  Announce(Packs.Authority, TAuthorityType::authTelephone);
  EXPECT_NE(Rx().GetScriptNumber(), number);
  Reset();
  P().FAuthorityScriptNumber = "00001236";
  Announce(Packs.Authority, TAuthorityType::authStreamlined);
  EXPECT_EQ(Rx().GetScriptNumber(), "00001236");
}

TEST_F(TWriterAuthorityTest, TheControlledDrugBoxFollowsScheduleEightAndTheScheme) {
  struct Case {
    const char* what;
    bool schedule8;
    TPrescriptionType scheme;
    TRef<TRxPack> pack;
    TAuthorityType type;
    bool area;
    bool pages;
    bool box;
  };
  const Case cases[] = {
      {"private", true, TPrescriptionType::ptPrivate, Packs.Authority,
       TAuthorityType::authTelephone, true, false, true},
      {"no authority", true, TPrescriptionType::ptPBS, Packs.Plain, TAuthorityType::authNone,
       true, false, true},
      {"with an authority", true, TPrescriptionType::ptPBS, Packs.Authority,
       TAuthorityType::authTelephone, true, true, true},
      // Set visible, but inside a hidden area.
      {"area hidden", true, TPrescriptionType::ptRPBS, Packs.Plain,
       TAuthorityType::authNotSpecified, false, false, true},
      {"not schedule 8", false, TPrescriptionType::ptPrivate, Packs.Plain,
       TAuthorityType::authNone, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    P().FIsSchedule8Medicine = c.schedule8;
    P().FisLoading = true;  // the scheme as loaded, without its own reaction
    Item().SetPrescriptionType(c.scheme);
    P().FisLoading = false;
    Announce(c.pack, c.type);
    EXPECT_EQ(C().pnlAuthority.Visible(), c.area);
    EXPECT_EQ(C().pnlARN.Visible(), c.box);
    if (c.area) {
      EXPECT_EQ(C().pcAuthority.Visible(), c.pages);
    }
    if (c.area && !c.pages) {
      EXPECT_FALSE(C().pnlReceivedAuthority.Visible());
    }
  }
}

TEST_F(TWriterAuthorityTest, NothingIsRebuiltWhileTheWindowFillsItsControls) {
  P().FisLoading = true;
  Announce(Packs.Authority, TAuthorityType::authTelephone);
  P().FisLoading = false;
  EXPECT_FALSE(C().pnlAuthority.Visible());
  EXPECT_EQ(Rx().GetScriptNumber(), "");
  EXPECT_EQ(P().FAuthorityScriptNumber, "") << "no number drawn";
}

TEST_F(TWriterAuthorityTest, TheSchemeRefillsQuantityAndRepeatsFromThePack) {
  struct Case {
    const char* what;
    int packRepeats;  // -1: no pack applied
    const char* quantity;
    const char* repeats;
  };
  const Case cases[] = {
      {"five repeats", 5, "30", "5"},
      {"repeats read Nil", 0, "30", "0"},
      {"no pack", -1, "1", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    if (c.packRepeats >= 0) {
      P().FPack = BindingsPack("PBS Restricted benefit");
      P().FPack->SetNumberRepeats(c.packRepeats);
      Item().SetPack(P().FPack);
    }
    C().rbPrivate.SetChecked(true);
    EXPECT_EQ(Item().GetPrescriptionType(), TPrescriptionType::ptPrivate);
    EXPECT_EQ(Item().GetAuthorityType(), TAuthorityType::authNone);
    C().edtQuantity.SetText("99");
    C().rbPBS.SetChecked(true);
    EXPECT_EQ(Item().GetPrescriptionType(), TPrescriptionType::ptPBS);
    EXPECT_EQ(C().edtQuantity.Text(), c.quantity);
    EXPECT_EQ(Item().GetQuantity(), c.quantity) << "the edit writes through while loading";
    EXPECT_EQ(C().edtRepeats.Text(), c.repeats);
    EXPECT_EQ(Item().GetRepeats(), std::stoi(c.repeats));
    EXPECT_FALSE(P().FisLoading);
    EXPECT_TRUE(C().rbPBS.Checked());
    EXPECT_FALSE(C().rbPrivate.Checked());
  }

  // RPBS with a restricted pack: the pack's authority type.
  Reset();
  P().FPack = BindingsPack("PBS Restricted benefit");
  Item().SetPack(P().FPack);
  C().rbRPBS.SetChecked(true);
  EXPECT_EQ(Item().GetPrescriptionType(), TPrescriptionType::ptRPBS);
  EXPECT_EQ(Item().GetAuthorityType(), TAuthorityType::authRestricted);
}

TEST_F(TWriterAuthorityTest, ACustomMedicineKeepsItsQuantity) {
  P().FIsCustomDrug = true;
  const TRef<TRxPack> custom = BindingsPack("PBS Authority required");
  Item().SetPack(custom);
  C().edtQuantity.SetText("12");
  C().rbPrivate.SetChecked(true);
  C().rbPBS.SetChecked(true);
  EXPECT_EQ(Item().GetQuantity(), "12");
  EXPECT_EQ(C().edtQuantity.Text(), "12");
  EXPECT_EQ(C().edtRepeats.Text(), "");
}

TEST_F(TWriterAuthorityTest, TheIndicationPagesJoinIndicationsAndNotes) {
  struct Case {
    const char* what;
    std::string html;
    std::string expected;
  };
  const Case cases[] = {
      {"restricted with note", P().RestrictedIndicationHTML(Packs.Restricted, true),
       "<p>Severe acne</p><p><b>Note: </b></p><p>Skin only</p>"},
      {"restricted without note", P().RestrictedIndicationHTML(Packs.Restricted, false),
       "<p>Severe acne</p>"},
      {"restricted, section 100", P().RestrictedIndicationHTML(Packs.Section100, true),
       "<p>Viral load</p><p>HIV infection</p><p><b>Note: </b></p><p>Specialist</p>"},
      {"authority first", P().AuthorityIndicationHTML(Packs.Authority, false),
       "<p>Chronic pain</p>"},
      {"authority falls back to restricted", P().AuthorityIndicationHTML(Packs.Restricted, true),
       "<p>Severe acne</p><p><b>Note: </b></p><p>Skin only</p>"},
      {"section 100 alone", P().Section100IndicationHTML(Packs.Section100, false),
       "<p>HIV infection</p>"},
      {"no indications", P().AuthorityIndicationHTML(Packs.Plain, true), ""},
      {"no pack", P().RestrictedIndicationHTML(nullptr, true), ""},
      {"RPBS note", P().NonScheduledRPBSNote(), std::string("<p>") + kRPBSNote + "</p>"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.html, c.expected) << c.what;

  // An indication without text gives nothing, its note neither.
  const TRef<TRxPack> noteOnly = BindingsPack("PBS Restricted benefit");
  noteOnly->SetRestrictedBenefitsIndication(BindingsIndication("", "Only a note"));
  EXPECT_EQ(P().RestrictedIndicationHTML(noteOnly, true), "");
}

TEST_F(TWriterAuthorityTest, PlainTextDropsTheIndicationMarkup) {
  struct Case {
    const char* html;
    const char* text;
  };
  const Case cases[] = {
      {"<P>a&amp;b<BR>c</P>", "a&b\r\nc"},
      {"<div><B>Note: </B></div><p>x&nbsp;&lt;5&gt;</p>", "Note: x <5>"},
      {"&lt;p&gt;escaped&lt;/p&gt;", "escaped"},
      {"<i>kept</i><br />", "<i>kept</i><br />"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TPrescriptionWriterPresenter::HTMLToPlainText(c.html), c.text) << c.html;
  }
}

TEST_F(TWriterAuthorityTest, ThePagesAreStyledAndCleanedBeforeTheViewer) {
  P().LoadBrowserHTML(C().webAuthority,
                      "<P>Severe acne</P><script>alert(1)</script><p onclick=\"x()\">b</p>");
  const std::string page = C().webAuthority.Text();
  EXPECT_NE(page.find("font-size:11px;font-family: verdana, arial, sans-serif"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("Severe acne"), std::string::npos);
  EXPECT_EQ(page.find("script"), std::string::npos) << page;
  EXPECT_EQ(page.find("onclick"), std::string::npos) << page;

  P().LoadBrowserHTML(C().webAuthority, "");
  EXPECT_EQ(C().webAuthority.Text(), "");
}

TEST_F(TWriterAuthorityTest, AStreamlinedRowGivesItsCodeAndIndication) {
  C().grdStreamlinedAuthority.SetRows({{"4021", "Severe acne"}, {"4022", "Chronic pain"}});
  Item().SetStreamlinedAuthorityCode("kept");
  Item().SetAuthorityIndication("kept");
  Choose(C().grdStreamlinedAuthority, -1);
  EXPECT_EQ(Item().GetStreamlinedAuthorityCode(), "kept") << "no selection changes nothing";

  Choose(C().grdStreamlinedAuthority, 1);
  EXPECT_EQ(Item().GetStreamlinedAuthorityCode(), "4022");
  EXPECT_EQ(Item().GetAuthorityIndication(), "Chronic pain");

  // The streamlined page takes the selected row.
  Choose(C().grdStreamlinedAuthority, 0);
  Item().SetAuthorityIndication("");
  Announce(Packs.Plain, TAuthorityType::authStreamlined);
  EXPECT_EQ(Item().GetStreamlinedAuthorityCode(), "4021");
  EXPECT_EQ(Item().GetAuthorityIndication(), "Severe acne");
}

}  // namespace
}  // namespace halyard
