// The medication look-up frame over the fake drug server's catalogue, and its two pack dialogs.
#include "medication_ui/fraMedicationLookup.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hl7/types/HL7Contrns.h"
#include "medication/MedicationTestSupport.h"
#include "medication/UPrescribableItem.h"
#include "medication/URxPack.h"
#include "medication/URxPackList.h"
#include "medication_ui/FMedicationCustomPack.h"
#include "medication_ui/FMedicationEquivalentPacks.h"
#include "medication_ui/MedicationPackGrid.h"
#include "medication_ui/MedicationSelectionCombos.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

// Two generic packs of one item: the first with an equivalent brand pack of the same volume,
// one of another volume and three ingredients (one with its strength in its name, one without
// strength); the second with neither.
const std::string kLookupAlphamolJSON =
    R"({"Id":7,"Description":"Alphamol","TermType":"MPUU","Packs":[)"
    R"({"ID":11,"PrescribableId":7,"Description":"paracetamol 500 mg tablets","TermType":"MPUU",)"
    R"("ActiveAmount":"500","ActiveUnits":"mg","Form":"tablet","PackUnitVolume":"100",)"
    R"("PackUnitVolUnits":"tablets","PrescribingStatus":"Restricted","NumberRepeats":2,)"
    R"("Composition":"paracetamol 500 mg","ManuCode":"GN",)"
    R"("Mappings":[{"SourceId":11,"SourceType":1,"CodeType":"AMT","CodedValue":"111"}],)"
    R"("Contents":[{"Id":1,"Ingredients":[)"
    R"({"Id":1,"Generic":"paracetamol","NominalStrength":"500","StrengthUnitCode":"mg"},)"
    R"({"Id":2,"Generic":"codeine 8 mg","NominalStrength":"8","StrengthUnitCode":"mg"},)"
    R"({"Id":3,"Generic":"caffeine"}]}],)"
    R"("EquivalentPacks":[)"
    R"({"ID":21,"PrescribableId":9,"Description":"Panamax 500 mg tablets","TermType":"TPUU",)"
    R"("PackUnitVolume":"100","PackUnitVolUnits":"tablets","ManuCode":"PX","Mappings":[)"
    R"({"SourceId":21,"SourceType":1,"CodeType":"AMT","CodedValue":"211"},)"
    R"({"SourceId":21,"SourceType":1,"CodeType":"PBS","CodedValue":"212"}]},)"
    R"({"ID":22,"PrescribableId":9,"Description":"Panamax 500 mg tablets 50","TermType":"TPUU",)"
    R"("PackUnitVolume":"50","PackUnitVolUnits":"tablets","ManuCode":"PX"}]},)"
    R"({"ID":12,"PrescribableId":7,"Description":"paracetamol 500 mg tablets 24",)"
    R"("TermType":"MPUU","Form":"tablet","Composition":"paracetamol 500 mg"}]})";
// Packs 21 and 22 are the ones pack 11 names as its equivalents, but they belong to item 9.
// Choosing one of them therefore makes the frame change from item 7 to this item.
const std::string kLookupPanamaxJSON =
    R"({"Id":9,"Description":"Panamax","TermType":"TPUU","Packs":[)"
    R"({"ID":21,"PrescribableId":9,"Description":"Panamax 500 mg tablets","ManuCode":"PX"},)"
    R"({"ID":22,"PrescribableId":9,"Description":"Panamax 500 mg tablets 50","ManuCode":"PX"}]})";
// A single pack, which the frame selects without waiting for a row, and one that has no
// equivalents.
const std::string kLookupBetamolJSON =
    R"({"Id":8,"Description":"Betamol","TermType":"TPUU","Packs":[)"
    R"({"ID":31,"PrescribableId":8,"Description":"Betamol 5 mg tablets","Composition":"beta 5 mg"}]})";

// A drug list whose names look like markup: one pack, one ingredient.
const std::string kLookupTaggedJSON =
    R"({"Id":6,"Description":"Tagged","TermType":"MPUU","Packs":[)"
    R"({"ID":41,"PrescribableId":6,"Description":"<b>Tagmol</b> & co","TermType":"MPUU",)"
    R"("Contents":[{"Id":1,"Ingredients":[)"
    R"({"Id":1,"Generic":"tag <img src=\"/dev/zero\">","NominalStrength":"5",)"
    R"("StrengthUnitCode":"mg"}]}]},)"
    R"({"ID":42,"PrescribableId":6,"Description":"Tagmol 10","TermType":"MPUU"}]})";

// The request under which SetUp files an item's reply. It has to equal the frame's own request, so
// a change in the query there needs the same change here.
std::string ItemURL(int id) {
  return "prescribable/lookup/prescribable?id=" + std::to_string(id) + "&fetchAll=true";
}

// What the frame reported, in order.
struct TLookupEvents {
  // All three callbacks write to one list, so a test can check the order between different events
  // and not only that each one happened.
  std::vector<std::string> Seen;
  // The callbacks hold a pointer to this object, so it must stay alive as long as the frame can
  // report. A null item or pack is written as "none" instead of being read.
  void Attach(TfrMedicationLookup& frame) {
    frame.OnPrescribableSelected = [this](const TRef<IPrescribableItem>& item) {
      Seen.push_back("item " + (item ? std::to_string(item->GetID()) : std::string("none")));
    };
    frame.OnNewSelected = [this](const TRef<TRxPack>& pack) {
      Seen.push_back("pack " + (pack ? pack->GetDescription() : std::string("none")));
    };
    frame.OnCustomDrugEntered = [this](QObject*) { Seen.push_back("custom"); };
  }
};

// The base class brings the server that answers by request text. The frame is made after the base
// SetUp and destroyed before the base TearDown, so the server is there for the frame's whole life.
class MedicationLookup : public TDrugServerTest {
 protected:
  void SetUp() override {
    TDrugServerTest::SetUp();
    EnsureApplication();
    Frame = std::make_unique<TfrMedicationLookup>();
    Server.SetRestReply(ItemURL(7), kLookupAlphamolJSON);
    Server.SetRestReply(ItemURL(8), kLookupBetamolJSON);
    Server.SetRestReply(ItemURL(9), kLookupPanamaxJSON);
    Server.SetRestReply(ItemURL(6), kLookupTaggedJSON);
    // Cuts the pause between typing and searching to 1 ms, so the typing test does not have to sit
    // out the normal delay.
    Frame->edMedicationSelection().SetChangeDelay(1);
    Events.Attach(*Frame);
  }
  void TearDown() override {
    Frame.reset();
    TDrugServerTest::TearDown();
  }
  // The search edit reports the stored item `id` as its new entry.
  void Pick(int id, const std::string& text) {
    // The entry is stored first because the handler on the next line takes no argument and reads
    // it from the frame. This skips typing and the search request; the item is then loaded by its
    // id.
    Frame->SetNewCE(MakeRef<TDefaultCE>(std::to_string(id), text, "MIMS", "", "", ""));
    Frame->edMedicationSelectionNewSelected();
  }
  // Reads all the columns, including the hidden id column, so the last text is the pack's id.
  std::vector<std::string> Row(int row) {
    std::vector<std::string> cells;
    for (int column = 0; column < kPackGridColumns; ++column)
      cells.push_back(PackGridCell(Frame->grdPrescribing(), row, column));
    return cells;
  }
  // Gives "none" when no pack is selected, so tests can compare one string in both situations.
  std::string SelectedID() {
    const TRef<TRxPack> pack = Frame->GetSelectedPack();
    return pack ? std::to_string(pack->GetID()) : "none";
  }

  std::unique_ptr<TfrMedicationLookup> Frame;
  TLookupEvents Events;
};

TEST_F(MedicationLookup, TypedItemWithOnePackReportsTheItemThenSelectsItsPack) {
  // The search reply names the item but has no packs. Those come from the reply SetUp filed for
  // item 8, which is where the composition checked below is found.
  Server.SetRestReply("prescribable/lookup/search?Concept=BETAMOL&searchType=any",
                      R"({"PrescribableItems":[{"Id":8,"Description":"Betamol"}]})");
  auto& edit = Frame->edMedicationSelection();
  edit.setText("BETAMOL");
  QElapsedTimer clock;
  clock.start();
  // Processes events until the change timer has fired, for 2000 ms at the longest, so a timer that
  // keeps running fails the test and does not block it.
  while (edit.ChangeTimer().isActive() && clock.elapsed() < 2000)
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  // The item is reported before its pack. With only one pack there is nothing to choose, so the
  // pack follows without a click.
  EXPECT_EQ(Events.Seen, (std::vector<std::string>{"item 8", "pack Betamol 5 mg tablets"}));
  EXPECT_EQ(SelectedID(), "31");
  EXPECT_EQ(Frame->lblComposition().text().toStdString(), "beta 5 mg");
  EXPECT_FALSE(Frame->actEquivalentPacks().isEnabled()) << "a pack without equivalents";
  EXPECT_EQ(Frame->grdPrescribing().rowCount(), 1);
}

TEST_F(MedicationLookup, ItemWithSeveralPacksWaitsForARowAndEnablesEquivalentsPerPack) {
  Pick(7, "Alphamol");
  // Two packs, so only the item is reported and the selection stays open until a row is chosen.
  EXPECT_EQ(Events.Seen, (std::vector<std::string>{"item 7"}));
  ASSERT_EQ(Frame->grdPrescribing().rowCount(), 2);
  EXPECT_TRUE(Frame->grdPrescribing().isColumnHidden(kPackGridIdColumn));
  // The strength joins the active amount and its units, "500" and "mg". The final "11" is the id
  // from the column that is hidden on screen.
  EXPECT_EQ(Row(0), (std::vector<std::string>{"paracetamol 500 mg tablets", "500 mg", "tablet",
                                              "100tablets [0]", "2", "Restricted", "11"}))
      << "quantity and repeats as the pack gives them";
  EXPECT_EQ(SelectedID(), "none");

  struct Case {
    int Row;
    std::string Pack;
    bool Equivalents;
  };
  // Pack 11 lists two equivalents and pack 12 none, so moving from the first row to the second
  // must also switch the action off again.
  for (const Case& c : {Case{0, "pack paracetamol 500 mg tablets", true},
                        Case{1, "pack paracetamol 500 mg tablets 24", false}}) {
    SCOPED_TRACE(c.Row);
    // Cleared before the row is selected, so the comparison sees only what this selection reports.
    Events.Seen.clear();
    Frame->grdPrescribing().selectRow(c.Row);
    EXPECT_EQ(Events.Seen, std::vector<std::string>{c.Pack});
    EXPECT_EQ(Frame->actEquivalentPacks().isEnabled(), c.Equivalents);
    EXPECT_EQ(Frame->btnEquivalentPacks().isEnabled(), c.Equivalents);
  }
  EXPECT_EQ(Frame->btnEquivalentPacks().text().toStdString(), "Equivalent Packs");
}

TEST_F(MedicationLookup, GridHintListsIngredientsOnlyForPacksThatHaveThem) {
  Pick(7, "Alphamol");
  std::string hint = "grid's own";
  // Hint rows count the header as row 0, so hint row 1 stands for the first pack, which is item
  // row 0 in the tooltip check below.
  Frame->grdPrescribingGridHint(1, 0, hint);
  // Paracetamol gets its strength "500 mg" added. The codeine ingredient already has "8 mg" in its
  // name, so it is not repeated, and caffeine has no strength to show.
  EXPECT_EQ(hint,
            "<p><b>paracetamol 500 mg tablets</b></p><p>paracetamol 500 mg</p>"
            "<p>codeine 8 mg</p><p>caffeine</p>");
  EXPECT_EQ(Frame->grdPrescribing().item(0, 0)->toolTip().toStdString(), hint);
  // The hint's own paragraphs frame the drug list's texts, which show as written.
  Pick(6, "Tagged");
  Frame->grdPrescribingGridHint(1, 0, hint);
  // Only the paragraph and bold tags put in by the hint itself remain markup. Angle brackets,
  // quotes and ampersands from the drug list are escaped, so a name cannot load an image or change
  // the layout.
  EXPECT_EQ(hint,
            "<p><b>&lt;b&gt;Tagmol&lt;/b&gt; &amp; co</b></p>"
            "<p>tag &lt;img src=&quot;/dev/zero&quot;&gt; 5 mg</p>");
  Pick(7, "Alphamol");
  struct Case {
    int Row, Column;
  };
  // None of these cells has an ingredient hint: the second pack has no contents, column 1 is not
  // the description, row 0 is the header and row 3 lies past the two packs. The text passed in
  // must come back unchanged.
  for (const Case& c : {Case{2, 0}, Case{1, 1}, Case{0, 0}, Case{3, 0}}) {
    SCOPED_TRACE(testing::Message() << c.Row << "," << c.Column);
    std::string kept = "grid's own";
    Frame->grdPrescribingGridHint(c.Row, c.Column, kept);
    EXPECT_EQ(kept, "grid's own");
  }
}

TEST_F(MedicationLookup, CustomSearchEnablesTheCustomActionAndCatalogueSearchForgetsThePack) {
  // In custom mode the typed text is a free name, so the catalogue filter is suspended, and the
  // shared button changes its caption and is enabled without any pack.
  Frame->rbSearchTypeCustom().click();
  EXPECT_TRUE(Frame->edMedicationSelection().FilterSuspended());
  EXPECT_TRUE(Frame->actEquivalentPacks().isEnabled());
  EXPECT_EQ(Frame->btnEquivalentPacks().text().toStdString(), "Extemporaneous/Custom");

  struct Case {
    std::string Name;
    bool GridEnabled;
  };
  // An empty name leaves the grid disabled and a real one enables it. Both report that a custom
  // drug was entered, but no pack, since a name alone does not make one.
  for (const Case& c : {Case{"", false}, Case{"My mixture", true}}) {
    SCOPED_TRACE(c.Name);
    Events.Seen.clear();
    Frame->SelectCustomDrug(c.Name);
    EXPECT_EQ(Frame->EnteredDrugName(), c.Name);
    EXPECT_EQ(Frame->grdPrescribing().isEnabled(), c.GridEnabled);
    EXPECT_EQ(Events.Seen, std::vector<std::string>{"custom"}) << "no custom pack to report";
  }

  const TRef<TRxPack> pack = MakeRef<TRxPack>();
  pack->SetDescription("Ivermectin 3 mg Tablets");
  pack->SetActiveAmount("3");
  pack->SetActiveUnits("mg");
  pack->SetForm("Tablets");
  Events.Seen.clear();
  // This overload takes a pack, so two events follow: first the custom entry, then the pack
  // itself.
  Frame->SelectCustomDrug(pack);
  EXPECT_EQ(Events.Seen,
            (std::vector<std::string>{"custom", "pack Ivermectin 3 mg Tablets"}));
  // The name column leaves out the strength and the form that the description also holds:
  // "Ivermectin 3 mg Tablets" is shown as "Ivermectin".
  EXPECT_EQ(Row(0)[0], "Ivermectin");
  // The frame keeps the very pack it was given and not a copy, so later changes to that object
  // show in both places.
  EXPECT_EQ(Frame->CustomPack().get(), pack.get());

  // Returning to the catalogue undoes the custom state: the pack is dropped, the filter works
  // again and the button gets its first caption back.
  Frame->rbSearchTypeProduct().click();
  EXPECT_FALSE(Frame->CustomPack());
  EXPECT_FALSE(Frame->edMedicationSelection().FilterSuspended());
  EXPECT_EQ(Frame->SearchType(), TPrescribingMedicationSearchType::mstProduct);
  EXPECT_EQ(Frame->btnEquivalentPacks().text().toStdString(), "Equivalent Packs");
}

TEST_F(MedicationLookup, CustomActionOpensTheCustomPackDialogFromTheTypedName) {
  Frame->rbSearchTypeCustom().click();
  Frame->SelectCustomDrug("Ivermectin");
  std::vector<std::string> asked;
  // Replaces the dialog and notes what it was opened with. A null incoming pack is written as
  // "new", and true means the user accepted the pack in out.
  Frame->CustomPackDialog = [&](const TRef<TRxPack>& in, const std::string& name,
                               TRef<TRxPack>& out) {
    asked.push_back((in ? in->GetDescription() : std::string("new")) + "/" + name);
    out = MakeRef<TRxPack>();
    out->SetDescription(name + " 3 mg Tablets");
    return true;
  };
  Frame->actEquivalentPacks().trigger();
  ASSERT_TRUE(Frame->CustomPack());
  EXPECT_EQ(Frame->CustomPack()->GetDescription(), "Ivermectin 3 mg Tablets");
  Frame->actEquivalentPacks().trigger();
  // The first call has no pack and only the typed name. Its result becomes the custom pack, so the
  // second call receives that pack, and the name passed along is now the pack's full description.
  EXPECT_EQ(asked, (std::vector<std::string>{"new/Ivermectin",
                                             "Ivermectin 3 mg Tablets/Ivermectin 3 mg Tablets"}))
      << "the second time the pack itself is edited";
}

TEST_F(MedicationLookup, KeepAIPLendsTheBrandCodesOnlyForTheSameVolume) {
  struct Case {
    int Equivalent;
    bool KeepAIP;
    std::string SelectedAfter;
    std::string ManuCode;
    int Mappings;
  };
  // Pack 21 has the same volume as pack 11, 100, so with the flag set pack 11 stays selected and
  // takes over the maker code PX and both mappings in place of its own GN and one. Pack 22 has
  // volume 50, so the flag has no effect and 22 is selected. Without the flag, 21 is selected.
  for (const Case& c : {Case{0, true, "11", "PX", 2}, Case{1, true, "22", "PX", 0},
                        Case{0, false, "21", "PX", 2}}) {
    SCOPED_TRACE(testing::Message() << c.Equivalent << " keep " << c.KeepAIP);
    // Picked again in each pass, because the pass before may have left the frame on item 9.
    Pick(7, "Alphamol");
    Frame->grdPrescribing().selectRow(0);
    ASSERT_EQ(SelectedID(), "11");
    Frame->EquivalentPacksDialog = [&](const TRef<TRxPack>& in, TRef<TRxPack>& out) {
      // GetRxPack counts from 0 in the order of the equivalents, so 0 is pack 21 and 1 is pack 22.
      out = in->GetEquivalentPacks()->GetRxPack(c.Equivalent);
      return true;
    };
    Frame->SetKeepAIP(c.KeepAIP);
    Events.Seen.clear();
    Frame->actEquivalentPacks().trigger();
    // The flag holds for one choice only: it is cleared whether or not the codes were taken over.
    EXPECT_FALSE(Frame->KeepAIP());
    EXPECT_EQ(SelectedID(), c.SelectedAfter);
    const TRef<TRxPack> selected = Frame->GetSelectedPack();
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->GetManuCode(), c.ManuCode);
    // The mapping count is compared only where the generic pack stayed selected, so the 0 given
    // for pack 22 is not checked.
    if (c.SelectedAfter == "11") {
      EXPECT_EQ(selected->GetMappings()->GetCount(), c.Mappings);
      // The item has not changed, so only the pack is reported again, now with the codes it has
      // taken over.
      EXPECT_EQ(Events.Seen, std::vector<std::string>{"pack paracetamol 500 mg tablets"});
    } else {
      // Choosing a pack of another item reports that item first and the pack last. Events in
      // between are left open.
      EXPECT_EQ(Events.Seen.front(), "item 9");
      EXPECT_EQ(Events.Seen.back(), "pack " + selected->GetDescription());
      EXPECT_EQ(Frame->EnteredDrugName(), "Panamax");
    }
  }
}

TEST_F(MedicationLookup, CancelledOrMissingChoiceChangesNothingAndClearsKeepAIP) {
  Pick(7, "Alphamol");
  Frame->grdPrescribing().selectRow(0);
  Frame->EquivalentPacksDialog = [](const TRef<TRxPack>&, TRef<TRxPack>& out) {
    out = nullptr;
    return false;
  };
  Frame->SetKeepAIP(true);
  Events.Seen.clear();
  Frame->actEquivalentPacks().trigger();
  // A cancelled dialog uses up the flag as well, so it cannot affect a later choice. Selection and
  // event list stay as they were.
  EXPECT_FALSE(Frame->KeepAIP());
  EXPECT_EQ(SelectedID(), "11");
  EXPECT_TRUE(Events.Seen.empty());

  // A pack the item does not hold selects no row and reports nothing.
  const TRef<TRxPack> stranger = MakeRef<TRxPack>();
  // The pack names item 7, so that item can be loaded and reported, but id 99 is not among its
  // packs 11 and 12.
  stranger->SetPrescribableID(7);
  stranger->SetID(99);
  Frame->SelectMedication(stranger);
  EXPECT_EQ(Events.Seen, std::vector<std::string>{"item 7"});
  // The earlier selection of pack 11 is gone too: a failed look-up leaves no pack selected instead
  // of keeping the old one.
  EXPECT_EQ(SelectedID(), "none");
  EXPECT_FALSE(Frame->actEquivalentPacks().isEnabled());
  // Selecting from code must leave the filter working, otherwise later typing would no longer
  // search.
  EXPECT_FALSE(Frame->edMedicationSelection().FilterSuspended());
}

TEST_F(MedicationLookup, EquivalentPacksDialogOffersEachEquivalentAndEnablesOKOnAChoice) {
  Pick(7, "Alphamol");
  // Taken from the item that Pick loaded, because the equivalents come with that reply.
  const TRef<TRxPack> generic = Frame->edMedicationSelection().SelectedPrescribableItem()->PackByID(11);
  TfrmMedicationEquivalentPacks dialog;
  EXPECT_EQ(dialog.windowTitle().toStdString(), "Equivalent Packs");
  dialog.SetInPack(generic);
  // Two rows for the two equivalents; the pack the dialog was opened for is not offered.
  ASSERT_EQ(dialog.grdPrescribing().rowCount(), 2);
  EXPECT_EQ(PackGridCell(dialog.grdPrescribing(), 1, 0), "Panamax 500 mg tablets 50");
  // Nothing is chosen at first, so OK cannot be pressed without a result to return.
  EXPECT_FALSE(dialog.OKEnabled());
  dialog.grdPrescribing().selectRow(1);
  EXPECT_TRUE(dialog.OKEnabled());
  ASSERT_TRUE(dialog.OutPack());
  EXPECT_EQ(dialog.OutPack()->GetID(), 22);

  TfrmMedicationEquivalentPacks empty;
  // A null pack gives an empty grid, so selecting row 0 chooses nothing and OK stays disabled.
  empty.SetInPack(nullptr);
  empty.grdPrescribing().selectRow(0);
  EXPECT_FALSE(empty.OKEnabled());
  EXPECT_FALSE(empty.OutPack());
}

// The pack dialogs the writer and the record open belong to the window that asks: transient for
// it, so that they come up over it, also over a main window kept on top (the custom pack's
// dialog, which reads the server's form table, goes the same way).
TEST_F(MedicationLookup, ThePackDialogsBelongToTheWindowThatAsks) {
  QDialog asker;
  asker.setGeometry(120, 90, 640, 480);
  asker.show();
  // Show is given no parent, so the window that asks must be the active one before the dialog
  // opens.
  asker.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&asker));
  // The owner of the modal dialog that comes up next; the dialog is cancelled.
  const auto ownerOfNextDialog = [](QWindow*& owner, bool& seen) {
    // Queued before Show is called, because Show does not return while the dialog is open. The
    // timer then fires inside the dialog's own event loop.
    QTimer::singleShot(0, [&owner, &seen] {
      PumpUntil([] { return QApplication::activeModalWidget() != nullptr; }, 5000);
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      // Tells a dialog without an owner from no dialog at all, since owner is null in both cases.
      seen = dialog != nullptr;
      if (!dialog) return;
      // Read before reject(), while the dialog and its native window still exist.
      owner = dialog->windowHandle() ? dialog->windowHandle()->transientParent() : nullptr;
      dialog->reject();
    });
  };
  const struct {
    const char* Name;
    std::function<bool()> Show;
  } dialogs[] = {
      {"equivalent packs",
       [] {
         TRef<TRxPack> out;
         return TfrmMedicationEquivalentPacks::Show(MakeRef<TRxPack>(), out);
       }},
  };
  for (const auto& dialog : dialogs) {
    SCOPED_TRACE(dialog.Name);
    QWindow* owner = nullptr;
    bool seen = false;
    ownerOfNextDialog(owner, seen);
    // The rejected dialog makes Show return false. By then the timer function has run, so owner
    // and seen are filled in.
    EXPECT_FALSE(dialog.Show());
    ASSERT_TRUE(seen);
    EXPECT_EQ(owner, asker.windowHandle());
  }
}

TEST(MedicationCustomPack, WritesNameStrengthAndFormIntoThePack) {
  // The first three texts are the form as chosen; the last three are what the pack and the label
  // must show.
  struct Case {
    std::string Form, Other, Code;
    std::string Description, PackForm, Label;
  };
  // Where the code is the form's own text, the label reads CUSTOM-DRUG; Cream has the separate
  // code CRM and shows that. For "Other Custom forms" the typed "Lozenges" takes the form's place,
  // and when nothing is typed the description ends after "3 mg" with no trailing space.
  const Case cases[] = {
      {"Tablets", "", "Tablets", "Ivermectin 3 mg Tablets", "Tablets", "CUSTOM-DRUG"},
      {"Capsules", "", "Capsules", "Ivermectin 3 mg Capsules", "Capsules", "CUSTOM-DRUG"},
      {"Other Custom forms", "Lozenges", "Other Custom forms", "Ivermectin 3 mg Lozenges",
       "Lozenges", "CUSTOM-DRUG"},
      {"Other Custom forms", "", "Other Custom forms", "Ivermectin 3 mg", "", "CUSTOM-DRUG"},
      {"Cream", "", "CRM", "Ivermectin 3 mg Cream", "Cream", "CRM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Form + "/" + c.Other);
    TMedicationCustomPackPresenter presenter;
    presenter.Medication = "Ivermectin";
    presenter.Dose = "3";
    presenter.Units = "mg";
    presenter.FormText = c.Form;
    presenter.FormCode = c.Code;
    presenter.OtherForms = c.Other;
    EXPECT_EQ(presenter.FormPBSCodeLabel(), c.Label);
    EXPECT_EQ(presenter.OtherFormsVisible(), c.Form == "Other Custom forms");
    TRxPack pack;
    presenter.WriteTo(pack);
    EXPECT_EQ(pack.GetDescription(), c.Description);
    EXPECT_EQ(pack.GetForm(), c.PackForm);
    // The pack stores the code itself, "Tablets" for example, and not the CUSTOM-DRUG text shown
    // in the label.
    EXPECT_EQ(pack.GetFormPBSCode(), c.Code);

    // A second presenter starts empty, so dose and units can only have come from the pack. Writing
    // and loading therefore have to agree on where these are kept.
    TMedicationCustomPackPresenter reloaded;
    reloaded.LoadFrom(pack);
    EXPECT_EQ(reloaded.Dose, "3");
    EXPECT_EQ(reloaded.Units, "mg");
  }
}

TEST(MedicationCustomPack, OKNeedsEveryFieldAndTheLabelNeedsAForm) {
  // The last two values are empty and OK is enabled all the same, so only the first four fields
  // are required.
  const TMedicationCustomPackPresenter full{"Ivermectin", "3", "mg", "Tablets", "", ""};
  EXPECT_TRUE(full.OKEnabled());
  // Goes through the required fields by member pointer and blanks one at a time on a new copy, so
  // each is shown to be enough on its own to disable OK. A new required field has to be added to
  // this list.
  for (std::string TMedicationCustomPackPresenter::*field :
       {&TMedicationCustomPackPresenter::Medication, &TMedicationCustomPackPresenter::Dose,
        &TMedicationCustomPackPresenter::Units, &TMedicationCustomPackPresenter::FormText}) {
    TMedicationCustomPackPresenter missing = full;
    missing.*field = "";
    EXPECT_FALSE(missing.OKEnabled());
  }
  // The code alone is not enough for a label: with the form text empty, "TAB" is not shown.
  TMedicationCustomPackPresenter noForm = full;
  noForm.FormText.clear();
  noForm.FormCode = "TAB";
  EXPECT_EQ(noForm.FormPBSCodeLabel(), "");
}

}  // namespace
}  // namespace halyard
