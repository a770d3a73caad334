// The shared image caches: one cache per name in any case, eviction by sorted key before an add,
// the name test that ignores the group, need-image and update-view events, and caches that go
// with their last component.
#include "images/ebImageCache.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/Exception.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

std::vector<std::uint8_t> ImageBytes(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::string StreamText(TMemoryStream* stream) {
  if (!stream) return "<none>";
  return std::string(stream->Memory(), static_cast<std::size_t>(stream->Size()));
}

// Lists the keys in the order of the cache's index, each in the form "name=group text". A
// component that is bound to no cache gives an empty list.
std::vector<std::string> CacheKeys(TImageCache& cache) {
  std::vector<std::string> keys;
  TImageCacheRes* res = cache.CacheRes();
  for (std::int32_t index = 0; res && index < res->Count(); ++index)
    keys.push_back(res->Key(index));
  return keys;
}

TEST(ImageCacheTest, NamesThatDifferOnlyInCaseShareOneCache) {
  TImageCache upper;
  TImageCache lower;
  lower.SetCacheName("global");
  upper.AddImage(TImageGroup::igWeb, "logo.png", ImageBytes("png"));
  EXPECT_EQ(StreamText(lower.LoadImage("LOGO.PNG", TImageGroup::igWeb)), "png");
  EXPECT_EQ(upper.CacheRes(), lower.CacheRes());
  EXPECT_EQ(upper.CacheRes()->Name(), "global");
  // A component keeps its own spelling of the name, while the shared cache has a single one for
  // all that use it.
  EXPECT_EQ(upper.CacheName(), "GLOBAL");

  // The limit belongs to the shared cache.
  lower.SetCacheSize(7);
  EXPECT_EQ(upper.CacheSize(), 7);

  // Another name is another cache; moving back finds the shared images again.
  lower.SetCacheName("Drugs");
  EXPECT_NE(upper.CacheRes(), lower.CacheRes());
  EXPECT_EQ(lower.LoadImage("logo.png", TImageGroup::igWeb), nullptr);
  // The images are still there because upper stayed bound while lower was away; had it been the
  // last one to leave, the cache would have gone with it.
  lower.SetCacheName("Global");
  EXPECT_EQ(StreamText(lower.LoadImage("logo.png", TImageGroup::igWeb)), "png");
}

TEST(ImageCacheTest, EvictionRemovesTheFirstSortedKeyBeforeANewEntry) {
  // The limit is tested before the new entry goes in, and only a count above it evicts. With limit
  // 2 the third image finds two entries and is simply added, making three; the fourth finds three,
  // so "a" goes, being first in the sort although it was added last. In the last row "A" is
  // already present, so the add ends before any eviction, which would have removed "a".
  struct Case {
    const char* Name;
    std::int32_t Limit;
    std::vector<std::string> Added;
    std::vector<std::string> Kept;
  } const cases[] = {
      {"room for one more than the limit", 2, {"b", "c", "a"},
       {"a=web image", "b=web image", "c=web image"}},
      {"the first key goes, not the oldest", 2, {"b", "c", "a", "d"},
       {"b=web image", "c=web image", "d=web image"}},
      {"no limit", 0, {"e", "d", "c", "b", "a"},
       {"a=web image", "b=web image", "c=web image", "d=web image", "e=web image"}},
      {"a cached name evicts nothing", 1, {"a", "b", "A"}, {"a=web image", "b=web image"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TImageCache cache;
    // The row's name serves as the cache name, which keeps the rows apart from each other and from
    // the default cache.
    cache.SetCacheName(c.Name);
    cache.SetCacheSize(c.Limit);
    for (const std::string& name : c.Added)
      cache.AddImage(TImageGroup::igWeb, name, ImageBytes(name));
    EXPECT_EQ(CacheKeys(cache), c.Kept);
  }
}

TEST(ImageCacheTest, ACachedNameKeepsItsImageButViewsHearOfTheNewOne) {
  TImageCache first;
  TImageCache second;
  std::vector<std::string> told;
  // Both components write to one list, so it shows the order across them and not only within each.
  for (TImageCache* cache : {&first, &second}) {
    cache->SetOnUpdateView([&told](TImageCache* sender, const std::string& name,
                                   TMemoryStream& stream) {
      told.push_back(sender->Name() + ":" + name + ":" + StreamText(&stream));
    });
  }
  first.SetName("first");
  second.SetName("second");
  // Views are told in binding order.
  second.Loaded();
  first.Loaded();
  first.AddImage(TImageGroup::igServer, "scan", ImageBytes("old"));
  // Present under any group: the old entry stays, the views get the new bytes.
  second.AddImage(TImageGroup::igWeb, "SCAN=other", ImageBytes("new"));
  // Nothing stored, nobody told.
  first.AddImage(TImageGroup::igWeb, "empty", {});

  // A view receives its own component as the sender, whichever component did the add. "SCAN=other"
  // counts as the cached "scan", because a key ends its name at the equals sign; the views
  // nevertheless get the name and bytes exactly as passed.
  EXPECT_EQ(told, (std::vector<std::string>{"second:scan:old", "first:scan:old",
                                            "second:SCAN=other:new", "first:SCAN=other:new"}));
  EXPECT_EQ(CacheKeys(first), (std::vector<std::string>{"scan=server image"}));
  EXPECT_EQ(StreamText(second.LoadImage("scan", TImageGroup::igServer)), "old");
}

TEST(ImageCacheTest, AMissAsksTheHandlerAndCachesACopyOfWhatItSupplies) {
  TImageCache cache;
  TMemoryStream supplied;
  supplied.Write("pic", 3);
  int asked = 0;
  cache.SetOnNeedImage([&](TImageCache* sender, TImageGroup group, const std::string& name,
                           TMemoryStream*& image) {
    ++asked;
    EXPECT_EQ(sender, &cache);
    EXPECT_EQ(group, TImageGroup::igMimsCMI);
    EXPECT_EQ(name, "leaflet");
    // The handler lends its stream and the test goes on owning it, so the cache must neither keep
    // nor free this pointer.
    image = &supplied;
  });
  // The first call hands back the handler's own stream; only the second returns the copy made from
  // it. A caller therefore cannot count on getting the same pointer for the same image.
  EXPECT_EQ(cache.LoadImage("leaflet", TImageGroup::igMimsCMI), &supplied);
  TMemoryStream* cached = cache.LoadImage("leaflet", TImageGroup::igMimsCMI);
  EXPECT_NE(cached, &supplied);
  EXPECT_EQ(StreamText(cached), "pic");
  // The second load was answered from the cache without asking the handler again.
  EXPECT_EQ(asked, 1);

  // Without a handler, or with one that supplies nothing, a miss is no error.
  TImageCache bare;
  EXPECT_EQ(bare.LoadImage("nothing", TImageGroup::igWeb), nullptr);
  cache.SetOnNeedImage([](TImageCache*, TImageGroup, const std::string&, TMemoryStream*&) {});
  EXPECT_EQ(cache.LoadImage("nothing", TImageGroup::igWeb), nullptr);
}

TEST(ImageCacheTest, TheGroupIsPartOfTheLookupButNotOfTheNameTest) {
  TImageCache cache;
  cache.AddImage(TImageGroup::igWeb, "photo", ImageBytes("web"));
  TMemoryStream supplied;
  supplied.Write("server", 6);
  cache.SetOnNeedImage([&](TImageCache*, TImageGroup, const std::string&,
                           TMemoryStream*& image) { image = &supplied; });
  // The lookup needs name and group, and "photo=web image" is no match for igServer, so the
  // handler is asked. The add that follows looks at the name alone, finds "photo" and stores
  // nothing, so the same load would have to ask the handler again.
  EXPECT_EQ(cache.LoadImage("photo", TImageGroup::igServer), &supplied);
  // The handler's image was not stored: the name was present already.
  EXPECT_EQ(CacheKeys(cache), (std::vector<std::string>{"photo=web image"}));
}

TEST(ImageCacheTest, TheLastComponentToGoTakesTheImagesWithIt) {
  // Held by pointer so that it can be destroyed at a chosen moment, while another component is
  // bound to the same cache.
  auto first = std::make_unique<TImageCache>();
  first->SetCacheSize(3);
  first->AddImage(TImageGroup::igWeb, "a", ImageBytes("a"));
  {
    TImageCache staying;
    // Has to bind before first goes, otherwise no reference would be left and the image would be
    // lost.
    staying.SetCacheName("global");
    first.reset();
    EXPECT_EQ(StreamText(staying.LoadImage("a", TImageGroup::igWeb)), "a");
    EXPECT_EQ(staying.CacheSize(), 3);
  }
  TImageCache later;
  EXPECT_EQ(later.LoadImage("a", TImageGroup::igWeb), nullptr);
  // The limit of 3 went with the old cache, and the one made under the same name starts without a
  // limit.
  EXPECT_EQ(later.CacheSize(), 0);
}

TEST(ImageCacheTest, BindingOneComponentTwiceIsRefused) {
  TImageCache cache;
  cache.Loaded();
  // Loaded has already bound the component. A second entry for it would need two releases, so the
  // call raises and the list keeps its single reference.
  ExpectRaises<Exception>([&] { cache.CacheRes()->AddRef(&cache); },
                          "TImageCacheRes.AddRef - reference already present");
  EXPECT_EQ(cache.CacheRes()->References().size(), 1u);
}

TEST(ImageCacheTest, ClearingAllCachesLeavesBoundComponentsOnAFreshCache) {
  TImageCache cache;
  cache.AddImage(TImageGroup::igWeb, "a", ImageBytes("a"));
  TImageCacheRes::ClearAllCaches();
  // The component is not told to bind again; it has no cache until it next needs one, and the add
  // below then creates an empty one under the same name.
  EXPECT_EQ(cache.CacheRes(), nullptr);
  EXPECT_EQ(cache.LoadImage("a", TImageGroup::igWeb), nullptr);
  cache.AddImage(TImageGroup::igWeb, "b", ImageBytes("b"));
  EXPECT_EQ(CacheKeys(cache), (std::vector<std::string>{"b=web image"}));
}

TEST(ImageCacheTest, AViewMayDropComponentsWhileItIsTold) {
  // The first view frees the other component, the only other one bound: the cache outlives the
  // notification, and the freed component is not told.
  auto owner = std::make_unique<TImageCache>();
  // A second component on the same default cache, freed from within the notification that was also
  // meant for it.
  auto other = std::make_unique<TImageCache>();
  int otherTold = 0;
  owner->SetOnUpdateView([&](TImageCache*, const std::string&, TMemoryStream&) {
    other.reset();
    owner.reset();
  });
  other->SetOnUpdateView(
      [&](TImageCache*, const std::string&, TMemoryStream&) { ++otherTold; });
  // Views are told in binding order, so owner has to bind first; the other way round, other would
  // have been told before it was freed.
  owner->Loaded();
  other->Loaded();
  owner->AddImage(TImageGroup::igWeb, "x", ImageBytes("x"));
  EXPECT_EQ(otherTold, 0);
  // Both references were dropped during the notification, so the old cache went once it ended and
  // this component gets a new, empty one.
  TImageCache later;
  EXPECT_EQ(later.LoadImage("x", TImageGroup::igWeb), nullptr);
}

TEST(ImageCacheTest, AViewThatClearsTheCacheLeavesTheOthersTheImage) {
  TImageCache clearing;
  TImageCache reading;
  std::string read;
  // Clears the shared cache while the second view is still to be told, so that view's stream must
  // not depend on the entry just removed.
  clearing.SetOnUpdateView(
      [&](TImageCache* sender, const std::string&, TMemoryStream&) { sender->Clear(); });
  reading.SetOnUpdateView([&](TImageCache*, const std::string&, TMemoryStream& stream) {
    read = StreamText(&stream);
  });
  // This order makes the clearing view run before the reading one; reversed, the test would show
  // nothing.
  clearing.Loaded();
  reading.Loaded();
  clearing.AddImage(TImageGroup::igWeb, "x", ImageBytes("bytes"));
  EXPECT_EQ(read, "bytes");
  // Each view got its bytes, but the clearing holds: the image is not put back once the views have
  // been told.
  EXPECT_EQ(reading.LoadImage("x", TImageGroup::igWeb), nullptr);
}

TEST(ImageCacheTest, ComponentsBindingAtOnceOnSeveralThreadsShareOneCache) {
  constexpr int kThreads = 8;
  // Stays bound for the whole test, so the cache cannot go away when a thread releases its
  // component, and all the pointers noted can be compared with one value.
  TImageCache anchor;
  anchor.SetCacheName("threads");
  // Sized before the threads start, and each thread writes only its own element, so the vector
  // needs no lock.
  std::vector<TImageCacheRes*> seen(kThreads);
  std::vector<std::thread> threads;
  for (int index = 0; index < kThreads; ++index) {
    threads.emplace_back([index, &seen] {
      for (int round = 0; round < 50; ++round) {
        TImageCache cache;
        // The spelling alternates, so threads look the cache up under different cases of the same
        // name at the same time.
        cache.SetCacheName(round % 2 ? "THREADS" : "Threads");
        seen[index] = cache.CacheRes();
      }
    });
  }
  // All threads have to finish before their results and the reference list are read.
  for (std::thread& thread : threads) thread.join();
  for (TImageCacheRes* res : seen) EXPECT_EQ(res, anchor.CacheRes());
  // Each of the 400 components made by the threads, 8 times 50, has removed its reference again,
  // which leaves the anchor's.
  EXPECT_EQ(anchor.CacheRes()->References().size(), 1u);
}

TEST(ImageCacheTest, GroupKeyTexts) {
  // These texts form the second half of each key, so they take part in the sort that decides
  // evictions. A value that is none of the named groups gives an empty text, not an error.
  struct Case {
    TImageGroup Group;
    const char* Text;
  } const cases[] = {
      {TImageGroup::igMimsTable, "mims table"}, {TImageGroup::igMimsImage, "mims image"},
      {TImageGroup::igMimsCMI, "mims cmi"},     {TImageGroup::igWeb, "web image"},
      {TImageGroup::igServer, "server image"},  {TImageGroup::igMimsChem, "mims chem"},
      {static_cast<TImageGroup>(6), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(ImageGroupKeyText(c.Group), c.Text);
  }
}

}  // namespace
}  // namespace halyard
