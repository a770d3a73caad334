// The interaction severity levels of the drug database; a lower rank is a safer level.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ebInterface.h"

namespace halyard {

class IMIMSSeverity : public virtual IInterface {
 public:
  virtual std::int32_t GetID() = 0;
  virtual std::int32_t GetRank() = 0;
  virtual std::string GetDescription() = 0;
};

class IMIMSSeverityList : public virtual IInterface {
 public:
  virtual std::int32_t GetCount() = 0;
  // The level at `index` from 0.
  virtual TRef<IMIMSSeverity> GetSeverity(std::int32_t index) = 0;
  // A level of lowest rank (of those, the one added last); null for an empty list.
  virtual TRef<IMIMSSeverity> GetSafest() = 0;
};

class TMIMSSeverity : public TebInterfacedObject, public virtual IMIMSSeverity {
 public:
  TMIMSSeverity(std::int32_t id, std::int32_t rank, std::string description)
      : FID(id), FRank(rank), FDescription(std::move(description)) {}
  std::int32_t GetID() override { return FID; }
  std::int32_t GetRank() override { return FRank; }
  std::string GetDescription() override { return FDescription; }

 private:
  std::int32_t FID;
  std::int32_t FRank;
  std::string FDescription;
};

class TMIMSSeverityList : public TebInterfacedObject, public virtual IMIMSSeverityList {
 public:
  std::int32_t GetCount() override { return static_cast<std::int32_t>(FList.size()); }
  TRef<IMIMSSeverity> GetSeverity(std::int32_t index) override { return FList.at(index); }
  TRef<IMIMSSeverity> GetSafest() override { return FSafest; }

  // Appends the level and gives its index; it becomes the safest when its rank is lower than or
  // equal to the safest's.
  std::int32_t Add(const TRef<IMIMSSeverity>& severity);
  // Ascending rank, by pairwise exchange (levels of equal rank may change places); the safest
  // stays.
  void Sort();

 private:
  std::vector<TRef<IMIMSSeverity>> FList;
  TRef<IMIMSSeverity> FSafest;
};

}  // namespace halyard
