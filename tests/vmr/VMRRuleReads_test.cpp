// Rules reading a record's own classes: the fields a generated class lends to the machine's fast
// reads give what its getters give, and rules over a record read from an ORU result answer the
// same with and without fast forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/Exception.h"
#include "gello/GelloCompileCache.h"
#include "gello/GelloVM.h"
#include "gello/ebGellov2Parser.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "ocl/ebOCLAny.h"
#include "rtti/model/RTTIClass.h"
#include "vmr/VMRHL7V2.h"
#include "vmr_fixtures.h"

namespace halyard::HL7_v2_VMR_V1::test {
namespace {

// A value for a property of class `type`: a new instance where the class makes one, else null.
TRef<IInterface> SampleValue(const TRef<IRTTIClass>& type) {
  if (!type) return nullptr;
  try {
    return TRef<IInterface>(type->CreateInstance().get());
  } catch (const std::exception&) {
    return nullptr;
  }
}

// Every class of the record's package and of the ISO types, each property of its instance set
// to a value of its class where it takes one: a field the class lends, its own or one it
// inherits, is the value its getter answers, the object for every property it lends, and lends
// nothing once extended.
TEST_F(VmrConversionTest, EveryLentFieldIsTheValueItsGetterAnswers) {
  int lent = 0;
  std::vector<std::string> lenders;
  std::vector<std::string> inherited;
  std::vector<std::string> unlent;
  for (const char* packageName : {kPackageName, kIsoPackage}) {
    TRef<IRTTIPackage> package = OCLRegistry().GetPackage(packageName);
    ASSERT_TRUE(package) << packageName;
    TRef<IRTTIElementList> members = package->GetMembers();
    for (int i = 0; i < members->GetCount(); ++i) {
      TRef<IRTTIClass> aClass(InterfaceCast<IRTTIClass>(members->GetItems(i).get()));
      if (!aClass) continue;
      SCOPED_TRACE(aClass->GetName());
      TRef<IInterface> made = SampleValue(aClass);
      TOCLAny* object = AsOCLAny(made.get());
      if (!object) continue;
      for (int p = 0; p < aClass->GetPropertyCount(); ++p) {
        TRef<IRTTIProperty> prop = aClass->GetProperties(p);
        if (!prop) continue;
        SCOPED_TRACE(prop->GetName());
        try {
          object->SetProperty(prop, SampleValue(prop->GetPropertyType()));
        } catch (const std::exception&) {
          // A property its class does not take a plain value for keeps what it has.
        }
        TOCLAny::TFieldLender lender = object->FieldLenderFor(*prop);
        const std::string name = aClass->GetName() + "." + prop->GetName();
        if (!lender) {
          unlent.push_back(name);
          continue;
        }
        ++lent;
        lenders.push_back(name);
        TRef<IRTTIClass> ancestor = aClass->GetAncestor();
        if (ancestor && ancestor->GetPropertyByName(prop->GetName())) inherited.push_back(name);
        TRef<IOCLAny> read = Supports<IOCLAny>(object->GetProperty(prop));
        EXPECT_EQ(lender(*object), read.get());
      }
    }
  }
  // The reads rules make of a result most.
  for (const char* read : {"Observation.value", "Observation.observationCode", "Observation.dateTime",
                           "PQ.value", "PQ.unit", "CD.code", "CD.displayName", "ST.value", "TS.value"})
    EXPECT_NE(std::find(lenders.begin(), lenders.end(), read), lenders.end()) << read;
  EXPECT_GT(lent, 9);
  // Those a class inherits from a generated class: an observation of a kind below Observation,
  // the codes below CD, a text below ST, a date's inherited parts.
  for (const char* read : {"BloodPressure.value", "BloodPressure.observationCode", "BloodPressure.dateTime",
                           "CE.code", "CE.displayName", "CV.code", "PQR.code", "SC.value", "TS.originalText"})
    EXPECT_NE(std::find(inherited.begin(), inherited.end(), read), inherited.end()) << read;
  // A property whose getter a class between writes itself is read through that getter.
  EXPECT_NE(std::find(unlent.begin(), unlent.end(), "BloodPressure.id"), unlent.end());
  // An extended object is read through its record, not lent.
  auto pq = MakeRef<TPQ>();
  TRef<IRTTIProperty> value = TPQ::RegisteredClass()->GetPropertyByName("value");
  ASSERT_TRUE(pq->FieldLenderFor(*value));
  auto below = MakeRef<TRTTIClass>("PQBelow", TPQ::RegisteredClass());
  pq->Extend(TRef<IRTTIClass>(below.get()), 1);
  EXPECT_FALSE(pq->LendsAsItsClass());
  EXPECT_FALSE(pq->FieldLenderFor(*value));
}

std::string Shown(const TRef<IOCLAny>& value) {
  if (!value) return "null";
  return value->unDefined() ? "undefined: " + value->GetExceptionMessage() : value->GetasString();
}

std::string Answer(const TRef<IGellov2Parser>& parser, bool fastForms, const TRef<IOCLAny>& record) {
  auto machine = MakeRef<TGelloVM>();
  machine->Load(parser->GetGlobals(), fastForms);
  return Shown(machine->Execute(record));
}

// An order of six results: values with and without units, texts, codes, a result with no text
// and one with no value of the class a rule may ask for.
std::string OrderResults() {
  return VmrER7({
      "MSH|^~\\&|LAB|LABFAC|GP|GPFAC|20250301101500||ORU^R01|F1|P|2.3.1",
      "PID|1||PT2002^^^HALYARD^MR||Other^Olive^^^^^L||19700101|F",
      "OBR|1||F1^LAB|PANEL^Panel^L|||20250301080000|||||||||||||||||PHY",
      "OBX|1|NM|C3^Glucose serum^L||6.1|mmol/L|||||F|||20250301081500",
      "OBX|2|NM|C4^Glu^L||90.5|mm[Hg]|||||F|||20250301081000",
      "OBX|3|NM|C3^^L||12|kg|||||F|||20250301082000",
      "OBX|4|NM|C5^Count^L||7||||||F|||20250301083000",
      "OBX|5|ST|C6^Note^L||a note||||||F|||20250301084000",
      "OBX|6|NM|C3^Glucose serum^L||99.5|mmol/L|||||F|||20250301079000",
  });
}

// The record with each result's parent set to its order, as an archetype's records have them.
TRef<ISinglePatient> WithParents(const TRef<ISinglePatient>& record) {
  TRef<ISequence_Observation_> orders = record->Getobservations();
  for (std::int32_t o = 0; orders && o < orders->GetCount(); ++o) {
    TRef<IObservation> order = orders->GetItemsTyped(o);
    TRef<ISequence_Observation_> results = order ? order->Getcomponents() : nullptr;
    for (std::int32_t r = 0; results && r < results->GetCount(); ++r)
      if (TRef<IObservation> result = results->GetItemsTyped(r)) result->Setparent(order);
  }
  return record;
}

constexpr const char* kRuleHead =
    "imports HL7_v2_VMR_V1\ncontext SinglePatient\n"
    "let obs : Sequence(Observation) = observations->first().components\n";

// Rules over the results of an order read from an ORU, each run with fast forms and without:
// values with and without units, texts, codes, a result with no text and one with no value of
// the class the rule asks for, and a reading through a class below the one a getter is of.
TEST_F(VmrConversionTest, RulesOverAResultAnswerAlikeWithAndWithoutFastForms) {
  OCLRegistry().BuildDependencies();
  OCLRegistry().BuildHashes();
  TRef<ISinglePatient> record = TVMRV2_HL7v2ToVMR::ConvertHL7Batch(OrderResults());
  const std::string head = kRuleHead;
  const char* const rules[] = {
      "obs->select(o | o.value.oclIsKindOf(PQ))->collect(o | o.value.oclAsType(PQ).value)->sum()",
      "obs->select(o | o.observationCode.code = 'C3')->size()",
      "obs->select(o | o.value.oclIsKindOf(PQ))->collect(o | o.value.oclAsType(PQ).value)",
      "obs->select(o | o.value.oclIsKindOf(PQ))->collect(o | o.value.oclAsType(PQ).unit)",
      "obs->select(o | o.value.oclIsKindOf(PQ))->select(o | o.value.oclAsType(PQ).value > 50)->size()",
      "obs->collect(o | o.observationCode.displayName.value)",
      "obs->collect(o | o.observationCode.displayName.value.size())->sum()",
      "obs->sortedBy(o | o.dateTime.value)->collect(o | o.observationCode.code)",
      "obs->iterate(o; n : Integer = 0 | n + o.observationCode.code.size())",
      "obs->collect(o | o.dateTime.value.substring(1, 8))->asSet()->size()",
      "obs->select(o | o.value.oclAsType(PQ).unit = 'kg')->size()",
      "obs->exists(o | o.value.oclAsType(ST).value = 'a note')",
      "obs->select(o | o.value.oclIsKindOf(ST))->collect(o | o.value.oclAsType(ST).value.size())",
      "obs->forAll(o | o.observationCode.code.size() = 2)",
  };
  // Answers read off the message: three results coded C3, six codes of two characters.
  const std::map<std::string, std::string> kKnownAnswers = {
      {"obs->select(o | o.observationCode.code = 'C3')->size()", "3"},
      {"obs->iterate(o; n : Integer = 0 | n + o.observationCode.code.size())", "12"},
  };
  for (const char* rule : rules) {
    SCOPED_TRACE(rule);
    TRef<IGellov2Parser> parser = CreateGelloParser();
    try {
      parser->CompileGello(head + rule, nullptr);
    } catch (const Exception& error) {
      ADD_FAILURE() << error.Message();
      continue;
    }
    const TRef<IOCLAny> patient = Supports<IOCLAny>(record);
    const std::string slow = Answer(parser, false, patient);
    // The walk of the order's results itself, against the message.
    const auto known = kKnownAnswers.find(rule);
    if (known != kKnownAnswers.end()) {
      EXPECT_EQ(slow, known->second);
    }
    EXPECT_EQ(Answer(parser, true, patient), slow);
    // A second run reads through what the first learnt.
    EXPECT_EQ(Answer(parser, true, patient), slow);
  }
}

// Rules run at once on several threads over one record, as the rules of a patient's record do:
// each thread with a machine of its own, and others through one cached compilation whose runs
// take turns. Every run answers as a run on one thread over a record of its own does. What a record
// makes on first use, and what a machine learns of the record's classes, one thread makes and
// the others read.
TEST_F(VmrConversionTest, RulesOnSeveralThreadsOverOneRecordAnswerAsOnOne) {
  OCLRegistry().BuildDependencies();
  OCLRegistry().BuildHashes();
  const char* const rules[] = {
      "obs->select(o | o.value.oclIsKindOf(PQ))->collect(o | o.value.oclAsType(PQ).value)->sum()",
      "obs->select(o | o.observationCode.code = 'C3')->size()",
      "obs->collect(o | o.observationCode.displayName.value)",
      "obs->sortedBy(o | o.dateTime.value)->collect(o | o.observationCode.code)",
      "obs->select(o | o.value.oclAsType(PQ).unit = 'kg')->size()",
      "obs->exists(o | o.value.oclAsType(ST).value = 'a note')",
      // Measures made on first use: canonical forms, conversions and comparisons of PQs.
      "obs->select(o | o.value.oclIsKindOf(PQ))->collect(o | o.value.oclAsType(PQ).canonical().value)",
      "obs->select(o | o.value.oclAsType(PQ).unit = 'kg')->collect(o | o.value.oclAsType(PQ).convert('g').value)",
      ("obs->select(o | o.value.oclIsKindOf(PQ))->select(a | obs->select(o | o.value.oclIsKindOf(PQ))"
       "->exists(b | a.value.oclAsType(PQ) < b.value.oclAsType(PQ)))->size()"),
      // The parent links.
      "obs->collect(o | o.parent.observationCode.code)",
  };
  constexpr int kOwnMachines = 4;
  constexpr int kCachedRuns = 2;
  constexpr int kRuns = 3;
  for (const char* rule : rules) {
    SCOPED_TRACE(rule);
    const std::string source = std::string(kRuleHead) + rule;
    TRef<IGellov2Parser> parser = CreateGelloParser();
    parser->CompileGello(source, nullptr);
    const std::string alone =
        Answer(parser, true, Supports<IOCLAny>(WithParents(TVMRV2_HL7v2ToVMR::ConvertHL7Batch(OrderResults()))));
    // The shared record and the cached machine are new: the threads make their first reads.
    const TRef<IOCLAny> patient =
        Supports<IOCLAny>(WithParents(TVMRV2_HL7v2ToVMR::ConvertHL7Batch(OrderResults())));
    TRef<IGelloCachedCompilation> entry =
        MakeRef<TGelloParserHashedCache>()->Compile(source, nullptr, nullptr);
    // Machines are built where rules are compiled, on one thread; they run on several.
    std::vector<TRef<TGelloVM>> machines;
    for (int t = 0; t < kOwnMachines; ++t) {
      machines.push_back(MakeRef<TGelloVM>());
      machines.back()->Load(parser->GetGlobals(), true);
    }
    ASSERT_EQ(alone.rfind("undefined", 0), std::string::npos) << alone;
    std::vector<std::vector<std::string>> answers(kOwnMachines + kCachedRuns);
    std::latch start(kOwnMachines + kCachedRuns);
    std::vector<std::thread> threads;
    for (int t = 0; t < kOwnMachines + kCachedRuns; ++t)
      threads.emplace_back([&, t] {
        std::vector<std::string>& mine = answers[static_cast<std::size_t>(t)];
        start.arrive_and_wait();
        for (int run = 0; run < kRuns; ++run)
          mine.push_back(Shown(t < kOwnMachines ? machines[static_cast<std::size_t>(t)]->Execute(patient)
                                                : entry->Execute(patient)));
      });
    for (std::thread& thread : threads) thread.join();
    for (const std::vector<std::string>& mine : answers)
      EXPECT_EQ(mine, std::vector<std::string>(kRuns, alone));
  }
}

}  // namespace
}  // namespace halyard::HL7_v2_VMR_V1::test
