// The shared image caches, their registry and the component that binds to them.
#include "images/ebImageCache.h"

#include <algorithm>
#include <atomic>

#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/ebCreationLock.h"

namespace halyard {
namespace {

// Stored streams are copied in blocks of this size.
constexpr std::int64_t kImageCopyBlockBytes = 1024 * 1024;

// The process's one registry. gImageCacheManager holds the counted reference that keeps it alive;
// the atomic is a plain pointer to the same object that lets later callers skip the creation lock.
TebCreationLock gImageCacheManagerLock;
TRef<ICacheManager> gImageCacheManager;
std::atomic<ICacheManager*> gImageCacheManagerReady{nullptr};

// For example "logo.png" in group igWeb gets the key "logo.png=web image".
std::string ImageEntryKey(const std::string& imageName, TImageGroup imageGroup) {
  return imageName + "=" + ImageGroupKeyText(imageGroup);
}

// The text before the first "=", or the whole text when there is none, because substr then gets
// npos as its length. It therefore works on full keys and on bare names alike: "logo.png=web
// image" and "logo.png" both give "logo.png".
std::string_view ImageNamePart(std::string_view text) {
  return text.substr(0, text.find('='));
}

// The whole of `source`, from its start, into a new stream.
std::unique_ptr<TMemoryStream> CopyWholeImageStream(TStream& source) {
  auto copy = std::make_unique<TMemoryStream>();
  const std::int64_t size = source.Size();
  copy->SetCapacity(size);
  // Reading moves the position of the source, and it is not put back afterwards.
  source.Seek(0, TSeekOrigin::soBeginning);
  // The block is no larger than the image, so a small picture does not cost a full megabyte. An
  // image of 2.5 blocks is copied in reads of 1, 1 and 0.5 blocks; an empty one skips the loop.
  std::vector<char> block(static_cast<std::size_t>(std::min(size, kImageCopyBlockBytes)));
  for (std::int64_t left = size; left > 0;) {
    const std::int64_t wanted = std::min(left, kImageCopyBlockBytes);
    const std::int64_t got = source.Read(block.data(), wanted);
    // A source that delivers less than its stated size ends the copy here with what was read;
    // without this test the loop would not end.
    if (got <= 0) break;
    copy->Write(block.data(), got);
    left -= got;
  }
  copy->Seek(0, TSeekOrigin::soBeginning);
  return copy;
}

// Holds the registry's list lock for one scope.
class TCacheListLock {
 public:
  // FManager is declared first because FList is obtained through it. Its reference also keeps the
  // manager alive until the destructor has given the lock back.
  TCacheListLock() : FManager(CacheManager()), FList(FManager->LockList()) {}
  ~TCacheListLock() { FManager->UnlockList(); }
  TCacheListLock(const TCacheListLock&) = delete;
  TCacheListLock& operator=(const TCacheListLock&) = delete;
  std::vector<TImageCacheRes*>& List() { return FList; }

 private:
  TRef<ICacheManager> FManager;
  std::vector<TImageCacheRes*>& FList;
};

}  // namespace

std::string ImageGroupKeyText(TImageGroup group) {
  // These texts end up in the entry keys, so two groups with the same text would share entries.
  switch (group) {
    case TImageGroup::igMimsTable: return "mims table";
    case TImageGroup::igMimsImage: return "mims image";
    case TImageGroup::igMimsCMI: return "mims cmi";
    case TImageGroup::igWeb: return "web image";
    case TImageGroup::igServer: return "server image";
    case TImageGroup::igMimsChem: return "mims chem";
  }
  return {};
}

// ---------------------------------------------------------------------------------------------
// TCacheManager

TCacheManager::~TCacheManager() { Clear(); }

// The lock stays held on return, and the list may be used only until the matching UnlockList. The
// mutex is not recursive: a thread that calls this again before unlocking blocks itself.
std::vector<TImageCacheRes*>& TCacheManager::LockList() {
  FLock.lock();
  return FThreadlist;
}

void TCacheManager::UnlockList() { FLock.unlock(); }

// The caches are taken out of the registry under the lock and freed after it is released. Once the
// list is swapped out, a component that binds meanwhile gets a new cache instead of one about to
// go.
void TCacheManager::Clear() {
  std::vector<TImageCacheRes*> caches;
  {
    std::lock_guard<std::mutex> guard(FLock);
    caches.swap(FThreadlist);
  }
  for (TImageCacheRes* cache : caches) {
    // Has to come before the delete: it nulls the components' pointers, which their destructors
    // would otherwise use to call Release on a freed cache.
    cache->DetachReferences();
    // A view may have asked for this from inside DoUpdateView, which is still working on the
    // cache; the cache is then only marked and DoUpdateView deletes it on its way out.
    if (cache->FNotifying > 0)
      cache->FFreeAfterNotifying = true;
    else
      delete cache;
  }
}

TRef<ICacheManager> CacheManager() {
  // The acquire load pairs with the release store below, so a thread that sees the pointer also
  // sees the finished manager.
  if (ICacheManager* ready = gImageCacheManagerReady.load(std::memory_order_acquire))
    return TRef<ICacheManager>(ready);
  TCreationLockGuard guard(gImageCacheManagerLock);
  // Tested again under the lock, since another thread may have made the manager between the load
  // and the lock.
  if (!gImageCacheManager) {
    gImageCacheManager = MakeRef<TCacheManager>();
    gImageCacheManagerReady.store(gImageCacheManager.get(), std::memory_order_release);
  }
  return gImageCacheManager;
}

// ---------------------------------------------------------------------------------------------
// TImageCacheRes

TImageCacheRes::TImageCacheRes(const std::string& name) : FName(LowerCase(name)) {}

TImageCacheRes::~TImageCacheRes() = default;

void TImageCacheRes::AddRef(TImageCache* reference) {
  if (std::find(FReferences.begin(), FReferences.end(), reference) != FReferences.end())
    throw Exception(kImageCacheReferencePresent);
  FReferences.push_back(reference);
}

// May delete this cache, so the caller must not touch it afterwards, and a cache that components
// bind to has to be made with new.
void TImageCacheRes::Release(TImageCache* reference) {
  bool unused = false;
  {
    TCacheListLock lock;
    std::erase(FReferences, reference);
    if (FReferences.empty()) {
      // Leaves the registry in the same hold of the lock that found it unused, so Bind cannot hand
      // it out again. The delete waits until the lock is released.
      std::erase(lock.List(), this);
      unused = true;
    }
  }
  if (!unused) return;
  if (FNotifying > 0)
    FFreeAfterNotifying = true;
  else
    delete this;
}

void TImageCacheRes::DetachReferences() {
  for (TImageCache* reference : FReferences) reference->FCacheRes = nullptr;
  FReferences.clear();
}

TImageCacheRes* TImageCacheRes::GetCacheResByName(const std::string& name) {
  const std::string lowerName = LowerCase(name);
  TCacheListLock lock;
  for (TImageCacheRes* cache : lock.List())
    if (cache->FName == lowerName) return cache;
  // The new cache has no component bound yet. It stays registered until a component has bound to
  // it and the last one leaves, or until the registry is cleared.
  lock.List().push_back(new TImageCacheRes(lowerName));
  return lock.List().back();
}

TImageCacheRes* TImageCacheRes::Bind(const std::string& name, TImageCache* reference) {
  const std::string lowerName = LowerCase(name);
  TCacheListLock lock;
  TImageCacheRes* found = nullptr;
  for (TImageCacheRes* cache : lock.List())
    if (cache->FName == lowerName) found = cache;
  if (!found) {
    // The unique_ptr owns the new cache until it is registered, so an exception from AddRef or
    // push_back frees it and leaves no entry behind.
    auto made = std::make_unique<TImageCacheRes>(lowerName);
    made->AddRef(reference);
    lock.List().push_back(made.get());
    return made.release();
  }
  found->AddRef(reference);
  return found;
}

void TImageCacheRes::ClearAllCaches() { CacheManager()->Clear(); }

bool TImageCacheRes::NamePresent(const std::string& imageName) const {
  const std::string_view wanted = ImageNamePart(imageName);
  return std::any_of(FImages.begin(), FImages.end(), [&](const TImageEntry& entry) {
    return SameText(ImageNamePart(entry.Key), wanted);
  });
}

// Runs before the new entry goes in, and removes the entry whose key sorts first, so a cache
// holds up to its limit and one more.
void TImageCacheRes::EvictForNewEntry() {
  // A limit of zero or less evicts nothing. With a limit of 3, four entries are cut to three
  // before the insert and three are left alone, so four remain after it in both cases.
  if (FCacheSize <= 0) return;
  while (static_cast<std::int32_t>(FImages.size()) > FCacheSize) FImages.erase(FImages.begin());
}

std::vector<TImageCacheRes::TImageEntry>::iterator TImageCacheRes::LowerEntry(
    const std::string& key) {
  // The binary search relies on FImages being sorted by CompareText. InsertEntry is where entries
  // go in, and it uses this same position to keep that order.
  return std::lower_bound(
      FImages.begin(), FImages.end(), key,
      [](const TImageEntry& entry, const std::string& k) { return CompareText(entry.Key, k) < 0; });
}

void TImageCacheRes::InsertEntry(std::string key, std::shared_ptr<TMemoryStream> image) {
  auto at = LowerEntry(key);
  if (at != FImages.end() && CompareText(at->Key, key) == 0) return;  // no duplicates
  FImages.insert(at, TImageEntry{std::move(key), std::move(image)});
}

void TImageCacheRes::AddImage(TImageGroup imageGroup, const std::string& imageName,
                              const std::vector<std::uint8_t>& image) {
  // Kept in a variable because it decides twice: whether room is made, and whether the new stream
  // is stored.
  const bool present = NamePresent(imageName);
  if (!present) EvictForNewEntry();
  if (image.empty()) return;
  auto stream = std::make_shared<TMemoryStream>();
  stream->Write(image.data(), static_cast<std::int64_t>(image.size()));
  stream->Seek(0, TSeekOrigin::soBeginning);
  // A cached name keeps its old entry; the new stream then serves only the notification.
  if (!present) InsertEntry(ImageEntryKey(imageName, imageGroup), stream);
  // Has to stay the last statement, as the notification may delete this cache. The local
  // shared_ptr keeps the stream alive even when a view clears the cache meanwhile.
  DoUpdateView(imageName, *stream);
}

void TImageCacheRes::AddImageWithoutUpdate(TImageGroup imageGroup, const std::string& imageName,
                                           TStream& image) {
  if (NamePresent(imageName)) return;
  // Copied before the eviction: the stream given may be one of this cache's own entries.
  std::unique_ptr<TMemoryStream> copy =
      image.Size() == 0 ? nullptr : CopyWholeImageStream(image);
  EvictForNewEntry();
  if (copy) InsertEntry(ImageEntryKey(imageName, imageGroup), std::move(copy));
}

void TImageCacheRes::Clear() { FImages.clear(); }

bool TImageCacheRes::LoadImage(const std::string& src, TImageGroup imageGroup,
                               TMemoryStream*& image) {
  image = nullptr;
  // The lookup uses the full key, so an image is found only under the group it was stored with,
  // although NamePresent ignores the group.
  const std::string key = ImageEntryKey(src, imageGroup);
  auto at = LowerEntry(key);
  if (at == FImages.end() || CompareText(at->Key, key) != 0) return false;
  image = at->Image.get();
  return true;
}

void TImageCacheRes::DoUpdateView(const std::string& imageName, TMemoryStream& imageStream) {
  // A view may unbind components (its own or others) while it is told: each is told only while
  // it is still bound.
  const std::vector<TImageCache*> bound = FReferences;
  // A counter and not a flag, because a view may add another image while it is told. The inner
  // call then goes from 2 back to 1 and deletes nothing; the outer one reaches 0 and does.
  ++FNotifying;
  try {
    for (TImageCache* reference : bound) {
      // The mark is set only after the last component was unbound, so nobody is left to tell.
      if (FFreeAfterNotifying) break;
      // The copied list may hold components destroyed since it was taken. Their pointers are only
      // compared with the live list, not followed, until they are found there.
      if (std::find(FReferences.begin(), FReferences.end(), reference) == FReferences.end())
        continue;
      if (reference->FOnUpdateView) reference->FOnUpdateView(reference, imageName, imageStream);
    }
  } catch (...) {
    --FNotifying;
    if (FNotifying == 0 && FFreeAfterNotifying) delete this;
    throw;
  }
  --FNotifying;
  // No member may be used after this line.
  if (FNotifying == 0 && FFreeAfterNotifying) delete this;
}

// ---------------------------------------------------------------------------------------------
// TImageCache

TImageCache::TImageCache(TComponent* owner) : TComponent(owner) {}

// The pointer is null when the component never bound or when the registry was cleared, and then
// there is nothing to release.
TImageCache::~TImageCache() {
  if (FCacheRes) FCacheRes->Release(this);
}

// Needed at the start of each operation and not just once, since clearing the registry sets the
// pointer back to null at any time between two of them.
void TImageCache::EnsureCacheRes() {
  if (FCacheRes) return;
  if (FCacheName.empty()) FCacheName = kGlobalImageCacheName;
  FCacheRes = TImageCacheRes::Bind(FCacheName, this);
}

void TImageCache::Loaded() { EnsureCacheRes(); }

void TImageCache::SetCacheName(const std::string& value) {
  if (value == FCacheName) return;
  if (FCacheRes) {
    TImageCacheRes* old = FCacheRes;
    // Cleared before Release, which may free the old cache, so no dangling pointer remains if Bind
    // then raises.
    FCacheRes = nullptr;
    old->Release(this);
  }
  FCacheName = value;
  // Names that differ only in case lead to the same cache, but the release comes first: if this
  // was its last component, the old images are gone and the new cache starts empty.
  FCacheRes = TImageCacheRes::Bind(FCacheName, this);
}

std::int32_t TImageCache::CacheSize() {
  EnsureCacheRes();
  return FCacheRes->CacheSize();
}

void TImageCache::SetCacheSize(std::int32_t value) {
  EnsureCacheRes();
  FCacheRes->SetCacheSize(value);
}

void TImageCache::AddImage(TImageGroup imageGroup, const std::string& imageName,
                           const std::vector<std::uint8_t>& image) {
  EnsureCacheRes();
  FCacheRes->AddImage(imageGroup, imageName, image);
}

void TImageCache::AddImageWithoutUpdate(TImageGroup imageGroup, const std::string& imageName,
                                        TMemoryStream& image) {
  EnsureCacheRes();
  FCacheRes->AddImageWithoutUpdate(imageGroup, imageName, image);
}

void TImageCache::Clear() {
  EnsureCacheRes();
  FCacheRes->Clear();
}

TMemoryStream* TImageCache::LoadImage(const std::string& src, TImageGroup imageGroup) {
  EnsureCacheRes();
  TMemoryStream* image = nullptr;
  if (FCacheRes->LoadImage(src, imageGroup, image)) return image;
  DoNeedImage(src, imageGroup, image);
  if (!image) return nullptr;
  // The handler may have unbound this component meanwhile.
  EnsureCacheRes();
  // Does nothing when the handler has itself put the image into the cache, because the name is
  // then present.
  FCacheRes->AddImageWithoutUpdate(imageGroup, src, *image);
  return image;
}

void TImageCache::DoNeedImage(const std::string& imageName, TImageGroup imageGroup,
                              TMemoryStream*& image) {
  // Cleared first, so a component without a handler, or a handler that sets nothing, reports a
  // miss.
  image = nullptr;
  if (FOnNeedImage) FOnNeedImage(this, imageGroup, imageName, image);
}

}  // namespace halyard
