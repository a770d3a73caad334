// The provider edit control and its button block: the menu each set of options, rights and
// text offers, the value loaded from and sent to the editing model, edit, clear, the practice's
// doctors, adding a staff record, the drag a provider list takes; and, against the loopback
// server, the staff look-up Enter and F2 start (typed text or none), the record it shows and a
// cancelled look-up that shows the held provider again, and the doctor look-up.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <memory>

#include "controls_ui/HL7MenuButton.h"
#include "dialogs_ui/DataTypeEditorsTestSupport.h"
#include "dialogs_ui/EditingModelDialogsUI.h"
#include "dialogs_ui/StaffLookupTestSupport.h"
#include "dialogs_ui/lookups/DoctorLookup.h"
#include "dialogs_ui/lookups/HL7StaffLookup.h"
#include "dialogs_ui/lookups/frmStaffLookup.h"
#include "dialogs_ui/providers/FXCN.h"
#include "dialogs_ui/providers/FraXCNEdit.h"
#include "dialogs_ui/providers/HL7EditXCN.h"
#include "editing/HL7EditingModel.h"
#include "hl7/ISTFGen.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7ContrnsLists.h"
#include "security/HL7SecurityIntf.h"
#include "support/FakeLogin.h"

namespace halyard {

namespace {

// The provider sits in OBR-16, which the tests bind to by the name Ordering_Provider. Number,
// family name, given name and prefix are the parts the shown text is built from.
constexpr const char* kXCNControlOBR =
    "OBR|1|||||||||||||||2540617F^SMITH^JOHN^^^Dr^MBBS^AUSHICPR^AUSHICPR^L^^^UPIN";

// Rights that allow editing staff records or not, and nothing else.
class TXCNControlRights : public TebInterfacedObject, public virtual IHL7Security {
 public:
  static constexpr const char* kStaffRight = "CanEdit_STF_Records";
  explicit TXCNControlRights(bool mayEditStaff) : FMayEditStaff(mayEditStaff) {}
// The included list calls this macro once per permission. Its Wrapped argument, yes or no, is
// pasted onto the helper's name, so each entry picks one of the two helpers below; both must be
// defined before the include.
#define HL7_PERMISSION(Bit, Value, Key, Caption, Description, Query, Wrapped) \
  HL7_SECURITY_QUERY_##Wrapped(Query)
// The method's own name is turned into a string and compared with kStaffRight. CanEdit_STF_Records
// therefore answers FMayEditStaff, and every other wrapped query answers false whatever the flag
// is.
#define HL7_SECURITY_QUERY_yes(Query) \
  bool Query() override { return FMayEditStaff && std::string_view(#Query) == kStaffRight; }
// Entries marked no expand to nothing, so no override is declared for them.
#define HL7_SECURITY_QUERY_no(Query)
#include "security/HL7Permissions.def"
#undef HL7_SECURITY_QUERY_no
#undef HL7_SECURITY_QUERY_yes
#undef HL7_PERMISSION
  TRef<IHL7XCNList> AllValidusers() override { return nullptr; }
  bool isNonMedicalUser() override { return false; }
  TUserLevel UserLevel() override { return EmptyUserLevel(); }
  std::string UserName() override { return {}; }
  bool HasPermissionToSendReportType(const TRef<IHL7CE>&) override { return false; }
  TRef<IHL7XCN> UserXCN() override { return nullptr; }
  void ReadXCNValues(const std::string&) override {}

 private:
  bool FMayEditStaff;
};

// The prefix is always Dr and no degree or authority is set, so a provider made from 2540617F,
// SMITH and JOHN is shown as "Dr John SMITH (2540617F)".
TRef<IHL7XCN> XCNControlDoctor(const std::string& id, const std::string& family,
                               const std::string& given) {
  TRef<IHL7XCN> xcn = MakeRef<TDefaultXCN>();
  xcn->SetIDNumber(id);
  xcn->SetFamilyName(family);
  xcn->SetGivenName(given);
  xcn->SetPrefix("Dr");
  return xcn;
}

// Hidden actions stay in the menu's action list, so they are filtered by visibility. UpdateActions
// must run first, because visibility is worked out there from the current options, rights and
// text.
std::vector<std::string> XCNControlMenu(TEditXCN& edit) {
  edit.UpdateActions();
  std::vector<std::string> shown;
  for (QAction* action : edit.PopupMenu()->actions())
    if (action->isVisible()) shown.push_back(action->text().toStdString());
  return shown;
}

// Model, segment and field name are all needed for a control to load and save. A control given the
// model alone stays unbound, which the loading test relies on.
void XCNControlBind(TEditXCN& edit, THL7EditingModel& model) {
  edit.SetHL7Model(&model);
  edit.SetHL7Segment(THL7SegmentType::sOBR);
  edit.SetHL7Fieldname("Ordering_Provider");
}

}  // namespace

class XCNControlTest : public TDataTypeEditorsTest {
 protected:
  // Replaces the security object of the running test framework with a login built around the
  // chosen right. Call it before the menu is updated, since Add Provider depends on this right.
  void SetRights(bool mayEditStaff) {
    RunningTestFramework().FSecurity =
        MakeRef<TFakeLogin>(MakeRef<TXCNControlRights>(mayEditStaff));
  }
  // The dialogs object and the entries outlive a single test. An entry may hold a lambda that
  // captured a test's local variables by reference, so both are reset here before the base class
  // tears down.
  void TearDown() override {
    SetEditingModelDialogs(nullptr);
    EditingModelDialogEntries() = {};
    TDataTypeEditorsTest::TearDown();
  }
};

TEST_F(XCNControlTest, TheMenuOffersWhatTheOptionsRightsAndTextAllow) {
  using T = TXCNEditType;
  const std::string lookup = "Lookup &Providers", existing = "E&xisting Doctors",
                    addSTF = "A&dd Provider", addXCN = "Add D&octor", clear = "&Clear",
                    edit = "&Edit", practice = "Practice &Doctors";
  struct Case {
    const char* name;
    TXCNEditOptions options;
    bool mayEditStaff;
    bool editorInstalled;
    bool lookupEnabled;
    bool withText;
    std::vector<std::string> shown;
  };
  // Clear and Edit need text as well as their option: the chosen set includes both, yet the empty
  // control shows just the look-up and Add Doctor. Add Provider needs its option, the right and an
  // installed editor together. Disabling look-ups hides the whole menu, even with a provider
  // shown.
  const Case cases[] = {
      {"the defaults, empty", DefaultXCNEditOptions(), true, true, true, false,
       {lookup, existing, addSTF, addXCN}},
      {"the defaults with a provider", DefaultXCNEditOptions(), true, true, true, true,
       {lookup, existing, addSTF, addXCN, clear, edit}},
      {"a chosen set, empty", {T::xLookupSTF, T::xAddXCN, T::xEdit, T::xClear}, true, true, true,
       false, {lookup, addXCN}},
      {"no right to edit staff records", DefaultXCNEditOptions(), false, true, true, true,
       {lookup, existing, addXCN, clear, edit}},
      {"no staff record editor", DefaultXCNEditOptions(), true, false, true, false,
       {lookup, existing, addXCN}},
      {"the practice's doctors", {T::xPractice, T::xEdit}, true, true, true, true,
       {edit, practice}},
      {"look-ups disabled", DefaultXCNEditOptions(), true, true, false, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetRights(c.mayEditStaff);
    // Reset for each case, so the editor installed by an earlier row cannot make Add Provider
    // appear in the row that has none.
    EditingModelDialogEntries().editSTF = nullptr;
    if (c.editorInstalled)
      EditingModelDialogEntries().editSTF = [](THL7EditingModel&, bool, THL7MessageType) {
        // The answer does not matter here: the menu is only read, no action is triggered, and it
        // is the presence of the entry that counts.
        return false;
      };
    TEditXCN control;
    control.SetXCNEditOptions(c.options);
    control.SetLookupEnabled(c.lookupEnabled);
    if (c.withText) control.SetXCN(XCNControlDoctor("2540617F", "SMITH", "JOHN"));
    EXPECT_EQ(XCNControlMenu(control), c.shown);
  }
  // The second check reads every action without filtering by visibility, which fixes the full
  // order of the menu, including Practice Doctors, which the default options do not show.
  TEditXCN control;
  std::vector<std::string> order;
  for (QAction* action : control.PopupMenu()->actions())
    order.push_back(action->text().toStdString());
  EXPECT_EQ(order, (std::vector<std::string>{lookup, existing, addSTF, addXCN, clear, edit,
                                             practice}));
}

TEST_F(XCNControlTest, LoadingShowsTheProviderOnceAndChangesGoToTheModelAtOnce) {
  THL7EditingModel model;
  model.SetOBR_Text(kXCNControlOBR);
  TEditXCN edit;
  XCNControlBind(edit, model);
  int changes = 0;
  edit.SetOnXCNChanged([&](QObject* sender) {
    EXPECT_EQ(sender, &edit);
    ++changes;
  });
  model.Load();
  // Loading fills several parts of the provider but notifies once, so a handler sees the finished
  // value and not a half-filled one.
  EXPECT_EQ(changes, 1);
  // The given name is shown with a leading capital, JOHN as John, while the surname keeps the case
  // it was sent in.
  EXPECT_EQ(edit.toPlainText().toStdString(), "Dr John SMITH (2540617F)");
  EXPECT_TRUE(edit.isValidXCN());
  // Loading leaves the control unchanged: a later save does not write it over the model.
  model.SetOBR_Text("OBR|1|||||||||||||||0001234W^JONES^ANN");
  model.Save();
  EXPECT_NE(model.OBR_Text().find("0001234W^JONES"), std::string::npos) << model.OBR_Text();

  // The held object stays the same; showing without the ID, then clearing.
  const TRef<IHL7XCN> held = edit.XCN();
  edit.SetShowProviderID(false);
  // SetXCN copies the values into the object already held and does not swap the object. References
  // taken earlier, such as held, therefore follow each change.
  edit.SetXCN(XCNControlDoctor("ab12", "BROWN", "MARY"));
  EXPECT_EQ(edit.XCN().get(), held.get());
  EXPECT_EQ(held->GetFamilyName(), "BROWN");
  EXPECT_EQ(edit.toPlainText().toStdString(), "Dr Mary BROWN");
  EXPECT_EQ(changes, 2);
  // No Save is called before this check: a change made through SetXCN is written to the bound
  // field straight away.
  EXPECT_NE(model.OBR_Text().find("|ab12^BROWN^MARY"), std::string::npos) << model.OBR_Text();
  // Clearing counts as a change like any other. It blanks the held object in place and empties the
  // model's field in the same step.
  edit.ClearAction()->trigger();
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(edit.toPlainText().toStdString(), "");
  EXPECT_EQ(held->GetIDNumber(), "");
  EXPECT_EQ(model.OBR_Text().find("BROWN"), std::string::npos) << model.OBR_Text();

  // A control that is not bound neither loads nor saves.
  TEditXCN unbound;
  // The model is set but no segment or field name. The model's provider field is empty at this
  // point, so a load would blank the control and a save would put SMITH into the OBR; neither
  // happens.
  unbound.SetHL7Model(&model);
  unbound.SetXCN(XCNControlDoctor("2540617F", "SMITH", "JOHN"));
  model.Load();
  EXPECT_EQ(unbound.toPlainText().toStdString(), "Dr John SMITH (2540617F)");
  EXPECT_EQ(model.OBR_Text().find("SMITH"), std::string::npos) << model.OBR_Text();
}

TEST_F(XCNControlTest, EditAndAddDoctorGoThroughNewDoctorAndCancelChangesNothing) {
  THL7EditingModel model;
  model.SetOBR_Text(kXCNControlOBR);
  TEditXCN edit;
  XCNControlBind(edit, model);
  model.Load();
  int changes = 0;
  edit.SetOnXCNChanged([&](QObject*) { ++changes; });
  // Cancel has to come first. It leaves SMITH in place, so both passes open the form on the same
  // surname; after OK the form would open on SMYTHE.
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    // The answer is queued before the action is triggered, because the trigger does not return
    // until the modal dialog has closed.
    AnswerNextModal([this, ok](QWidget& dialog) {
      auto& form = dynamic_cast<TfrmXCN&>(dialog);
      EXPECT_EQ(form.FrXCNEdit1->edSurname->text().toStdString(), "SMITH");
      form.FrXCNEdit1->edSurname->setText("SMYTHE");
      AnswerErrorLists(form.FrXCNEdit1->ErrorHandler(), true);
      if (ok)
        ClickOK(dialog);
      else
        ClickCancel(dialog);
    });
    edit.EditAction()->trigger();
    // The counter is not reset between passes. It reads 0 after Cancel and 1 after OK, so a change
    // reported by the cancelled pass would show up in either check.
    EXPECT_EQ(changes, ok ? 1 : 0);
    EXPECT_EQ(edit.XCN()->GetFamilyName(), ok ? "SMYTHE" : "SMITH");
  }
  EXPECT_NE(model.OBR_Text().find("2540617F^SMYTHE^JOHN"), std::string::npos) << model.OBR_Text();

  AnswerNextModal([](QWidget& dialog) {
    auto& form = dynamic_cast<TfrmXCN&>(dialog);
    EXPECT_EQ(form.FrXCNEdit1->edProvNo->text().toStdString(), "") << "a new, empty doctor";
    form.FrXCNEdit1->edProvNo->setText("0001234W");
    form.FrXCNEdit1->edSurname->setText("JONES");
    form.FrXCNEdit1->edFirstname->setText("ANN");
    form.FrXCNEdit1->edDegree->setText("MBBS");
    form.FrXCNEdit1->cbxPrefix->setEditText("Dr");
    // setText does not emit editingFinished, so a Tab key is sent to the surname field to leave it
    // as a user would before OK is clicked.
    QTest::keyClick(form.FrXCNEdit1->edSurname, Qt::Key_Tab);
    ClickOK(dialog);
  });
  // The control still holds SMYTHE here. Add Doctor opens on an empty form regardless, and
  // accepting it replaces the held provider and the model's field.
  edit.InsertXCNAction()->trigger();
  EXPECT_EQ(edit.toPlainText().toStdString(), "Dr Ann JONES (0001234W)");
  EXPECT_NE(model.OBR_Text().find("0001234W^JONES^ANN"), std::string::npos) << model.OBR_Text();
}

TEST_F(XCNControlTest, PracticeDoctorsOffersThePracticeListAndChoosingNoneChangesNothing) {
  TRef<TDefaultXCNList> doctors = MakeRef<TDefaultXCNList>();
  doctors->Add(XCNControlDoctor("0001234W", "JONES", "ANN"));
  doctors->Add(XCNControlDoctor("2540617F", "SMITH", "JOHN"));
  TEditXCN edit;
  edit.SetXCN(XCNControlDoctor("0004567F", "BAY", "BEA"));
  int changes = 0;
  edit.SetOnXCNChanged([&](QObject*) { ++changes; });
  // The first pass offers an empty practice list and the second offers two doctors. The pick is
  // shown both times, which is why two titles are expected below, but only the second pass adds
  // items.
  for (bool withDoctors : {false, true}) {
    Registrar->FPracticeDoctors =
        withDoctors ? TRef<IHL7XCNList>(doctors) : TRef<IHL7XCNList>(MakeRef<TDefaultXCNList>());
    // An answer of -1 stands for choosing none, so the provider set above must survive.
    PickAnswer = -1;
    edit.PracticeAction()->trigger();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(edit.XCN()->GetIDNumber(), "0004567F");
  }
  EXPECT_EQ(Picks, (std::vector<std::string>{"Select Provider", "Select Provider"}));
  EXPECT_EQ(PickItems,
            (std::vector<std::string>{"Dr Ann JONES (0001234W)", "Dr John SMITH (2540617F)"}));
  // Answers count from zero, so 1 picks the second doctor in the list, SMITH.
  PickAnswer = 1;
  edit.PracticeAction()->trigger();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(edit.toPlainText().toStdString(), "Dr John SMITH (2540617F)");

  // Without a registrar the failure reaches the user as an error box; nothing changes.
  RunningTestFramework().FHL7Registrar = nullptr;
  edit.PracticeAction()->trigger();
  // The registrar is put back before the checks, since a failing ASSERT leaves the test at once.
  RunningTestFramework().FHL7Registrar = Registrar;
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].first, TMsgDlgType::mtError);
  EXPECT_EQ(changes, 1);
}

TEST_F(XCNControlTest, AddProviderShowsTheRecordTheStaffEditorAdded) {
  SetRights(true);
  // The dialogs object the registration installs answers the model through the entries.
  SetEditingModelDialogs(CreateEditingModelDialogsUI());
  TEditXCN edit;
  bool added = false;
  // The lambda captures added by reference, so changing that flag later changes the answer of the
  // editor already installed.
  EditingModelDialogEntries().editSTF = [&](THL7EditingModel& model, bool newRecord,
                                            THL7MessageType) {
    EXPECT_TRUE(newRecord);
    // The first call reports that no record was added, and the control must then stay empty.
    if (!added) return false;
    // The control takes its provider from this segment: the first identifier gives 0001234W, and
    // WHITE^Eve^^^Dr gives the surname, given name and prefix.
    model.SetSTF_Text("STF|PK9|0001234W^^^AUSHICPR^UPIN|WHITE^Eve^^^Dr");
    return true;
  };
  ASSERT_EQ(XCNControlMenu(edit)[2], "A&dd Provider");
  edit.InsertSTFAction()->trigger();
  EXPECT_EQ(edit.toPlainText().toStdString(), "");
  added = true;
  edit.InsertSTFAction()->trigger();
  EXPECT_EQ(edit.XCN()->GetIDNumber(), "0001234W");
  EXPECT_EQ(edit.toPlainText().toStdString(), "Dr Eve WHITE (0001234W)");
}

TEST_F(XCNControlTest, ADragCarriesTheShownProviderAndTheListEmptiesTheControl) {
  TEditXCN edit;
  IXCNDragSource& source = edit;
  EXPECT_EQ(source.DraggedXCN(), nullptr) << "nothing shown, nothing to drop";
  edit.SetXCN(XCNControlDoctor("2540617F", "SMITH", "JOHN"));
  // The drag hands out the held object itself and not a copy of it.
  ASSERT_EQ(source.DraggedXCN().get(), edit.XCN().get());
  // No QDrag takes over the data here, so the test owns it and must delete it.
  std::unique_ptr<QMimeData> data(edit.NewDragMimeData());
  EXPECT_TRUE(data->hasFormat(kXCNDragMimeType));
  int changes = 0;
  edit.SetOnXCNChanged([&](QObject*) { ++changes; });
  // A receiving list calls this once it has taken the provider. It is reported as one change, and
  // the control then offers nothing to drag.
  source.ClearDraggedXCN();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(edit.toPlainText().toStdString(), "");
  EXPECT_EQ(source.DraggedXCN(), nullptr);
}

TEST_F(XCNControlTest, TheButtonBlockRunsTheLookUpOnlyWhenEnabledAndForgetsAFreedControl) {
  TXCNEditButton button;
  EXPECT_EQ(button.size(), QSize(45, 28));
  int set = 0;
  button.SetOnXCNSet([&](QObject* sender) {
    EXPECT_EQ(sender, &button);
    ++set;
  });
  button.Button()->click();  // nothing linked
  button.Clear();
  auto edit = std::make_unique<TEditXCN>();
  int lookups = 0;
  QObject::connect(edit->LookupSTFAction(), &QAction::triggered, [&] { ++lookups; });
  button.SetHL7XCNEdit(edit.get());
  EXPECT_EQ(button.MenuButton()->DropDownMenu(), edit->PopupMenu());
  // With look-ups disabled the click neither triggers the action nor raises the set event.
  edit->SetLookupEnabled(false);
  button.Button()->click();
  EXPECT_EQ(lookups, 0);
  EXPECT_EQ(set, 0);
  edit->SetLookupEnabled(true);
  AnswerNextModal([](QWidget& dialog) { dynamic_cast<QDialog&>(dialog).reject(); });
  button.Button()->click();
  EXPECT_EQ(lookups, 1);
  // The set event follows the look-up even though the dialog was rejected, so a handler cannot
  // take it as proof that a provider was chosen.
  EXPECT_EQ(set, 1);
  edit->SetXCN(XCNControlDoctor("2540617F", "SMITH", "JOHN"));
  button.Clear();
  EXPECT_EQ(edit->toPlainText().toStdString(), "");
  // The control is destroyed while still linked. The button must drop both its link and the
  // drop-down menu, as the menu belongs to the control and would otherwise be left dangling.
  edit.reset();
  EXPECT_EQ(button.HL7XCNEdit(), nullptr);
  EXPECT_EQ(button.MenuButton()->DropDownMenu(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Look-ups against the loopback server

namespace {

const TStaffFixtureRecord kXCNLookupJones =
    StaffFixtureProvider("JONES", "Ann", "0001234W", "GP", "Harbour");

}  // namespace

class XCNLookupTest : public TStaffLoopbackTest {};

TEST_F(XCNLookupTest, EnterSearchesForTheTypedTextOrForNothingOnceAProviderIsHeld) {
  Script("MFQ", StaffFixtureReply({kXCNLookupJones}));
  TEditXCN edit;
  edit.setFocus();
  QTest::keyClicks(&edit, "jones");
  // Queued before Enter is sent, because the look-up dialog runs inside the key press.
  AnswerNextModal([](QWidget& dialog) { StaffLookupAcceptRowWhenFound(dialog, 0); });
  QTest::keyClick(&edit, Qt::Key_Return);
  EXPECT_EQ(edit.StaffLookup().LastSearchString(), "jones");
  EXPECT_EQ(edit.toPlainText().toStdString(), "Dr Ann JONES (0001234W)");
  EXPECT_EQ(edit.document()->blockCount(), 1) << "Enter never starts a new line";

  // With a valid provider held, F2 (whatever the menu offers) searches for nothing; cancelled,
  // the text shows the held provider again.
  edit.SetLookupEnabled(false);
  // Replacing the text leaves the held provider alone: the number is still 0001234W, and the text
  // is rebuilt from it after the cancel.
  edit.setPlainText("something typed");
  AnswerNextModal([](QWidget& dialog) { dynamic_cast<QDialog&>(dialog).reject(); });
  QTest::keyClick(&edit, Qt::Key_F2);
  EXPECT_EQ(edit.StaffLookup().LastSearchString(), "");
  EXPECT_EQ(edit.toPlainText().toStdString(), "Dr Ann JONES (0001234W)");
  EXPECT_EQ(edit.XCN()->GetIDNumber(), "0001234W");
}

TEST_F(XCNLookupTest, ACancelledLookUpOfTypedTextShowsTheHeldProviderAgain) {
  Script("MFQ", StaffFixtureReply({kXCNLookupJones}));
  TEditXCN edit;
  edit.SetXCN(XCNControlDoctor("", "NOID", "PAT"));  // held, but no valid provider
  edit.setPlainText("smi");
  // Counting starts after the provider is set, so the expected 0 shows that putting the held
  // provider's text back is not reported as a change.
  int changes = 0;
  edit.SetOnXCNChanged([&](QObject*) { ++changes; });
  AnswerNextModal([](QWidget& dialog) { dynamic_cast<QDialog&>(dialog).reject(); });
  edit.LookupSTF();
  EXPECT_EQ(edit.StaffLookup().LastSearchString(), "smi");
  // With no number held, the brackets are left out of the text altogether.
  EXPECT_EQ(edit.toPlainText().toStdString(), "Dr Pat NOID");
  EXPECT_EQ(changes, 0);

  // With none held, what was typed stays: the free text is not lost to a cancelled look-up.
  TEditXCN empty;
  empty.setPlainText("Dr Smith, Hillside Clinic");
  AnswerNextModal([](QWidget& dialog) { dynamic_cast<QDialog&>(dialog).reject(); });
  empty.LookupSTF();
  EXPECT_EQ(empty.StaffLookup().LastSearchString(), "Dr Smith, Hillside Clinic");
  EXPECT_EQ(empty.toPlainText().toStdString(), "Dr Smith, Hillside Clinic");
}

TEST_F(XCNLookupTest, ALookUpByTextUsesTheCentralServerAndCachesTheChosenRecord) {
  Script("MFQ", StaffFixtureReply({kXCNLookupJones}));
  TEditXCN edit;
  AnswerNextModal([](QWidget& dialog) { StaffLookupAcceptRowWhenFound(dialog, 0); });
  // The search text is passed in directly, so nothing has to be typed into the control first.
  edit.LookupSTFViaSearchString("jon");
  EXPECT_TRUE(edit.StaffLookup().UseCentralStaffServer);
  EXPECT_EQ(edit.StaffLookup().LastSearchString(), "jon");
  EXPECT_EQ(edit.XCN()->GetIDNumber(), "0001234W");
  // The record chosen in the dialog can afterwards be found in the staff cache under its provider
  // number.
  EXPECT_TRUE(HL7STFCache()->HaveProviderinCache("0001234W"));
}

TEST_F(XCNLookupTest, ExistingDoctorsShowsTheChosenDoctor) {
  // RDF declares seven columns and RDT gives their values in the same order: NO is 0001234W, SUR
  // is Jones, FIRST is Ann, and so on to SUFFIX, which is Jr.
  Script("VQQ",
         "FHS|^~\\&|S|F||C|20240601||F1\rBHS|^~\\&|S|F||C|20240601||B1\r"
         "MSH|^~\\&|SRV|FAC||C|20240601||TBR|R1|P|2.3.1\rMSA|AA\rQAK|T|OK\r"
         "RDF|7|NO^ST~SUR^ST~FIRST^ST~SECOND^ST~PREFIX^ST~DEGREE^ST~SUFFIX^ST\r"
         "RDT|0001234W|Jones|Ann|Maree|Dr|MBBS|Jr\rBTS\rFTS\r");
  TEditXCN edit;
  edit.DoctorLookup().OnDialogReady = [](TfrmDoctorLKU& dialog) {
    dialog.Edit1()->setText("Jones");
    // The calls are queued so that they run from the dialog's event loop and not inside the ready
    // handler. Accepting straight after the look-up relies on the rows being there when
    // LookupActionExecute returns.
    QMetaObject::invokeMethod(
        &dialog,
        [&dialog] {
          dialog.LookupActionExecute();
          dialog.AcceptFormActionExecute();
        },
        Qt::QueuedConnection);
  };
  edit.LookupXCNAction()->trigger();
  // The surname appears as the server sent it, Jones and not JONES. The second name, degree and
  // suffix are not part of the shown text.
  EXPECT_EQ(edit.toPlainText().toStdString(), "Dr Ann Jones (0001234W)");
}

}  // namespace halyard
