// The record's classes without the registry: what construction leaves, the deferred load of a
// patient (once, also under threads), visitor acceptance by group, the typed sequences' item
// access, the weak parent of an observation and the allergy's text form.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "core/Exception.h"
#include "vmr_support.h"

namespace halyard::HL7_v2_VMR_V1 {
namespace {

using namespace test;

// Every property of a new object is empty, before registration its class is too.
TEST(VmrModel, CreateLeavesEveryPropertyEmpty) {
  struct TCase {
    const char* Name;
    TRef<TOCLAny> Object;
    int Properties;
  };
  const std::vector<TCase> cases = {
      {"Alert", TRef<TOCLAny>(MakeRef<TAlert>().get()), 5},
      {"Vitals", TRef<TOCLAny>(MakeRef<TVitals>().get()), 9},
      {"Observation", TRef<TOCLAny>(MakeRef<TObservation>().get()), 14},
      {"BloodPressure", TRef<TOCLAny>(MakeRef<TBloodPressure>().get()), 17},
      {"Patient", TRef<TOCLAny>(MakeRef<TPatient>().get()), 9},
  };
  for (const auto& c : cases) {
    // The cast is asserted first because the following check reads through the pointer.
    auto* intf = InterfaceCast<IOCLAny>(c.Object.get());
    ASSERT_NE(intf, nullptr) << c.Name;
    EXPECT_FALSE(intf->GetInstanceType()) << c.Name;
  }
  auto vitals = MakeRef<TVitals>();
  EXPECT_FALSE(vitals->Getpain());
  EXPECT_FALSE(vitals->GetbloodPressure());
  auto patient = MakeRef<TSinglePatient>();
  // The factory is the one thing a default-constructed patient already has; the record's own
  // properties start out empty.
  EXPECT_TRUE(patient->GetFactory());
  EXPECT_FALSE(patient->Getobservations());
  EXPECT_FALSE(patient->Getpatient());
  EXPECT_FALSE(MakeRef<TSequence_Alert_>()->GetInstanceType());
}

TEST(VmrModel, CreateValuedSetsEachArgumentInOrder) {
  // Eight separate sequences of the same type: the compiler cannot notice two swapped arguments,
  // but comparing the references can. Index 0 must arrive as the body mass index, 6 as the
  // temperature and 7 as the pain.
  std::vector<TRef<ISequence_Observation_>> sequences;
  for (int i = 0; i < 8; ++i) sequences.push_back(Observations({}));
  auto bp = TRef<ISequence_BloodPressure_>(MakeRef<TSequence_BloodPressure_>().get());
  auto vitals = TVitals::CreateValued(sequences[0], sequences[1], sequences[2], sequences[3], sequences[4],
                                      sequences[5], sequences[6], sequences[7], bp);
  EXPECT_EQ(vitals->GetbodyMassIndex(), sequences[0]);
  EXPECT_EQ(vitals->Gettemperature(), sequences[6]);
  EXPECT_EQ(vitals->Getpain(), sequences[7]);
  EXPECT_EQ(vitals->GetbloodPressure(), bp);

  // Three of the alert's arguments share the type ICD, so each gets an object of its own to reveal
  // a swap.
  TRef<ICD> type = Code("t", "s"), specific = Code("x", "s"), by = Code("b", "s");
  auto active = TRef<IBL>(TBL::BooleanValue(true).get());
  TRef<ITS> when = Date("2020");
  auto alert = TAlert::CreateValued(type, active, specific, by, when);
  EXPECT_EQ(alert->GetalertType(), type);
  EXPECT_EQ(alert->Getactive(), active);
  EXPECT_EQ(alert->GetspecificAlert(), specific);
  EXPECT_EQ(alert->GetreportedBy(), by);
  EXPECT_EQ(alert->GetrecordedDate(), when);

  // The observation's nine arguments; the five others stay empty.
  auto id = TRef<III>(MakeRef<TII>().get());
  auto observation = TObservation::CreateValued(nullptr, type, nullptr, id, TRef<IOCLAny>(S("v").get()),
                                                nullptr, specific, when, by);
  EXPECT_EQ(observation->Getidentifier(), id);
  EXPECT_EQ(observation->GetspecimenCode(), by);
  EXPECT_FALSE(observation->GettemplateID());
  // The constructor with values takes three arguments of the blood pressure's own. What it has as
  // an observation, such as the code and the time, stays empty and has to be set afterwards.
  auto pressure = TBloodPressure::CreateValued(nullptr, nullptr, Code("sitting", "s"));
  EXPECT_FALSE(pressure->GetobservationCode());
  EXPECT_FALSE(pressure->GetdateTime());
  EXPECT_TRUE(pressure->GetpatientPosition());

  // The patient's constructor with values takes no factory.
  auto demographics = TRef<IPatient>(MakeRef<TPatient>().get());
  // The demographics are the seventeenth of twenty arguments; the position has to follow the
  // constructor's parameter order.
  auto patient = TSinglePatient::CreateValued(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                              nullptr, nullptr, demographics, nullptr, nullptr, nullptr);
  EXPECT_EQ(patient->Getpatient(), demographics);
  EXPECT_FALSE(patient->GetFactory());
}

// ----------------------------------------------------------------------------------------------
// Deferred load

struct TLoadLog {
  // Atomic because the loader may run on whichever reader thread comes first.
  std::atomic<int> Runs{0};
  // Optional; when it is empty the loader only counts its run.
  std::function<void(const TRef<ISinglePatient>&)> Body;
};

// Carries the test's log through the loader's untyped context argument. The pointer does not own
// the log, so the log has to live until the last read that could start the load.
class TContext : public TebInterfacedObject {
 public:
  TLoadLog* Log = nullptr;
};

// The context must be a TContext, as the cast result is used directly. The run is counted before
// the body is called, so a body that throws still counts as one run.
void LoadThroughContext(const TRef<ISinglePatient>& vmr, const TRef<IInterface>& context) {
  auto* log = dynamic_cast<TContext*>(context.get())->Log;
  ++log->Runs;
  if (log->Body) log->Body(vmr);
}

// The log is passed by reference and only its address is kept, so callers declare it before the
// patient. The context's local reference ends here; the patient has to keep the context alive
// until the load.
TRef<TSinglePatient> Deferred(TLoadLog& log) {
  auto context = MakeRef<TContext>();
  context->Log = &log;
  return TSinglePatient::CreateDeferredLoad(&LoadThroughContext, TRef<IInterface>(context.get()));
}

TEST(VmrDeferredLoad, RunsOnceOnTheFirstReadNeverOnASetter) {
  struct TCase {
    const char* First;
    std::function<void(TSinglePatient&)> Read;
  };
  // Look-ups by archetype and the factory getter count as reads, just like an ordinary property
  // getter, and must start the load as well.
  const std::vector<TCase> cases = {
      {"getter", [](TSinglePatient& p) { p.Getalerts(); }},
      {"GetFactory", [](TSinglePatient& p) { p.GetFactory(); }},
      {"archetypeByID", [](TSinglePatient& p) { p.archetypeByID(S("a")); }},
      {"archetypesByID", [](TSinglePatient& p) { p.archetypesByID(S("a")); }},
  };
  for (const auto& c : cases) {
    // A new log and patient for each case, since a patient that has loaded once cannot show which
    // read would have started it.
    TLoadLog log;
    auto patient = Deferred(log);
    // Setting an empty value and setting a real one are both tried; neither may start the load.
    patient->Setalerts(nullptr);
    patient->Setpatient(TRef<IPatient>(MakeRef<TPatient>().get()));
    EXPECT_EQ(log.Runs, 0) << c.First;
    c.Read(*patient);
    EXPECT_EQ(log.Runs, 1) << c.First;
    // Further reads, of a property and of the factory, must find the load already done and leave
    // the count at 1.
    patient->Getobservations();
    patient->GetFactory();
    EXPECT_EQ(log.Runs, 1) << c.First;
  }
}

TEST(VmrDeferredLoad, TheLoaderSeesWhatItSetAndOverwritesOnlyWhatItSets) {
  TLoadLog log;
  TRef<ISequence_Observation_> seen;
  auto loaded = Observations({});
  // The loader works through the same public setters and getters as any caller. Its own read must
  // return what it has just set, without starting the load again or waiting for the load it is
  // part of.
  log.Body = [&](const TRef<ISinglePatient>& vmr) {
    vmr->Setobservations(loaded);
    seen = vmr->Getobservations();  // no second load
    vmr->Setalerts(nullptr);
  };
  auto patient = Deferred(log);
  auto before = TRef<IPatient>(MakeRef<TPatient>().get());
  // Both values are set while the load is pending. The loader does not touch the demographics, so
  // they survive; it sets the alerts to empty, and that replaces the sequence given here.
  patient->Setpatient(before);
  patient->Setalerts(TRef<ISequence_Alert_>(MakeRef<TSequence_Alert_>().get()));
  EXPECT_EQ(patient->Getobservations(), loaded);
  EXPECT_EQ(seen, loaded);
  EXPECT_EQ(patient->Getpatient(), before);
  EXPECT_FALSE(patient->Getalerts());
  EXPECT_EQ(log.Runs, 1);
  // Loading the record does not cost the patient its factory.
  EXPECT_TRUE(patient->GetFactory());
}

// The Strings a load makes share their texts (a record repeats its codes and units); those made
// after it do not.
TEST(VmrDeferredLoad, TheStringsALoadMakesShareTheirTexts) {
  const std::string code = "2.16.840.1.113883.6.96";
  TLoadLog log;
  std::vector<TRef<TOCLString>> loaded;
  log.Body = [&](const TRef<ISinglePatient>&) {
    // Two separate constructions from equal text, both made while the load is running, which is
    // the only period in which sharing is expected.
    for (int i = 0; i < 2; ++i) loaded.push_back(TOCLString::CreateValued(code));
  };
  auto patient = Deferred(log);
  patient->Getobservations();
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_TRUE(loaded[0]->SharesTextWith(*loaded[1]));
  // This string is made after the load has ended, so it must hold its own text even though an
  // equal one is still alive in the list.
  EXPECT_FALSE(TOCLString::CreateValued(code)->SharesTextWith(*loaded[0]));
}

// What a loader set before it raised is never read as the record: every later read, look-up and
// copy raises the first failure again, the loader is not run again, and the failure is kept for
// showing; a setter still only sets.
TEST(VmrDeferredLoad, ARaisingLoaderIsNotRunAgainAndEveryLaterReadRaisesItsFailure) {
  TLoadLog log;
  auto loaded = Observations({});
  // The observations are set before the throw on purpose: a later read that answered with them
  // would be passing off half a record as a whole one.
  log.Body = [&](const TRef<ISinglePatient>& vmr) {
    vmr->Setobservations(loaded);
    throw EOCLException("load failed");
  };
  auto patient = Deferred(log);
  // Asking for the failure is not a read: it answers empty while the load is pending and does not
  // start it.
  EXPECT_FALSE(patient->LoadFailure()) << "pending";
  EXPECT_THROW(patient->Getpatient(), EOCLException);
  // Covers the getters, both look-ups and copying into another patient through populate, where the
  // failed record is the source and not the object being called.
  const std::function<void()> reads[] = {
      [&] { patient->Getobservations(); },
      [&] { patient->Getpatient(); },
      [&] { patient->GetFactory(); },
      [&] { patient->archetypeByID(S("a")); },
      [&] { patient->archetypesByID(S("a")); },
      [&] { MakeRef<TSinglePatient>()->populate(TRef<IOCLAny>(static_cast<ISinglePatient*>(patient.get()))); },
  };
  // Each read must raise again with the same message. A read that answers is recorded with
  // ADD_FAILURE, which does not leave the test, so the remaining reads are still tried.
  for (const auto& read : reads) {
    try {
      read();
      ADD_FAILURE() << "a read answered";
    } catch (const EOCLException& again) {
      EXPECT_EQ(again.Message(), "load failed");
    }
  }
  // Setting a value neither raises nor repairs the record: the read that follows still gives the
  // stored failure, not the value just set.
  patient->Setobservations(loaded);
  EXPECT_THROW(patient->Getobservations(), EOCLException);
  // Eight reads have been tried by now, counting the first, and the loader ran for that first one
  // alone.
  EXPECT_EQ(log.Runs, 1);
  ASSERT_TRUE(patient->LoadFailure());
  EXPECT_EQ(patient->LoadFailure()->Message(), "load failed");
  // The class name is kept beside the message, so the failure can be shown without catching it
  // again.
  EXPECT_EQ(patient->LoadFailure()->ClassName(), "EOCLException");
  // A whole load keeps no failure.
  TLoadLog whole;
  // A loader that sets nothing is still a successful load.
  whole.Body = [](const TRef<ISinglePatient>&) {};
  auto fine = Deferred(whole);
  fine->Getobservations();
  EXPECT_FALSE(fine->LoadFailure());
}

TEST(VmrDeferredLoad, ABoundLoaderAndNoLoaderAtAll) {
  int runs = 0;
  auto demographics = TRef<IPatient>(MakeRef<TPatient>().get());
  // The event form takes a callable with captured state, so this loader reaches its data through
  // the captures and ignores the context.
  auto bound = TSinglePatient::CreateDeferredLoad(
      TLoadVMREvent([&](const TRef<ISinglePatient>& vmr, const TRef<IInterface>&) {
        ++runs;
        vmr->Setpatient(demographics);
      }),
      TRef<IInterface>(MakeRef<TContext>().get()));
  EXPECT_EQ(bound->Getpatient(), demographics);
  EXPECT_EQ(runs, 1);
  // Naming TLoadVMRProc selects the plain function form for the null pointer. Without a loader, a
  // read must give the ordinary empty property instead of calling through null, and the factory is
  // still present.
  auto none = TSinglePatient::CreateDeferredLoad(TLoadVMRProc(nullptr), TRef<IInterface>(MakeRef<TContext>().get()));
  EXPECT_FALSE(none->Getpatient());
  EXPECT_TRUE(none->GetFactory());
}

// Readers on several threads see one load, and every one of them sees its result.
TEST(VmrDeferredLoad, ThreadsReadingAtOnceSeeOneLoad) {
  TLoadLog log;
  auto loaded = Observations({});
  log.Body = [&](const TRef<ISinglePatient>& vmr) {
    // Holds the load open for 50 ms so that the other threads arrive while it is running. A reader
    // let through early would find no observations and not be counted as right.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    vmr->Setobservations(loaded);
  };
  auto patient = Deferred(log);
  std::atomic<int> right{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&] {
      // Threads only count here; the checks wait until all of them have been joined.
      if (patient->Getobservations() == loaded) ++right;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(log.Runs, 1);
  EXPECT_EQ(right, 8);
}

// ----------------------------------------------------------------------------------------------
// Visitors

class TGenericVisitor : public TebInterfacedObject, public virtual IRTTIVisitor {
 public:
  // Implements nothing but the general interface, and so stands for a visitor that knows none of
  // the record's classes.
  void Visit(const TRef<IRTTIClassInstance>&) override { Calls.push_back("generic"); }
  std::vector<std::string> Calls;
};

// Logs which overload was chosen. Declaring any Visit here hides the inherited ones, hence the
// using declaration.
class TRecordVisitor : public TGenericVisitor, public virtual IVMRV2Visitor {
 public:
  using TGenericVisitor::Visit;
  // An object that is not dispatched to an overload for its own class ends up here and is logged
  // with the same word as a plain visitor's call.
  void Visit(const TRef<IRTTIClassInstance>& i) override { TGenericVisitor::Visit(i); }
  void Visit(const TRef<IFamilyHistory>&) override { Calls.push_back("FamilyHistory"); }
  void Visit(const TRef<IHistoryOfPastIllness>&) override { Calls.push_back("HistoryOfPastIllness"); }
  void Visit(const TRef<IHistoryOfPresentingComplaint>&) override { Calls.push_back("HistoryOfPresentingComplaint"); }
  void Visit(const TRef<IPatient>&) override { Calls.push_back("Patient"); }
  void Visit(const TRef<IProcedure>&) override { Calls.push_back("Procedure"); }
  void Visit(const TRef<ISinglePatient>&) override { Calls.push_back("SinglePatient"); }
  void Visit(const TRef<IRelative>&) override { Calls.push_back("Relative"); }
  void Visit(const TRef<IClinicalGenomicChoice>&) override { Calls.push_back("ClinicalGenomicChoice"); }
  void Visit(const TRef<IPedigreeAnalysisResults>&) override { Calls.push_back("PedigreeAnalysisResults"); }
  void Visit(const TRef<IInputParameters>&) override { Calls.push_back("InputParameters"); }
  void Visit(const TRef<IPregnancyHistory>&) override { Calls.push_back("PregnancyHistory"); }
  void Visit(const TRef<ISocialHistory>&) override { Calls.push_back("SocialHistory"); }
  void Visit(const TRef<ISmokingHistory>&) override { Calls.push_back("SmokingHistory"); }
  void Visit(const TRef<ISubstanceUse>&) override { Calls.push_back("SubstanceUse"); }
  void Visit(const TRef<IAlcoholIntake>&) override { Calls.push_back("AlcoholIntake"); }
  void Visit(const TRef<IThirtyDayQuantityAndFrequency>&) override { Calls.push_back("ThirtyDay"); }
  void Visit(const TRef<IOtherSubstanceUse>&) override { Calls.push_back("OtherSubstanceUse"); }
  void Visit(const TRef<IExerciseHistory>&) override { Calls.push_back("ExerciseHistory"); }
  void Visit(const TRef<IObservation>&) override { Calls.push_back("Observation"); }
  void Visit(const TRef<IVitals>&) override { Calls.push_back("Vitals"); }
  void Visit(const TRef<IBloodPressure>&) override { Calls.push_back("BloodPressure"); }
  void Visit(const TRef<IAlert>&) override { Calls.push_back("Alert"); }
};

TEST(VmrVisitor, EachGroupAcceptsAsItShould) {
  struct TCase {
    const char* Name;
    TRef<IRTTIClassInstance> Object;
    const char* WithRecordVisitor;   // the call a record visitor gets
    const char* WithGenericVisitor;  // the call a plain visitor gets; "" for the cast error
  };
  // Turns a reference to a concrete class into one to the common interface; the argument is held
  // by value, so the object stays alive during the change.
  auto as = [](auto made) { return TRef<IRTTIClassInstance>(made.get()); };
  // Four behaviours are mixed here. Allergy and Medication make the generic call but still refuse
  // a plain visitor. Alert and the clinical classes after it make their own call and refuse too.
  // SinglePatient and InputParameters make their own call but fall back to the generic one. The
  // factory, the incoming observation and the sequence make the generic call for both visitors.
  const std::vector<TCase> cases = {
      {"Allergy", as(MakeRef<TAllergy>()), "generic", ""},
      {"Medication", as(MakeRef<TMedication>()), "generic", ""},
      {"Alert", as(MakeRef<TAlert>()), "Alert", ""},
      {"BloodPressure", as(MakeRef<TBloodPressure>()), "BloodPressure", ""},
      {"Observation", as(MakeRef<TObservation>()), "Observation", ""},
      {"SmokingHistory", as(MakeRef<TSmokingHistory>()), "SmokingHistory", ""},
      {"SinglePatient", as(MakeRef<TSinglePatient>()), "SinglePatient", "generic"},
      {"InputParameters", as(MakeRef<TInputParameters>()), "InputParameters", "generic"},
      {"GelloFactory", as(MakeRef<TGelloFactory>()), "generic", "generic"},
      {"IncomingObservation", as(MakeRef<TIncomingObservation>()), "generic", "generic"},
      {"Sequence(Alert)", as(MakeRef<TSequence_Alert_>()), "generic", "generic"},
  };
  for (const auto& c : cases) {
    auto record = MakeRef<TRecordVisitor>();
    c.Object->Accept(TRef<IRTTIVisitor>(record.get()));
    // Comparing the whole list also catches an extra call, for instance a blood pressure visited
    // once as itself and once more as an observation.
    EXPECT_EQ(record->Calls, std::vector<std::string>{c.WithRecordVisitor}) << c.Name;
    auto plain = MakeRef<TGenericVisitor>();
    // For a refused visitor the error must come before any call, so the log has to be empty as
    // well.
    if (std::string(c.WithGenericVisitor).empty()) {
      EXPECT_THROW(c.Object->Accept(TRef<IRTTIVisitor>(plain.get())), EInvalidCast) << c.Name;
      EXPECT_TRUE(plain->Calls.empty()) << c.Name;
    } else {
      c.Object->Accept(TRef<IRTTIVisitor>(plain.get()));
      EXPECT_EQ(plain->Calls, std::vector<std::string>{c.WithGenericVisitor}) << c.Name;
    }
  }
}

TEST(VmrVisitor, AnEmptyVisitorIsAClearError) {
  // One object from each of three accept behaviours: the null check must come before the cast, or
  // these would report different errors for the same mistake.
  for (auto object : {TRef<IRTTIClassInstance>(MakeRef<TAlert>().get()),
                      TRef<IRTTIClassInstance>(MakeRef<TAllergy>().get()),
                      TRef<IRTTIClassInstance>(MakeRef<TSinglePatient>().get())}) {
    EXPECT_THROW(object->Accept(nullptr), EArgumentException);
  }
}

// ----------------------------------------------------------------------------------------------
// Typed sequences, parents, the allergy

TEST(VmrSequences, TypedItemsCastTheirElements) {
  // Add takes any value, so the element type is not checked when the sequence is filled but when
  // an item is read through the typed getter.
  auto sequence = MakeRef<TSequence_Observation_>();
  sequence->Add(TRef<IOCLAny>(MakeRef<TBloodPressure>().get()));
  sequence->Add(TRef<IOCLAny>());
  sequence->Add(TRef<IOCLAny>(MakeRef<TAlert>().get()));
  TRef<IObservation> first = sequence->GetItemsTyped(0);
  ASSERT_TRUE(first);
  // The item is returned as an observation but remains the same blood pressure, so the narrower
  // interface can still be reached.
  EXPECT_TRUE(InterfaceCast<IBloodPressure>(first.get()));
  // An empty element is returned as an empty reference; only a value of the wrong class, like the
  // alert at index 2, is a cast error.
  EXPECT_FALSE(sequence->GetItemsTyped(1));
  EXPECT_THROW(sequence->GetItemsTyped(2), EInvalidCast);
  // The sequence holds three items, so index 3 is one past the end. Only the fact that it raises
  // is fixed here, not the exception's class.
  EXPECT_ANY_THROW(sequence->GetItemsTyped(3));
}

TEST(VmrObservation, AParentIsHeldWeakly) {
  auto child = MakeRef<TObservation>();
  {
    // The block ends the only counted reference to the parent. The parent owns the child through
    // its components, so an owning reference back would form a cycle and neither would be freed.
    auto parent = MakeRef<TObservation>();
    parent->Setcomponents(Observations({TRef<IObservation>(child.get())}));
    child->Setparent(TRef<IObservation>(parent.get()));
    EXPECT_EQ(child->Getparent().get(), static_cast<IObservation*>(parent.get()));
  }
  // Once the parent is gone the answer is an empty reference, not a pointer to the freed object.
  EXPECT_FALSE(child->Getparent());
  child->Setparent(nullptr);
  EXPECT_FALSE(child->Getparent());
}

// Threads ask components for their parent while another thread frees the record that holds it,
// and the parent waits its turn to be freed behind thousands of other values: each answer is the
// parent, alive and counted, or none.
TEST(VmrObservation, AParentAskedWhileTheRecordIsFreedIsAliveOrNone) {
  constexpr int kRounds = 12;
  constexpr int kAskers = 3;
  constexpr int kOthers = 20000;
  for (int round = 0; round < kRounds; ++round) {
    // The code on the order serves as a mark: an asker that reads it back knows that the object it
    // was given is still whole.
    auto order = MakeRef<TObservation>();
    order->SetobservationCode(Code("ORDER", "L"));
    // Owns the components independently of the order, so the askers can go on using them after the
    // order has been freed.
    std::vector<TRef<IObservation>> results;
    for (int i = 0; i < kAskers; ++i) {
      auto result = MakeRef<TObservation>();
      result->Setparent(TRef<IObservation>(order.get()));
      results.push_back(TRef<IObservation>(result.get()));
    }
    order->Setcomponents(Observations(results));
    // The record: the order first, then the values it waits behind once it is freed.
    std::vector<TRef<IObservation>> held{TRef<IObservation>(order.get())};
    for (int i = 0; i < kOthers; ++i) held.push_back(TRef<IObservation>(MakeRef<TObservation>().get()));
    TRef<ISequence_Observation_> record = Observations(held);
    // Both references are dropped so that the record is the order's only owner; with either one
    // left, releasing the record would not free the order and the askers would loop without end.
    held.clear();
    order.reset();
    // Counts the askers and this thread, so that asking and freeing begin together and overlap.
    std::latch start(kAskers + 1);
    std::atomic<int> wrong{0};
    std::vector<std::thread> askers;
    for (int t = 0; t < kAskers; ++t)
      askers.emplace_back([&, t] {
        // The index is captured by value, because the loop variable changes while the threads are
        // starting. Each asker has its own component, but they all ask for the same parent.
        const TRef<IObservation>& mine = results[static_cast<std::size_t>(t)];
        start.arrive_and_wait();
        // Runs until the parent is reported gone. Each answer is a counted reference held for one
        // pass, so the last release of the order may happen on an asker's thread instead of the
        // one freeing the record.
        while (TRef<IObservation> parent = mine->Getparent()) {
          TRef<ICD> code = parent->GetobservationCode();
          // An order whose properties were already released would have an empty code, or another
          // text, and is counted as wrong.
          if (!code || code->Getcode()->GetasString() != "ORDER") ++wrong;
        }
      });
    start.arrive_and_wait();
    // Releases the record while the askers are running; they can end only after this.
    record.reset();
    for (std::thread& asker : askers) asker.join();
    // Checked after the join, since leaving the test with threads still running would end the
    // program. The first bad round stops the test.
    ASSERT_EQ(wrong, 0) << "round " << round;
    for (const TRef<IObservation>& result : results) EXPECT_FALSE(result->Getparent());
  }
}

TEST(VmrAllergy, TextForm) {
  // Builds a coded value with a display name and no code. The text is set through the getter,
  // which relies on it handing back the stored object itself.
  auto named = [](const std::string& text) {
    auto cd = MakeRef<TCD>();
    cd->SetdisplayName(TRef<IST>(MakeRef<TST>().get()));
    cd->GetdisplayName()->Setvalue(S(text));
    return TRef<ICD>(cd.get());
  };
  // The sentence does not follow the argument order: severity and reaction come first, then the
  // type, and the second argument goes last, after "reaction to".
  auto allergy = TAllergy::CreateValued(named("Drug"), named("Penicillin"), named("Severe"), named("Rash"), nullptr);
  EXPECT_EQ(allergy->GetasString(), "Severe Rash Drug reaction to Penicillin");
  // Without the severity the sentence is not shortened but dropped: only the second argument's
  // name remains, although the type and the reaction are still set.
  allergy->SetallergySeverity(nullptr);
  EXPECT_EQ(allergy->GetasString(), "Penicillin");
  auto empty = MakeRef<TAllergy>();
  // With nothing set, the text is the one the base class gives; the qualified call goes past the
  // allergy's own override to obtain it.
  EXPECT_EQ(empty->GetasString(), empty->TOCLAny::GetasString());
}

}  // namespace
}  // namespace halyard::HL7_v2_VMR_V1
