// Value lists of free-standing values: providers or persons (XCN) that an editor shows, sorts
// and keeps as one line of HL7 text, and PRD segments that belong to no message.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ebInterface.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/model/HL7SegmentViews.h"

namespace halyard {

class TDefaultXCN;

// PRD segments standing outside any message (each made in a container of its own), held by
// reference: a caller still holding an entry keeps it after Delete or Clear. Indexes outside the
// list raise EListError "List index out of bounds (<index>)".
class TPRDList : public TebInterfacedObject, public virtual IPRDList {
 public:
  TPRDList();
  ~TPRDList() override;
  // A new, empty PRD appended and returned for the caller to fill; a failure to make it passes
  // on and adds nothing.
  TRef<IPRD> Add() override;
  TRef<IPRD> GetItem(std::int32_t index) override;
  void Clear() override;
  void Delete(std::int32_t index) override;
  std::int32_t Getcount() override;
  std::int32_t Count() { return Getcount(); }

 private:
  std::vector<TRef<IPRD>> Flist;
};

// Entries are TDefaultXCN values the list made itself; a value handed in is copied (AssignXCN,
// HL7 2.3.1), never kept. Reaching an index at or past the end appends empty entries up to it,
// for every operation that fetches an entry; Delete, Swap and Delete_Invalid_Items do not grow
// the list. Indexes outside the list raise EListError "List index out of bounds (<index>)".
class TDefaultXCNList : public TebInterfacedObject,
                        public virtual IXCNEdit,
                        public virtual IHL7SortableList,
                        public virtual IHL7XCNList {
 public:
  // The repeats of `hl7Text`, copied in order (none for "").
  explicit TDefaultXCNList(const std::string& hl7Text = "");
  ~TDefaultXCNList() override;

  std::int32_t GetCount() override;
  std::int32_t Getcount() { return GetCount(); }
  // The entry itself (writing through it changes the list).
  TRef<IHL7XCN> GetItem(std::int32_t index) override;
  TRef<IHL7XCN> GetXCN(std::int32_t index) override { return GetItem(index); }
  TRef<IInterface> GetListItem(std::int32_t index) override;
  void SetXCN(std::int32_t index, const TRef<IHL7XCN>& value) override;
  // Raises EInvalidCast "Interface not supported" for a value without IHL7XCN; nothing changes.
  void SetListItem(std::int32_t index, const TRef<IInterface>& value) override;
  std::int32_t Add(const TRef<IHL7XCN>& value) override;
  void Delete(std::int32_t index) override;
  void Swap(std::int32_t index1, std::int32_t index2) override;
  // Deletes, from the last entry down, every entry without ID number, family or given name.
  void Delete_Invalid_Items() override;
  std::int32_t CompareWith(std::int32_t index1, std::int32_t index2,
                           std::int32_t orderBy) override;
  // The entry for people, with its ID number.
  std::string DisplayString(std::int32_t index) override;
  // The entries as one field of XCN repeats.
  std::string GetasText() override;
  // Replaces every entry by the repeats of `value`.
  void SetasText(const std::string& value) override;

 private:
  void AddFromText(const std::string& hl7Text);
  void CheckIndex(std::int32_t index) const;

  std::vector<TRef<IHL7XCN>> FList;
};

}  // namespace halyard
