// Settings held in memory: form placements by form name (left, top, width, height and window
// state, as SaveForm found them) and the option values by key. RestoreForm puts a saved form back
// and answers whether one was saved; a form that is no IFormGeometry raises, as the store does.
#pragma once

#include <map>
#include <string>

#include "core/Exception.h"
#include "core/StringList.h"
#include "core/ebStorageIntf.h"
#include "store/ebStorageBase.h"

namespace halyard {

class TFakeSettings : public TebInterfacedObject, public virtual IebSettings {
 public:
  struct TPlacement {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    int State = 0;
  };
  // Form name -> the placement last saved.
  std::map<std::string, TPlacement> Forms;
  int Saves = 0;
  int Restores = 0;

  bool RestoreForm(TComponent& form) override {
    IFormGeometry& geometry = GeometryOf(form);
    ++Restores;
    const auto found = Forms.find(geometry.FormName());
    if (found == Forms.end()) return false;
    const TPlacement& placement = found->second;
    geometry.SetWindowState(placement.State);
    geometry.SetLeft(placement.Left);
    geometry.SetTop(placement.Top);
    geometry.SetWidth(placement.Width);
    geometry.SetHeight(placement.Height);
    return true;
  }
  void SaveForm(TComponent& form) override {
    IFormGeometry& geometry = GeometryOf(form);
    ++Saves;
    Forms[geometry.FormName()] = {geometry.Left(), geometry.Top(), geometry.Width(),
                                  geometry.Height(), geometry.WindowState()};
  }

  void GetGlobalStrings(TStringList&, bool) override {}
  int RetrieveComponentSetting(TComponent&) override { return 0; }
  int RetrieveInteger(const std::string& key) override {
    const auto found = FValues.find(key);
    return found == FValues.end() ? 0 : std::stoi(found->second);
  }
  std::string RetrieveString(const std::string& key) override {
    const auto found = FValues.find(key);
    return found == FValues.end() ? std::string() : found->second;
  }
  bool RetrieveBoolean(const std::string& key, bool defaultValue) override {
    const auto found = FValues.find(key);
    return found == FValues.end() ? defaultValue : found->second == "1";
  }
  void SaveComponentSetting(TComponent&, int) override {}
  void SaveInteger(const std::string& key, int value) override {
    FValues[key] = std::to_string(value);
  }
  void SaveString(const std::string& key, const std::string& value) override {
    FValues[key] = value;
  }
  void SaveBoolean(const std::string& key, bool value) override { FValues[key] = value ? "1" : "0"; }

 private:
  static IFormGeometry& GeometryOf(TComponent& form) {
    auto* geometry = dynamic_cast<IFormGeometry*>(&form);
    if (!geometry) throw EInvalidCast("Invalid class typecast");
    return *geometry;
  }

  std::map<std::string, std::string> FValues;
};

}  // namespace halyard
