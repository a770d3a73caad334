// The segment panels as the editor box makes them: the patient panel's caption, look-up,
// collapse and writing; the visit panel; two providers in one host; a provider read as its
// editor shows it.
#include "archetype_ui/segments/ArchetypeSegmentPanels.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <memory>

#include "archetype_ui/ArchetypeUIRegistration.h"
#include "archetype_ui/BuilderTestSupport.h"
#include "archetype_ui/editor/ArchetypeUIController.h"
#include "dialogs_ui/providers/FraPRDSegment.h"
#include "editing/HL7EditingModelBase.h"
#include "hl7/IPIDGen.h"
#include "hl7/IPRDGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

class ArchetypeSegmentPanelsTest : public TBuilderTest {
 protected:
  void SetUp() override {
    // The panel unit's start-up procedures go in before the framework starts.
    RegisterArchetypeUI();
    TBuilderTest::SetUp();
    EnsureApplication();
    FBox = std::make_unique<QWidget>();
    FBox->resize(800, 600);
    FController.SetArchetypeContainer(FBox.get());
  }
  void TearDown() override {
    FBox.reset();
    TBuilderTest::TearDown();
  }
  template <class T>
  T* MakePanel(const char* className) {
    TArchetypePanelArgs args;
    args.Box = FBox.get();
    args.Parent = FBox.get();
    args.Controller = &FController;
    T* panel = dynamic_cast<T*>(CreateArchetypePanel(className, args));
    EXPECT_NE(panel, nullptr) << className;
    return panel;
  }
  static TRef<IInterface> PanelSegment(const std::string& name, const std::string& text) {
    return THL7ComboBase::SegmentFromString(name, text);
  }
  static std::string Shown(const QLabel* label) { return label->text().toStdString(); }
  // A provider panel in `host` over a received PRD: Alan Jones, referring provider.
  static TPRDPanel* ReceivedProvider(TPRDHost& host) {
    auto* panel = dynamic_cast<TPRDPanel*>(host.AddPanel("TPRDPanel"));
    EXPECT_NE(panel, nullptr);
    if (panel)
      panel->ReadHL7Segment("PRD", PanelSegment("PRD",
                                                "PRD|RP^Referring Provider^HL70286|JONES^ALAN|"
                                                "1 High St^^Town||||0123456A^^^AUSHICPR"));
    return panel;
  }

  std::unique_ptr<QWidget> FBox;
  TArchetypeUIController FController;
};

TEST_F(ArchetypeSegmentPanelsTest, ThePatientPanelShowsTheNameOrAsksForAPatient) {
  TPIDPanel* panel = MakePanel<TPIDPanel>("TPIDPanel");
  EXPECT_EQ(Shown(panel->PatientNameLabel()), "Patient details");
  EXPECT_TRUE(panel->PatientNameLabel()->objectName().startsWith("lbX_"));
  EXPECT_TRUE(panel->PatientNameLabel()->font().bold());
  EXPECT_EQ(panel->LookupButton()->text().toStdString(), "Lookup");
  EXPECT_EQ(panel->EditButton()->text().toStdString(), "Edit");
  EXPECT_GT(panel->EditButton()->x(), panel->LookupButton()->x() + panel->LookupButton()->width());

  panel->ReadHL7Segment("PID", PanelSegment("PID", "PID|1||123^^^AUSHIC||^^"));
  EXPECT_EQ(Shown(panel->PatientNameLabel()), "Select patient");
  panel->ReadHL7Segment("PID", PanelSegment("PID", "PID|1||123^^^AUSHIC||CITIZEN^JOHN"));
  EXPECT_EQ(Shown(panel->PatientNameLabel()), "John Citizen");
}

// A name is the sender's text: its markup shows as written, on one line, and loads nothing.
TEST_F(ArchetypeSegmentPanelsTest, AReceivedNameWithMarkupIsShownAsText) {
  TPIDPanel* panel = MakePanel<TPIDPanel>("TPIDPanel");
  const int oneLine = panel->PatientNameLabel()->sizeHint().height();
  panel->ReadHL7Segment("PID", PanelSegment("PID", "PID|1||123^^^AUSHIC||SMITH<br>DOB 1.1.1900^"
                                                   "<img src=file:///etc/hosts>"));
  EXPECT_EQ(Shown(panel->PatientNameLabel()), "<Img Src=File:///Etc/Hosts> Smith<Br>Dob 1.1.1900");
  EXPECT_EQ(panel->PatientNameLabel()->textFormat(), Qt::PlainText);
  EXPECT_EQ(panel->PatientNameLabel()->sizeHint().height(), oneLine);
}

TEST_F(ArchetypeSegmentPanelsTest, ACancelledLookupLeavesThePatientAndAChosenOneReplacesIt) {
  TPIDPanel* panel = MakePanel<TPIDPanel>("TPIDPanel");
  panel->ReadHL7Segment("PID", PanelSegment("PID", "PID|1||123^^^AUSHIC||CITIZEN^JOHN"));
  int lookups = 0;
  panel->SetLookupRun([&] {
    ++lookups;
    return TRef<IPID>();
  });
  panel->SetEditRun([](const TRef<IPID>&) { return false; });
  panel->LookupButton()->click();
  panel->EditButton()->click();
  EXPECT_EQ(lookups, 1);
  EXPECT_EQ(Shown(panel->PatientNameLabel()), "John Citizen");
  EXPECT_EQ(THL7ComboBase::SegmentString("PID", panel->PanelModel().PID()),
            "PID|1||123^^^AUSHIC||CITIZEN^JOHN");

  panel->SetLookupRun(
      [] { return Supports<IPID>(PanelSegment("PID", "PID|1||456^^^AUSHIC||SMITH^MARY")); });
  panel->LookupButton()->click();
  EXPECT_EQ(Shown(panel->PatientNameLabel()), "Mary Smith");
}

TEST_F(ArchetypeSegmentPanelsTest, ThePatientPanelWritesItsPIDEvenHiddenAndTwiceTheSame) {
  TPIDPanel* panel = MakePanel<TPIDPanel>("TPIDPanel");
  panel->ReadHL7Segment("PID", PanelSegment("PID", "PID|1||123^^^AUSHIC||CITIZEN^JOHN"));
  panel->SetVisible(false);
  TRef<THL7ResultBuilder> builder = PlainBuilder(TResultingMessage::rmORU);
  builder->GetModel()->SetPID_Text("PID|1||999^^^AUSHIC||EARLIER^ANN");
  panel->BuildResult(builder, "1");
  panel->BuildResult(builder, "1");
  THL7ComboBase combo;
  builder->RetrieveEditedMessage(combo);
  EXPECT_NE(SegmentLine(combo, "PID").find("|123^^^AUSHIC||CITIZEN^JOHN"), std::string::npos)
      << Text(combo);
  EXPECT_EQ(Text(combo).find("EARLIER"), std::string::npos);
  ASSERT_EQ(builder->GetNotes()->Count(), 2);
  EXPECT_EQ((*builder->GetNotes())[1], "1: TPIDPanel");
}

TEST_F(ArchetypeSegmentPanelsTest, OnlyThePIDCollapseShrinksThePatientPanel) {
  TPIDPanel* panel = MakePanel<TPIDPanel>("TPIDPanel");
  const int shown = panel->height();
  EXPECT_GE(shown, 28);
  panel->ProcessBroadcast(TBroadcastType::btCollapse, "PV1", TBroadcastData(), "");
  panel->ProcessBroadcast(TBroadcastType::btExpand, "PID", TBroadcastData(), "");
  EXPECT_EQ(panel->height(), shown);
  panel->ProcessBroadcast(TBroadcastType::btCollapse, "PID", TBroadcastData(), "");
  EXPECT_EQ(panel->height(), 0);
}

TEST_F(ArchetypeSegmentPanelsTest, AVisitPanelThatReadNoneRemovesTheVisit) {
  TPV1Panel* panel = MakePanel<TPV1Panel>("TPV1Panel");
  EXPECT_EQ(Shown(panel->CaptionLabel()), "PV1 details here");
  TRef<THL7ResultBuilder> builder = PlainBuilder(TResultingMessage::rmORU);
  panel->BuildResult(builder, "2");
  EXPECT_EQ(builder->GetModel()->PV1_Text(), "PV1|");
  EXPECT_EQ((*builder->GetNotes())[0], "2: TPV1Panel");

  panel->ReadHL7Segment("PV1", PanelSegment("PV1", "PV1|1|I|WARD1"));
  EXPECT_EQ(Shown(panel->CaptionLabel()), "PV1 edits here");
  panel->SetVisible(false);
  panel->BuildResult(builder, "2");
  EXPECT_EQ(builder->GetModel()->PV1_Text(), "PV1|1|I|WARD1");
}

TEST_F(ArchetypeSegmentPanelsTest, TwoProvidersInOneHostAreWrittenWhole) {
  TPRDHost* host = MakePanel<TPRDHost>("TPRDHost");
  const char* providers[] = {
      "PRD|RP^Referring Provider^HL70286|JONES^ALAN|1 High St^^Town||||0123456A^^^AUSHICPR",
      "PRD|PP^Primary Care Provider^HL70286|BROWN^BETH|2 Low St^^City||||0765432B^^^AUSHICPR"};
  for (const char* text : providers) {
    TArchetypePanel* added = host->AddPanel("TPRDPanel");
    ASSERT_NE(dynamic_cast<TPRDPanel*>(added), nullptr);
    added->ReadHL7Segment("PRD", PanelSegment("PRD", text));
  }
  ASSERT_EQ(host->PanelList().Count(), 2);
  TArchetypePanel* first = host->PanelList().GetArchetypePanel(0);
  TArchetypePanel* second = host->PanelList().GetArchetypePanel(1);
  EXPECT_GE(second->y(), first->y() + first->height());
  EXPECT_GE(host->height(), first->height() + second->height());

  TRef<THL7ResultBuilder> builder = PlainBuilder(TResultingMessage::rmORU);
  host->BuildResult(builder, "3");
  THL7EditingModelBase& model = *builder->GetModel();
  ASSERT_EQ(model.PRD_Count(), 2);
  for (int index = 0; index < 2; ++index) {
    SCOPED_TRACE(index);
    const std::string written = THL7ComboBase::SegmentString("PRD", model.PRD(index));
    EXPECT_NE(written.find(index == 0 ? "1 High St^^Town" : "2 Low St^^City"), std::string::npos)
        << written;
    EXPECT_NE(written.find(index == 0 ? "JONES^ALAN" : "BROWN^BETH"), std::string::npos)
        << written;
  }
  const TStringList& notes = *builder->GetNotes();
  ASSERT_EQ(notes.Count(), 3);
  EXPECT_EQ(notes[0], "3: TPRDHost");
  EXPECT_EQ(notes[1], "3.1: TPRDPanel");
  EXPECT_EQ(notes[2], "3.2: TPRDPanel");
}

TEST_F(ArchetypeSegmentPanelsTest, TheProviderEditorsRolesGoIntoTheWrittenSegment) {
  TPRDHost* host = MakePanel<TPRDHost>("TPRDHost");
  TPRDPanel* panel = ReceivedProvider(*host);
  ASSERT_NE(panel, nullptr);
  TfrPRDSegment* frame = panel->SegmentEditor()->Frame();
  EXPECT_TRUE(frame->GetRoleEnabled("RP"));
  frame->SetRoleEnabled("CP", true);
  TRef<THL7ResultBuilder> builder = PlainBuilder(TResultingMessage::rmORU);
  host->BuildResult(builder, "1");
  ASSERT_EQ(builder->GetModel()->PRD_Count(), 1);
  TRef<IPRD> written = builder->GetModel()->PRD(0);
  ASSERT_EQ(written->Role_count(), 2);
  EXPECT_EQ(written->getRole(0)->GetIdentifier(), "RP");
  EXPECT_EQ(written->getRole(1)->GetIdentifier(), "CP");
  EXPECT_NE(THL7ComboBase::SegmentString("PRD", written).find("1 High St^^Town"), std::string::npos);
}

// The staff cache counts what it is asked to complete and knows every provider's phone number.
class TCountingPRDCache : public TEditingRegistrar {
 public:
  void CompletePRD(const TRef<IPRD>& prd) override {
    ++Completed;
    prd->getProvider_Communication_Information(0)->SetFullNumber("0299990000");
  }
  int Completed = 0;
};

class ProviderPanelReading : public ArchetypeSegmentPanelsTest {
 protected:
  ProviderPanelReading() { Registrar = Cache; }
  // The PRD by identity and text.
  static std::string Held(const TRef<IPRD>& prd) {
    return std::to_string(reinterpret_cast<std::uintptr_t>(prd.get())) + " " +
           (prd ? THL7ComboBase::SegmentString("PRD", prd) : std::string());
  }
  // The PRDs the host writes, built as a reading or as Save builds them.
  static std::string Built(TPRDHost& host, bool reading) {
    TRef<THL7ResultBuilder> builder = PlainBuilder(TResultingMessage::rmORU);
    builder->SetReading(reading);
    host.BuildResult(builder, "1");
    std::string written;
    for (int index = 0; index < builder->GetModel()->PRD_Count(); ++index)
      written += THL7ComboBase::SegmentString("PRD", builder->GetModel()->PRD(index)) + "\n";
    return written;
  }
  TRef<TCountingPRDCache> Cache = MakeRef<TCountingPRDCache>();
};

// A reading writes the received provider with the editor's roles, as Save does, but
// asks the staff cache nothing and leaves the editor's PRD and the panel's copy as they were.
TEST_F(ProviderPanelReading, AReadingWritesTheEditorsProviderAndAsksTheCacheNothing) {
  TPRDHost* host = MakePanel<TPRDHost>("TPRDHost");
  TPRDPanel* panel = ReceivedProvider(*host);
  ASSERT_NE(panel, nullptr);
  TfrPRDSegment* frame = panel->SegmentEditor()->Frame();
  frame->SetRoleEnabled("CP", true);
  const std::string held = Held(frame->HeldPRD()) + "\n" + Held(panel->PanelModel().PRD());

  const std::string read = Built(*host, true);
  EXPECT_EQ(Built(*host, true), read);
  EXPECT_EQ(Cache->Completed, 0);
  EXPECT_EQ(Held(frame->HeldPRD()) + "\n" + Held(panel->PanelModel().PRD()), held);
  EXPECT_EQ(read,
            "PRD|RP^Referring Provider^HL70286~CP^Consulting Provider^HL70286|JONES^ALAN|"
            "1 High St^^Town||||0123456A^^^AUSHICPR\n");

  // Save takes the editor's provider, completed by the cache, into the panel's copy.
  const std::string saved = Built(*host, false);
  EXPECT_EQ(Cache->Completed, 1);
  EXPECT_NE(Held(frame->HeldPRD()) + "\n" + Held(panel->PanelModel().PRD()), held);
  EXPECT_EQ(saved, read) << "the cache's phone number stays in the editor's PRD";
}

}  // namespace
}  // namespace halyard
