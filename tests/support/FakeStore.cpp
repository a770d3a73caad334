// The in-memory installation store.
#include "support/FakeStore.h"

#include "core/StringList.h"

namespace halyard {

TFakeStore::TFakeStore()
    : FGlobal(MakeRef<TFakeScopeStorage<IebGlobalStorage>>()),
      FUser(MakeRef<TFakeScopeStorage<iebUserStorage>>()),
      FCounter(MakeRef<TFakeScopeStorage<IebCounterStorage>>()),
      FState(MakeRef<TFakeScopeStorage<IebStateStorage>>()) {}

void TFakeSharedStorage::ReadSubSections(const std::string& subSection, TStringList& strings) {
  if (subSection.empty()) return;
  const char last = subSection.back();
  const bool withSeparator = last == '\\' || last == '/';
  TStringList sections;
  ReadSections(sections);
  for (int i = 0; i < sections.Count(); ++i) {
    const std::string name = sections[i];
    if (name.compare(0, subSection.size(), subSection) != 0) continue;
    std::size_t cut = subSection.size();
    if (!withSeparator) {
      if (name.size() <= cut || (name[cut] != '\\' && name[cut] != '/')) continue;
      ++cut;
    }
    if (cut < name.size()) strings.Add(name.substr(cut));
  }
}

}  // namespace halyard
