// The interactions status bar offscreen: which updates count as changes, one summary per burst,
// the pop-up texts, count box colours, the not-checked state, links and placement; the splash.
#include "medication_ui/UInteractionsDisplay.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

#include "medication_ui/UFrmMIMSSplashScreen.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

// Keeps the entries in the order given; the cases below rely on that, as order and repeated
// entries are part of what they compare.
TStringList InteractionsListOf(std::initializer_list<const char*> items) {
  TStringList list;
  for (const char* item : items) list.Add(item);
  return list;
}

// Puts a newline after each line, so a search in the result finds text inside one pop-up line and
// doesn't match words that merely meet where two lines join. An empty list gives an empty string.
std::string JoinedLines(const TStringList& lines) {
  std::string text;
  for (int i = 0; i < lines.Count(); ++i) text += lines[i] + "\n";
  return text;
}

// A shown display with a short summary delay and counters for its events.
class InteractionsDisplayTest : public ::testing::Test {
 protected:
  // Builds a fresh bar for each test, so no list, warning or check state carries over from one
  // test to another. The bar has no parent and is freed by the unique_ptr.
  void SetUp() override {
    EnsureApplication();
    Display = std::make_unique<TInteractionsDisplay>();
    Display->resize(1000, 38);
    Display->move(0, 500);
    // The waits in the tests are tuned to these 40 ms: pauses of 10 ms inside a burst stay below
    // it, and waits of 120 or 150 ms leave at least three times as long for the summary to come.
    // Change them together.
    Display->SummaryTimer().setInterval(40);
    // The three events only count, so a test can tell a summary that was shown from one that was
    // acknowledged without being shown.
    Display->OnSummaryDisplayed = [this] { ++Summaries; };
    Display->OnSummaryAcknowledge = [this] { ++Acknowledged; };
    Display->OnPopupClosed = [this] { ++Closed; };
    Display->show();
  }
  // Runs the event loop while the time passes. A plain sleep would block this thread, and neither
  // the summary timer nor the roll-up of a pop-up would move on.
  void Wait(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  // Resets the counters after the first summary has settled.
  void Settle() {
    Wait(120);
    // Hidden before the counters are cleared, so whatever the closing itself counts is wiped too.
    Display->HidePopup();
    Summaries = Acknowledged = Closed = 0;
  }
  std::unique_ptr<TInteractionsDisplay> Display;
  int Summaries = 0, Acknowledged = 0, Closed = 0;
};

// Calls the comparison directly, without a bar. A false result means that an update counts as no
// news and starts no summary.
TEST(InteractionsDisplayLists, ChangesAreCountedCaseAndOrderBlind) {
  EnsureApplication();
  const TStringList ab = InteractionsListOf({"A", "B"});
  struct Case {
    const char* name;
    // An optional, because no list at all and an empty list are different inputs: going from empty
    // to none is a change, while none to none and empty to empty are not. In the duplicates case
    // {A, A} against {A, B} counts as unchanged, as both hold two entries and each old one is
    // found in the new list.
    std::optional<TStringList> oldList, newList;
    bool differ;
  };
  const Case cases[] = {
      {"same entries, other case and order", ab, InteractionsListOf({"b", "a"}), false},
      {"one added", ab, InteractionsListOf({"A", "B", "C"}), true},
      {"one removed", ab, InteractionsListOf({"A"}), true},
      {"one changed", ab, InteractionsListOf({"A", "C"}), true},
      {"old duplicates found in new", InteractionsListOf({"A", "A"}), ab, false},
      {"both none", std::nullopt, std::nullopt, false},
      {"new none", TStringList(), std::nullopt, true},
      {"both empty", TStringList(), TStringList(), false},
  };
  for (const Case& c : cases) {
    // Turns a missing list into the null pointer that ListsDiffer takes for it; otherwise the
    // pointer goes to the list inside the case, which lives as long as the array.
    const TStringList* oldList = c.oldList ? &*c.oldList : nullptr;
    const TStringList* newList = c.newList ? &*c.newList : nullptr;
    EXPECT_EQ(TInteractionsDisplay::ListsDiffer(oldList, newList), c.differ) << c.name;
  }
}

// The cases run in order on one bar, and each starts from the lists that the one before it left.
// Moving or removing a case can change the expected count of the next.
TEST_F(InteractionsDisplayTest, OnlyRealChangesStartOneSummaryPerBurst) {
  const TStringList ab = InteractionsListOf({"A - B <b>(Major)</b>", "C - D <b>(Minor)</b>"});
  Display->UpdateDrugInteractionList(&ab, 2);
  // The first list is itself a change and brings up a summary. Letting it pass here keeps it out
  // of the count of the first case.
  Settle();
  struct Case {
    const char* name;
    std::function<void()> update;
    int summaries;
  };
  // The same two entries as in the first list, swapped and in other capitals. With the total still
  // 2 nothing has changed; with a total of 5 the texts are the same but the total alone makes it
  // news.
  const TStringList reordered =
      InteractionsListOf({"c - d <b>(minor)</b>", "A - B <b>(MAJOR)</b>"});
  const TStringList empty;
  const Case cases[] = {
      {"same texts in another case and order", [&] { Display->UpdateDrugInteractionList(&reordered, 2); }, 0},
      {"same texts, another total", [&] { Display->UpdateDrugInteractionList(&reordered, 5); }, 1},
      {"empty allergies over empty", [&] { Display->UpdateAllergyInteractionList(&empty); }, 0},
      {"no allergy list over empty", [&] { Display->UpdateAllergyInteractionList(nullptr); }, 1},
      {"no excluded list over empty", [&] { Display->UpdateExcludedDrugList(nullptr); }, 1},
      {"warnings refresh only", [&] {
         // A warning added and shown by itself refreshes the warnings without calling up the
         // summary, unlike a changed interaction list.
         Display->Warnings().Add("Pack read failed");
         Display->UpdateWarningList();
       }, 0},
      {"three changes in a burst", [&] {
         // Three real changes about 10 ms apart all fall within the 40 ms delay, so they share one
         // summary.
         const TStringList one = InteractionsListOf({"X"});
         const TStringList two = InteractionsListOf({"X", "Y"});
         Display->UpdateAllergyInteractionList(&one);
         Wait(10);
         Display->UpdateExcludedDrugList(&one);
         Wait(10);
         Display->UpdateAllergyInteractionList(&two);
       }, 1},
  };
  for (const Case& c : cases) {
    Summaries = 0;
    c.update();
    // Checked straight after the update, before any event is processed: a summary raised inside
    // the update call itself would already be counted here.
    EXPECT_EQ(Summaries, 0) << c.name << ": the summary waits for the timer";
    Wait(150);
    EXPECT_EQ(Summaries, c.summaries) << c.name;
    // Takes the summary's pop-up away, so the next case starts with none open.
    Display->HidePopup();
  }
}

// On a fresh bar the missing excluded list is a change, so the timer starts, yet when it fires
// there is nothing to list.
TEST_F(InteractionsDisplayTest, AnAllEmptySummaryShowsNothingAndAcknowledges) {
  Display->UpdateExcludedDrugList(nullptr);
  Wait(150);
  EXPECT_EQ(Summaries, 0);
  // The acknowledge event comes although no pop-up was opened, so code that waits for the
  // acknowledgement is not left hanging when there is nothing to review.
  EXPECT_EQ(Acknowledged, 1);
  EXPECT_EQ(Display->InteractionPopUp(), nullptr);
}

// A box with entries has the #FF6347 background and white text, and a box with a count of zero is
// white with black text. The summary box has no list of its own and takes its colour from the
// others.
TEST_F(InteractionsDisplayTest, CountBoxesAndSummaryTakeTheirColours) {
  struct Case {
    int tag;
    const char* text;
    const char* background;
    const char* font;
  };
  // Compares the colours through the palette roles for background and text, so the bar must set
  // them there for this check to see them.
  auto boxIs = [&](const Case& c, const char* when) {
    QLabel* box = Display->CountBox(c.tag);
    EXPECT_EQ(box->text().toStdString(), c.text) << when << " tag " << c.tag;
    EXPECT_EQ(box->palette().color(QPalette::Window), QColor(c.background)) << when << c.tag;
    EXPECT_EQ(box->palette().color(QPalette::WindowText), QColor(c.font)) << when << c.tag;
  };
  const TStringList one = InteractionsListOf({"Penicillin"});
  Display->SetExcludedDrugs(one);
  Display->SetAllergyInteractions(TStringList());
  for (const Case& c : {Case{TInteractionsDisplay::ptExcluded, "1", "#FF6347", "#FFFFFF"},
                        Case{TInteractionsDisplay::ptAllergies, "0", "#FFFFFF", "#000000"}})
    boxIs(c, "one excluded");
  // One excluded drug is enough to colour the summary box, although the allergy list is empty.
  EXPECT_EQ(Display->CountBox(TInteractionsDisplay::ptSummary)->palette().color(QPalette::Window),
            QColor("#FF6347"));
  // With the last entry gone the summary box must turn white again; the colour follows the current
  // lists and doesn't stick.
  Display->SetExcludedDrugs(TStringList());
  EXPECT_EQ(Display->CountBox(TInteractionsDisplay::ptSummary)->palette().color(QPalette::Window),
            QColor("#FFFFFF"));
}

// Keeps "not checked yet" apart from "checked, nothing found". A 0 shown before any check would
// tell the user that there are no interactions when nobody has looked.
TEST_F(InteractionsDisplayTest, BoxesStayBlankUntilACheckHasRun) {
  using D = TInteractionsDisplay;
  const int boxes[] = {D::ptDrugDrug, D::ptAllergies, D::ptExcluded, D::ptWarnings};
  for (const int tag : boxes) {
    SCOPED_TRACE(tag);
    EXPECT_EQ(Display->CountBox(tag)->text().toStdString(), "") << "no count before a check";
    EXPECT_EQ(Display->CountBox(tag)->toolTip().toStdString(), "not checked yet");
  }
  // The allergy check alone: its box, what it left out and its warnings now have results; the
  // drug-drug box still has none.
  Display->UpdateAllergyInteractionList(TStringList());
  for (const int tag : {D::ptAllergies, D::ptExcluded, D::ptWarnings}) {
    SCOPED_TRACE(tag);
    EXPECT_EQ(Display->CountBox(tag)->text().toStdString(), "0");
    EXPECT_NE(Display->CountBox(tag)->toolTip().toStdString(), "not checked yet");
  }
  EXPECT_EQ(Display->CountBox(D::ptDrugDrug)->text().toStdString(), "");
  // A null list still counts as a check that has run, so the box goes from blank to 0 and its
  // tooltip from "not checked yet" to the hint about clicking.
  Display->UpdateDrugInteractionList(nullptr, 0);
  EXPECT_EQ(Display->CountBox(D::ptDrugDrug)->text().toStdString(), "0");
  EXPECT_EQ(Display->CountBox(D::ptDrugDrug)->toolTip().toStdString(),
            "Click to view current \ndrug-drug interactions");
}

// A failed check is a third state beside blank and a number: the box shows "?", the reason stands
// among the warnings, and only a later successful update of the same kind takes both away.
TEST_F(InteractionsDisplayTest, AFailedCheckShowsNotCheckedUntilTheNextSuccess) {
  const TStringList none;
  // Both checks succeed first with empty lists, so each failure below replaces a 0 and is the only
  // thing that changes.
  Display->UpdateDrugInteractionList(&none, 0);
  Display->UpdateAllergyInteractionList(&none);
  Settle();
  struct Case {
    int tag;
    // The closures hold the bar and the empty list by reference, so both must outlive the array of
    // cases.
    std::function<void()> fail, succeed;
    const char* warning;
  };
  const Case cases[] = {
      {TInteractionsDisplay::ptDrugDrug,
       [&] { Display->DrugInteractionsNotChecked("Drug interactions could not be checked: down"); },
       [&] { Display->UpdateDrugInteractionList(&none, 0); },
       "Drug interactions could not be checked: down"},
      {TInteractionsDisplay::ptAllergies,
       [&] { Display->AllergyInteractionsNotChecked("Allergy interactions could not be checked: x"); },
       [&] { Display->UpdateAllergyInteractionList(&none); },
       "Allergy interactions could not be checked: x"},
  };
  for (const Case& c : cases) {
    Summaries = 0;
    c.fail();
    QLabel* box = Display->CountBox(c.tag);
    // The mark and the warning are there as soon as the call returns; only the summary waits for
    // its timer.
    EXPECT_EQ(box->text().toStdString(), "?") << c.warning;
    EXPECT_EQ(box->palette().color(QPalette::Window), QColor("#FF6347"));
    // Position 0 means that no other warning stands before it. In the second case this holds only
    // because the first case's success removed its own warning.
    EXPECT_EQ(Display->Warnings().IndexOf(c.warning), 0);
    Wait(150);
    // All lists are empty here, yet the summary is shown and not skipped as in the all-empty test,
    // since the failure warning gives it something to say.
    EXPECT_EQ(Summaries, 1) << "a failure is news";
    EXPECT_NE(JoinedLines(Display->PopUpLines(TInteractionsDisplay::ptSummary)).find(c.warning),
              std::string::npos);
    Display->HidePopup();
    Summaries = 0;
    c.succeed();
    EXPECT_EQ(box->text().toStdString(), "0") << "checked again, found none";
    EXPECT_EQ(Display->Warnings().Count(), 0);
    Wait(150);
    // With the failure cleared there may be nothing left to list, and the timer then acknowledges
    // instead of showing a summary. Either outcome proves that the change was noticed once, so the
    // test accepts the sum.
    EXPECT_EQ(Summaries + Acknowledged, 1) << "clearing the state is a change";
    Display->HidePopup();
    // The top of the loop resets only Summaries. A leftover acknowledgement from the first case
    // would make the sum in the second one 2 instead of 1.
    Acknowledged = 0;
  }
}

// Checks the HTML lines made for each box without opening a pop-up, by looking for parts that must
// or must not occur.
TEST_F(InteractionsDisplayTest, PopUpTextsFollowTheirLists) {
  // Three entries are listed, and the note on less severe interactions comes from the total less
  // these three: 5 - 3 = 2 gives the plural, 4 - 3 = 1 the singular, and 3 - 3 = 0 no note.
  const TStringList drugs = InteractionsListOf({"Aspirin - \"Warfarin\" <b>(Major)</b>",
                                                "Drug C - Drug D <b>(Minor)</b>",
                                                "Drug E - Drug F <b>(Minor)</b>"});
  // The quotes disappear from an allergy line, while the quotes around Warfarin in the drug-drug
  // list stay.
  const TStringList allergies = InteractionsListOf({"\"Amoxil\" - Penicillin"});
  struct Case {
    const char* name;
    int max;
    int tag;
    // For the summary, the absent parts are the headings of the excluded drugs and the warnings.
    // Neither list is filled in this test, and a section without entries gets no heading.
    std::vector<std::string> present, absent;
  };
  const std::string plural2 = "There are 2 drug-drug interactions of a lesser severity level than "
                              "currently selected.";
  const std::string singular =
      "There is 1 drug-drug interaction of a lesser severity level than currently selected.";
  const Case cases[] = {
      {"plural note", 5, TInteractionsDisplay::ptDrugDrug,
       {"<b>  DRUG-DRUG Interactions  </b>", plural2, "<ind=\"5\"><li>Aspirin - \"Warfarin\"",
        "<a href=\"drug_more\">more...</a>"},
       {singular}},
      {"singular note", 4, TInteractionsDisplay::ptDrugDrug, {singular}, {plural2}},
      {"no note", 3, TInteractionsDisplay::ptDrugDrug, {}, {singular, "There are"}},
      {"allergy quotes dropped", 3, TInteractionsDisplay::ptAllergies,
       {"<b>  Allergy Interactions  </b>", "<ind=\"5\"><li>Amoxil - Penicillin<br>",
        "<a href=\"allergy_more\">more...</a>"},
       {"\"Amoxil\""}},
      {"summary", 4, TInteractionsDisplay::ptSummary,
       {"<b>  Interaction Checking Results  </b>", "Drug-drug interactions:", singular,
        "<ind=\"5\"><li>Amoxil - Penicillin<br>", "Allergy interactions:",
        "<ind=\"5\"><li>Aspirin - \"Warfarin\"", "<a href=\"drug_more\">more...</a><font></p>"},
       {"Not included in interaction checking:", "Pack Warnings"}},
  };
  for (const Case& c : cases) {
    // Set anew for every case, with the lists before the total, so no case depends on the total
    // that the previous one left.
    Display->SetDrugInteractions(drugs);
    Display->SetAllergyInteractions(allergies);
    Display->SetMaxInteractionCount(c.max);
    const std::string text = JoinedLines(Display->PopUpLines(c.tag));
    for (const std::string& part : c.present)
      EXPECT_NE(text.find(part), std::string::npos) << c.name << ": " << part << "\n" << text;
    for (const std::string& part : c.absent)
      EXPECT_EQ(text.find(part), std::string::npos) << c.name << ": " << part;
  }
  Display->SetDrugInteractions(TStringList());
  EXPECT_EQ(Display->PopUpLines(TInteractionsDisplay::ptDrugDrug).Count(), 0)
      << "an empty list shows no pop-up";
  // The allergy list from the loop is still in place, so the summary keeps its lines even though
  // the drug-drug list is now empty.
  const TStringList summaryLines = Display->PopUpLines(TInteractionsDisplay::ptSummary);
  EXPECT_NE(JoinedLines(summaryLines).find("<p></p>"), std::string::npos);
}

// The length is tested after a name has been added, so a line may run past 80 characters and a
// name is never split or moved to the next line.
TEST(InteractionsDisplayPacking, LinesEndAsSoonAsTheyPassEightyCharacters) {
  TStringList names;
  // Counting from 10 to 29 keeps the number at two digits, so every name has the same length and
  // the break points can be worked out.
  for (int i = 0; i < 20; ++i) names.Add("Medicine" + std::to_string(10 + i));  // 10 characters
  const std::string packed = PackedPopUpList(names);
  // Seven names make 7 * 10 + 6 * 2 = 82 characters, the first length past 80.
  std::string expected;
  // Twenty names at seven to a line give 7, 7 and 6; the minimum stops the third line at the last
  // name.
  for (int line = 0; line < 3; ++line) {
    std::string text;
    for (int i = line * 7; i < std::min(20, line * 7 + 7); ++i)
      text += (text.empty() ? "" : ", ") + names[i];
    // The short last line ends with a break as well, and no comma is left where one line stops and
    // the next begins.
    expected += "<ind=\"5\">" + text + "<br>";
  }
  EXPECT_EQ(packed, expected);
  EXPECT_EQ(PackedPopUpList(TStringList()), "");
}

// The image needs both a list and a valid index; an index without a list, or a list with index -1,
// leaves the title line plain and the image size empty.
TEST_F(InteractionsDisplayTest, TheTitleLineHasTheCloseImageOnlyWithImages) {
  const TStringList one = InteractionsListOf({"Penicillin"});
  Display->SetExcludedDrugs(one);
  auto images = std::make_unique<TPopUpImageList>();
  // Thirteen images make 12 the last valid index, the one the third case uses.
  for (int i = 0; i < 13; ++i) images->Add(QPixmap(16, 16));
  struct Case {
    const char* name;
    bool withImages;
    int index;
    bool closeImage;
  };
  for (const Case& c : {Case{"no image list", false, 12, false},
                        Case{"index -1", true, -1, false}, Case{"image 12", true, 12, true}}) {
    // The bar gets a plain pointer and the test stays the owner, which is why freeing the list
    // further down has to be noticed by the bar.
    Display->SetImages(c.withImages ? images.get() : nullptr);
    Display->SetCloseImageIndex(c.index);
    const std::string first = Display->PopUpLines(TInteractionsDisplay::ptExcluded)[0];
    EXPECT_EQ(first.find("<IMG src=\"idx:12\">") != std::string::npos, c.closeImage) << c.name;
    EXPECT_EQ(Display->GetCloseImageSize().isEmpty(), !c.closeImage) << c.name;
  }
  images.reset();
  EXPECT_EQ(Display->Images(), nullptr) << "a freed image list is let go";
  // Once the list is gone the index goes back to -1 too, so it can't be applied to a list that is
  // set later.
  EXPECT_EQ(Display->CloseImageIndex(), -1);
}

// Link targets are matched without regard to case, as "Close" and "DRUG_MORE" show. A known link
// closes the pop-up and raises at most its own event; an unknown one does nothing.
TEST_F(InteractionsDisplayTest, LinksCloseThePopUpAndRaiseTheirEvents) {
  int drugMore = 0, allergyMore = 0;
  Display->OnShowFullDrugInteractionDetails = [&] { ++drugMore; };
  Display->OnShowFullAllergyInteractionDetails = [&] { ++allergyMore; };
  struct Case {
    const char* target;
    int acknowledged, drug, allergy;
    bool closes;
  };
  const Case cases[] = {
      {"acknowledge", 1, 0, 0, true}, {"Close", 0, 0, 0, true}, {"close", 0, 0, 0, true},
      {"DRUG_MORE", 0, 1, 0, true},   {"allergy_more", 0, 0, 1, true},
      {"elsewhere", 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    Acknowledged = drugMore = allergyMore = Closed = 0;
    // Opened anew for each link, because the known links take the pop-up away.
    Display->PopUpMessage(InteractionsListOf({"<p>text</p>"}), 600, 500);
    ASSERT_NE(Display->InteractionPopUp(), nullptr);
    Display->HandleLink(c.target);
    // Only the acknowledge link counts as an acknowledgement; closing by "close" must not pass for
    // a review of the interactions.
    EXPECT_EQ(Acknowledged, c.acknowledged) << c.target;
    EXPECT_EQ(drugMore, c.drug) << c.target;
    EXPECT_EQ(allergyMore, c.allergy) << c.target;
    EXPECT_EQ(Display->InteractionPopUp() == nullptr, c.closes) << c.target;
    EXPECT_EQ(Closed, c.closes ? 1 : 0) << c.target;
  }
  // The last case leaves its pop-up open on purpose, so it is removed here.
  Display->HidePopup();
}

// The pop-up's right edge ends 12 pixels left of the given x and its bottom 12 pixels above the
// given y, but its left edge never goes below 5. With x = 10 the sum 10 - width - 12 is negative,
// so the pop-up sits at 5.
TEST_F(InteractionsDisplayTest, PopUpsRollUpToTheAnchorWithinTheLeftBound) {
  struct Case {
    const char* name;
    bool acknowledge;
    int x;
    const char* footer;
  };
  for (const Case& c :
       {Case{"close text", false, 700, "Press <a href=\"close\">here</a> to close."},
        Case{"acknowledge, far left", true, 10,
             "<a href=\"acknowledge\">Press here to acknowledge interactions were reviewed.</a>"}}) {
    Display->SetAcknowledgeRequired(c.acknowledge);
    Display->PopUpMessage(InteractionsListOf({"<p>one</p>"}), c.x, 500);
    TQDHtmlPopUp* popUp = Display->InteractionPopUp();
    ASSERT_NE(popUp, nullptr) << c.name;
    EXPECT_NE(popUp->Text().find(c.footer), std::string::npos) << c.name;
    // Position and height are final only after the roll-up. The loop leaves as soon as it has
    // finished and gives up after 200 turns of 20 ms, about 4 seconds.
    for (int i = 0; i < 200 && popUp->RollingUp(); ++i) Wait(20);
    EXPECT_EQ(popUp->x(), std::max(5, c.x - popUp->width() - 12)) << c.name;
    EXPECT_EQ(popUp->y() + popUp->height(), 500 - 12) << c.name << ": bottom on the anchor";
  }
  Display->PopUpMessage(InteractionsListOf({"<p>one</p>"}), 900, 500);
  // A QPointer turns null when the pop-up is destroyed, where a plain pointer would dangle. The
  // bar is disabled at once, while the pop-up is still rolling up.
  QPointer<TQDHtmlPopUp> rolling = Display->InteractionPopUp();
  Display->setEnabled(false);
  Wait(120);
  EXPECT_TRUE(rolling.isNull()) << "a disabled bar ends the roll-up and hides the pop-up";
  Display->PopUpMessage(InteractionsListOf({"<p>one</p>"}), 900, 500);
  EXPECT_EQ(Display->InteractionPopUp(), nullptr) << "a disabled bar shows nothing";
}

// The pop-up is a tool window of the window that holds the bar, never above every window (a
// question or the validation list opened over that window comes above it); it closes by its link,
// its close button, and Escape in the pop-up or in the window, where Escape then leaves the window
// open.
TEST(InteractionsDisplayPopUpOwner, ThePopUpBelongsToItsWindowAndClosesFourWays) {
  EnsureApplication();
  const struct {
    const char* Way;
    // Both widgets are passed to every way so that the four share one signature; each uses only
    // the one it acts on.
    std::function<void(TInteractionsDisplay&, QLineEdit&)> Close;
  } ways[] = {
      {"the close link", [](TInteractionsDisplay& display, QLineEdit&) { display.HandleLink("close"); }},
      {"the close button",
       [](TInteractionsDisplay& display, QLineEdit&) {
         QTest::mouseClick(display.InteractionPopUp()->CloseButton(), Qt::LeftButton);
       }},
      {"Escape in the window",
       [](TInteractionsDisplay&, QLineEdit& dose) { QTest::keyClick(&dose, Qt::Key_Escape); }},
      {"Escape in the pop-up",
       [](TInteractionsDisplay& display, QLineEdit&) {
         QTest::keyClick(display.InteractionPopUp(), Qt::Key_Escape);
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.Way);
    // A new dialog for each way, because the last step of every round closes it. The dialog owns
    // the widgets created with it as parent and frees them at the end of the round.
    QDialog writer;
    auto* layout = new QVBoxLayout(&writer);
    auto* display = new TInteractionsDisplay(&writer);
    auto* dose = new QLineEdit(&writer);
    layout->addWidget(display);
    layout->addWidget(dose);
    int closed = 0;
    // Must come to exactly one however the pop-up is closed: not zero for the button or the key,
    // and not two if closing passes through more than one handler.
    display->OnPopupClosed = [&] { ++closed; };
    writer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&writer));
    dose->setFocus();
    display->PopUpMessage(InteractionsListOf({"<p>Interaction Checking Results</p>"}), 600, 300);
    QPointer<TQDHtmlPopUp> popUp = display->InteractionPopUp();
    ASSERT_FALSE(popUp.isNull());
    // Compares the window that holds the pop-up's parent, so the parent may be the dialog itself
    // or any widget in it.
    EXPECT_EQ(popUp->parentWidget()->window(), &writer);
    EXPECT_TRUE(popUp->windowFlags().testFlag(Qt::Tool));
    EXPECT_FALSE(popUp->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    ASSERT_NE(popUp->CloseButton(), nullptr);
    EXPECT_TRUE(popUp->CloseButton()->isVisible());
    way.Close(*display, *dose);
    EXPECT_EQ(display->InteractionPopUp(), nullptr);
    EXPECT_EQ(closed, 1);
    // A QDialog closes on Escape by default. The dialog still being open shows that the first
    // Escape was used up by the pop-up.
    EXPECT_TRUE(writer.isVisible()) << "the window stays open";
    // With no pop-up, Escape is the window's again.
    QTest::keyClick(dose, Qt::Key_Escape);
    EXPECT_FALSE(writer.isVisible());
  }
}

// Wherever the bar and the controls kept clear sit, the pop-up opened from a box, once in place,
// lies whole on the screen's area, its heading first, and covers none of the controls: with room
// above it sits on the box (its bottom edge on the anchor), without it opens below the box (the
// record's bar near the screen's top, which keeps nothing clear; the writer's bar after its pane
// was scrolled up, the dose and the buttons below it).
TEST(InteractionsDisplayPopUpPlace, ThePopUpStaysWholeOnTheScreenAndNeverCoversTheControlsKeptClear) {
  EnsureApplication();
  // The area without panels or docks, so the check below also fails for a pop-up hidden behind one
  // of them.
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // With eAnywhere only the general rules are checked, whole on the screen and clear of the
  // controls; the exact place is left open because it depends on the pop-up's size.
  enum TWhere { eOnTheBox, eBelowTheBox, eAnywhere };
  const struct {
    const char* Name;
    int BarTop;
    // The wide row, for example, fills y from 300 to 419 over the whole screen width, right above
    // a bar at 460, so stepping sideways can't help and another place must be found.
    std::vector<QRect> Controls;  // in global coordinates
    TWhere Where;
  } layouts[] = {
      {"nothing kept clear", 460, {}, eOnTheBox},
      {"a button where the pop-up would rise", 460, {QRect(380, 380, 120, 30)}, eAnywhere},
      {"the dose above, buttons below the anchor", 460,
       {QRect(300, 200, 200, 24), QRect(420, 430, 80, 28), QRect(505, 430, 80, 28)}, eAnywhere},
      {"a wide row over the whole rise", 460, {QRect(0, 300, screen.width(), 120)}, eAnywhere},
      {"the record's bar at the screen's top", screen.top() + 4, {}, eBelowTheBox},
      {"the record's bar a little below the top", screen.top() + 60, {}, eBelowTheBox},
      {"the writer's bar scrolled to the top, the dose and buttons below", screen.top() + 10,
       {QRect(300, screen.top() + 200, 200, 24), QRect(420, screen.top() + 420, 80, 28)},
       eAnywhere},
  };
  for (const auto& layout : layouts) {
    SCOPED_TRACE(layout.Name);
    TInteractionsDisplay display;
    display.resize(600, 38);
    display.move(0, layout.BarTop);
    display.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&display));
    std::vector<std::unique_ptr<QWidget>> controls;
    // The bar gets guarded pointers that turn null when a control is destroyed, while the controls
    // themselves belong to the vector above.
    std::vector<QPointer<QWidget>> keepClear;
    for (const QRect& place : layout.Controls) {
      controls.push_back(std::make_unique<QWidget>());
      controls.back()->setGeometry(place);
      controls.back()->show();
      keepClear.emplace_back(controls.back().get());
    }
    // Set before the click, since the click is what opens and places the pop-up.
    display.SetPopUpKeepClear(keepClear);
    // The list must have entries, because a click on the box of an empty list opens nothing.
    display.SetDrugInteractions(InteractionsListOf({"<p>one</p>", "<p>two</p>", "<p>three</p>"}));
    QLabel* box = display.CountBox(TInteractionsDisplay::ptDrugDrug);
    QTest::mouseClick(box, Qt::LeftButton);
    TQDHtmlPopUp* popUp = display.InteractionPopUp();
    ASSERT_NE(popUp, nullptr);
    for (int i = 0; i < 200 && popUp->RollingUp(); ++i) QTest::qWait(20);
    const QRect placed = popUp->frameGeometry();
    // The box is a child of the bar, so its corner has to be turned into global coordinates before
    // it can be compared with the pop-up.
    const QRect boxRect(box->mapToGlobal(QPoint(0, 0)), box->size());
    EXPECT_TRUE(screen.contains(placed)) << placed.x() << "," << placed.y();
    for (const QRect& control : layout.Controls) {
      EXPECT_FALSE(placed.intersects(control))
          << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height();
    }
    if (layout.Where == eOnTheBox) {
      // QRect's bottom is top + height - 1, so a pop-up at 100 with a height of 50 has its bottom
      // at 149; adding 1 gives the true edge, 12 pixels above the box.
      EXPECT_EQ(placed.bottom() + 1, boxRect.top() - 12);
    }
    if (layout.Where == eBelowTheBox) {
      // Proves that the layout really leaves no room above for a pop-up of this height. Without it
      // the case could pass with a pop-up that had no need to go below.
      EXPECT_LT(boxRect.top() - 12 - placed.height(), screen.top()) << "no room above";
      EXPECT_GT(placed.top(), boxRect.bottom()) << "below the box";
    }
    display.HidePopup();
  }
}

// Only the excluded list has entries. Its own box and the summary box therefore open a pop-up, the
// empty allergy box doesn't, and disabling the bar stops even the box that has entries.
TEST_F(InteractionsDisplayTest, AClickedBoxShowsItsListOnlyWhileTheBarIsEnabled) {
  Display->SetExcludedDrugs(InteractionsListOf({"Home-made remedy"}));
  struct Case {
    const char* name;
    int tag;
    bool enabled;
    const char* title;  // null: no pop-up
  };
  const Case cases[] = {
      {"excluded", TInteractionsDisplay::ptExcluded, true, "Excluded from interaction checking"},
      {"empty allergies", TInteractionsDisplay::ptAllergies, true, nullptr},
      {"summary", TInteractionsDisplay::ptSummary, true, "Interaction Checking Results"},
      {"disabled bar", TInteractionsDisplay::ptExcluded, false, nullptr},
  };
  for (const Case& c : cases) {
    Display->setEnabled(c.enabled);
    QTest::mouseClick(Display->CountBox(c.tag), Qt::LeftButton);
    TQDHtmlPopUp* popUp = Display->InteractionPopUp();
    EXPECT_EQ(popUp != nullptr, c.title != nullptr) << c.name;
    // Guards the text check, as the expectation before it doesn't end the test when the pop-up is
    // missing.
    if (popUp && c.title) {
      EXPECT_NE(popUp->Text().find(c.title), std::string::npos) << c.name;
    }
    // Enabled again so the disabled case can't influence the clean-up or a case added after it.
    Display->setEnabled(true);
    Display->HidePopup();
  }
}

TEST_F(InteractionsDisplayTest, AllergiesOnlyHidesTheDrugGroups) {
  QWidget* drugGroup = Display->findChild<QWidget*>("RzPanel3");
  QWidget* severityGroup = Display->findChild<QWidget*>("RzPanel1");
  // The groups are looked up by object name, and findChild gives null after a rename, so the test
  // stops here before using them.
  ASSERT_TRUE(drugGroup && severityGroup);
  Display->ShowAllergiesOnly(true);
  EXPECT_FALSE(drugGroup->isVisible());
  EXPECT_FALSE(severityGroup->isVisible());
  Display->ShowAllergiesOnly(false);
  EXPECT_TRUE(drugGroup->isVisible());
  EXPECT_TRUE(severityGroup->isVisible());
}

TEST_F(InteractionsDisplayTest, ANarrowHostNeverClipsTheGroupCaptions) {
  // A host narrower than the bar: each group keeps room for its caption and count box.
  QWidget host;
  auto* layout = new QHBoxLayout(&host);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* display = new TInteractionsDisplay(&host);
  layout->addWidget(display);
  // Half the width that the other tests give the bar. The layout must respect each group's minimum
  // instead of squeezing the texts.
  host.resize(500, 40);
  host.show();
  QApplication::processEvents();
  for (const char* name :
       {"RzPanel5", "RzPanel6", "RzPanel3", "RzPanel1", "RzPanel4", "RzPanel2"}) {
    SCOPED_TRACE(name);
    auto* group = display->findChild<QWidget*>(name);
    // A caption is found by its group's object name with "Caption" added, so renaming one of the
    // pair means renaming the other.
    auto* caption = display->findChild<QLabel*>(QString::fromUtf8(name) + "Caption");
    ASSERT_TRUE(group && caption);
    // A label narrower than its size hint would cut its text; the group's own minimum also covers
    // the count box and the margins.
    EXPECT_GE(caption->width(), caption->sizeHint().width());
    EXPECT_GE(group->width(), group->layout()->minimumSize().width());
  }
}

TEST(MIMSSplashScreen, ClosesByItselfOrWhenTheLogoIsClicked) {
  EnsureApplication();
  struct Case {
    const char* name;
    bool click;
  };
  for (const Case& c : {Case{"timer", false}, Case{"click", true}}) {
    // The splash frees itself after closing, so the test watches it through a QPointer and never
    // deletes it.
    QPointer<TFrmMIMSSplashScreen> splash = TFrmMIMSSplashScreen::ShowSplashScreen();
    ASSERT_FALSE(splash.isNull());
    EXPECT_EQ(splash->size(), QSize(449, 103));
    EXPECT_TRUE(splash->SplashTimer().isActive()) << c.name;
    EXPECT_EQ(splash->SplashTimer().interval(), 1500);
    if (c.click) {
      QTest::mouseClick(splash->Logo(), Qt::LeftButton);
    } else {
      // The normal 1500 ms have been checked above; the shorter interval only keeps the test
      // quick.
      splash->SplashTimer().setInterval(30);
      splash->SplashTimer().start();
    }
    QElapsedTimer clock;
    clock.start();
    while (!splash.isNull() && clock.elapsed() < 2000) {
      QApplication::processEvents(QEventLoop::AllEvents, 5);
      // Calling processEvents in a loop of one's own, outside a running event loop, doesn't carry
      // out deleteLater. Without this line the closed splash would never be freed and the pointer
      // would stay set.
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(splash.isNull()) << c.name << ": closed and freed";
  }
}

}  // namespace
}  // namespace halyard
