// The base of the program's data modules.
#include "ui/ebClasses.h"

#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"

namespace halyard {

namespace {

const char* const kLocationFormat = "%s.%s";

void LogFailure(const Exception& e, const std::string& className, const char* step) {
  // Without a log the failure still reaches the caller.
  LogWithoutRaising([&] {
    Framework()->Log()->SendException(e, kLocationFormat, {className, std::string(step)}, true);
  });
}

}  // namespace

TebDataModule::TebDataModule(QObject* parent) : QObject(parent) {}

TebDataModule::~TebDataModule() {
  try {
    DoDestroy();
  } catch (...) {
    // Logged by DoDestroy; a destructor never raises.
  }
}

std::string TebDataModule::ModuleClassName() const {
  if (!FClassName.empty()) return FClassName;
  std::string name = metaObject()->className();
  const std::size_t colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

void TebDataModule::AfterConstruction() {
  FClassName = ModuleClassName();
  try {
    DoCreate();
  } catch (...) {
    PassOnOutOfMemory();
    if (!HandleCreateException()) throw;
  }
}

void TebDataModule::RunHandler(const THandler& handler, const char* step) {
  if (!handler) return;
  try {
    handler(*this);
  } catch (const Exception& e) {
    LogFailure(e, ModuleClassName(), step);
    throw;
  } catch (const std::exception& e) {
    LogFailure(Exception(e.what()), ModuleClassName(), step);
    throw;
  }
}

void TebDataModule::DoCreate() {
  RunHandler(FOnCreate, "DoCreate");
}

void TebDataModule::DoDestroy() {
  if (FDestroyRun) return;
  FDestroyRun = true;
  RunHandler(FOnDestroy, "DoDestroy");
}

bool TebDataModule::HandleCreateException() {
  return false;
}

}  // namespace halyard
