// The configuration editor in its smallest form: frames made by class name, one tab each, loaded
// when shown and saved when the user accepts. Registered as "IEditConfig"; the application shell
// may register a fuller editor in its place.
#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/ebEditConfigIntf.h"

class QDialog;

namespace halyard {

class IFramework;

inline constexpr const char* kUnknownConfigurationFrame = "Unknown configuration frame %s";

// A frame of the configuration editor.
class TConfigurationFrame : public QWidget {
  Q_OBJECT

 public:
  explicit TConfigurationFrame(QWidget* parent = nullptr);
  ~TConfigurationFrame() override;

  virtual void Load() {}
  virtual void Save() {}
  virtual std::string ConfigurationName() { return {}; }

  bool Edited() const { return FEdited; }
  void SetEdited(bool value) { FEdited = value; }
  // The framework whose settings the frame edits (the process's own unless told).
  TRef<IFramework> FrameFramework() const;
  void SetFrameFramework(const TRef<IFramework>& framework);
  TRef<IInterface> Model() const { return FModel; }
  void SetModel(const TRef<IInterface>& model) { FModel = model; }

 private:
  bool FEdited = false;
  TRef<IFramework> FFramework;
  TRef<IInterface> FModel;
};

using TConfigurationFrameFactory = std::function<TConfigurationFrame*(QWidget* parent)>;
// Frames by class name (compared exactly); a second registration replaces the first.
void RegisterConfigurationFrame(const std::string& className, TConfigurationFrameFactory factory);
// A new frame, or null for a class that is not registered.
TConfigurationFrame* CreateConfigurationFrame(const std::string& className, QWidget* parent);

class TConfigEditor : public TebInterfacedObject, public virtual IEditConfig {
 public:
  // `framework` null: the process framework.
  explicit TConfigEditor(TRef<IFramework> framework = nullptr);
  ~TConfigEditor() override;

  void AddFrame(const std::string& frameClassName, const std::string& caption,
                const TRef<IInterface>& model) override;
  // Raises Exception "Unknown configuration frame <name>" before showing anything when a listed
  // class is not registered. The list is emptied afterwards.
  bool EditTabbed(std::optional<TPosition> position) override;

 private:
  struct TItem {
    std::string ClassName, Caption;
    TRef<IInterface> Model;
  };
  TRef<IFramework> FFramework;
  std::vector<TItem> FItems;
};

// Registers TConfigEditor as "IEditConfig" in mode "ANY".
void RegisterConfigEditor();

}  // namespace halyard
