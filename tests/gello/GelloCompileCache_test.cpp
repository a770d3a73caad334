// The compilation caches: the hashed cache's key and entries, failed sources, Clear, the plain
// cache, the variables an entry's runs share, runs of one entry on two threads, and the bound.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "GelloProgramSupport.h"
#include "gello/GelloCompileCache.h"
#include "gello/GelloVM.h"
#include "ocl/ebOCLNumbers.h"
#include "ocl/ebOCLTuple.h"
#include "rtti/model/RttiPackageManagers.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

using namespace gellotest;

using GelloCompileCache = GelloRegistryTest;

// Not folded at compile time, so the machine does the work.
const std::string kCachedSource = "(if true then 20 else 0 endif) + 1";

// Reads the entry's variables at the moment of the call, so the text shows what the latest run
// left there, in the type-and-value form of Describe, such as "Integer 5".
std::string CacheVariable(const TRef<IGelloCachedCompilation>& entry, const std::string& name) {
  return Describe(Supports<IOCLAny>(entry->GetVars()->GetPropertyByName(name)));
}

// The temporary from MakeRef lives until the end of the return expression, so the interface
// reference takes its own hold on the integer before the first one is released.
TRef<IOCLAny> CacheInteger(std::int64_t value) { return TRef<IOCLAny>(MakeRef<TOCLInteger>(value).get()); }

TEST_F(GelloCompileCache, KeyIsTheDigestAndTheIdentitiesOfThePresentObjects) {
  TRef<IRTTIPackageManager> manager = MakeRef<TBasePackageManager>();
  TRef<IRTTIGlobals> globals = OCLRegistry().Globals();
  const std::string digest = "a9993e364706816aba3e25717850c26c9cd0d89d";  // SHA-1 of "abc"
  // With both objects null the key is the 40-digit digest alone, with nothing standing in for the
  // absent ones.
  EXPECT_EQ(TGelloParserHashedCache::Key("abc", nullptr, nullptr), digest);
  const std::string withManager = TGelloParserHashedCache::Key("abc", manager, nullptr);
  const std::string withBoth = TGelloParserHashedCache::Key("abc", manager, globals);
  // Each present object appends 16 digits: 40 + 16 = 56 with the manager, 56 + 16 = 72 with the
  // globals as well.
  EXPECT_EQ(withManager.size(), 56u);
  EXPECT_EQ(withBoth.size(), 72u);
  EXPECT_EQ(withManager.substr(0, 40), digest);
  // The manager's digits come before those of the globals, so the key for the manager alone is a
  // prefix of the key for both.
  EXPECT_EQ(withBoth.substr(0, 56), withManager);
  EXPECT_EQ(withManager.substr(40).find_first_not_of("0123456789ABCDEF"), std::string::npos);
  // An absent manager leaves no gap, so this key is as long as the one with only a manager; the
  // two differ just by the identity digits.
  EXPECT_EQ(TGelloParserHashedCache::Key("abc", nullptr, globals).size(), 56u);
}

TEST_F(GelloCompileCache, SameSourceAndObjectsGiveOneEntryOthersTheirOwn) {
  auto cache = MakeRef<TGelloParserHashedCache>();
  TRef<IRTTIPackageManager> manager = MakeRef<TBasePackageManager>();
  TRef<IRTTIGlobals> globals = OCLRegistry().Globals();
  // Another object over the same classes: the key tells them apart by identity alone.
  TRef<IRTTIGlobals> otherGlobals(TRTTIGlobals::CreateFromImplementation("Other", globals, true).get());

  TRef<IGelloCachedCompilation> plain = cache->Compile(kCachedSource, nullptr, nullptr);
  // Comparing pointers rather than results shows that the stored entry itself came back; an equal
  // but freshly compiled one would fail here.
  EXPECT_EQ(cache->Compile(kCachedSource, nullptr, nullptr).get(), plain.get());
  EXPECT_EQ(cache->Count(), 1u);
  EXPECT_EQ(Describe(plain->Execute(nullptr)), "Integer 21");
  // Null globals were passed in, yet the entry still has globals to run with.
  EXPECT_TRUE(plain->GetGlobals());

  TRef<IGelloCachedCompilation> withManager = cache->Compile(kCachedSource, manager, nullptr);
  TRef<IGelloCachedCompilation> withGlobals = cache->Compile(kCachedSource, nullptr, globals);
  TRef<IGelloCachedCompilation> withOther = cache->Compile(kCachedSource, nullptr, otherGlobals);
  EXPECT_NE(withManager.get(), plain.get());
  EXPECT_NE(withGlobals.get(), plain.get());
  EXPECT_NE(withOther.get(), withGlobals.get());
  // One source gives four keys here: no objects, the manager, the globals, and the other globals.
  EXPECT_EQ(cache->Count(), 4u);
  EXPECT_EQ(cache->Compile(kCachedSource, manager, nullptr).get(), withManager.get());
  // Execute answers from the index too (note its order: base globals, then the manager).
  EXPECT_EQ(Describe(cache->Execute(kCachedSource, nullptr, globals, nullptr)), "Integer 21");
  // Still four, so Execute found the entry made for these globals instead of adding a fifth.
  EXPECT_EQ(cache->Count(), 4u);
}

TEST_F(GelloCompileCache, FailedSourceRaisesEveryTimeAndIsNeverStored) {
  auto cache = MakeRef<TGelloParserHashedCache>();
  // The second attempt matters: a failure remembered from the first could otherwise return an
  // entry or raise something else.
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    ExpectRaisesPrefix<EGelloParser>([&] { cache->Compile("1 +", nullptr, nullptr); }, kGelloParseFailed);
    ExpectRaisesPrefix<EGelloParser>([&] { cache->Execute("1 +", nullptr, nullptr, nullptr); }, kGelloParseFailed);
    EXPECT_EQ(cache->Count(), 0u);
  }
}

TEST_F(GelloCompileCache, ClearMakesTheNextRequestCompileAgain) {
  auto cache = MakeRef<TGelloParserHashedCache>();
  TRef<IGelloCachedCompilation> first = cache->Compile(kCachedSource, nullptr, nullptr);
  cache->Clear();
  EXPECT_EQ(cache->Count(), 0u);
  TRef<IGelloCachedCompilation> second = cache->Compile(kCachedSource, nullptr, nullptr);
  // The test still holds the first entry, so the new one cannot reuse its address and the pointer
  // comparison is reliable.
  EXPECT_NE(second.get(), first.get());
  // An entry a caller holds outlives the cache's release of it.
  EXPECT_EQ(Describe(first->Execute(nullptr)), "Integer 21");
}

TEST_F(GelloCompileCache, PlainCacheCompilesOnEveryRequest) {
  auto cache = MakeRef<TGelloParserCache>();
  TRef<IGelloCachedCompilation> first = cache->Compile(kCachedSource, nullptr, nullptr);
  cache->Clear();
  TRef<IGelloCachedCompilation> second = cache->Compile(kCachedSource, nullptr, nullptr);
  // No index stands behind this cache, so an identical request gets a new entry; Clear in between
  // leaves the held one usable.
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(Describe(first->Execute(nullptr)), "Integer 21");
  EXPECT_EQ(Describe(cache->Execute("'x' + 'y'", nullptr, nullptr, nullptr)), "String xy");
  ExpectRaisesPrefix<EGelloParser>([&] { cache->Compile("1 +", nullptr, nullptr); }, kGelloParseFailed);
}

TEST_F(GelloCompileCache, RunsThroughTheCacheHaveItsLimits) {
  // Three hundred ranges of a thousand integers each.
  const std::string source =
      "Sequence{1 .. 300}->collect(i | Sequence{1 .. (i - i + 1000)}->size())->size()";
  for (bool hashed : {false, true}) {
    SCOPED_TRACE(hashed ? "hashed" : "plain");
    TRef<TGelloParserCache> cache = MakeRef<TGelloParserCache>();
    // The hashed cache is held through the base type, so the same calls below check both kinds.
    if (hashed) cache = TRef<TGelloParserCache>(MakeRef<TGelloParserHashedCache>().get());
    EXPECT_EQ(cache->GetLimits().max_elements, TGelloVMLimits::kDefaultElements);
    EXPECT_EQ(Describe(cache->Execute(source, nullptr, nullptr, nullptr)), "Integer 300");
    TGelloVMLimits limits;
    // The inner ranges alone make 300 * 1000 = 300000 elements, which the default allows and
    // 100000 does not.
    limits.max_elements = 100000;
    cache->SetLimits(limits);
    // The key has no part for limits, so in the hashed case this request meets the entry stored by
    // the run above, and the new limit must still apply to it. Exceeding it gives an undefined
    // value with a reason, not an exception.
    EXPECT_EQ(Describe(cache->Execute(source, nullptr, nullptr, nullptr)),
              std::string("undefined: ") + kGelloVMElementLimit);
    // The entry run with limits of its own.
    TRef<IGelloCachedCompilation> entry = cache->Compile(source, nullptr, nullptr);
    // Limits passed to the run take precedence over the cache's 100000, so the default ones let
    // the same source finish.
    EXPECT_EQ(Describe(entry->ExecuteWithLimits(nullptr, TGelloVMLimits{})), "Integer 300");
  }
}

TEST_F(GelloCompileCache, RunsOfOneEntryShareTheVariables) {
  auto cache = MakeRef<TGelloParserHashedCache>();
  TRef<IGelloCachedCompilation> entry = cache->Compile(kCachedSource, nullptr, nullptr);
  TRef<IOCLTuple> vars = entry->GetVars();
  ASSERT_TRUE(vars);
  // The source never reads the context, so the result stays 21 and the 5 shows up only among the
  // variables.
  EXPECT_EQ(Describe(entry->Execute(CacheInteger(5))), "Integer 21");
  EXPECT_EQ(CacheVariable(entry, "_Context_"), "Integer 5");
  EXPECT_EQ(CacheVariable(entry, "_Result_"), "Integer 21");
  // A run without a context sets no "_Context_": the first run's value is still there.
  EXPECT_EQ(Describe(entry->Execute(nullptr)), "Integer 21");
  // The second run wrote into the same tuple, so a reference taken before any run stays current.
  EXPECT_EQ(entry->GetVars().get(), vars.get());
  EXPECT_EQ(CacheVariable(entry, "_Context_"), "Integer 5");
}

TEST_F(GelloCompileCache, RunsOfOneEntryOnTwoThreadsTakeTurns) {
  auto cache = MakeRef<TGelloParserHashedCache>();
  TRef<IGelloCachedCompilation> entry =
      cache->Compile("Sequence{1, 2, 3, 4, 5, 6, 7, 8}->iterate(x; acc : Integer = 0 | acc + x)",
                     nullptr, nullptr);
  // One machine and one stack serve both threads; interleaved runs would corrupt them.
  std::vector<std::string> results[2];
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t) {
    // The index is captured by value because the loop changes it while the threads run. Each
    // thread appends only to its own list, so the lists need no lock.
    threads.emplace_back([&, t] {
      for (int run = 0; run < 300; ++run) results[t].push_back(Describe(entry->Execute(nullptr)));
    });
  }
  // Both threads must end before the lists are read, and before the entry they use by reference
  // goes out of scope.
  for (std::thread& thread : threads) thread.join();
  for (const auto& list : results) {
    ASSERT_EQ(list.size(), 300u);
    // 1 + 2 + ... + 8 = 36; an accumulator shared between interleaved runs would give another sum.
    for (const std::string& result : list) ASSERT_EQ(result, "Integer 36");
  }
}

TEST_F(GelloCompileCache, BoundedCacheDropsTheLeastRecentlyUsedEntry) {
  auto cache = MakeRef<TGelloParserHashedCache>(2);
  TRef<IGelloCachedCompilation> a = cache->Compile("'a'", nullptr, nullptr);
  TRef<IGelloCachedCompilation> b = cache->Compile("'b'", nullptr, nullptr);
  // A hit also renews the entry's age, which makes b the oldest, so compiling c drops b and not a.
  EXPECT_EQ(cache->Compile("'a'", nullptr, nullptr).get(), a.get());  // a is now the newest
  cache->Compile("'c'", nullptr, nullptr);
  EXPECT_EQ(cache->Count(), 2u);
  // This hit renews a once more and leaves c as the next to go.
  EXPECT_EQ(cache->Compile("'a'", nullptr, nullptr).get(), a.get());
  // b went out: asking again compiles afresh, which pushes out c.
  EXPECT_NE(cache->Compile("'b'", nullptr, nullptr).get(), b.get());
  EXPECT_EQ(cache->Count(), 2u);
  // Lowering the bound drops the oldest at once; 0 lifts it.
  cache->SetMaxEntries(1);
  // Of a and the recompiled b, the latter was used last and is the one kept.
  EXPECT_EQ(cache->Count(), 1u);
  cache->SetMaxEntries(0);
  for (const char* source : {"'d'", "'e'", "'f'"}) cache->Compile(source, nullptr, nullptr);
  // The one kept entry plus three new sources make four, beyond both earlier bounds.
  EXPECT_EQ(cache->Count(), 4u);
}

TEST_F(GelloCompileCache, ProcessWideRuleCacheIsBoundedByDefault) {
  TGelloParserHashedCache& rules = GelloRuleCache();
  // Each call must return the same object, or rules compiled through one call would not be found
  // through another.
  EXPECT_EQ(&rules, &GelloRuleCache());
  EXPECT_EQ(rules.GetMaxEntries(), kGelloRuleCacheDefaultEntries);
  EXPECT_EQ(kGelloRuleCacheDefaultEntries, 1000u);
  // The cache outlives this test, so it is left empty for whatever runs next in the process.
  rules.Clear();
}

}  // namespace
}  // namespace halyard
