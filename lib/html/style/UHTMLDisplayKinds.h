// The display kinds an order group offers (atomic results, HTML, PDF, RTF, image, text), the list
// of them per group and the container of those lists that a rendering carries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ebInterface.h"
#include "hl7/HL7EnumsGen.h"
#include "hl7/types/HL7EnumSet.h"

namespace halyard {

using TDisplaySegmentTypes = TEnumSet<TDisplaySegmentType>;

// One display kind of a group: the whole kind (index -1, "atomic") or the display segment of
// one OBX (its index).
class IDisplaySegmentType : public virtual IInterface {
 public:
  virtual std::string GetName() = 0;
  virtual void SetName(const std::string& value) = 0;
  virtual std::string GetDisplayName() = 0;
  virtual void SetDisplayName(const std::string& value) = 0;
  virtual bool GetActive() = 0;
  virtual bool GetContainsContent() = 0;
  virtual void SetActive(bool value) = 0;
  virtual bool GetIsAtomic() = 0;
  virtual std::int32_t GetIndex() = 0;
  virtual void SetIndex(std::int32_t value) = 0;
  virtual TDisplaySegmentType GetDisplayType() = 0;
  virtual void SetContainsContent(bool value) = 0;
};

class TDisplaySegmentTypeData : public TebInterfacedObject, public virtual IDisplaySegmentType {
 public:
  TDisplaySegmentTypeData(std::string name, std::string displayName, std::int32_t index,
                          bool containsContent);
  // A whole kind: index -1, with content.
  TDisplaySegmentTypeData(std::string name, std::string displayName);
  // A whole kind named by its code and caption.
  explicit TDisplaySegmentTypeData(TDisplaySegmentType displaySegmentType);

  std::string GetName() override { return FName; }
  void SetName(const std::string& value) override { FName = value; }
  std::string GetDisplayName() override { return FDisplayName; }
  void SetDisplayName(const std::string& value) override { FDisplayName = value; }
  bool GetActive() override { return FActive; }
  bool GetContainsContent() override { return FContainsContent; }
  void SetActive(bool value) override { FActive = value; }
  bool GetIsAtomic() override { return FIndex == -1; }
  std::int32_t GetIndex() override { return FIndex; }
  void SetIndex(std::int32_t value) override { FIndex = value; }
  TDisplaySegmentType GetDisplayType() override;
  void SetContainsContent(bool value) override { FContainsContent = value; }

 private:
  std::string FName;
  std::string FDisplayName;
  bool FActive = false;
  bool FContainsContent = true;
  std::int32_t FIndex = -1;
};

// The display kinds of one group. Positions outside the list raise EListError.
class IDisplaySegmentTypeList : public virtual IInterface {
 public:
  virtual std::int32_t GetCount() = 0;
  virtual TRef<IDisplaySegmentType> GetDisplaySegmentType(std::int32_t index) = 0;
  virtual void Clear() = 0;
  // Removes the entry at `indexFrom` and inserts it at `indexTo`, counted after the removal.
  virtual void Move(std::int32_t indexFrom, std::int32_t indexTo) = 0;
  // An atomic entry goes first (position 0); any other is appended.
  virtual std::int32_t Add(const TRef<IDisplaySegmentType>& displaySegmentType) = 0;
  // The first active entry, else the first entry; null for an empty list.
  virtual TRef<IDisplaySegmentType> ActiveDisplaySegmentType() = 0;
};

class TDisplaySegmentTypeList : public TebInterfacedObject, public virtual IDisplaySegmentTypeList {
 public:
  std::int32_t GetCount() override { return static_cast<std::int32_t>(FItems.size()); }
  TRef<IDisplaySegmentType> GetDisplaySegmentType(std::int32_t index) override;
  void Clear() override { FItems.clear(); }
  void Move(std::int32_t indexFrom, std::int32_t indexTo) override;
  std::int32_t Add(const TRef<IDisplaySegmentType>& displaySegmentType) override;
  TRef<IDisplaySegmentType> ActiveDisplaySegmentType() override;

 private:
  std::vector<TRef<IDisplaySegmentType>> FItems;
};

// One list per order group, in order; RequiresBuilding says the lists are still to be built.
class IDisplaySegmentTypeListContainer : public virtual IInterface {
 public:
  virtual std::int32_t GetCount() = 0;
  virtual bool GetRequiresBuilding() = 0;
  virtual void SetRequiresBuilding(bool value) = 0;
  virtual std::int32_t Add(const TRef<IDisplaySegmentTypeList>& list) = 0;
  virtual void Clear() = 0;
  // Asking for the index equal to the count appends a new empty list first; any other index
  // outside the container raises EListError.
  virtual TRef<IDisplaySegmentTypeList> GetDisplaySegmentTypeList(std::int32_t index) = 0;
};

class TDisplaySegmentTypeListContainer : public TebInterfacedObject,
                                         public virtual IDisplaySegmentTypeListContainer {
 public:
  std::int32_t GetCount() override { return static_cast<std::int32_t>(FLists.size()); }
  bool GetRequiresBuilding() override { return FRequiresBuilding; }
  void SetRequiresBuilding(bool value) override { FRequiresBuilding = value; }
  std::int32_t Add(const TRef<IDisplaySegmentTypeList>& list) override;
  void Clear() override { FLists.clear(); }
  TRef<IDisplaySegmentTypeList> GetDisplaySegmentTypeList(std::int32_t index) override;

 private:
  std::vector<TRef<IDisplaySegmentTypeList>> FLists;
  bool FRequiresBuilding = true;
};

}  // namespace halyard
