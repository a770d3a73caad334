// Images kept in memory under a name, shared by every component that names the same cache: a
// window that needs a picture again finds it here instead of fetching it again.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/Component.h"
#include "core/Streams.h"
#include "core/ebInterface.h"

namespace halyard {

inline constexpr const char* kGlobalImageCacheName = "GLOBAL";
inline constexpr const char* kImageCacheReferencePresent =
    "TImageCacheRes.AddRef - reference already present";

// The kind of source an image came from; its key text is part of the image's key.
enum class TImageGroup : std::uint8_t {
  igMimsTable = 0,
  igMimsImage = 1,
  igMimsCMI = 2,
  igWeb = 3,
  igServer = 4,
  igMimsChem = 5,
};

// "mims table", "mims image", "mims cmi", "web image", "server image", "mims chem"; empty text
// for a value outside the enumeration.
std::string ImageGroupKeyText(TImageGroup group);

class TImageCache;
class TImageCacheRes;

// Asked when an image is not cached: the handler sets `image` to a stream it keeps owning (the
// cache stores a copy), or leaves it null.
using TOnNeedImage = std::function<void(TImageCache* sender, TImageGroup imageGroup,
                                        const std::string& imageName, TMemoryStream*& image)>;
// Told when an image was added with notification.
using TOnUpdateView = std::function<void(TImageCache* sender, const std::string& imageName,
                                         TMemoryStream& imageStream)>;

// The process-wide registry of shared caches.
class ICacheManager : public virtual IInterface {
 public:
  // Takes the list lock and gives the list; UnlockList gives the lock back.
  virtual std::vector<TImageCacheRes*>& LockList() = 0;
  // Frees every shared cache, under the lock. Components still bound to one are unbound first,
  // so their next operation binds them to a new, empty cache.
  virtual void Clear() = 0;
  virtual void UnlockList() = 0;
};

class TCacheManager : public TebInterfacedObject, public virtual ICacheManager {
 public:
  TCacheManager() = default;
  ~TCacheManager() override;

  std::vector<TImageCacheRes*>& LockList() override;
  void Clear() override;
  void UnlockList() override;

 private:
  std::mutex FLock;
  std::vector<TImageCacheRes*> FThreadlist;
};

// The manager of the process, made on first call.
TRef<ICacheManager> CacheManager();

// One shared named cache: images by key (name "=" group key text) in case-insensitive sorted
// order, and the components bound to it. It lives while at least one component is bound.
class TImageCacheRes {
 public:
  explicit TImageCacheRes(const std::string& name);
  ~TImageCacheRes();
  TImageCacheRes(const TImageCacheRes&) = delete;
  TImageCacheRes& operator=(const TImageCacheRes&) = delete;

  // The cache name in lower case.
  const std::string& Name() const { return FName; }
  // The most entries kept before a new one is added; 0 keeps every entry.
  std::int32_t CacheSize() const { return FCacheSize; }
  void SetCacheSize(std::int32_t value) { FCacheSize = value; }
  std::int32_t Count() const { return static_cast<std::int32_t>(FImages.size()); }
  // The key of entry `index` in sorted order.
  const std::string& Key(std::int32_t index) const { return FImages.at(index).Key; }
  const std::vector<TImageCache*>& References() const { return FReferences; }

  // Raises "TImageCacheRes.AddRef - reference already present" for a component already bound.
  void AddRef(TImageCache* reference);
  // Unbinds `reference`; the last one to go frees the cache with its images.
  void Release(TImageCache* reference);

  // Stores a copy of `image` unless its name is cached already, then tells every bound view.
  // An empty image stores nothing and tells nobody.
  void AddImage(TImageGroup imageGroup, const std::string& imageName,
                const std::vector<std::uint8_t>& image);
  // Stores a copy of the whole stream unless the name is cached already; tells nobody.
  void AddImageWithoutUpdate(TImageGroup imageGroup, const std::string& imageName,
                             TStream& image);
  // Frees every image; the limit and the bound components stay.
  void Clear();
  // The cached stream (owned by the cache, valid until the cache next changes) or null. Its
  // position is left where the last reader put it.
  bool LoadImage(const std::string& src, TImageGroup imageGroup, TMemoryStream*& image);
  void DoUpdateView(const std::string& imageName, TMemoryStream& imageStream);

  // The shared cache named `name` in any case, made when there is none.
  static TImageCacheRes* GetCacheResByName(const std::string& name);
  static void ClearAllCaches();

 private:
  friend class TCacheManager;
  friend class TImageCache;

  // Shared, so that the stream a view is told of outlives a view that clears or evicts it.
  struct TImageEntry {
    std::string Key;
    std::shared_ptr<TMemoryStream> Image;
  };

  // Finds or makes the cache of `name` and binds `reference` to it, under the registry lock, so
  // that a cache being freed by its last component is never handed out.
  static TImageCacheRes* Bind(const std::string& name, TImageCache* reference);
  // True when some entry's name (its key before the first "=") is `imageName` before its first
  // "=", in any case, whatever the group.
  bool NamePresent(const std::string& imageName) const;
  void EvictForNewEntry();
  // The first entry whose key is not below `key` in the case-insensitive order.
  std::vector<TImageEntry>::iterator LowerEntry(const std::string& key);
  void InsertEntry(std::string key, std::shared_ptr<TMemoryStream> image);
  void DetachReferences();

  std::string FName;
  std::int32_t FCacheSize = 0;
  std::vector<TImageEntry> FImages;
  std::vector<TImageCache*> FReferences;
  // A view told of an image may unbind the last component; the cache then goes after the
  // notification instead of under it.
  std::int32_t FNotifying = 0;
  bool FFreeAfterNotifying = false;
};

// A handle on a shared cache, placed on a window or made in code. Every operation binds it first
// to the cache its name gives ("GLOBAL" unless set).
class TImageCache : public TComponent {
 public:
  explicit TImageCache(TComponent* owner = nullptr);
  ~TImageCache() override;

  void AddImage(TImageGroup imageGroup, const std::string& imageName,
                const std::vector<std::uint8_t>& image);
  void AddImageWithoutUpdate(TImageGroup imageGroup, const std::string& imageName,
                             TMemoryStream& image);
  // Empties the shared cache for every component bound to it.
  void Clear();
  // The cached image; on a miss, what the need-image handler supplies (a copy is cached, the
  // stream returned stays the handler's); null when neither has it.
  TMemoryStream* LoadImage(const std::string& src, TImageGroup imageGroup);

  const std::string& CacheName() const { return FCacheName; }
  // A different name (exact comparison) unbinds and binds at once to the cache of that name.
  void SetCacheName(const std::string& value);
  // The limit of the shared cache, so setting it on one component sets it for all.
  std::int32_t CacheSize();
  void SetCacheSize(std::int32_t value);

  void SetOnNeedImage(TOnNeedImage event) { FOnNeedImage = std::move(event); }
  void SetOnUpdateView(TOnUpdateView event) { FOnUpdateView = std::move(event); }

  // The hook after the component was read from a form: binds it.
  virtual void Loaded();
  // The bound shared cache; null until the first operation.
  TImageCacheRes* CacheRes() const { return FCacheRes; }

 protected:
  virtual void DoNeedImage(const std::string& imageName, TImageGroup imageGroup,
                           TMemoryStream*& image);
  void EnsureCacheRes();

 private:
  friend class TImageCacheRes;

  TOnNeedImage FOnNeedImage;
  TOnUpdateView FOnUpdateView;
  std::string FCacheName = kGlobalImageCacheName;
  TImageCacheRes* FCacheRes = nullptr;
};

}  // namespace halyard
