/*
 * Keeps one process-wide list of file formats for model instances and picks a format from it by
 * file extension. The list is made on first use, and filters and format choice work on a snapshot
 * of it, so no lock is held while a format reads or writes. Reading and writing then hand the work
 * to the chosen format. The order of registration matters, since the first entry also serves files
 * whose extension matches none. Formats have to be unregistered before ShutDownModelDataIO, which
 * asserts that the list is empty.
 */
#include "cds/modeldata/GelloDataIO.h"

#include <functional>
#include <mutex>

#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "rtti/RttiExceptions.h"
#include "util/ebString.h"

namespace halyard {
namespace {

// The list lives from first use until ShutDownModelDataIO; the holder's lock only guards the
// making and the release of the list, each list operation takes the list's own lock.
struct TModelDataIORegistry {
  std::mutex Lock;
  TRef<IInterfaceList> List;
};

TModelDataIORegistry& ModelDataIORegistry() {
  static TModelDataIORegistry registry;
  return registry;
}

// Adding and removing both convert through here, so IndexOf compares the same IInterface pointer
// that was added.
TRef<IInterface> AsListItem(const TRef<IModelDataInputOutput>& format) {
  return TRef<IInterface>(static_cast<IInterface*>(format.get()));
}

std::string BuildFilter(const std::vector<TRef<IModelDataInputOutput>>& formats,
                        const std::function<bool(IModelDataInputOutput&)>& offered) {
  std::string filter;
  for (const TRef<IModelDataInputOutput>& format : formats) {
    // A format that is not offered adds no separator either. Two offered formats give, for
    // example, "XML files (*.xml)|*.xml|JSON files (*.json)|*.json".
    if (!offered(*format)) continue;
    if (!filter.empty()) filter += "|";
    filter += format->GetFileDescription() + "|*" + format->GetFileExtension();
  }
  return filter;
}

TRef<IModelDataInputOutput> ChooseByExtension(const std::string& fileName, bool ignoreCase) {
  const std::vector<TRef<IModelDataInputOutput>> formats = ModelDataIOFormats();
  if (formats.empty()) return nullptr;
  const std::string extension = ExtractFileExt(fileName);
  for (const TRef<IModelDataInputOutput>& format : formats) {
    const std::string own = format->GetFileExtension();
    // With ".json" registered, "a.JSON" finds it for reading; for writing it does not match and
    // falls through to the first format.
    if (ignoreCase ? SameText(own, extension) : own == extension) return format;
  }
  return formats.front();
}

}  // namespace

TRef<IInterfaceList> GetModelDataIOList() {
  TModelDataIORegistry& registry = ModelDataIORegistry();
  std::lock_guard<std::mutex> guard(registry.Lock);
  // Made under the lock so that two threads asking first get the same list; after a shutdown this
  // starts a new one.
  if (!registry.List) registry.List = TRef<IInterfaceList>(MakeRef<TLockedInterfaceList>().get());
  return registry.List;
}

void RegisterModelDataIO(const TRef<IModelDataInputOutput>& format) {
  GetModelDataIOList()->Add(AsListItem(format));
}

void UnregisterModelDataIO(const TRef<IModelDataInputOutput>& format) {
  // Two list operations, as the list offers them; the delete of -1 raises the list's error.
  TRef<IInterfaceList> list = GetModelDataIOList();
  list->Delete(list->IndexOf(AsListItem(format)));
}

void ShutDownModelDataIO() {
  TModelDataIORegistry& registry = ModelDataIORegistry();
  TRef<IInterfaceList> list;
  {
    std::lock_guard<std::mutex> guard(registry.Lock);
    list = registry.List;
    // The registry lets go of the list before the assertion can raise, and the local reference is
    // dropped on either way out.
    registry.List = nullptr;
  }
  HALYARD_ASSERT(!list || list->GetCount() == 0, kModelDataIOLeftRegistered);
}

std::vector<TRef<IModelDataInputOutput>> ModelDataIOFormats() {
  TRef<IInterfaceList> list = GetModelDataIOList();
  std::vector<TRef<IModelDataInputOutput>> formats;
  // Held over the count and the reads so that no index goes stale in between. GetCount and Get
  // take the list's lock again, so it has to be one that its holder can re-enter.
  list->Lock();
  try {
    const int count = list->GetCount();
    for (int i = 0; i < count; ++i) {
      TRef<IInterface> item = list->Get(i);
      // The shared list accepts interfaces of other kinds; those are left out here.
      if (auto* format = InterfaceCast<IModelDataInputOutput>(item.get()))
        formats.push_back(TRef<IModelDataInputOutput>(format));
    }
  } catch (...) {
    // Without this, an exception, such as a failed push_back, would leave the list locked for
    // good.
    list->Unlock();
    throw;
  }
  list->Unlock();
  return formats;
}

std::string ModelDataReadFilter(const TRef<IRTTIClass>& aClass) {
  return BuildFilter(ModelDataIOFormats(),
                     [&](IModelDataInputOutput& format) { return format.SupportsReadForModel(aClass); });
}

std::string ModelDataWriteFilter(const TRef<IRTTIClassInstance>& instance) {
  return BuildFilter(ModelDataIOFormats(), [&](IModelDataInputOutput& format) {
    return format.SupportsWriteForModel(instance);
  });
}

TRef<IModelDataInputOutput> ModelDataIOForRead(const std::string& fileName) {
  return ChooseByExtension(fileName, true);
}

TRef<IModelDataInputOutput> ModelDataIOForWrite(const std::string& fileName) {
  return ChooseByExtension(fileName, false);
}

TRef<IRTTIClassInstance> ReadModelDataFile(const TRef<IRTTIClass>& aClass,
                                           const std::string& fileName, TStringList& errors) {
  // Chosen by the name alone: SupportsReadForModel is not asked, so it is up to the format to
  // refuse a class or a file it cannot handle.
  TRef<IModelDataInputOutput> format = ModelDataIOForRead(fileName);
  if (!format) throw EebRTTIException(kNoModelDataFormats);
  return format->ReadModelData(aClass, fileName, errors);
}

void WriteModelDataFile(const TRef<IRTTIClassInstance>& data, const std::string& fileName,
                        TStringList& errors) {
  TRef<IModelDataInputOutput> format = ModelDataIOForWrite(fileName);
  if (!format) throw EebRTTIException(kNoModelDataFormats);
  format->WriteModelData(data, fileName, errors);
}

}  // namespace halyard
