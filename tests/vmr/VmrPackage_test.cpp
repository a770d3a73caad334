// The package "HL7_v2_VMR_V1" in the OCL registry: it needs the registry, the classes carry
// their names, parents and element classes, `id` only where the interface inherits it, the
// properties answer by name through the registered classes, and the GELLO factory and the
// incoming observation behave as rules see them.
#include <gtest/gtest.h>

#include <string>

#include "iso21090/iso_21090_datatypesImpl.h"
#include "ocl/OCLExceptions.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIProperty.h"
#include "vmr_support.h"

namespace halyard::HL7_v2_VMR_V1 {
namespace {

using namespace test;

std::string NameOf(const TRef<IRTTIClass>& aClass) { return aClass ? OCLClassName(aClass) : "<none>"; }

TEST(VmrPackageWithoutRegistry, RegisteringNeedsTheRegistry) {
  // The error can be provoked only while no registry exists, so the test steps aside when
  // something else in the process has made one.
  if (OCLRegistryOrNull()) GTEST_SKIP() << "a registry exists in this process";
  try {
    RegisterVMRPackage();
    FAIL() << "no error";
  } catch (const EOCLException& e) {
    EXPECT_STREQ(e.what(), "Internal Error: OCL Registry has not been initialized.");
  }
}

class VmrPackage : public ::testing::Test {
 protected:
  // The registry has to exist before RegisterVMRPackage, which raises without it.
  void SetUp() override {
    RegisterISO21090();
    CreateOCLRegistry();
    RegisterVMRPackage();
  }
  // Undoes the set-up in reverse, so the package is unregistered while its registry is still
  // there.
  void TearDown() override {
    UnregisterVMRPackage();
    ReleaseOCLRegistry();
  }
};

TEST_F(VmrPackage, InstancesAnswerTheirClasses) {
  EXPECT_EQ(NameOf(MakeRef<TAlcoholIntake>()->GetInstanceType()), "HL7_v2_VMR_V1::AlcoholIntake");
  EXPECT_EQ(NameOf(MakeRef<TSinglePatient>()->GetInstanceType()), "HL7_v2_VMR_V1::SinglePatient");
  EXPECT_EQ(NameOf(MakeRef<TBloodPressure>()->GetInstanceType()), "HL7_v2_VMR_V1::BloodPressure");
  EXPECT_EQ(NameOf(MakeRef<TIncomingObservation>()->GetInstanceType()), "HL7_v2_VMR_V1::IncomingObservation");
  TRef<IRTTIClass> alerts = MakeRef<TSequence_Alert_>()->GetInstanceType();
  EXPECT_EQ(NameOf(alerts), "HL7_v2_VMR_V1::Sequence(Alert)");
  // Stops here on a null class, because the next check calls through it.
  ASSERT_TRUE(alerts);
  EXPECT_EQ(NameOf(alerts->GetElementType()), "HL7_v2_VMR_V1::Alert");
  EXPECT_EQ(NameOf(MakeRef<TBloodPressure>()->GetInstanceType()->GetAncestor()), "HL7_v2_VMR_V1::Observation");
  // Properties bind to the ISO classes and to the package's own, never to anonymous classes.
  struct TCase {
    TRef<IRTTIClass> Class;
    const char* Property;
    const char* Type;
  };
  TRef<IRTTIClass> patient = MakeRef<TSinglePatient>()->GetInstanceType();
  TRef<IRTTIClass> observation = MakeRef<TObservation>()->GetInstanceType();
  // A sequence belongs to the package that defines it: Sequence(Observation) is this package's
  // own, while Sequence(CD) comes from the ISO one.
  const std::vector<TCase> cases = {
      {observation, "observationCode", "iso_21090_datatypes::CD"},
      {observation, "components", "HL7_v2_VMR_V1::Sequence(Observation)"},
      {observation, "parent", "HL7_v2_VMR_V1::Observation"},
      {patient, "patient", "HL7_v2_VMR_V1::Patient"},
      {patient, "labOrders", "HL7_v2_VMR_V1::Sequence(LabOrder)"},
      {MakeRef<TIncomingObservation>()->GetInstanceType(), "vmr", "HL7_v2_VMR_V1::SinglePatient"},
      {MakeRef<TOtherSubstanceUse>()->GetInstanceType(), "drugMisuseDetails", "iso_21090_datatypes::Sequence(CD)"},
  };
  for (const auto& c : cases) {
    TRef<IRTTIProperty> property = c.Class->GetPropertyByName(c.Property);
    ASSERT_TRUE(property) << c.Property;
    EXPECT_EQ(NameOf(property->GetPropertyType()), c.Type) << c.Property;
  }
}

TEST_F(VmrPackage, IdOnlyWhereTheInterfaceInheritsIt) {
  struct TCase {
    TRef<IRTTIClass> Class;
    const char* Name;
    bool HasId;
  };
  const std::vector<TCase> cases = {
      {MakeRef<TAlcoholIntake>()->GetInstanceType(), "AlcoholIntake", true},
      {MakeRef<TObservation>()->GetInstanceType(), "Observation", true},
      {MakeRef<TBloodPressure>()->GetInstanceType(), "BloodPressure", true},
      {MakeRef<TSmokingHistory>()->GetInstanceType(), "SmokingHistory", false},
      {MakeRef<TSubstanceUse>()->GetInstanceType(), "SubstanceUse", false},
      {MakeRef<TVitals>()->GetInstanceType(), "Vitals", false},
      {MakeRef<TSinglePatient>()->GetInstanceType(), "SinglePatient", false},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(c.Class) << c.Name;
    // The lookup gives null for an unknown name, so its truth value can be compared directly with
    // HasId. BloodPressure, whose parent is Observation, must answer to "id" as well.
    EXPECT_EQ(static_cast<bool>(c.Class->GetPropertyByName("id")), c.HasId) << c.Name;
  }
  TRef<IRTTIClass> observation = MakeRef<TObservation>()->GetInstanceType();
  EXPECT_TRUE(observation->GetPropertyByName("templateID"));
  EXPECT_FALSE(observation->GetPropertyByName("unique_id"));
  // "Factory" must not be reachable as a property of the record.
  EXPECT_FALSE(MakeRef<TSinglePatient>()->GetInstanceType()->GetPropertyByName("Factory"));
}

TEST_F(VmrPackage, PropertiesByNameThroughTheRegisteredClasses) {
  // The implementation object is held through an interface reference, the type the setter is given
  // and the later identity check starts from.
  auto name = TRef<IEN>(MakeRef<TEN>().get());
  auto demographics = MakeRef<TPatient>();
  demographics->SetpatientName(name);
  auto alcohol = MakeRef<TAlcoholIntake>();
  alcohol->Setid(S("a-1"));
  auto use = MakeRef<TSubstanceUse>();
  use->SetalcoholIntake(TRef<IAlcoholIntake>(alcohol.get()));
  auto record = MakeRef<TSinglePatient>();
  record->Setpatient(TRef<IPatient>(demographics.get()));
  record->SetsubstanceUse(TRef<ISubstanceUse>(use.get()));

  TRef<IRTTIClassInstance> patient = record->GetPropertyByName("patient");
  ASSERT_TRUE(patient);
  TRef<IRTTIClassInstance> patientName = patient->GetPropertyByName("patientName");
  // Both pointers are cast to one base type before comparing, since pointers to different
  // interfaces of one object need not be equal. Equality shows that the lookup returns the stored
  // object and not a copy.
  EXPECT_EQ(static_cast<IInterface*>(patientName.get()), static_cast<IInterface*>(name.get()));
  // Follows two names in one expression, from the record through its substance use to the alcohol
  // intake, with no typed getter involved.
  TRef<IRTTIClassInstance> intake = record->GetPropertyByName("substanceUse")->GetPropertyByName("alcoholIntake");
  ASSERT_TRUE(intake);
  auto id = InterfaceCast<IOCLString>(intake->GetPropertyByName("id").get());
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(id->GetasString(), "a-1");
}

TEST_F(VmrPackage, CreatingTheBaseClassByNameFailsTheInterfaceCheck) {
  TRef<IRTTIClass> base = THL7V2_VMRClass::RegisteredClass();
  ASSERT_TRUE(base);
  // The base class is registered, so the lookup succeeds and it is the creation that raises.
  // TAlert, created the same way, gives a usable IAlert.
  EXPECT_ANY_THROW(TOCLAny::CreateFromClass(base));
  TRef<IRTTIClassInstance> alert = TOCLAny::CreateFromClass(TAlert::RegisteredClass());
  EXPECT_TRUE(InterfaceCast<IAlert>(alert.get()));
}

TEST_F(VmrPackage, GelloFactory) {
  auto factory = MakeRef<TGelloFactory>();
  TRef<ICD> cd = factory->snomed_cd(S("91936005"), S("Allergy to penicillin"));
  ASSERT_TRUE(cd);
  EXPECT_EQ(cd->Getcode()->GetasString(), "91936005");
  EXPECT_EQ(cd->GetcodeSystem()->GetasString(), "2.16.840.1.113883.6.96");
  EXPECT_EQ(cd->GetcodeSystemName()->GetasString(), "SNOMED-CT");
  ASSERT_TRUE(cd->GetdisplayName());
  EXPECT_EQ(cd->GetdisplayName()->Getlanguage()->GetasString(), "en");
  EXPECT_EQ(cd->GetdisplayName()->Getvalue()->GetasString(), "Allergy to penicillin");
  // Parts the caller did not supply stay null; no empty objects are put in their place.
  EXPECT_FALSE(cd->Gettranslation());
  EXPECT_FALSE(cd->GetcodeSystemVersion());
  // A null display text still gives a displayName object, but one whose value is null, so rules
  // must test the value too.
  TRef<ICD> bare = factory->snomed_cd(S("1"), nullptr);
  ASSERT_TRUE(bare->GetdisplayName());
  EXPECT_FALSE(bare->GetdisplayName()->Getvalue());
  EXPECT_EQ(factory->loinc_cd(S("1-8"), S("x"))->GetcodeSystemName()->GetasString(), "LOINC");
  EXPECT_EQ(factory->rxnorm_cd(S("1"), S("x"))->GetcodeSystem()->GetasString(), "2.16.840.1.113883.6.88");
  // No loader is installed: nothing is read.
  EXPECT_FALSE(factory->loadFromFile(S("/etc/passwd")));
  auto record = TRef<ISinglePatient>(MakeRef<TSinglePatient>().get());
  // The loader is installed by a free function and not on the factory, and it captures `record` by
  // reference. It therefore has to be removed before this test returns.
  SetLoadVMRFromFileProc([&](const std::string& file) { return file == "p.oru" ? record : nullptr; });
  EXPECT_EQ(factory->loadFromFile(S("p.oru")), record);
  // A null from the loader is passed on as the result, without an error.
  EXPECT_FALSE(factory->loadFromFile(S("q.oru")));
  // Clearing the loader brings back the first state: "p.oru", found a moment ago, now gives null.
  SetLoadVMRFromFileProc(nullptr);
  EXPECT_FALSE(factory->loadFromFile(S("p.oru")));
}

// Stands in for the loading step: it counts the calls to LoadVMR and returns whatever Answer
// holds, which is null until a test sets it.
class TCountingIncoming : public TIncomingObservation {
 public:
  TRef<ISinglePatient> LoadVMR() override {
    ++Calls;
    return Answer;
  }
  int Calls = 0;
  TRef<ISinglePatient> Answer;
};

TEST_F(VmrPackage, IncomingObservationLoadsItsRecordUntilOneIsThere) {
  auto incoming = MakeRef<TCountingIncoming>();
  EXPECT_FALSE(incoming->Getvmr());
  EXPECT_FALSE(incoming->Getvmr());
  // A null answer is not remembered, so two reads have made two calls.
  EXPECT_EQ(incoming->Calls, 2);
  incoming->Answer = TRef<ISinglePatient>(MakeRef<TSinglePatient>().get());
  EXPECT_EQ(incoming->Getvmr(), incoming->Answer);
  EXPECT_EQ(incoming->Getvmr(), incoming->Answer);
  // The third read loads the record and keeps it; the fourth is served from what was kept, so the
  // count stops at 3.
  EXPECT_EQ(incoming->Calls, 3);
  auto set = MakeRef<TCountingIncoming>();
  set->Setvmr(TRef<ISinglePatient>(MakeRef<TSinglePatient>().get()));
  EXPECT_TRUE(set->Getvmr());
  // A record set from outside counts as present, so LoadVMR is not called at all.
  EXPECT_EQ(set->Calls, 0);
  // Without an override, reading the record gives null and does not raise.
  EXPECT_FALSE(MakeRef<TIncomingObservation>()->Getvmr());
}

}  // namespace
}  // namespace halyard::HL7_v2_VMR_V1
