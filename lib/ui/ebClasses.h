// The base of the program's data modules: containers of non-visual components whose creation and
// destruction handlers have their failures logged, never swallowed.
#pragma once

#include <QObject>
#include <functional>
#include <string>

namespace halyard {

// A data module. Call AfterConstruction once the module is built to run its creation handler.
class TebDataModule : public QObject {
  Q_OBJECT
 public:
  using THandler = std::function<void(TebDataModule& sender)>;

  explicit TebDataModule(QObject* parent = nullptr);
  // Runs the destruction handler; its failure is logged and goes no further.
  ~TebDataModule() override;

  void SetOnCreate(THandler handler) { FOnCreate = std::move(handler); }
  void SetOnDestroy(THandler handler) { FOnDestroy = std::move(handler); }

  // Runs DoCreate; a failure passes on unless HandleCreateException says it was handled.
  void AfterConstruction();
  // The module's class name as the log shows it (kept from AfterConstruction, so destruction
  // reports the derived class too).
  std::string ModuleClassName() const;

 protected:
  // Run the handler when one is set; a failure is logged with the location
  // "<class name>.DoCreate" (or ".DoDestroy") and its back trace, then raised again.
  virtual void DoCreate();
  virtual void DoDestroy();
  // Whether a failure of creation was dealt with; the base says no, so none is swallowed.
  virtual bool HandleCreateException();

 private:
  void RunHandler(const THandler& handler, const char* step);

  THandler FOnCreate;
  THandler FOnDestroy;
  bool FDestroyRun = false;
  std::string FClassName;
};

}  // namespace halyard
