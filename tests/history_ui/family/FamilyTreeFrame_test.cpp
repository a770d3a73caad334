// The family-tree frame offscreen: the enabling rules as a table, the row markup, and the
// commands on a new family and on the three-generation family.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include "history/FamilyFixture.h"
#include "history/family/ClinicalGenomics.h"
#include "history/family/FamilyHistoryImpl.h"
#include "history_ui/family/FamilyHistoryFileDialogs.h"
#include "history_ui/family/Genogram.h"
#include "history_ui/family/fraSimpleGraphFamilyTree.h"
#include "history_ui/family/frmPedigreeSetup.h"
#include "hl7/RegisterHL7.h"
#include "hl7/types/HL7Contrns.h"
#include "ui/PlainText.h"
#include "ui/UiTestSupport.h"
#include "util/ebConst.h"

namespace halyard {
namespace {

using A = TFamilyTreeAction;

TEST(FamilyTreeActions, EnablingRules) {
  TFamilyTreeState proband;
  proband.HasFamily = proband.HasSelected = proband.SelectedIsProband = true;
  proband.SelectedLevel = 2;
  TFamilyTreeState parent = proband;
  parent.SelectedIsProband = false;
  parent.FamilyHasRelatives = true;
  parent.SelectedLevel = 1;
  TFamilyTreeState grandchild = parent;
  grandchild.SelectedLevel = 4;
  grandchild.SelectedHasParents = true;
  TFamilyTreeState grandparent = parent;
  grandparent.SelectedLevel = 0;
  TFamilyTreeState nothing;
  struct TCase {
    const char* Name;
    TFamilyTreeState State;
    std::vector<A> Enabled;
  };
  const std::vector<A> all = {A::AddFamilyDetails, A::AddParents, A::AddBrother, A::AddSister,
                              A::AddSon, A::AddDaughter, A::Export, A::EditRelative,
                              A::DeleteRelative, A::DeleteCondition};
  const std::vector<TCase> cases = {
      {"new family, proband selected", proband,
       {A::AddFamilyDetails, A::AddParents, A::AddSon, A::AddDaughter}},
      {"a parent without parents", parent,
       {A::AddParents, A::AddSon, A::AddDaughter, A::Export, A::EditRelative, A::DeleteRelative}},
      {"a grandchild with parents", grandchild,
       {A::AddBrother, A::AddSister, A::Export, A::EditRelative, A::DeleteRelative}},
      {"a grandparent", grandparent,
       {A::AddSon, A::AddDaughter, A::Export, A::EditRelative, A::DeleteRelative}},
      {"nothing selected", nothing, {}},
  };
  for (const TCase& c : cases) {
    std::vector<A> enabled;
    for (A action : all)
      if (FamilyTreeActionEnabled(action, c.State)) enabled.push_back(action);
    EXPECT_EQ(enabled, c.Enabled) << c.Name;
  }
  TFamilyTreeState quick = parent;
  quick.QuickViewRows = 3;
  quick.QuickViewSelected = 3;
  EXPECT_FALSE(FamilyTreeActionEnabled(A::SelectAllConditions, quick));
  EXPECT_TRUE(FamilyTreeActionEnabled(A::SelectNoConditions, quick));
  EXPECT_TRUE(FamilyTreeActionEnabled(A::AssignQuickViewConditions, quick));
  quick.SelectedIsProband = true;
  EXPECT_FALSE(FamilyTreeActionEnabled(A::AssignQuickViewConditions, quick));
}

TEST(FamilyTreeRows, RelativeAndConditionMarkup) {
  const TRef<TFamilyHistory> family = MakeRef<TFamilyHistory>();
  const TRef<IRelative> aunt = family->GetRelatives()->AddNewRelative("A1");
  aunt->SetRelativeName("Ann");
  aunt->GetRelationship()->SetText("aunt");
  EXPECT_EQ(RelativeToStr(0, aunt),
            "<body bgcolor=\"#F8F8F8\"><font face=\"Tahoma\" size=\"8\" color=\"clBlack\"><b>Ann</b>"
            "</font><IND x=\"160\"><font color=\"clBlue\">aunt</font></body>");
  EXPECT_EQ(RelativeToStr(1, aunt).find("<body"), std::string::npos);
  EXPECT_EQ(RelativeToStr(0, nullptr), "");

  const TRef<IClinicalGenomicChoice> choice =
      aunt->GetClinicalGenomicChoices()->NewClinicalGenomicChoice();
  choice->GetClinicalObservation()->SetText("Breast cancer");
  choice->SetCauseOfDeath(true);
  choice->SetDataEstimatedAge(45.5);
  TStringList loci;
  loci.Add("BRCA1");
  loci.Add("a b");
  choice->SetGeneticLoci(loci);
  EXPECT_EQ(ConditionToStr(1, choice),
            "<font face=\"Tahoma\" size=\"8\" color=\"clBlack\"><b>Breast cancer</b></font>"
            "<font color=\"clRed\">&nbsp;(Cause of Death)</font><br/><font color=\"clBlack\">Age: "
            "45.5</font>&nbsp;<font color=\"clBlack\">Genetic Loci: BRCA1,&quot;a b&quot;</font>");
  choice->SetNegationIndicator(true);
  EXPECT_EQ(ConditionToStr(1, choice),
            "<font face=\"Tahoma\" size=\"8\" color=\"clBlack\"><b>Breast cancer</b></font>"
            "<font color=\"clBlue\">&nbsp;(Not Present)</font>");
  EXPECT_NE(MarkupToHtml(RelativeToStr(0, aunt)).find("color=\"blue\""), std::string::npos);
}

// Every outside part of a row (a relative's name and relationship, a condition's text and its
// loci, typed by the user or read from a family-history file) shows as the text itself: tags that
// would style it, a picture that would read a device without end, entities and quotes. Each text
// in each part, on an even row (inside the shading's body) and an odd one, rendered as the list's
// delegate renders it.
TEST(FamilyTreeRows, OutsideTextShowsAsTextInEveryPart) {
  EnsureApplication();
  const char* const texts[] = {
      "<img src=\"/dev/zero\">",
      "<img src=/dev/zero>",
      "<font color=\"red\" size=\"7\">Ann</font>",
      "<b>bold</b><br/>next line",
      "</font></b></body><IND x=\"160\">",
      "\"clBlack\" size=\"8\"",
      "Smith & Sons &amp; &lt;",
      "<a href=\"file:///etc/passwd\">link</a>",
      "<script>x</script><style>p{}</style>",
  };
  enum class TPart { Name, Relationship, Condition, Locus };
  const std::pair<TPart, const char*> parts[] = {{TPart::Name, "name"},
                                                 {TPart::Relationship, "relationship"},
                                                 {TPart::Condition, "condition"},
                                                 {TPart::Locus, "locus"}};
  for (const char* text : texts)
    for (const auto& [part, partName] : parts)
      for (int row : {0, 1}) {
        SCOPED_TRACE(std::string(partName) + " " + std::to_string(row) + ": " + text);
        const TRef<TFamilyHistory> family = MakeRef<TFamilyHistory>();
        const TRef<IRelative> relative = family->GetRelatives()->AddNewRelative("R1");
        relative->SetRelativeName(part == TPart::Name ? text : "Ann");
        relative->GetRelationship()->SetText(part == TPart::Relationship ? text : "aunt");
        const TRef<IClinicalGenomicChoice> choice =
            relative->GetClinicalGenomicChoices()->NewClinicalGenomicChoice();
        choice->GetClinicalObservation()->SetText(part == TPart::Condition ? text : "Asthma");
        TStringList loci;
        loci.Add(part == TPart::Locus ? text : "BRCA1");
        choice->SetGeneticLoci(loci);
        const std::string markup =
            part == TPart::Name || part == TPart::Relationship ? RelativeToStr(row, relative)
                                                               : ConditionToStr(row, choice);
        TEmbeddedOnlyTextDocument document;
        document.setHtml(QString::fromStdString(MarkupToHtml(markup)));
        // A locus with a blank or a double quote is shown in double quotes, its quotes doubled.
        std::string shown = text;
        if (part == TPart::Locus && shown.find_first_of(" ,\"") != std::string::npos) {
          std::string quoted = "\"";
          for (char c : shown) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
          shown = quoted + "\"";
        }
        const std::string plain = document.toPlainText().toStdString();
        EXPECT_NE(plain.find(shown), std::string::npos) << plain;
        // Nothing of it became a picture, a link or another colour than the row's own.
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
          for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextCharFormat format = fragment.fragment().charFormat();
            EXPECT_FALSE(format.isImageFormat());
            EXPECT_FALSE(format.isAnchor());
            if (fragment.fragment().text().contains(QString::fromStdString(shown).left(4))) {
              EXPECT_NE(format.foreground().color(), QColor(Qt::red));
            }
          }
      }
}

class FamilyTreeFrame : public ::testing::Test {
 protected:
  void SetUp() override { EnsureApplication(); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    const TRef<IRelatives> relatives = Family->GetRelatives();
    for (int i = 0; i < relatives->GetCount(); ++i) names.push_back(relatives->GetRelative(i)->GetRelativeName());
    return names;
  }
  TRef<IFamilyHistory> Family;
  struct TApplication {
    TApplication() {
      EnsureApplication();
      RegisterHL7();
    }
  } Application;  // before any widget
  TfraFamilyTree Frame;
};

TEST_F(FamilyTreeFrame, AddsParentsSiblingsAndChildren) {
  Family = MakeRef<TFamilyHistory>();
  Family->SetRelativeName("Pat");
  Family->SetGender(rgMale);
  Frame.SetFamilyHistory(Family);
  Frame.UpdateActions();
  EXPECT_TRUE(Frame.Action(A::AddFamilyDetails)->isEnabled());
  EXPECT_FALSE(Frame.AgeEdit()->isEnabled()) << "the proband's age is not edited here";
  ASSERT_TRUE(Frame.Execute(A::AddParents));
  EXPECT_EQ(Names(), (std::vector<std::string>{"Father", "Mother"}));
  EXPECT_FALSE(Frame.Action(A::AddFamilyDetails)->isEnabled());
  EXPECT_EQ(Frame.SelectedRelative()->GetRelativeID(), Family->GetRelativeID()) << "the bookmark";
  EXPECT_EQ(Family->GetNaturalFather()->GetRelativeName(), "Father");
  ASSERT_TRUE(Frame.Execute(A::AddSister));
  EXPECT_EQ(Names().back(), "Sister");
  EXPECT_EQ(Family->GetRelatives()->GetRelative(2)->GetNaturalMotherID(), Family->GetNaturalMotherID());
  ASSERT_TRUE(Frame.Execute(A::AddSon));
  // A partner is made for the first child, then reused.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Father", "Mother", "Sister", "Partner", "Son"}));
  const TRef<IRelative> son = Family->GetRelatives()->GetRelative(4);
  EXPECT_EQ(son->GetNaturalFatherID(), Family->GetRelativeID());
  EXPECT_EQ(son->GetGender(), rgMale);
  ASSERT_TRUE(Frame.Execute(A::AddDaughter));
  EXPECT_EQ(Names().size(), 6u);
  EXPECT_EQ(Names().back(), "Daughter");
  EXPECT_EQ(Frame.Relatives()->count(), 7);
  EXPECT_EQ(Frame.Genogram().Nodes().size() >= 7, true);
}

// A family whose proband and relative are named with a picture of /dev/zero and with tags: the
// frame's lists paint (a picture read as markup would read the device until memory ends) and
// show the names as text.
TEST_F(FamilyTreeFrame, HostileNamesPaintAsText) {
  Family = MakeRef<TFamilyHistory>();
  Family->SetRelativeName("<img src=\"/dev/zero\">");
  const TRef<IRelative> aunt = Family->GetRelatives()->AddNewRelative("A1");
  aunt->SetRelativeName("<font color=\"red\" size=\"7\">Ann</font>");
  aunt->GetRelationship()->SetText("<img src=/dev/zero>");
  Frame.SetFamilyHistory(Family);
  Frame.resize(900, 600);
  Frame.show();
  ASSERT_EQ(Frame.Relatives()->count(), 2);
  EXPECT_FALSE(Frame.grab().isNull());
  for (int row = 0; row < Frame.Relatives()->count(); ++row) {
    const QModelIndex index = Frame.Relatives()->model()->index(row, 0);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 300, 40);
    EXPECT_GT(Frame.Relatives()->itemDelegate()->sizeHint(option, index).width(), 0);
  }
  Frame.hide();
}

TEST_F(FamilyTreeFrame, EditsDeletesAndQuickView) {
  TRef<TFamilyHistory> family = history_test::ThreeGenerations();
  Family = family;
  const auto addCondition = [&](const std::string& id, const std::string& code, const std::string& text) {
    const TRef<IClinicalGenomicChoice> choice =
        Family->RelativeWithID(id)->GetClinicalGenomicChoices()->NewClinicalGenomicChoice();
    choice->GetClinicalObservation()->SetIdentifier(code);
    choice->GetClinicalObservation()->SetText(text);
    choice->GetClinicalObservation()->SetNameOfCodingSystem(std::string(kCodingSystemSCT));
  };
  addCondition("M", "73211009", "Diabetes");
  addCondition("F", "195967001", "Asthma");
  Frame.SetFamilyHistory(Family);
  ASSERT_EQ(Frame.AllConditions()->count(), 2);

  // Selecting in the genogram loads the side panel; a rename rewrites one row.
  Frame.Genogram().SelectWithRelativeID("SIS");
  ASSERT_EQ(Frame.SelectedRelative()->GetRelativeID(), "SIS");
  EXPECT_TRUE(Frame.AgeEdit()->isEnabled());
  const int row = Frame.Relatives()->currentRow();
  const QString otherRow = Frame.Relatives()->item(row + 1)->data(Qt::UserRole + 1).toString();
  Frame.NameEdit()->selectAll();
  QTest::keyClicks(Frame.NameEdit(), QStringLiteral("  "));
  EXPECT_EQ(Family->RelativeWithID("SIS")->GetRelativeName(), "Unknown");
  EXPECT_NE(Frame.Relatives()->item(row)->data(Qt::UserRole + 1).toString().indexOf("Unknown"), -1);
  EXPECT_EQ(Frame.Relatives()->item(row + 1)->data(Qt::UserRole + 1).toString(), otherRow);
  // Age: not a number stores 0, the deceased box moves it to the age at death.
  Frame.AgeEdit()->selectAll();
  QTest::keyClicks(Frame.AgeEdit(), QStringLiteral("abc"));
  EXPECT_EQ(Family->RelativeWithID("SIS")->GetLivingEstimatedAge(), 0);
  Frame.AgeEdit()->selectAll();
  QTest::keyClicks(Frame.AgeEdit(), QStringLiteral("61"));
  EXPECT_EQ(Family->RelativeWithID("SIS")->GetLivingEstimatedAge(), 61);
  Frame.DeceasedCheck()->setChecked(true);
  EXPECT_EQ(Family->RelativeWithID("SIS")->GetDeceasedEstimatedAge(), 61);
  EXPECT_EQ(Family->RelativeWithID("SIS")->GetLivingEstimatedAge(), 0);

  // Quick view: both rows marked.
  ASSERT_TRUE(Frame.Execute(A::SelectAllConditions));
  EXPECT_EQ(Frame.Genogram().DisplayConditions().Count(), 2);
  ASSERT_TRUE(Frame.Execute(A::SelectNoConditions));
  EXPECT_EQ(Frame.Genogram().DisplayConditions().Count(), 0);

  // Delete the selected relative.
  Frame.Genogram().SelectWithRelativeID("UNR");
  ASSERT_TRUE(Frame.Execute(A::DeleteRelative));
  EXPECT_EQ(Family->RelativeWithID("UNR"), nullptr);
  EXPECT_EQ(Frame.Genogram().NodeWithRelativeID("UNR"), nullptr);
}

TEST_F(FamilyTreeFrame, ImportAnsweredNoKeepsTheImportedName) {
  Family = MakeRef<TFamilyHistory>();
  Family->SetRelativeName("Pat");
  Frame.SetFamilyHistory(Family);
  SetFamilyHistoryFileChooser([](const TFamilyHistoryFileRequest&) { return std::string(); });
  std::vector<std::string> questions;
  Frame.Confirm = [&](const std::string& question) {
    questions.push_back(question);
    return false;
  };
  // A cancelled choice changes nothing and asks nothing.
  Frame.Import();
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(Family->GetRelativeName(), "Pat");
  SetFamilyHistoryFileChooser(nullptr);
}

}  // namespace
}  // namespace halyard

namespace halyard {
namespace {

TEST_F(FamilyTreeFrame, AddFamilyOnceThenDisabled) {
  Family = MakeRef<TFamilyHistory>();
  Family->SetRelativeName("Pat");
  Frame.SetFamilyHistory(Family);
  int asked = 0;
  Frame.AskFamilyCounts = [&](TFamilyCounts& counts) {
    ++asked;
    counts.NumBrothers = 1;
    return true;
  };
  ASSERT_TRUE(Frame.Execute(A::AddFamilyDetails));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Family->GetRelatives()->GetCount(), 7);
  EXPECT_EQ(Frame.Relatives()->count(), 8);
  EXPECT_FALSE(Frame.Execute(A::AddFamilyDetails)) << "the family has relatives now";
  // A cancelled dialog changes nothing.
  const TRef<IFamilyHistory> other = MakeRef<TFamilyHistory>();
  Frame.SetFamilyHistory(other);
  Frame.AskFamilyCounts = [](TFamilyCounts&) { return false; };
  ASSERT_TRUE(Frame.Execute(A::AddFamilyDetails));
  EXPECT_EQ(other->GetRelatives()->GetCount(), 0);
}

}  // namespace
}  // namespace halyard

#include "history_ui/family/FClinicalGenomicChoice.h"
#include "terminology_ui/SnomedControl.h"
#include "terminology_ui/SnomedSelectionCombos.h"

namespace halyard {
namespace {

TEST(FamilyTreeActions, ConditionRules) {
  struct TCase {
    const char* Name;
    bool Selected, Proband, Condition;
    std::vector<A> Enabled;
  };
  const std::vector<TCase> cases = {
      {"a relative with a condition selected", true, false, true,
       {A::AddCondition, A::EditCondition, A::DeleteCondition, A::AddConditionEllipsis}},
      {"a relative, no condition row", true, false, false, {A::AddCondition, A::AddConditionEllipsis}},
      {"the proband with a condition selected", true, true, true, {A::DeleteCondition}},
      {"nobody", false, false, false, {}},
  };
  for (const TCase& c : cases) {
    TFamilyTreeState state;
    state.HasFamily = true;
    state.HasSelected = c.Selected;
    state.SelectedIsProband = c.Proband;
    state.HasSelectedCondition = c.Condition;
    std::vector<A> enabled;
    for (A action : {A::AddCondition, A::EditCondition, A::DeleteCondition, A::AddConditionEllipsis})
      if (FamilyTreeActionEnabled(action, state)) enabled.push_back(action);
    EXPECT_EQ(enabled, c.Enabled) << c.Name;
  }
  EXPECT_STREQ(FamilyTreeActionCaption(A::AddCondition), "Add");
  EXPECT_STREQ(FamilyTreeActionCaption(A::EditCondition), "Edit");
  EXPECT_STREQ(FamilyTreeActionCaption(A::AddConditionEllipsis), "Add Condition ...");
}

class FamilyTreeConditions : public FamilyTreeFrame {
 protected:
  void SetUp() override {
    FamilyTreeFrame::SetUp();
    Family = history_test::ThreeGenerations();
    const TRef<IClinicalGenomicChoice> choice =
        Family->RelativeWithID("M")->GetClinicalGenomicChoices()->NewClinicalGenomicChoice();
    choice->SetClinicalObservation(MakeRef<TDefaultCE>("73211009", "Diabetes", "SCT", "", "", ""));
    Frame.SetFamilyHistory(Family);
  }
  void TearDown() override { SetClinicalGenomicChoiceRunner(nullptr); }
  void Answer(const char* id, const char* text, bool ok, int age = 0) {
    SetClinicalGenomicChoiceRunner([=, this](TfrmClinicalGenomicChoice& dialog) {
      Captions.push_back(dialog.windowTitle().toStdString());
      if (id) dialog.Observation()->SetSelectedConcept(MakeRef<TDefaultCE>(id, text, "SCT", "", "", ""));
      if (age) dialog.AgeEdit()->setText(QString::number(age));
      return ok;
    });
  }
  std::vector<std::string> ConditionTexts(const std::string& id) const {
    std::vector<std::string> texts;
    const TRef<IClinicalGenomicChoices> choices = Family->RelativeWithID(id)->GetClinicalGenomicChoices();
    for (int i = 0; i < choices->GetCount(); ++i)
      texts.push_back(choices->GetChoice(i)->GetClinicalObservation()->GetText());
    return texts;
  }
  std::vector<std::string> Captions;
};

TEST_F(FamilyTreeConditions, AddEditAndDeleteThroughTheDialog) {
  Frame.Genogram().SelectWithRelativeID("SIS");
  ASSERT_EQ(Frame.SelectedRelative()->GetRelativeID(), "SIS");
  Answer("254837009", "Breast cancer", true, 45);
  ASSERT_TRUE(Frame.Execute(A::AddCondition));
  EXPECT_EQ(ConditionTexts("SIS"), (std::vector<std::string>{"Breast cancer"}));
  EXPECT_EQ(Family->RelativeWithID("SIS")->GetClinicalGenomicChoices()->GetChoice(0)->GetKey(), 1);
  ASSERT_EQ(Frame.Conditions()->count(), 1);
  EXPECT_NE(Frame.Conditions()->item(0)->data(Qt::UserRole + 1).toString().indexOf("Age: 45"), -1);
  EXPECT_EQ(Frame.AllConditions()->count(), 2) << "the family's conditions list follows";
  // Cancelled: nothing added.
  Answer("363406005", "Colon cancer", false);
  ASSERT_TRUE(Frame.Execute(A::AddConditionEllipsis));
  EXPECT_EQ(ConditionTexts("SIS").size(), 1u);
  // Edit needs a row.
  EXPECT_FALSE(Frame.Execute(A::EditCondition));
  Frame.Conditions()->setCurrentRow(0);
  Answer("363406005", "Colon cancer", true);
  ASSERT_TRUE(Frame.Execute(A::EditCondition));
  EXPECT_EQ(ConditionTexts("SIS"), (std::vector<std::string>{"Colon cancer"}));
  EXPECT_NE(Frame.Conditions()->item(0)->data(Qt::UserRole + 1).toString().indexOf("Colon cancer"), -1);
  EXPECT_EQ(Captions, (std::vector<std::string>{"Add New Condition", "Add New Condition", "Edit Condition"}));
  Frame.Conditions()->setCurrentRow(0);
  ASSERT_TRUE(Frame.Execute(A::DeleteCondition));
  EXPECT_TRUE(ConditionTexts("SIS").empty());
  EXPECT_EQ(Frame.AllConditions()->count(), 1);
  // Not for the proband.
  Frame.SelectProband();
  EXPECT_FALSE(Frame.Execute(A::AddCondition));
}

TEST_F(FamilyTreeConditions, QuickViewConditionsGoToTheSelectedRelativeOnce) {
  const TRef<IClinicalGenomicChoice> asthma =
      Family->RelativeWithID("F")->GetClinicalGenomicChoices()->NewClinicalGenomicChoice();
  asthma->SetClinicalObservation(MakeRef<TDefaultCE>("195967001", "Asthma", "SCT", "", "", ""));
  Frame.ConditionChanged();
  ASSERT_EQ(Frame.AllConditions()->count(), 2);
  Frame.Genogram().SelectWithRelativeID("F");
  EXPECT_FALSE(Frame.Execute(A::AssignQuickViewConditions)) << "no row selected";
  Frame.AllConditions()->item(0)->setSelected(true);
  Frame.UpdateActions();
  EXPECT_EQ(Frame.Action(A::AssignQuickViewConditions)->text().toStdString(),
            "Add " + Frame.AllConditions()->item(0)->text().toStdString());
  Frame.AllConditions()->item(1)->setSelected(true);
  Frame.UpdateActions();
  EXPECT_EQ(Frame.Action(A::AssignQuickViewConditions)->text().toStdString(), "Add Quick View Conditions");
  ASSERT_TRUE(Frame.Execute(A::AssignQuickViewConditions));
  // The father had asthma already; diabetes comes as a new SNOMED CT condition.
  EXPECT_EQ(ConditionTexts("F"), (std::vector<std::string>{"Asthma", "Diabetes"}));
  const TRef<IHL7CE> added =
      Family->RelativeWithID("F")->GetClinicalGenomicChoices()->GetChoice(1)->GetClinicalObservation();
  EXPECT_EQ(added->GetIdentifier(), "73211009");
  EXPECT_EQ(added->GetNameOfCodingSystem(), "SCT");
  EXPECT_EQ(Frame.Conditions()->count(), 2);
}

TEST_F(FamilyTreeConditions, TheRelationshipComboWritesTheRelativeAndItsRow) {
  Frame.Genogram().SelectWithRelativeID("MAU");
  const TRef<IRelative> aunt = Family->RelativeWithID("MAU");
  EXPECT_EQ(Frame.RelationshipCombo()->text().toStdString(), aunt->GetRelationship()->GetText())
      << "the combo shows the relationship";
  // A row picked from the "Relative" value set.
  TebSnomedFragmentSelectionCombo& combo = *Frame.RelationshipCombo();
  combo.setText(QStringLiteral("uncle"));
  ASSERT_TRUE(combo.ChangeTimer().isActive());
  combo.ChangeTimerTick();
  ASSERT_GT(combo.Count(), 0);
  const std::string picked = combo.ResultSet()->GetDisplayText(0);
  combo.Box()->SetLastSelectedIndex(0);
  combo.Box()->DoItemSelected();
  EXPECT_EQ(aunt->GetRelationship()->GetText(), picked);
  EXPECT_FALSE(aunt->GetRelationship()->GetIdentifier().empty());
  const int row = Frame.Relatives()->currentRow();
  EXPECT_NE(Frame.Relatives()->item(row)->data(Qt::UserRole + 1).toString().indexOf(QString::fromStdString(picked)), -1);
  // Loading another relative does not write back.
  const std::string uncle = Family->RelativeWithID("PUN")->GetRelationship()->GetText();
  Frame.Genogram().SelectWithRelativeID("PUN");
  EXPECT_EQ(aunt->GetRelationship()->GetText(), picked);
  EXPECT_EQ(Family->RelativeWithID("PUN")->GetRelationship()->GetText(), uncle);
  EXPECT_EQ(combo.text().toStdString(), uncle);
}

// What a relative's pane was given and cannot keep, against the rule: a relationship typed
// and not chosen (or cleared), an age that is no number above 0, "Deceased" with no age at death
// and no cause of death; a relationship chosen, an age kept and a death kept pass.
TEST(FamilyTreeRows, WhatARelativeCannotKeepIsNamed) {
  RegisterHL7();
  const auto relative = [](const char* code, const char* relationship, double deceasedAge) {
    const TRef<IRelative> made = MakeRef<TRelative>();
    made->GetRelationship()->SetIdentifier(code);
    made->GetRelationship()->SetText(relationship);
    made->SetDeceasedEstimatedAge(deceasedAge);
    return made;
  };
  const struct {
    const char* Case;
    TRelativeNotKept Entry;
    TRef<IRelative> Relative;
    const char* Problem;
  } cases[] = {
      {"nothing", {}, relative("", "", 0), ""},
      {"a relationship chosen", {"", false, true}, relative("1", "Aunt", 0), ""},
      {"a relationship typed",
       {"", false, true},
       relative("", " step aunt ", 0),
       "no relationship was chosen for \"step aunt\""},
      {"a relationship cleared",
       {"", false, true},
       relative("", "", 0),
       "no relationship was chosen"},
      {"a peer's words, untouched", {}, relative("", "step aunt", 0), ""},
      {"an age that is no number",
       {"about 40"},
       relative("1", "Aunt", 0),
       "the age \"about 40\" is not a number above 0"},
      {"deceased without an age",
       {"", true},
       relative("1", "Aunt", 0),
       "\"Deceased\" is ticked without an age at death or a cause of death"},
      {"deceased at an age", {"", true}, relative("1", "Aunt", 70), ""},
      {"the relationship named first",
       {"x", true, true},
       relative("", "y", 0),
       "no relationship was chosen for \"y\""},
      {"the age named before the death",
       {"x", true},
       relative("1", "Aunt", 0),
       "the age \"x\" is not a number above 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    EXPECT_EQ(RelativeNotKeptProblem(c.Entry, c.Relative), c.Problem);
  }
  EXPECT_EQ(RelativeNotKeptProblem({"x"}, nullptr), "");
}

// The shared pane: an age typed that is no number and "Deceased" ticked with no age are told for
// their relative, shown again when it is selected again, and forgotten once mended; a relationship
// typed is told until one is chosen. The proband's relationship, which the record keeps nowhere,
// is not typed into.
TEST_F(FamilyTreeConditions, WhatARelativeCannotKeepStaysShownAndToldUntilMended) {
  const TRef<IRelative> aunt = Family->RelativeWithID("MAU");
  const TRef<IRelative> uncle = Family->RelativeWithID("PUN");
  EXPECT_FALSE(Frame.RelationshipCombo()->isEnabled()) << "the proband is selected";
  Frame.Genogram().SelectWithRelativeID("MAU");
  EXPECT_TRUE(Frame.RelationshipCombo()->isEnabled());
  Frame.AgeEdit()->clear();
  QTest::keyClicks(Frame.AgeEdit(), QStringLiteral("about 40"));
  EXPECT_EQ(aunt->GetLivingEstimatedAge(), 0);
  const std::string auntLine =
      "MAU " + aunt->GetRelativeName() + ": the age \"about 40\" is not a number above 0\n";
  EXPECT_EQ(Frame.RelativesNotKept(), auntLine);

  Frame.Genogram().SelectWithRelativeID("PUN");
  EXPECT_EQ(Frame.AgeEdit()->text(), QString());
  Frame.DeceasedCheck()->click();
  EXPECT_EQ(Frame.RelativesNotKept(),
            auntLine + "PUN " + uncle->GetRelativeName() +
                ": \"Deceased\" is ticked without an age at death or a cause of death\n");
  std::string id;
  std::string name;
  std::string problem;
  ASSERT_TRUE(Frame.FirstRelativeNotKept(id, name, problem));
  EXPECT_EQ(id, "MAU");

  Frame.Genogram().SelectWithRelativeID("MAU");
  EXPECT_EQ(Frame.AgeEdit()->text(), QStringLiteral("about 40")) << "shown as typed";
  Frame.AgeEdit()->clear();
  QTest::keyClicks(Frame.AgeEdit(), QStringLiteral("40"));
  EXPECT_EQ(aunt->GetLivingEstimatedAge(), 40);
  Frame.Genogram().SelectWithRelativeID("PUN");
  EXPECT_TRUE(Frame.DeceasedCheck()->isChecked()) << "shown as ticked";
  QTest::keyClicks(Frame.AgeEdit(), QStringLiteral("70"));
  EXPECT_EQ(uncle->GetDeceasedEstimatedAge(), 70);
  EXPECT_EQ(Frame.RelativesNotKept(), "");
  EXPECT_FALSE(Frame.FirstRelativeNotKept(id, name, problem));

  TebSnomedFragmentSelectionCombo& combo = *Frame.RelationshipCombo();
  combo.selectAll();
  QTest::keyClicks(&combo, QStringLiteral("step uncle"));
  EXPECT_EQ(Frame.RelativesNotKept(), "PUN " + uncle->GetRelativeName() +
                                          ": no relationship was chosen for \"step uncle\"\n");
  combo.ChangeTimerTick();
  combo.setText(QStringLiteral("uncle"));
  combo.ChangeTimerTick();
  ASSERT_GT(combo.Count(), 0);
  combo.Box()->SetLastSelectedIndex(0);
  combo.Box()->DoItemSelected();
  EXPECT_FALSE(uncle->GetRelationship()->GetIdentifier().empty());
  EXPECT_EQ(Frame.RelativesNotKept(), "");
}

TEST_F(FamilyTreeConditions, TheGenogramMenuInItsGroups) {
  std::vector<std::string> items;
  for (QAction* action : Frame.GenogramMenu())
    items.push_back(action->isSeparator() ? "-" : action->text().toStdString());
  EXPECT_EQ(items, (std::vector<std::string>{"Add Family", "-", "Add Parents", "-", "Add Son",
                                             "Add Daughter", "-", "Add Brother", "Add Sister", "-",
                                             "Add", "Add Quick View Conditions", "-", "Edit",
                                             "Delete", "-", "Print"}));
  EXPECT_EQ(Frame.FamilySeparator()->isVisible(), Frame.Action(A::AddFamilyDetails)->isVisible());
}

// A son for the sister, who had her son on her own: a partner is made, and the nephew keeps his
// box.
TEST_F(FamilyTreeConditions, ANewPartnersChildLeavesTheSingleParentsChildInPlace) {
  Frame.Genogram().SelectWithRelativeID("SIS");
  ASSERT_TRUE(Frame.Execute(A::AddSon));
  EXPECT_EQ(Family->PartnersOf(Family->RelativeWithID("SIS"))->GetCount(), 1);
  EXPECT_NE(Frame.Genogram().NodeWithRelativeID("NEPS"), nullptr);
  const TRef<IRelatives> relatives = Family->GetRelatives();
  for (int i = 0; i < relatives->GetCount(); ++i)
    EXPECT_NE(Frame.Genogram().NodeWithRelativeID(relatives->GetRelative(i)->GetRelativeID()), nullptr)
        << relatives->GetRelative(i)->GetRelativeName();
}

}  // namespace
}  // namespace halyard

#include <QPrinter>

#include "print/PrintTestSupport.h"
#include "print/ebPrinterManager.h"

namespace halyard {
namespace {

// Print: the EHR printer setting picks the printer before the dialog; a default-printer name
// keeps the printer the user ends on for the session.
class FamilyTreePrint : public FamilyTreeFrame {
 protected:
  void SetUp() override {
    FamilyTreeFrame::SetUp();
    Printers->AddPrinter("Front desk");
    Printers->AddPrinter("Ward 3");
    SetPrinterSystem(Printers);
    Family = history_test::ThreeGenerations();
    Frame.SetFamilyHistory(Family);
    Frame.ChoosePrinter = [this](QPrinter& printer) {
      ++Dialogs;
      CurrentAtDialog = Printers->Current;
      if (UserPicks >= 0) Printers->Current = UserPicks;
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(QString::fromStdString(Pdf));
      return true;
    };
  }
  void TearDown() override {
    ReleasePrinterManager();
    SetPrinterSystem(nullptr);
  }
  testing::TPrintScratchFolder Folder;
  testing::TPrintFrameworkScope Scope{Folder.Path()};
  TRef<testing::TFakePrinterSystem> Printers = MakeRef<testing::TFakePrinterSystem>();
  std::string Pdf = Folder.Path() + "genogram.pdf";
  int Dialogs = 0;
  int CurrentAtDialog = -2;
  int UserPicks = -1;
};

TEST_F(FamilyTreePrint, ASetupNameThatIsNeitherSetupNorPrinterPrintsNothing) {
  Scope.Settings->Set("VIRTUALPRINTER", "EHRPrinter", "Ward 9");
  TMessageBoxCapture boxes;
  EXPECT_FALSE(Frame.Print());
  EXPECT_EQ(Dialogs, 0);
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_NE(boxes.Shown()[0].second.find("Invalid Printer setup - \"Ward 9\""), std::string::npos)
      << boxes.Shown()[0].second;
  EXPECT_FALSE(testing::PrintTestExists(Pdf));
}

TEST_F(FamilyTreePrint, ANamedPrinterIsMadeCurrentBeforeTheDialog) {
  Scope.Settings->Set("VIRTUALPRINTER", "EHRPrinter", "Ward 3");
  ASSERT_TRUE(Frame.Print());
  EXPECT_EQ(CurrentAtDialog, 1);
  EXPECT_GT(testing::PrintTestRead(Pdf).size(), 100u);
}

TEST_F(FamilyTreePrint, TheDefaultPrinterChoiceIsRememberedForTheSession) {
  // Unset, the setting is "Default Windows Printer".
  UserPicks = 1;
  ASSERT_TRUE(Frame.Execute(A::Print));
  EXPECT_EQ(CurrentAtDialog, -1) << "the session's default before the first choice";
  Printers->Current = 0;
  PrinterManager()->ResetCurrentPrinterToSessionDefault();
  EXPECT_EQ(Printers->Current, 1) << "the printer the user ended on";
}

}  // namespace
}  // namespace halyard

namespace halyard {
namespace {

// Moving the selection from one relative to another, by the relatives list or a parent button,
// leaves only the new one selected in the genogram, so "Delete" deletes only that one.
TEST_F(FamilyTreeConditions, SelectingAnotherRelativeLeavesOneNodeSelected) {
  Frame.Genogram().SelectWithRelativeID("NEPS");
  ASSERT_EQ(Frame.SelectedRelative()->GetRelativeID(), "NEPS");
  QListWidget* relatives = Frame.Relatives();
  int unrelated = -1;
  for (int row = 0; row < relatives->count(); ++row)
    if (relatives->item(row)->data(Qt::UserRole + 2).toString() == QStringLiteral("UNR")) unrelated = row;
  ASSERT_GE(unrelated, 0);
  relatives->setCurrentRow(unrelated);
  QTest::mouseClick(relatives->viewport(), Qt::LeftButton, {},
                    relatives->visualItemRect(relatives->item(unrelated)).center());
  ASSERT_EQ(Frame.SelectedRelative()->GetRelativeID(), "UNR");
  EXPECT_EQ(Frame.Genogram().GetSelectedRelativeIDs(), std::vector<std::string>{"UNR"});
  ASSERT_TRUE(Frame.Execute(A::DeleteRelative));
  EXPECT_EQ(Family->RelativeWithID("UNR"), nullptr);
  EXPECT_NE(Family->RelativeWithID("NEPS"), nullptr) << "the earlier selection stays";
}

TEST_F(FamilyTreeConditions, ADoubleClickBesideTheNodesGoesBackToTheProband) {
  Frame.resize(1000, 600);
  Frame.show();
  Frame.Execute(A::HotTrack);
  ASSERT_TRUE(Frame.HotTrack());
  Frame.Genogram().SelectWithRelativeID("SIS");
  ASSERT_EQ(Frame.SelectedRelative()->GetRelativeID(), "SIS");
  // The parent buttons select the parents, in the genogram too.
  ASSERT_TRUE(Frame.Execute(A::SelectNaturalMother));
  EXPECT_EQ(Frame.SelectedRelative()->GetRelativeID(), "M");
  EXPECT_EQ(Frame.Genogram().GetSelectedRelativeIDs(), std::vector<std::string>{"M"});
  QWidget* viewport = Frame.Genogram().viewport();
  const QPoint empty(viewport->width() - 5, 5);
  ASSERT_EQ(Frame.Genogram().itemAt(empty), nullptr);
  QTest::mouseDClick(viewport, Qt::LeftButton, {}, empty);
  EXPECT_TRUE(Frame.SelectedRelative()->GetIsProband());
  EXPECT_FALSE(Frame.HotTrack());
}

}  // namespace
}  // namespace halyard
