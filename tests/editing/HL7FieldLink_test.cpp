/*
 * Tests the path from a control to a field's text and back: a link names a segment, a field and
 * the data types it accepts, reads and writes through the editing model, and the model signals the
 * other links that depend on a written field. Tests load segment text into a model, act through a
 * link or the model itself, then compare the text, the edit counter and the signals heard. The
 * rest covers proxy models and two objects the model gets from installed factories, the patient
 * model and the patient history. Those factories outlive a single model, so the fixture removes
 * them after each test.
 */
#include "editing/HL7FieldLink.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "EditingTestSupport.h"
#include "editing/EHRObjectIntf.h"
#include "editing/SinglePatientIntf.h"
#include "hl7/metadata/HL7MetadataAccess.h"
#include "support/LinesLog.h"
#include "support/TestHelpers.h"
#include "ui/ClientErrHnd.h"

namespace halyard {

namespace {

using DT = THL7DataType;

// A control on one field: it keeps the text it last loaded and counts what it hears.
class TEditingLinkControl {
 public:
  TEditingLinkControl(THL7EditingModel* model, THL7SegmentType segment, const std::string& field,
                      THL7DataTypes types = {DT::dtHL7ST}) {
    // Segment, field and types go in before the model, so the link is fully described by the time
    // it joins one.
    Link.SetSegment(segment);
    Link.SetFieldName(field);
    Link.SetDataTypes(types);
    Link.SetModel(model);
    // The handler is attached after the model, so a signal fired while joining would not be
    // counted. It captures this, so a control has to stay where it was built.
    Link.SetOnSignalFired([this](TObject*, const std::string& key, ISignalServer&) {
      ++Heard[key];
      // Only a load refreshes Shown; other signals are just counted. A null value, or one that is
      // not a simple type, leaves the earlier text standing.
      if (key == kLoadSignal)
        if (TRef<IHL7SimpleTypes> value = Supports<IHL7SimpleTypes>(Link.GetModelValue()))
          Shown = value->GetSimpleTypeValue(false);
    });
  }
  // Returns the link's own verdict on the write. Shown is not touched here, so after a write it
  // keeps the text of the last load.
  bool Write(const std::string& text) { return Link.SetModelValue(MetadataText(text)); }

  THL7FieldLink Link;
  std::string Shown;
  std::map<std::string, int> Heard;
};

// The "<null>" marker keeps a missing value apart from an empty text. A value that is not a simple
// type gives the marker too.
std::string TextOf(const TRef<IInterface>& value) {
  TRef<IHL7SimpleTypes> text = Supports<IHL7SimpleTypes>(value);
  return text ? text->GetSimpleTypeValue(false) : "<null>";
}

// A patient model whose archetype values a test sets, keyed "archetype/path".
class TEditingFakePatient : public TebInterfacedObject, public virtual ISinglePatient {
 public:
  std::optional<std::string> ArchetypeValue(const std::string& archetypeID,
                                            const std::string& path) override {
    // The slash is added even when the path starts with one, so ID "a" with path "/flag" is looked
    // up as "a//flag".
    auto found = Values.find(archetypeID + "/" + path);
    if (found == Values.end()) return std::nullopt;
    return found->second;
  }
  std::map<std::string, std::string> Values;
};

}  // namespace

class FieldLinkTest : public TEditingTest {
 protected:
  void TearDown() override {
    // The installed factories capture locals of the test by reference, so they must not stay in
    // place once the test body has ended.
    SetSinglePatientFactory(nullptr);
    SetEHRObjectFactory(nullptr);
    TEditingTest::TearDown();
  }
  // The cast is to a reference, so a log of another class throws here instead of giving a null
  // pointer.
  TLinesLog& Log() { return dynamic_cast<TLinesLog&>(*RunningTestFramework().FLog); }
};

TEST_F(FieldLinkTest, ControlsReadAndWriteTheirFieldAndReloadTheOthers) {
  THL7EditingModel model;
  model.SetPID_Text("PID|1||123||SMITH^John");
  TEditingLinkControl first(&model, THL7SegmentType::sPID, "Patients_Legal_Name.FamilyName");
  TEditingLinkControl second(&model, THL7SegmentType::sPID, "Patients_Legal_Name.FamilyName");
  model.Load();
  EXPECT_EQ(first.Shown, "SMITH");
  EXPECT_EQ(second.Shown, "SMITH");

  EXPECT_TRUE(first.Write("JONES"));
  // Only the family name component is replaced; "John" and the other fields keep their text.
  EXPECT_EQ(model.PID_Text(), "PID|1||123||JONES^John");
  EXPECT_EQ(model.EditCounter(), 1);
  // The other control of the field reloads; the writer is not told.
  EXPECT_EQ(second.Shown, "JONES");
  // One load signal came from Load and one from the other control's write.
  EXPECT_EQ(second.Heard[kLoadSignal], 2);
  EXPECT_EQ(first.Heard[kLoadSignal], 1);

  model.Save();
  EXPECT_EQ(first.Heard[kSaveSignal], 1);
  // A link without a model is out of the signalling, so the next Load leaves its count at 1.
  first.Link.SetModel(nullptr);
  model.Load();
  EXPECT_EQ(first.Heard[kLoadSignal], 1);
}

TEST_F(FieldLinkTest, IncompleteLinksNeitherAskNorWrite) {
  THL7EditingModel model;
  model.SetPID_Text("PID|1||123||SMITH^John");
  const std::string field = "Patients_Legal_Name.FamilyName";
  // Reading and writing are expected separately, because a link with an empty type set can do the
  // first but not the second.
  struct Case {
    const char* name;
    THL7SegmentType segment;
    std::string fieldName;
    THL7DataTypes types;
    bool withModel;
    bool asks;    // GetModelValue reaches the model
    bool writes;  // SetModelValue with a value writes
  };
  const Case cases[] = {
      {"complete", THL7SegmentType::sPID, field, {DT::dtHL7ST}, true, true, true},
      // An empty set still asks (the model falls back to "dtHL7ST:") but never writes.
      {"no types", THL7SegmentType::sPID, field, {}, true, true, false},
      {"null type", THL7SegmentType::sPID, field, {DT::dtHL7Null}, true, false, false},
      {"no segment", THL7SegmentType::sNone, field, {DT::dtHL7ST}, true, false, false},
      {"no field", THL7SegmentType::sPID, "", {DT::dtHL7ST}, true, false, false},
      {"no model", THL7SegmentType::sPID, field, {DT::dtHL7ST}, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TEditingLinkControl control(c.withModel ? &model : nullptr, c.segment, c.fieldName, c.types);
    EXPECT_EQ(TextOf(control.Link.GetModelValue()), c.asks ? "SMITH" : "<null>");
    // The cases share one model, so its counter keeps growing and is compared with its value just
    // before the write.
    const int edits = model.EditCounter();
    // Writing back the text already there keeps the field fit for the next case, and an accepted
    // write counts as an edit even though nothing changes.
    EXPECT_EQ(control.Write("SMITH"), c.writes);
    EXPECT_EQ(model.EditCounter(), edits + (c.writes ? 1 : 0));
  }
  TEditingLinkControl control(&model, THL7SegmentType::sPID, field);
  // The link is complete here, so the refusal comes from the null value alone.
  EXPECT_FALSE(control.Link.SetModelValue(nullptr));
}

TEST_F(FieldLinkTest, ModelPicksTheCatalogueEntryByTypeOrder) {
  THL7EditingModel model;
  // Nationality is PID field 28, hence the run of separators after the sex in field 8.
  model.SetPID_Text("PID|1||123||SMITH^John|||F||||||||||||||||||||AUS^Australia^ISO");
  // The whole CE comes first in type order; its parts are text.
  TRef<IHL7CE> nationality =
      Supports<IHL7CE>(model.GetFieldvalue(THL7SegmentType::sPID, {DT::dtHL7All}, "Nationality"));
  ASSERT_TRUE(nationality);
  EXPECT_EQ(nationality->GetText(), "Australia");
  EXPECT_EQ(
      TextOf(model.GetFieldvalue(THL7SegmentType::sPID, {DT::dtHL7CE}, "Nationality.Identifier")),
      "AUS");

  // A path registered only under another type: the read is logged and answered with null ...
  Log().Clear();
  EXPECT_FALSE(
      model.GetFieldvalue(THL7SegmentType::sPID, {DT::dtHL7ST, DT::dtHL7NM}, "Date_Of_Birth"));
  // The log was cleared just before the read, so exactly one entry shows that the failure is
  // reported once.
  EXPECT_EQ(Log().CallsWith(2, kErrorGettingFieldValue).size(), 1u);
  EXPECT_EQ(Log().LinesWith(kGetFieldvalueLocation).size(), 1u);
  // ... and the write raises to the control.
  try {
    model.SetFieldValue(THL7SegmentType::sPID, {DT::dtHL7ST}, "Date_Of_Birth",
                        MetadataText("20000101"), nullptr);
    ADD_FAILURE() << "nothing raised";
  } catch (const EAssertionFailed& e) {
    EXPECT_TRUE(e.Message().starts_with("Invalid datatype for Field: Date_Of_Birth"));
  }

  // Kinds without a catalogue give nothing and take nothing.
  for (THL7SegmentType kind :
       {THL7SegmentType::sNone, THL7SegmentType::sPIDEx, THL7SegmentType::sZUA}) {
    // The types are as wide as they can be, so the segment kind alone decides that the read is
    // null and the write is ignored.
    EXPECT_FALSE(model.GetFieldvalue(kind, {DT::dtHL7All}, "Date_Of_Birth"));
    model.SetFieldValue(kind, {DT::dtHL7All}, "Date_Of_Birth", MetadataText("1"), nullptr);
    TStringList paths;
    model.FilteredMetadata(kind, {DT::dtHL7All}, paths);
    EXPECT_EQ(paths.Count(), 0);
  }
  // Neither the write that raised nor the ignored ones have altered the segment.
  EXPECT_EQ(model.PID_Text(), "PID|1||123||SMITH^John|||F||||||||||||||||||||AUS^Australia^ISO");
  TStringList dates;
  model.FilteredMetadata(THL7SegmentType::sPID, {DT::dtHL7TS}, dates);
  EXPECT_GE(dates.IndexOf("Date_Of_Birth"), 0);
  EXPECT_TRUE(model.MetadataByName("RF1"));
  EXPECT_FALSE(model.SegmentMetadata(THL7SegmentType::sNone));
}

TEST_F(FieldLinkTest, GenderWordsAndTitledValuesThroughTheModel) {
  struct Case {
    const char* sex;
    const char* pronoun;
    const char* titled;
  };
  // An empty value gives an empty titled text, not the heading alone.
  const Case cases[] = {{"girl", "she", "Gender : Female"},
                        {"Boy", "he", "Gender : Male"},
                        {"X", "", ""},
                        {"", "", ""}};
  // The sex lands in PID field 8, and both values are derived from it: "girl" gives "she" and
  // "Gender : Female", while an unrecognised "X" gives two empty texts.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sex);
    THL7EditingModel model;
    model.SetPID_Text(std::string("PID|1||1||SMITH^Ann|||") + c.sex);
    EXPECT_EQ(TextOf(model.GetFieldvalue(THL7SegmentType::sPID, {DT::dtHL7IS}, "He_or_She")),
              c.pronoun);
    EXPECT_EQ(TextOf(model.GetFieldvalue(THL7SegmentType::sPID, {DT::dtDisplay}, "Titled_Gender")),
              c.titled);
  }
}

TEST_F(FieldLinkTest, ASecondWriteSignalsTheDependentsOfBothWrites) {
  THL7EditingModel model;
  TEditingLinkControl writer(&model, THL7SegmentType::sSTF, "Phone_Work");
  TEditingLinkControl phones(&model, THL7SegmentType::sSTF, "Phone_List", {DT::dtXTNList});
  TEditingLinkControl ids(&model, THL7SegmentType::sSTF, "Staff_ID_Code_List", {DT::dtCXList});
  ASSERT_TRUE(writer.Write("0299990000"));
  EXPECT_EQ(phones.Heard[kLoadSignal], 1);
  EXPECT_EQ(ids.Heard[kLoadSignal], 0);

  // The same link moves to another field but keeps the dependents gathered by its first write.
  writer.Link.SetFieldName("Australian_Provider_No");
  ASSERT_TRUE(writer.Write("2426621B"));
  // Phone_List is signalled again although this write was to the provider number: the link's list
  // now holds both dependents, so phones reaches 2 and ids 1.
  EXPECT_EQ(phones.Heard[kLoadSignal], 2);
  EXPECT_EQ(ids.Heard[kLoadSignal], 1);
  EXPECT_EQ(writer.Link.FieldsToSignal().CommaText(), "Phone_List,Staff_ID_Code_List");
}

TEST_F(FieldLinkTest, ProxiesReadAndWriteTheRealModelsFieldsAndHandler) {
  THL7EditingModel real;
  THL7EditingModel proxy;
  proxy.AcceptModel(&real);
  TEditingLinkControl control(&proxy, THL7SegmentType::sPID, "Patients_Legal_Name.GivenName");
  ASSERT_TRUE(control.Write("Ann"));
  // The real model began without PID text, so the write builds the segment up to field 5 and
  // leaves the family name before the caret empty.
  EXPECT_EQ(real.PID_Text(), "PID|||||^Ann");
  // One write through the proxy counts as an edit on both models.
  EXPECT_EQ(proxy.EditCounter(), 1);
  EXPECT_EQ(real.EditCounter(), 1);
  EXPECT_EQ(TextOf(proxy.GetFieldvalue(THL7SegmentType::sPID, {DT::dtHL7ST},
                                       "Patients_Legal_Name.GivenName")),
            "Ann");

  auto handler = std::make_unique<TRzErrorHandler>();
  real.SetErrorHandler(handler.get());
  EXPECT_EQ(proxy.ErrorHandler(), handler.get());
  // The model does not own the handler. Destroying the handler clears the model's pointer to it,
  // so no dangling address remains.
  handler.reset();
  EXPECT_EQ(real.ErrorHandler(), nullptr);
  ExpectEditingFailure(
      [] {
        // A model that has accepted no other has no real model to give, and asking for one raises.
        THL7EditingModel lone;
        lone.RealModel();
      },
      kCannotMixModelClasses);
  EXPECT_EQ(&proxy.RealModel(), &real);
}

TEST_F(FieldLinkTest, ArchetypeTextsComeFromThePatientModel) {
  auto patient = MakeRef<TEditingFakePatient>();
  std::string givenMessage;
  int made = 0;
  SetSinglePatientFactory([&](const std::string& hl7Data) -> TRef<ISinglePatient> {
    givenMessage = hl7Data;
    ++made;
    return patient;
  });
  THL7EditingModel model;
  EXPECT_EQ(model.GetArchetypeText("openEHR-EHR-OBSERVATION.bp.v1", "/flag", 0), "");
  EXPECT_EQ(made, 0);  // without OBX the model is not asked
  model.AddOBX()->SetSet_ID("1");

  struct Case {
    const char* value;  // null: no value
    const char* text;
  };
  // "True" becomes a tick "X", while "False" and the two bracketed markers become empty. The match
  // is case sensitive, so "true" passes through as ordinary text.
  const Case cases[] = {{"True", "X"},        {"False", ""}, {"<undefined>", ""},
                        {"<structural>", ""}, {nullptr, ""}, {"120 mm[Hg]", "120 mm[Hg]"},
                        {"true", "true"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "none");
    // Clearing first means the null case finds no entry at all and gets nullopt, not a value left
    // by the case before.
    patient->Values.clear();
    if (c.value) patient->Values["openEHR-EHR-OBSERVATION.bp.v1//flag"] = c.value;
    EXPECT_EQ(model.GetArchetypeText("openEHR-EHR-OBSERVATION.bp.v1", "/flag", 3), c.text);
  }
  EXPECT_EQ(made, 1);  // made once, kept while the OBX list stands
  // The factory receives a whole message: MSH at the very start, and the added OBX after a
  // carriage return.
  EXPECT_NE(givenMessage.find("\rOBX|1"), std::string::npos) << givenMessage;
  EXPECT_EQ(givenMessage.rfind("MSH|", 0), 0u);
  // Another OBX changes the list the patient model was made from, so the next question makes a new
  // one.
  model.AddOBX();
  model.GetArchetypeText("a", "b", 0);
  EXPECT_EQ(made, 2);

  SetSinglePatientFactory(nullptr);
  THL7EditingModel plain;
  plain.AddOBX();
  // With an OBX but no factory there is no patient model to ask, and the answer is an empty text.
  EXPECT_EQ(plain.GetArchetypeText("a", "b", 0), "");
}

TEST_F(FieldLinkTest, PatientHistoryIsMadeForAValidPatientOnly) {
  int made = 0;
  SetEHRObjectFactory([&](const TRef<IPID>&) -> TRef<IEHRObject> {
    ++made;
    return nullptr;  // a factory that gives nothing leaves the null object
  });
  THL7EditingModel model;
  EXPECT_TRUE(model.EHRObject()->IsNullObject());
  // Without a PID the null object is returned before the factory is consulted.
  EXPECT_EQ(made, 0);
  model.SetPID_Text("PID|1||1||SMITH^John||19700101");
  EXPECT_TRUE(model.EHRObject()->IsNullObject());
  EXPECT_EQ(made, 1);
  // The null object can be asked for freely, but saving through it raises instead of losing the
  // message silently.
  ExpectRaises<EHL7Exception>([&] { model.EHRObject()->SaveEditedMessage("MSH|"); },
                              "No patient history to save");
}

}  // namespace halyard
