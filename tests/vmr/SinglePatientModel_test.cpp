// The patient models of rules over one patient: the record factory, the model made for a PID,
// its archetype roots and paths, and the editing model's archetype values from the installed
// factory.
#include "vmr/ebGelloHL7Impl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editing/HL7EditingModel.h"
#include "editing/SinglePatientIntf.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "support/TestHelpers.h"
#include "support/ThreadsAtOnce.h"
#include "vmr/VMRHL7V2.h"
#include "vmr/VmrExceptions.h"
#include "vmr/ebGelloArchetype.h"
#include "vmr_fixtures.h"

namespace halyard::HL7_v2_VMR_V1::test {
namespace {

constexpr const char* kSpmMSH = "MSH|^~\\&|LAB|LABFAC|GP|GPFAC|20250301101500||ORU^R01|S1|P|2.3.1";
constexpr const char* kSpmOBR = "OBR|1||F1^LAB|VMR^Record^L|||20250301080000";
constexpr const char* kSpmRoot = "OBX|1|RP|60572-5^HL7V2 VMR^LN|1|HL7V2-VMR.v1^HALYARD^TEXT^Octet-stream";

std::string SpmFamily(const TRef<IPatient>& patient) {
  TRef<IEN> name = patient ? patient->GetpatientName() : nullptr;
  if (!name || !name->Getpart()) return "<none>";
  TRef<ISequence_ENXP_> parts = name->Getpart();
  for (std::int32_t i = 0; i < parts->GetCount(); ++i)
    if (parts->GetItemsTyped(i)->Get_type_() && parts->GetItemsTyped(i)->Get_type_()->GetasString() == "FAM")
      return Text(parts->GetItemsTyped(i)->Getvalue());
  return "<no family name>";
}

// The PID of one parsed message; the container keeps it alive.
struct TSpmPID {
  explicit TSpmPID(const std::string& pidLine) {
    Container.LoadFromString(VmrER7({kSpmMSH, pidLine}));
    // Segment 0 is the MSH, so the PID is segment 1.
    PID = Supports<IPID>(Container.HL7Decoder().GetSegment(1));
  }
  // Declared before PID, so it is destroyed after it: members go in reverse order, and the
  // reference is dropped while the container still exists.
  THL7ComboBase Container;
  TRef<IPID> PID;
};

using SinglePatientModelTest = VmrHL7Test;

TEST_F(SinglePatientModelTest, TheClassFunctionsGiveRecordsWithoutTheHL7Side) {
  const std::string er7 = VmrER7({kSpmMSH, "PID|1||A1^^^HALYARD^MR||Doe^Jo^^^^^L||19700101|M"});
  // The base and the derived class offer the same function. Calling it through the derived one
  // still gives a plain record without IHL7Model, so only the model's own creators give that side.
  TRef<ISinglePatient> fromBase = ebGelloVMR::TOCLModel::CreateFromHL7Data(er7);
  TRef<ISinglePatient> fromDerived = ebGelloHL7Impl::TOCLModel::CreateFromHL7Data(er7);
  for (const TRef<ISinglePatient>& record : {fromBase, fromDerived}) {
    ASSERT_TRUE(record);
    EXPECT_FALSE(Supports<IHL7Model>(record));
    EXPECT_EQ(SpmFamily(record->Getpatient()), "Doe");
  }
  THL7ComboBase container;
  container.LoadFromString(er7);
  container.HL7Decoder().SetIndividualMessages(true);
  TRef<ISinglePatient> fromTranslator = ebGelloHL7Impl::TOCLModel::CreateFromHL7Translator(container.HL7Decoder());
  EXPECT_FALSE(Supports<IHL7Model>(fromTranslator));
  EXPECT_EQ(SpmFamily(fromTranslator->Getpatient()), "Doe");
  TSpmPID pid("PID|1||A1||Roe^Ro^^^^^L");
  TRef<ISinglePatient> fromPID = ebGelloVMR::TOCLModel::CreateFromPID(pid.PID);
  EXPECT_FALSE(Supports<IHL7Model>(fromPID));
  EXPECT_EQ(SpmFamily(fromPID->Getpatient()), "Roe");
}

TEST_F(SinglePatientModelTest, CreateForPIDFillsTheDemographicsFromThePIDItKeeps) {
  // PID-3 has two repeats. The first becomes the patient ID, with its whole text as the extension,
  // and the second, of type MC, supplies the Medicare number.
  TSpmPID full("PID|1||A1^^^HALYARD^MR~2950123481^^^AUSHIC^MC||Doe^Jo^^^^^L||19700101|M");
  TRef<ebGelloHL7Impl::TOCLModel> model = ebGelloHL7Impl::TOCLModel::CreateForPID(full.PID);
  // The model keeps the very PID object it was given, not a copy.
  EXPECT_EQ(model->GetPID(), full.PID);
  TRef<IPatient> patient = model->Getpatient();
  ASSERT_TRUE(patient);
  EXPECT_EQ(Text(patient->GetpatientID()->Getextension()), "A1^^^HALYARD^MR");
  EXPECT_EQ(SpmFamily(patient), "Doe");
  EXPECT_EQ(Text(patient->Getgender()->Getcode()), "M");
  ASSERT_TRUE(patient->Getdob());
  EXPECT_FALSE(patient->Getdob()->unDefined());
  EXPECT_EQ(Text(patient->Getmedicare()->Getvalue()), "2950123481");
  // Only demographics come from a PID. The observations are null, not an empty sequence, until
  // they are set.
  EXPECT_FALSE(model->Getobservations());

  // No ID number in the first PID-3 repeat, no legal name, no sex.
  TSpmPID bare("PID|1||^^^HALYARD^MR||Alias^Al^^^^^A");
  TRef<ebGelloHL7Impl::TOCLModel> sparse = ebGelloHL7Impl::TOCLModel::CreateForPID(bare.PID);
  TRef<IPatient> other = sparse->Getpatient();
  // The ID object exists even without an ID number; it is its two parts that have no text.
  ASSERT_TRUE(other->GetpatientID());
  EXPECT_EQ(Text(other->GetpatientID()->Getextension()), "<none>");
  EXPECT_EQ(Text(other->GetpatientID()->Getroot()), "<none>");
  // An alias name does not stand in for the legal one, so the name has no family part.
  EXPECT_EQ(SpmFamily(other), "<no family name>");
  EXPECT_FALSE(other->Getgender());
  EXPECT_FALSE(other->Getmedicare());
  // The legal-name look-up added an empty legal-name repeat to the PID.
  TRef<IHL7XPNList> names = bare.PID->GetPatient_Name_List();
  // The PID came in with one name, so reading the demographics changed the caller's segment.
  ASSERT_EQ(names->GetCount(), 2);
  EXPECT_EQ(names->GetItem(1)->GetNameTypeCode(), "L");
  EXPECT_EQ(names->GetItem(1)->GetFamilyName(), "");
}

TEST_F(SinglePatientModelTest, GetPIDOfAnEmptyModelIsOneEmptyPID) {
  // Created without a PID, so the first GetPID has to make one. The later calls must return that
  // same object.
  TRef<ebGelloHL7Impl::TOCLModel> model = ebGelloHL7Impl::TOCLModel::Create();
  TRef<IPID> pid = model->GetPID();
  ASSERT_TRUE(pid);
  EXPECT_EQ(pid->GetSex(), "");
  EXPECT_EQ(pid->GetInternal_ID_Count(), 0);
  EXPECT_EQ(model->GetPID(), pid);
  // The HL7 side is another interface of the same model, so it gives the same PID.
  TRef<IHL7Model> side = Supports<IHL7Model>(TRef<IInterface>(model.get()));
  ASSERT_TRUE(side);
  EXPECT_EQ(side->GetPID(), pid);
  // The unsettled operations are accepted and change nothing.
  side->LoadHL7Data(VmrER7({kSpmMSH, "PID|1||Z9||Zed^Zo^^^^^L"}));
  side->AddHL7Data("garbage");
  side->ReservedModelOperation3();
  side->ReservedModelOperation7();
  // The loaded message named a patient, yet the record still has none.
  EXPECT_FALSE(model->Getpatient());
  EXPECT_FALSE(side->GetArchetypeObservation("arch.v1"));
  EXPECT_FALSE(side->FindObservation("arch.v1", "1"));
}

// Threads asking an empty model for its PID at once are all answered the one PID it keeps.
TEST_F(SinglePatientModelTest, GetPIDAskedOnSeveralThreadsAtOnceIsOnePID) {
  // The race exists only at the first request to a model, so one model gives a single chance of
  // hitting it. Fifty fresh models asked by four threads give fifty.
  constexpr int kModels = 50;
  constexpr int kThreads = 4;
  std::vector<TRef<ebGelloHL7Impl::TOCLModel>> models;
  for (int k = 0; k < kModels; ++k) models.push_back(ebGelloHL7Impl::TOCLModel::Create());
  // Sized before the threads start, and each thread appends only to its own inner vector, so the
  // test needs no lock of its own.
  std::vector<std::vector<TRef<IPID>>> seen(kThreads);
  RunThreadsAtOnce(kThreads, [&](int t) {
    for (const auto& model : models) seen[t].push_back(model->GetPID());
  });
  for (int k = 0; k < kModels; ++k) {
    ASSERT_TRUE(seen[0][k]);
    // Thread 0 serves as the reference. A second PID made in the race would show as a different
    // pointer here, or below as a model that kept another PID than it handed out.
    for (int t = 1; t < kThreads; ++t) EXPECT_EQ(seen[t][k], seen[0][k]) << k;
    EXPECT_EQ(models[k]->GetPID(), seen[0][k]);
  }
}

TEST_F(SinglePatientModelTest, TheArchetypeObservationIsTheLatestDatedRoot) {
  // Builds a dated root with one child that carries the value. The value is on the child, so
  // reading it also proves that the path step works.
  auto root = [](const std::string& date, const std::string& value) {
    auto child = Observation(Code("c", "L"));
    child->Setvalue(TRef<IOCLAny>(S(value).get()));
    return TRef<IObservation>(
        Observation(Code(kVMRRootLOINCCode, kLOINCCodeSystem), "arch.v1", date, {TRef<IObservation>(child.get())})
            .get());
  };
  TRef<IObservation> older = root("20200101", "old");
  TRef<IObservation> newer = root("20240101", "new");
  TRef<IObservation> other = root("20300101", "other");
  // This root has the latest date of all but another archetype. It shows that the date decides
  // only among roots of the archetype asked for.
  other->SettemplateID(S("other.v1"));
  TRef<ebGelloHL7Impl::TOCLModel> model = ebGelloHL7Impl::TOCLModel::Create();
  model->Setobservations(Observations({older, newer, other}));

  EXPECT_EQ(model->GetArchetypeObservation("arch.v1"), newer);
  EXPECT_EQ(model->GetArchetypeObservation("other.v1"), other);
  EXPECT_FALSE(model->GetArchetypeObservation("missing.v1"));
  // Without any path step the root itself is the answer.
  EXPECT_EQ(model->FindObservation("arch.v1", ""), newer);
  // The overload for OCL strings must find the same root as the one for plain strings.
  TRef<IObservation> child = model->FindObservation(S("arch.v1"), S("1"));
  ASSERT_TRUE(child);
  EXPECT_EQ(child->Getvalue()->GetasString(), "new");
  // Two kinds of nothing: a path that leaves an existing root gives an undefined observation,
  // while an archetype without a root gives null. A caller has to allow for both.
  TRef<IObservation> beyond = model->FindObservation("arch.v1", "2");
  ASSERT_TRUE(beyond);
  EXPECT_TRUE(beyond->unDefined());
  EXPECT_FALSE(model->FindObservation("missing.v1", "1"));
  ExpectRaises<EGELLOException>([&] { model->FindObservation("arch.v1", "x"); }, kBadPathIndex);
  // The record answers the editing model's question from the same root.
  EXPECT_EQ(model->ArchetypeValue("arch.v1", "1"), std::optional<std::string>("new"));
  // Where FindObservation raises for "x", returns an undefined object for a missing component and
  // null for a missing root, ArchetypeValue answers nullopt to all three. The editing model needs
  // no exception handling for a bad path.
  EXPECT_EQ(model->ArchetypeValue("arch.v1", "x"), std::nullopt);
  EXPECT_EQ(model->ArchetypeValue("arch.v1", "3"), std::nullopt);
  EXPECT_EQ(model->ArchetypeValue("missing.v1", "1"), std::nullopt);
}

TEST_F(SinglePatientModelTest, TheEditingModelReadsArchetypeValuesFromTheRecord) {
  // Installs the factory through which the editing model makes a patient record from its OBX
  // lines. Without it the model would have no record to read archetype values from.
  RegisterVMR();
  THL7ComboBase source;
  source.LoadFromString(VmrER7({kSpmMSH, "PID|1||A1||Doe^Jo^^^^^L", kSpmOBR, kSpmRoot,
                                "OBX|2|ST|70949-3^Notes^LN|1.1|Hello there", "OBX|3|NM|8302-2^Height^LN|1.2|172|cm"}));
  THL7EditingModel model;
  // Segments 0 to 2 are MSH, PID and OBR, so the OBX lines begin at 3, while the editing model
  // numbers its own from 0.
  for (std::int32_t segment = 3, obx = 0; segment < source.HL7Decoder().GetCount(); ++segment, ++obx)
    model.SetOBX(obx, Supports<IOBX>(source.HL7Decoder().GetSegment(segment)));
  ASSERT_EQ(model.OBX_Count(), 3);
  EXPECT_EQ(model.GetArchetypeText(kVMRArchetypeID, "1", 0), "Hello there");
  // Only the number is looked for, as the text of a quantity may carry more than its digits.
  EXPECT_NE(model.GetArchetypeText(kVMRArchetypeID, "2", 0).find("172"), std::string::npos);
  // A missing component, a malformed path and an archetype without a root all read as empty text.
  EXPECT_EQ(model.GetArchetypeText(kVMRArchetypeID, "3", 0), "");
  EXPECT_EQ(model.GetArchetypeText(kVMRArchetypeID, "x", 0), "");
  EXPECT_EQ(model.GetArchetypeText("openEHR-EHR-OBSERVATION.bp.v1", "1", 0), "");
  // The factory is shared by the whole process, so it is taken out again and later tests start
  // without one.
  SetSinglePatientFactory(nullptr);
}

}  // namespace
}  // namespace halyard::HL7_v2_VMR_V1::test
