// Reference counting, container delegation, the class registrar and creation locks.
#include "core/ebInterface.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

#include "core/ebHaltHandler.h"
#include "core/ebInterfaceBase.h"
#include "core/ebWeakLink.h"
#include "support/ScopedEnv.h"
#include "support/ScopedFolder.h"

namespace halyard {
namespace {

class IProbe : public virtual IInterface {
 public:
  virtual int Value() = 0;
};

std::atomic<int> gDestroyed{0};

class TProbe : public TebInterfacedObject, public virtual IProbe {
 public:
  ~TProbe() override { ++gDestroyed; }
  int Value() override { return 7; }
};

class TOuter : public TebInterfacedObject {
 public:
  TOuter() { FInner = CreateContained<TProbe>(this); }
  ~TOuter() override { delete FInner; }
  TProbe* FInner;
};

class TProbeComponent : public TInterfacedComponent, public virtual IProbe {
 public:
  using TInterfacedComponent::TInterfacedComponent;
  ~TProbeComponent() override { ++gDestroyed; }
  int Value() override { return 9; }
};

TEST(InterfacedObject, CountStartsAtZeroAndLastReleaseDestroys) {
  gDestroyed = 0;
  TProbe* probe = new TProbe;
  EXPECT_EQ(probe->Refcount(), 0);
  {
    TRef<IProbe> ref(probe);
    EXPECT_EQ(probe->Refcount(), 1);
    TRef<IInterface> second = ref;
    EXPECT_EQ(probe->Refcount(), 2);
    TRef<IebObjectInfo> info = Supports<IebObjectInfo>(ref);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->MyClassname(), "TProbe");
    EXPECT_EQ(info->ObjectRef(), static_cast<TObject*>(probe));
  }
  EXPECT_EQ(gDestroyed, 1);
}

TEST(InterfacedObject, ContainedObjectCountsOnItsContainer) {
  gDestroyed = 0;
  TRef<IInterface> outer = MakeRef<TOuter>();
  auto* outerObject = dynamic_cast<TOuter*>(outer.get());
  EXPECT_EQ(outerObject->Refcount(), 1);
  {
    TRef<IProbe> inner(outerObject->FInner);
    EXPECT_EQ(outerObject->Refcount(), 2);
    EXPECT_EQ(outerObject->FInner->Refcount(), 0);
    EXPECT_EQ(inner->Value(), 7);
  }
  EXPECT_EQ(outerObject->Refcount(), 1);
  EXPECT_EQ(gDestroyed, 0);
  outer.reset();
  EXPECT_EQ(gDestroyed, 1);  // the inner part went with its container
}

TEST(InterfacedObject, SupportsAnswersNullForMissingInterface) {
  TRef<IInterface> plain = MakeRef<TOuter>();
  EXPECT_FALSE(Supports<IProbe>(plain));
  TRef<IProbe> probe;
  EXPECT_FALSE(Supports(plain, probe));
}

TEST(InterfacedComponent, OwnReferenceKeepsItAliveUntilFreed) {
  gDestroyed = 0;
  auto* component = new TProbeComponent(nullptr);
  EXPECT_EQ(component->RefCount(), 1);
  { TRef<IProbe> ref(component); }
  EXPECT_EQ(component->RefCount(), 1);
  EXPECT_EQ(gDestroyed, 0);
  delete component;
  EXPECT_EQ(gDestroyed, 1);
}

// MakeRef gives the only reference for both kinds of object: the one that starts at 0 gets its
// first reference, the component that starts at 1 hands its own over. Either way the reference
// frees the object, and no count is left over.
TEST(MakeRef, ReturnsTheOnlyReferenceForObjectsAndComponents) {
  gDestroyed = 0;
  {
    TRef<TProbe> probe = MakeRef<TProbe>();
    EXPECT_EQ(probe->Refcount(), 1);
    TRef<TProbeComponent> component = MakeRef<TProbeComponent>(nullptr);
    EXPECT_EQ(component->RefCount(), 1);
    TRef<IProbe> asInterface = component;
    EXPECT_EQ(component->RefCount(), 2);
    EXPECT_EQ(asInterface->Value(), 9);
  }
  EXPECT_EQ(gDestroyed, 2);
}

TEST(MakeRef, AdoptTakesOverAReleasedReference) {
  gDestroyed = 0;
  TRef<TProbe> first = MakeRef<TProbe>();
  TProbe* raw = first.release();
  EXPECT_EQ(raw->Refcount(), 1);
  {
    TRef<IProbe> adopted = TRef<IProbe>::Adopt(raw);
    EXPECT_EQ(raw->Refcount(), 1);
  }
  EXPECT_EQ(gDestroyed, 1);
}

// MakeRef's first reference goes where the class would send an _AddRef: to the container a
// constructor set, on top of references a constructor already handed out, and through a class's
// own counting.
TEST(MakeRef, FirstReferenceFollowsWhatTheClassDecided) {
  class TSelfHeld : public TProbe {
   public:
    explicit TSelfHeld(TRef<IInterface>& keeper) {
      keeper = TRef<IInterface>(static_cast<IProbe*>(this));
    }
  };
  class TContainedByConstructor : public TProbe {
   public:
    explicit TContainedByConstructor(IInterface* container) { SetContainer(container); }
  };
  class TOwnCounting : public TProbe {
   public:
    std::int32_t _AddRef() override {
      ++AddRefs;
      return TProbe::_AddRef();
    }
    int AddRefs = 0;
  };

  gDestroyed = 0;
  TRef<IInterface> keeper;
  TRef<TSelfHeld> selfHeld = MakeRef<TSelfHeld>(keeper);
  EXPECT_EQ(selfHeld->Refcount(), 2);
  keeper.reset();
  EXPECT_EQ(selfHeld->Refcount(), 1);
  selfHeld.reset();
  EXPECT_EQ(gDestroyed, 1);

  TRef<TProbe> container = MakeRef<TProbe>();
  TContainedByConstructor* contained = nullptr;
  {
    TRef<TContainedByConstructor> ref = MakeRef<TContainedByConstructor>(container.get());
    contained = ref.get();
    EXPECT_EQ(ref->Refcount(), 0);
    EXPECT_EQ(container->Refcount(), 2);
  }
  EXPECT_EQ(container->Refcount(), 1);
  EXPECT_EQ(gDestroyed, 1);  // a contained part goes with its container, not its own count
  delete contained;
  gDestroyed = 0;

  TRef<TOwnCounting> counting = MakeRef<TOwnCounting>();
  EXPECT_EQ(counting->AddRefs, 1);
  EXPECT_EQ(counting->Refcount(), 1);
}

// The cast caches keep one answer per (class, interface) pair of type records. Type records of
// one program lie pages apart in its read-only data, so two pairs that differ only by some pages
// in either address must not keep landing in one slot and evicting each other.
TEST(InterfaceCastCache, PairsSomePagesApartTakeDifferentSlots) {
  const auto at = [](std::uintptr_t address) { return reinterpret_cast<const void*>(address); };
  const std::uintptr_t deltas[] = {0x1000, 0x7000, 0x10000};
  for (const std::size_t entries : {std::size_t{256}, std::size_t{512}}) {
    // Two records as a program's read-only data places them.
    const std::uintptr_t dynamic = 0x55D4C3A21D48, target = 0x55D4C3A1AD30;
    for (const std::uintptr_t delta : deltas) {
      SCOPED_TRACE(testing::Message() << entries << " slots, " << std::hex << delta << " apart");
      const std::size_t slot = detail::PairCacheSlot(at(dynamic), at(target), entries);
      EXPECT_LT(slot, entries);
      EXPECT_NE(slot, detail::PairCacheSlot(at(dynamic), at(target + delta), entries));
      EXPECT_NE(slot, detail::PairCacheSlot(at(dynamic + delta), at(target), entries));
      EXPECT_NE(slot, detail::PairCacheSlot(at(dynamic), at(target - delta), entries));
    }
    // Over many places of the pair, moving either record by such a distance shares the slot about
    // as often as two unrelated pairs would (one time in `entries`), not every time.
    int shared = 0, compared = 0;
    for (std::uintptr_t k = 0; k < 512; ++k) {
      const std::uintptr_t a = 0x7F3A10000000 + k * 0x2468, b = 0x7F3A10400000 + k * 0x1358;
      const std::size_t slot = detail::PairCacheSlot(at(a), at(b), entries);
      for (const std::uintptr_t delta : deltas) {
        shared += slot == detail::PairCacheSlot(at(a), at(b + delta), entries);
        shared += slot == detail::PairCacheSlot(at(a + delta), at(b), entries);
        compared += 2;
      }
    }
    EXPECT_LE(shared, 4 * compared / static_cast<int>(entries)) << entries << " slots";
  }
}

// However the references to one object are dropped on several threads at once, the object is
// destroyed exactly once, by the last of them.
TEST(InterfacedObject, ConcurrentDropsDestroyOnce) {
  constexpr int kRounds = 200;
  constexpr int kThreads = 4;
  for (int round = 0; round < kRounds; ++round) {
    gDestroyed = 0;
    TRef<TProbe> shared = MakeRef<TProbe>();
    std::vector<TRef<IProbe>> refs(kThreads, TRef<IProbe>(shared));
    shared.reset();
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        ++ready;
        while (ready.load() < kThreads) {
        }
        TRef<IProbe> copy = refs[static_cast<std::size_t>(t)];
        refs[static_cast<std::size_t>(t)].reset();
        EXPECT_EQ(copy->Value(), 7);
      });
    }
    for (std::thread& thread : threads) thread.join();
    ASSERT_EQ(gDestroyed, 1) << "round " << round;
  }
}

// An object weak links reach: it cuts them once its count is 0, and says whether it is alive.
class TLinked : public TebInterfacedObject {
 public:
  static constexpr std::uint32_t kAlive = 0xA11CE;
  TLinked() : Anchor(std::make_shared<TWeakLinkAnchor>(this)) {}
  ~TLinked() override {
    Anchor->Cut();
    Mark = 0;
    ++gDestroyed;
  }
  std::int32_t _Release() override { return ReleaseCuttingLinks(*Anchor); }
  std::shared_ptr<TWeakLinkAnchor> Anchor;
  std::atomic<std::uint32_t> Mark{kAlive};
};

// A node freed in turn that holds two values and drops them first and second, and, asked to,
// writes on its way out whether its link still answered.
class TTurnNode : public TebInterfacedObject {
 public:
  ~TTurnNode() override {
    First.reset();
    Second.reset();
    if (Answered) *Answered = static_cast<bool>(Link.Get());
  }
  std::int32_t _Release() override { return ReleaseFreeingInTurn(); }
  TRef<IInterface> First;
  TRef<IInterface> Second;
  TWeakLink<TLinked> Link;
  bool* Answered = nullptr;
};

// A link answers its object counted while a reference is held, and nothing once the last one is
// dropped; an object freed without a count cuts its links as it goes.
TEST(WeakLink, AnswersTheObjectWhileItIsHeldAndNothingAfter) {
  gDestroyed = 0;
  TRef<TLinked> object = MakeRef<TLinked>();
  TWeakLink<TLinked> link(object->Anchor);
  {
    TRef<TLinked> taken = link.Get();
    EXPECT_EQ(taken.get(), object.get());
    EXPECT_EQ(object->Refcount(), 2);
  }
  EXPECT_EQ(object->Refcount(), 1);
  object.reset();
  EXPECT_EQ(gDestroyed, 1);
  EXPECT_FALSE(link.Get());
  EXPECT_FALSE(TWeakLink<TLinked>().Get());

  auto* uncounted = new TLinked;
  TWeakLink<TLinked> second(uncounted->Anchor);
  delete uncounted;
  EXPECT_FALSE(second.Get());
}

// An object whose count reached 0 while another was being freed waits its turn: a link asked
// meanwhile (here by the destructor of a value freed before it) answers nothing, and the object
// is freed once.
TEST(WeakLink, AnObjectWaitingItsTurnIsNotBroughtBack) {
  gDestroyed = 0;
  bool answered = true;
  {
    auto holder = MakeRef<TTurnNode>();
    auto linked = MakeRef<TLinked>();
    auto asker = MakeRef<TTurnNode>();
    asker->Link = TWeakLink<TLinked>(linked->Anchor);
    asker->Answered = &answered;
    holder->First = TRef<IInterface>(static_cast<TebInterfacedObject*>(linked.get()));
    holder->Second = TRef<IInterface>(static_cast<TebInterfacedObject*>(asker.get()));
    linked.reset();
    asker.reset();
    // The holder's destructor drops the linked object, which waits, then the asker, which is
    // freed first of the two.
  }
  EXPECT_FALSE(answered);
  EXPECT_EQ(gDestroyed, 1);
}

// A node freed in turn that drops the two nodes it holds, which then wait their turn, and then
// touches the second through a raw pointer it kept beside them, as a child's raw back pointer to
// its parent would.
class TTouchesAWaitingNode : public TebInterfacedObject {
 public:
  ~TTouchesAWaitingNode() override {
    First.reset();
    Second.reset();
    Touch(Raw);
  }
  std::int32_t _Release() override { return ReleaseFreeingInTurn(); }
  TRef<IInterface> First;
  TRef<IInterface> Second;
  TebInterfacedObject* Raw = nullptr;
  void (*Touch)(TebInterfacedObject*) = nullptr;
};

// A waiting object's word links the waiting list, so counting it, reading its container or
// giving it one would follow or break that link: Debug builds end the process on it.
TEST(InterfacedObjectDeathTest, TouchingAnObjectWaitingItsTurnEndsTheProcess) {
#ifdef NDEBUG
  GTEST_SKIP() << "the waiting state is kept and checked in Debug builds only";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ScopedFolder reports("reports");
  ScopedEnv inside("TEST_TMPDIR", reports.Path());
  const struct {
    const char* touch;
    void (*apply)(TebInterfacedObject*);
  } kTouches[] = {
      {"counted", [](TebInterfacedObject* object) { TRef<IInterface> counted(object); }},
      {"its container read", [](TebInterfacedObject* object) { object->Container(); }},
      {"given a container", [](TebInterfacedObject* object) { object->SetContainer(nullptr); }},
  };
  for (const auto& [touch, apply] : kTouches) {
    SCOPED_TRACE(touch);
    EXPECT_EXIT(
        {
          SetFatalReportFolder(reports.Path());
          auto holder = MakeRef<TTouchesAWaitingNode>();
          auto first = MakeRef<TTurnNode>();
          auto second = MakeRef<TTurnNode>();
          holder->First = TRef<IInterface>(static_cast<TebInterfacedObject*>(first.get()));
          holder->Second = TRef<IInterface>(static_cast<TebInterfacedObject*>(second.get()));
          holder->Raw = second.get();
          holder->Touch = apply;
          first.reset();
          second.reset();
          holder.reset();
          std::_Exit(0);
        },
        ::testing::ExitedWithCode(255),
        "An object waiting its turn to be freed is counted or contained");
  }
}

// The last reference dropped on one thread while others ask the link: each answer is the object,
// alive and counted, or nothing; the object is freed once.
TEST(WeakLink, TakersRacingTheLastReleaseGetALiveObjectOrNothing) {
  constexpr int kRounds = 300;
  constexpr int kTakers = 3;
  for (int round = 0; round < kRounds; ++round) {
    gDestroyed = 0;
    TRef<TLinked> object = MakeRef<TLinked>();
    TWeakLink<TLinked> link(object->Anchor);
    std::latch start(kTakers + 1);
    std::atomic<int> dead{0};
    std::vector<std::thread> takers;
    for (int t = 0; t < kTakers; ++t)
      takers.emplace_back([&] {
        start.arrive_and_wait();
        while (TRef<TLinked> taken = link.Get())
          if (taken->Mark.load() != TLinked::kAlive) ++dead;
      });
    start.arrive_and_wait();
    object.reset();
    for (std::thread& taker : takers) taker.join();
    ASSERT_EQ(dead, 0) << "round " << round;
    ASSERT_EQ(gDestroyed, 1) << "round " << round;
  }
}

TEST(InterfacedComponent, OwnerFreesIt) {
  gDestroyed = 0;
  {
    TComponent owner;
    new TProbeComponent(&owner);
    EXPECT_EQ(owner.ComponentCount(), 1);
  }
  EXPECT_EQ(gDestroyed, 1);
}

// ---------------------------------------------------------------------------------------------

class TebCSLogFramework : public TebInterfacedObject {};
class TebWinEventLogFramework : public TebInterfacedObject {};
class TMultiLogFramework : public TebInterfacedObject {};
class TFailingService : public TebInterfacedObject {
 public:
  TFailingService() { throw Exception("no disk"); }
};

class RegistrarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterCreatableObject<TebCSLogFramework>("TebCSLogFramework");
    RegisterCreatableObject<TebWinEventLogFramework>("TebWinEventLogFramework");
    RegisterCreatableObject<TMultiLogFramework>("TMultiLogFramework");
    RegisterCreatableObject<TFailingService>("TFailingService");
    RegisterCreatableComponent<TProbeComponent>("TProbeComponent");
    Registrar().RegisterObject("IebLog", "TebWinEventLogFramework", "ANY", TBaseClass::bcebObject);
    Registrar().RegisterObject("IebLog", "TebCSLogFramework", "ANY", TBaseClass::bcebObject);
    Registrar().RegisterObject("IebLog", "TMultiLogFramework", "MULTI", TBaseClass::bcebObject);
  }
  static std::string NameOf(const TRef<IInterface>& ref) {
    return ref ? Supports<IebObjectInfo>(ref)->MyClassname() : "<null>";
  }
};

TEST_F(RegistrarTest, ModeMatchingFallsBackToAnyAndTheAlphabeticallyFirstClass) {
  struct Case {
    const char* interfaceName;
    const char* mode;
    const char* expected;
  } cases[] = {
      {"IebLog", "MULTI", "TMultiLogFramework"}, {"ieblog", "multi", "TMultiLogFramework"},
      {"IebLog", "ANY", "TebCSLogFramework"},    {"IebLog", "FULL", "TebCSLogFramework"},
      {"IebLog", "", "TebCSLogFramework"},       {"IUnknownThing", "ANY", "<null>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.interfaceName) + "/" + c.mode);
    EXPECT_EQ(NameOf(Registrar().CreateObject(c.interfaceName, c.mode, false)), c.expected);
  }
  EXPECT_TRUE(Registrar().HaveObject("IebLog", "FULL"));
  EXPECT_FALSE(Registrar().HaveObject("IUnknownThing", "ANY"));
}

TEST_F(RegistrarTest, NoAnyFallbackMeansNothing) {
  Registrar().RegisterObject("IebLogin", "TLoginTCP", "RUNTIME", TBaseClass::bcebObject);
  EXPECT_FALSE(Registrar().CreateObject("IebLogin", "PGP", false));
  EXPECT_FALSE(Registrar().HaveObject("IebLogin", "PGP"));
  EXPECT_TRUE(Registrar().CreateObjects("IebLogin", "PGP", false).empty());
}

TEST_F(RegistrarTest, CreateObjectsMakesEveryClassInSortedOrder) {
  TInterfaceList list = Registrar().CreateObjects("IebLog", "ANY", false);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(NameOf(list[0]), "TebCSLogFramework");
  EXPECT_EQ(NameOf(list[1]), "TebWinEventLogFramework");
}

TEST_F(RegistrarTest, KeptAliveInstanceIsReusedUntilUnregistered) {
  TRef<IInterface> first = Registrar().CreateObject("IebLog", "MULTI", true);
  TRef<IInterface> second = Registrar().CreateObject("IebLog", "MULTI", true);
  EXPECT_EQ(first, second);
  EXPECT_EQ(Registrar().CreateObject("IebLog", "MULTI", false), first)
      << "a kept-alive instance is handed out for its key even without keep-alive";
  Registrar().UnRegisterObject("IebLog", "TMultiLogFramework", "MULTI", TBaseClass::bcebObject);
  Registrar().RegisterObject("IebLog", "TMultiLogFramework", "MULTI", TBaseClass::bcebObject);
  TRef<IInterface> third = Registrar().CreateObject("IebLog", "MULTI", true);
  EXPECT_NE(third, first);
}

TEST_F(RegistrarTest, KeptAliveListsAreFreedByPrepareForClose) {
  gDestroyed = 0;
  Registrar().RegisterObject("IProbe", "TProbeComponent", "ANY", TBaseClass::bcComponent);
  Registrar().CreateObject("IProbe", "ANY", true);
  EXPECT_EQ(gDestroyed, 0);
  Registrar().PrepareForClose();
  EXPECT_EQ(gDestroyed, 1) << "a component made by the registrar belongs to its references";
}

TEST_F(RegistrarTest, DuplicateRegistrationKeepsOneEntryAndUnknownRemovalRaises) {
  Registrar().RegisterObject("IebLog", "TMultiLogFramework", "MULTI", TBaseClass::bcebObject);
  EXPECT_EQ(Registrar().ClassesFor("IebLog", "MULTI").size(), 1u);
  try {
    Registrar().UnRegisterObject("IebLog", "TNotThere", "Full", TBaseClass::bcebObject);
    FAIL();
  } catch (const EQDException& e) {
    EXPECT_STREQ(e.what(),
                 "RemoveObject failed. Cannot find class/mode pair. ClassName=\"TNotThere\", "
                 "Mode=\"Full\"");
  }
}

TEST_F(RegistrarTest, CreationFailureInCreateObjectsIsWrapped) {
  Registrar().RegisterObject("IBroken", "TFailingService", "ANY", TBaseClass::bcebObject);
  try {
    Registrar().CreateObjects("IBroken", "ANY", false);
    FAIL();
  } catch (const EebInterfaceException& e) {
    EXPECT_STREQ(e.what(), "Error creating IBroken: no disk");
    ASSERT_NE(e.InnerException(), nullptr);
    EXPECT_EQ(e.InnerException()->Message(), "no disk");
  }
  EXPECT_THROW(Registrar().CreateObject("IBroken", "ANY", false), Exception);
}

TEST_F(RegistrarTest, MissingOrPersistentClassFailsAnAssertion) {
  Registrar().RegisterObject("IGhost", "TGhost", "ANY", TBaseClass::bcebObject);
  try {
    Registrar().CreateObject("IGhost", "ANY", false);
    FAIL();
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Class TGhost Not found (lib/core/ebInterface.cpp", 0),
              0u)
        << e.what();
  }
  Registrar().RegisterObject("IOld", "TebCSLogFramework", "ANY", TBaseClass::bcPersistent);
  EXPECT_THROW(Registrar().CreateObject("IOld", "ANY", false), EAssertionFailed);
}

TEST_F(RegistrarTest, ModeDefaultsToRuntimeAndSecondRegistrarIsRefused) {
  EXPECT_EQ(Registrar().Mode(), "RUNTIME");
  Registrar().SetMode("FULL");
  EXPECT_EQ(Registrar().Mode(), "FULL");
  EXPECT_EQ(Registrar().CountryCode(), "AUS");
  try {
    TebRegistrar another;
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Singleton Class TebRegistrar already created");
  }
}

// Finalizing the registrar is for good, so the check runs in a child process: the tests after it
// in this program keep their registrar. The child's exit code says which check failed.
TEST(RegistrarLifetime, UnavailableAfterFinalize) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Registrar();
        FinalizeRegistrar();
        int code = 1;  // Registrar() did not raise
        try {
          Registrar();
        } catch (const EAssertionFailed&) {
          code = 0;
        }
        if (code == 0) {
          code = 2;  // a second registrar was made
          try {
            TebRegistrar another;
          } catch (const Exception& e) {
            code = std::string(e.what()) ==
                           "Singleton Class TebRegistrar cannot be created this way - Call Registrar"
                       ? 0
                       : 3;
          }
        }
        std::_Exit(code);
      },
      ::testing::ExitedWithCode(0), "");
}

class TListener : public TObject {
 public:
  void Dispatch(TMessage& message) override { received.push_back(message.Msg); }
  std::vector<int> received;
};

TEST(RegistrarMessages, CustomMessagesReachListenersInOrder) {
  TListener a, b;
  Registrar().RegisterForMessages(&a);
  Registrar().RegisterForMessages(&b);
  Registrar().RegisterForMessages(&a);
  Registrar().SendCustomMessage(42, 1, 2);
  EXPECT_EQ(a.received, (std::vector<int>{42, 42}));
  EXPECT_EQ(b.received, (std::vector<int>{42}));
  EXPECT_EQ(Registrar().MSG_WParam(), 1);
  EXPECT_EQ(Registrar().MSG_LParam(), 2);
  Registrar().UnRegisterForMessages(&a);
  Registrar().SendCustomMessage(43, 0, 0);
  EXPECT_EQ(a.received.size(), 2u);
}

// ---------------------------------------------------------------------------------------------

TEST(CreationLock, EnterLeaveRestoresAFreeLock) {
  TebCreationLock lock;
  lock.Enter();
  EXPECT_EQ(lock._state.load(), 1);
  lock.Leave();
  EXPECT_EQ(lock._state.load(), 0);
  EXPECT_EQ(lock._owner.load(), 0u);
}

TEST(CreationLock, MisuseTexts) {
  TebCreationLock lock;
  try {
    lock.Shutdown();
    FAIL();
  } catch (const ECreationLockError& e) {
    EXPECT_STREQ(e.what(), "singleton is not acquired.");
  }
  EXPECT_EQ(lock._state.load(), 0);

  lock.Enter();
  std::string otherThreadError;
  std::thread([&] {
    try {
      lock.Leave();
    } catch (const ECreationLockLeaveWithoutEntry& e) {
      otherThreadError = e.what();
    }
  }).join();
  EXPECT_EQ(otherThreadError, "TebCreationLock.Leave attempted by non owner");

  EXPECT_EQ(lock.Shutdown(), 1);
  try {
    lock.Enter();
    FAIL();
  } catch (const ECreationLockError& e) {
    EXPECT_STREQ(e.what(), "singleton is shut down.");
  }
  std::string enterError;
  std::thread([&] {
    try {
      lock.Enter();
    } catch (const ECreationLockError& e) {
      enterError = e.what();
    }
  }).join();
  EXPECT_EQ(enterError, "singleton is shut down.");
  EXPECT_EQ(lock._state.load(), 2);
}

TEST(CreationLock, ManyThreadsMakeExactlyOneInstance) {
  TebCreationLock lock;
  std::atomic<int> made{0};
  std::atomic<int*> instance{nullptr};
  static int storage = 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&] {
      for (int round = 0; round < 50; ++round) {
        if (!instance.load()) {
          TCreationLockGuard guard(lock);
          if (!instance.load()) {
            ++made;
            std::this_thread::yield();
            instance.store(&storage);
          }
        }
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(made.load(), 1);
  EXPECT_EQ(lock._state.load(), 0);
}

TEST(CreationLockDeathTest, ReentryByTheHolderEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child runs this test again up to the statement: its folder, made under the one given to
  // it here, goes with this one.
  ScopedFolder reports("reports");
  ScopedEnv inside("TEST_TMPDIR", reports.Path());
  EXPECT_EXIT(
      {
        SetFatalReportFolder(reports.Path());
        TebCreationLock lock;
        lock.Enter();
        lock.Enter();
      },
      ::testing::ExitedWithCode(255), "TebCreationLock.Enter reentry in same thread");
}

}  // namespace
}  // namespace halyard
