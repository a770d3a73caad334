// The server's application and feature list as the client keeps it: applications by ID, each
// with its enabled state and its features switched on or off, every value held as current and as
// first received. IDs compare without regard to case.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace halyard {

enum class TAppEnabledState : std::int32_t { None = 0, All = 1, Some = 2 };

class TFeature {
 public:
  explicit TFeature(std::string featureId) : FFeatureId(std::move(featureId)) {}
  bool Checked() const { return FChecked; }
  void SetChecked(bool value) { FChecked = value; }
  bool CheckedInitially() const { return FCheckedInitially; }
  void SetCheckedInitially(bool value) { FCheckedInitially = value; }
  const std::string& FeatureId() const { return FFeatureId; }

 private:
  bool FChecked = false;
  bool FCheckedInitially = false;
  std::string FFeatureId;
};

// Entries kept sorted by ID (any case), one per ID.
template <class T>
class TSortedIdList {
 public:
  std::int32_t Count() const { return static_cast<std::int32_t>(FItems.size()); }
  // The index of the entry of that ID, made when missing.
  std::int32_t Add(std::string_view id);
  std::int32_t IndexOf(std::string_view id) const;
  T& Get(std::int32_t index) const;
  // Nothing for -1.
  void Remove(std::int32_t index);
  void Clear() { FItems.clear(); }

 private:
  std::size_t LowerBound(std::string_view id) const;
  std::vector<std::unique_ptr<T>> FItems;
};

class TFeaturesList {
 public:
  std::int32_t Add(std::string_view feature) { return FFeatures.Add(feature); }
  TFeature& GetFeature(std::int32_t index) const { return FFeatures.Get(index); }
  std::int32_t IndexOf(std::string_view feature) const { return FFeatures.IndexOf(feature); }
  std::int32_t Count() const { return FFeatures.Count(); }
  void ClearFeatures() { FFeatures.Clear(); }

 private:
  TSortedIdList<TFeature> FFeatures;
};

class TApp {
 public:
  explicit TApp(std::string id) : FId(std::move(id)) {}
  const std::string& Id() const { return FId; }
  TAppEnabledState Enabled() const { return FEnabled; }
  void SetEnabled(TAppEnabledState value) { FEnabled = value; }
  TAppEnabledState InitiallyEnabled() const { return FInitiallyEnabled; }
  void SetInitiallyEnabled(TAppEnabledState value) { FInitiallyEnabled = value; }
  TFeaturesList& Features() { return FFeatures; }
  const TFeaturesList& Features() const { return FFeatures; }

 private:
  std::string FId;
  TAppEnabledState FEnabled = TAppEnabledState::None;
  TAppEnabledState FInitiallyEnabled = TAppEnabledState::None;
  TFeaturesList FFeatures;
};

class TAppList {
 public:
  std::int32_t Add(std::string_view appId) { return FAppList.Add(appId); }
  void Clear() { FAppList.Clear(); }
  const std::string& GetAppId(std::int32_t index) const { return FAppList.Get(index).Id(); }
  TApp& GetApp(std::int32_t index) const { return FAppList.Get(index); }
  std::int32_t IndexOf(std::string_view appId) const { return FAppList.IndexOf(appId); }
  void Remove(std::string_view appId) { FAppList.Remove(IndexOf(appId)); }
  void Remove(std::int32_t index) { FAppList.Remove(index); }
  std::int32_t Count() const { return FAppList.Count(); }

 private:
  TSortedIdList<TApp> FAppList;
};

extern template class TSortedIdList<TFeature>;
extern template class TSortedIdList<TApp>;

}  // namespace halyard
