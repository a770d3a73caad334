// The one-page tabbed editors over private page lists.
#include <mutex>
#include <utility>

#include "core/Exception.h"
#include "core/ebEditConfigIntf.h"

namespace halyard {

namespace {

std::mutex& EditConfigFactoryLock() {
  static std::mutex lock;
  return lock;
}
TEditConfigListFactory& EditConfigFactory() {
  static TEditConfigListFactory factory;
  return factory;
}

}  // namespace

void SetEditConfigListFactory(TEditConfigListFactory factory) {
  std::lock_guard<std::mutex> guard(EditConfigFactoryLock());
  EditConfigFactory() = std::move(factory);
}

bool EditConfigListAvailable() {
  std::lock_guard<std::mutex> guard(EditConfigFactoryLock());
  return static_cast<bool>(EditConfigFactory());
}

bool EditConfigTabbed(const std::string& className, const std::string& tabName,
                      const TRef<IInterface>& model, const TRef<IFramework>& framework) {
  return EditConfigTabbedAt(className, tabName, model, std::nullopt, framework);
}

bool EditConfigTabbedAt(const std::string& className, const std::string& tabName,
                        const TRef<IInterface>& model,
                        std::optional<IEditConfig::TPosition> origin,
                        const TRef<IFramework>& framework) {
  TEditConfigListFactory factory;
  {
    std::lock_guard<std::mutex> guard(EditConfigFactoryLock());
    factory = EditConfigFactory();
  }
  TRef<IEditConfig> list = factory ? factory(framework) : nullptr;
  if (!list) throw Exception(kNoEditConfigList);
  list->AddEditor(className, tabName, model);
  if (origin) {
    origin->Left -= kEditConfigOriginOffset;
    origin->Top -= kEditConfigOriginOffset;
  }
  return list->EditTabbed(origin);
}

}  // namespace halyard
