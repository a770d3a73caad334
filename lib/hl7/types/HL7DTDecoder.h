// Data-type decoders: one value or a list of values of a composite data type held as one line of
// HL7 text (the field's ER7 text without a segment name). Each decoder keeps a private message
// whose only segment is a carrier Z segment with the data type in field 1; the repeats of that
// field are the items. Parsing, escaping and assembly are the message's; items are live views
// of the carrier's field object, so writing an item changes the text at once.
//
// Items: the decoder has one item object while its carrier stays the same, moved to each repeat
// asked for, so an item fetched earlier shows the latest repeat fetched. An item keeps its
// carrier and message alive, and keeps the content it had after the decoder is cleared, given
// new text or freed. Single-threaded; separate decoders share nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "collections/HDValue.h"
#include "core/ebInterface.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/HL7EnumsGen.h"

namespace halyard {

class THL7ComboBase;

// An editable list of entity identifiers with its text.
class IEIEdit : public virtual IHL7EIList {
 public:
  virtual std::string GetasText() = 0;
  virtual void SetasText(const std::string& value) = 0;
};

// ---------------------------------------------------------------------------------------------
// The base: the carrier message and the text

class THL7DTDecoder : public TebInterfacedObject, public virtual IHL7DTDecoder {
 public:
  // `dataType` ("XCN") and `implementingSegment` (the carrier, "ZZ1"); no carrier exists yet.
  THL7DTDecoder(std::string dataType, std::string implementingSegment);
  ~THL7DTDecoder() override;

  // The carrier's field text (repeats of field 1 and anything after it); "" without a carrier.
  std::string GetasText() override;
  // Replaces the content: the carrier is made again (also for "") from `value`, read with or
  // without a leading carrier name and field separator. Asserts a data type and a carrier name.
  void SetasText(const std::string& value) override;
  std::string GetDataType() override { return FDataType; }
  // A different type empties the decoder; the typed setters then fail their assertion.
  void SetDataType(const std::string& value) override;

  // Repeat index + 1 of field 1; the message's failure without a carrier or such a repeat.
  void Delete(std::int32_t index);
  void Swap(std::int32_t index1, std::int32_t index2);
  // No carrier remains.
  void Clear();

  const std::string& SegmentName() const { return FSegmentName; }

 protected:
  // The carrier segment, added when there is none.
  TRef<IInterface> Carrier();
  bool HasCarrier() const { return static_cast<bool>(FCarrier); }
  // Asserts that the decoder still has the data type `typeName`.
  void AssertDataType(const char* typeName) const;

 private:
  void DropCarrier();
  bool CarrierHeldOnlyHere() const;

  std::string FDataType;
  std::string FSegmentName;
  std::unique_ptr<THL7ComboBase> FHL7Combo;
  // The carrier's one segment object, kept so its item object stays the same between calls.
  TRef<IInterface> FCarrier;
};

// ---------------------------------------------------------------------------------------------
// The list family: items of interface I in the repeats of field 1. The members serve every list
// interface in `Lists` that declares them.

template <class I, class... Lists>
class THL7DTListDecoder : public THL7DTDecoder, public virtual Lists... {
 public:
  // 0 without a carrier; else the repeat count of field 1.
  std::int32_t GetCount();
  std::int32_t Getcount() { return GetCount(); }
  // The item at `index`; at or past the count an empty item, whose first write creates that
  // repeat and empty ones before it. Adds the carrier when there is none.
  TRef<I> GetItem(std::int32_t index);
  TRef<IInterface> GetListItem(std::int32_t index);
  // Raises EInvalidCast "Interface not supported" for a value that does not serve I; null
  // empties the item.
  void SetListItem(std::int32_t index, const TRef<IInterface>& value);
  // Copies `value` into a new item at the count; returns its index.
  std::int32_t Add(const TRef<I>& value);
  void Delete(std::int32_t index) { THL7DTDecoder::Delete(index); }
  void Swap(std::int32_t index1, std::int32_t index2) { THL7DTDecoder::Swap(index1, index2); }

 protected:
  THL7DTListDecoder(const char* dataType, const char* implementingSegment);
  // Asserts the data type, then copies `value` into the item at `index`.
  void SetTypedItem(std::int32_t index, const TRef<I>& value);
  // Copies with the type's copy routine, without the data-type assertion.
  void CopyIntoItem(std::int32_t index, const TRef<I>& value);

 private:
  const char* FItemTypeName;
};

// The sortable members: display texts, orderings (the first item is copied into a free-standing
// value, since both items are the one item object) and the validity sweep.
template <class I, class... Lists>
class THL7DTSortableDecoder : public THL7DTListDecoder<I, IHL7SortableList, Lists...> {
 public:
  std::string DisplayString(std::int32_t index);
  std::int32_t CompareWith(std::int32_t index1, std::int32_t index2, std::int32_t orderBy);

 protected:
  using THL7DTListDecoder<I, IHL7SortableList, Lists...>::THL7DTListDecoder;
  // Deletes, from the last item down, every item the type's validity test rejects.
  void DeleteInvalidItems();
};

// ---------------------------------------------------------------------------------------------
// The decoders

class TXCNDecoder : public THL7DTSortableDecoder<IHL7XCN, IHL7XCNList, IXCNEdit> {
 public:
  explicit TXCNDecoder(const std::string& hl7Text = "");
  ~TXCNDecoder() override;
  TRef<IHL7XCN> GetXCN(std::int32_t index) override;
  void SetXCN(std::int32_t index, const TRef<IHL7XCN>& value) override;
  void Delete_Invalid_Items() override;
};

class TXADDecoder : public THL7DTSortableDecoder<IHL7XAD, IHL7XADList, IXADEdit> {
 public:
  TXADDecoder();
  ~TXADDecoder() override;
  TRef<IHL7XAD> GetXAD(std::int32_t index) override;
  void SetXAD(std::int32_t index, const TRef<IHL7XAD>& value) override;
  // The first address of the kind (or still carrying only the kind's code); else a new item
  // filled from the kind's template.
  TRef<IHL7XAD> GetSpecificItem(TXADType xadType) override;
  void SetSpecificItem(TXADType xadType, const TRef<IHL7XAD>& value) override;
  void Delete_Invalid_Items() override;
};

class TXPNDecoder : public THL7DTSortableDecoder<IHL7XPN, IXPNEdit, IHL7XPNList> {
 public:
  TXPNDecoder();
  ~TXPNDecoder() override;
  TRef<IHL7XPN> GetXPN(std::int32_t index) override;
  void SetXPN(std::int32_t index, const TRef<IHL7XPN>& value) override;
  TRef<IHL7XPN> GetSpecificItem(TXPNType xpnType) override;
  void SetSpecificItem(TXPNType xpnType, const TRef<IHL7XPN>& value) override;
  void Delete_Invalid_Items() override;
};

class TCEDecoder : public THL7DTSortableDecoder<IHL7CE, ICEEdit, IHL7CEList> {
 public:
  explicit TCEDecoder(const std::string& hl7Text = "");
  ~TCEDecoder() override;
  TRef<IHL7CE> GetCE(std::int32_t index) override;
  void SetCE(std::int32_t index, const TRef<IHL7CE>& value) override;
  void Clear() override { THL7DTDecoder::Clear(); }
  // The first item whose identifier equals `identifier` (ASCII case-insensitive); null when none.
  TRef<IHL7CE> GetCEByID(const std::string& identifier);
};

class TXTNDecoder : public THL7DTSortableDecoder<IHL7XTN, IHL7XTNList, IXTNEdit> {
 public:
  TXTNDecoder();
  ~TXTNDecoder() override;
  using THL7DTSortableDecoder::Delete;
  TRef<IHL7XTN> GetXTN(std::int32_t index) override;
  void SetXTN(std::int32_t index, const TRef<IHL7XTN>& value) override;
  void SetItem(std::int32_t index, const TRef<IHL7XTN>& value) override;
  // Deletes the first item of the kind only.
  void Delete(TXTNType xtnType) override;
  bool ItemExists(TXTNType xtnType) override;
  TRef<IHL7XTN> GetSpecificItem(TXTNType xtnType) override;
  void SetSpecificItem(TXTNType xtnType, const TRef<IHL7XTN>& value) override;
  void Delete_Invalid_Items() override;
};

class TCXDecoder : public THL7DTSortableDecoder<IHL7CX, IHL7CXList> {
 public:
  TCXDecoder();
  ~TCXDecoder() override;
  TRef<IHL7CX> GetCX(std::int32_t index) { return GetItem(index); }
  void SetCX(std::int32_t index, const TRef<IHL7CX>& value);
  void SetItem(std::int32_t index, const TRef<IHL7CX>& value) { SetCX(index, value); }
  // The compatible identifier nearest the end, or null.
  TRef<IHL7CX> FindCompatibleItem(TCXType cxType) override;
  bool FindCompatibleItem(TCXType cxType, TRef<IHL7CX>& cx) override;
  bool ItemExists(TCXType cxType) override;
  // Deletes every compatible identifier, from the last down.
  void DeleteSpecificItem(TCXType cxType) override;
  TRef<IHL7CX> GetSpecificItem(TCXType cxType) override;
  void SetSpecificItem(TCXType cxType, const TRef<IHL7CX>& value) override;
  // The first provider number wherever it stands; without one the last identifier of the
  // system's own kind; false, "" and cxNone when neither is there.
  bool GetProviderID(std::string& idNumber, TCXType& idType) override;
  void Delete_Invalid_Items() override;
};

class THDDecoder : public THL7DTSortableDecoder<IHL7HD, IHDEdit, IHL7HDList> {
 public:
  explicit THDDecoder(const std::string& hl7Text = "");
  ~THDDecoder() override;
  TRef<IHL7HD> GetHD(std::int32_t index) { return GetItem(index); }
  void SetHD(std::int32_t index, const TRef<IHL7HD>& value);
  std::string GetasText() override { return THL7DTDecoder::GetasText(); }
  void SetasText(const std::string& value) override { THL7DTDecoder::SetasText(value); }
  void Delete_Invalid_Items() override;
};

class TEIDecoder : public THL7DTSortableDecoder<IHL7EI, IEIEdit, IHL7EIList> {
 public:
  explicit TEIDecoder(const std::string& segmentString = "");
  ~TEIDecoder() override;
  using THL7DTSortableDecoder::Add;
  TRef<IHL7EI> GetEI(std::int32_t index) { return GetItem(index); }
  void SetEI(std::int32_t index, const TRef<IHL7EI>& value);
  // A new item with `hd`'s three components (hl7v_unknown) and `identifier` as its entity
  // identifier; returns its index.
  std::int32_t Add(const std::string& identifier, const TRef<IHL7HD>& hd) override;
  void Clear() override { THL7DTDecoder::Clear(); }
  std::string GetasText() override { return THL7DTDecoder::GetasText(); }
  void SetasText(const std::string& value) override { THL7DTDecoder::SetasText(value); }
  void Delete_Invalid_Items() override;
};

class TSNDecoder : public THL7DTListDecoder<IHL7SN, IHL7SNList> {
 public:
  explicit TSNDecoder(const std::string& hl7Text = "");
  ~TSNDecoder() override;
  TRef<IHL7SN> GetSN(std::int32_t index) { return GetItem(index); }
  void SetSN(std::int32_t index, const TRef<IHL7SN>& value);
};

// A single reference pointer (repeat 1 of the carrier).
class THL7RPDecoder : public THL7DTDecoder, public virtual IRPDecoder {
 public:
  explicit THL7RPDecoder(const std::string& segmentString = "");
  ~THL7RPDecoder() override;
  // Never null; adds the carrier when there is none.
  TRef<IHL7RP> GetRP() override;
  // Copies `value` into the pointer (no data-type check).
  void SetRP(const TRef<IHL7RP>& value) override;

  // The pointer read from `text` by a decoder of its own; it outlives that decoder.
  static TRef<IHL7RP> ReadString(const std::string& text);
  static std::string RPToString(const TRef<IHL7RP>& rp);
};

}  // namespace halyard
