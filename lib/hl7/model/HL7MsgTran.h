// The message translator: a message or a FHS/BHS batch seen as typed segment objects, one
// message of a batch at a time when IndividualMessages is on. Segment objects come from a pool
// per segment name and are re-bound to the position asked for.
//
// Single-threaded, like the message it reads.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/StringList.h"
#include "hl7/er7/HL7List.h"
#include "hl7/model/HL7MessageObjects.h"
#include "hl7/types/HL7TypesBase.h"

namespace halyard {

class IBHS;
class IBTS;
class IFTS;

inline constexpr const char* kNoMessageInterfaceInTranslator = "No Message interface in translator";
inline constexpr const char* kComponentCantProvideIHL7Message =
    "HL7Message Component Can't provide the interface IHL7Message";
inline constexpr const char* kDoesNotSupportIHL7Message = "Does not support IHL7Message interface";
inline constexpr const char* kIndividualMessagesMustBeTrue =
    "IndividualMessages must be True in order to set MessageIndex. Invalid Message Index %d. "
    "IndividualMessages=%s.";
inline constexpr const char* kInvalidMessageIndex =
    "Invalid Message Index %d. MessageMap.Count=%d. IndividualMessages=%s";
inline constexpr const char* kMessageIndexAboveMapCount = "MessageIndex %d > MessageMap.Count %d";
inline constexpr const char* kUnknownChangeTypeInReadData =
    "Unknown HL7 Change type notification into ReadData";
inline constexpr const char* kDefaultTrailerHost = "halyard.example.org";

// A component that holds a message and hands it out (the message component does).
class IHL7MessageHolder {
 public:
  virtual ~IHL7MessageHolder() = default;
  // The held message, or null when the holder has none to give.
  virtual TRef<IHL7Message> HeldHL7Message() = 0;
};

// One message of a batch: absolute positions of its MSH and of its last segment.
class TebMessageMapItem {
 public:
  TebMessageMapItem(std::int32_t mStart, std::int32_t mEnd) : FmEnd(mEnd), FmStart(mStart) {}
  std::int32_t mEnd() const { return FmEnd; }
  void SetmEnd(std::int32_t value) { FmEnd = value; }
  std::int32_t mStart() const { return FmStart; }

 private:
  std::int32_t FmEnd;
  std::int32_t FmStart;
};

class TebMessageMap {
 public:
  void Clear();
  std::int32_t Count() const { return static_cast<std::int32_t>(FMessageMapItems.size()); }
  std::int32_t AddValues(std::int32_t mStart, std::int32_t mEnd);
  // Raises EQDException "MessageIndex %d > MessageMap.Count %d" above Count, EListError for any
  // other index outside the map.
  TebMessageMapItem& GetItems(std::int32_t index);
  std::int32_t TrailerSegmentIndex() const { return FTrailerSegmentIndex; }
  void SetTrailerSegmentIndex(std::int32_t value) { FTrailerSegmentIndex = value; }

 private:
  std::vector<TebMessageMapItem> FMessageMapItems;
  std::int32_t FTrailerSegmentIndex = -1;
};

// The pool of one segment name: objects of one class, handed out again once nobody else holds
// them.
class TSegmentCache {
 public:
  static constexpr std::size_t kMaxPooled = 20;
  TSegmentCache(std::string className, THL7SegmentFactory factory)
      : FClassName(std::move(className)), FClassType(factory) {}
  // An idle pooled object re-bound to `message`, else a new one (pooled while the pool holds
  // fewer than kMaxPooled objects, else held only by the result).
  TRef<THL7MessageSegment> GetSegment(const TRef<IHL7Message>& message);
  void Clear() { FSegments.clear(); }
  std::size_t PooledCount() const { return FSegments.size(); }
  THL7SegmentFactory Factory() const { return FClassType; }
  // Whether the copy routine of `object`, an object of this pool, from a segment object of the
  // same class over another message (no custom write) takes the source's line wherever
  // THL7_Message::CopySegmentLine can take it, before anything else
  // (THL7MessageSegment::CopiesLineFirst). Found once per pool.
  bool CopiesLineFirst(const THL7MessageSegment& object);

 private:
  std::string FClassName;
  THL7SegmentFactory FClassType;  // null: the plain THL7MessageSegment
  std::vector<TRef<THL7MessageSegment>> FSegments;
  std::int8_t FCopiesLineFirst = -1;  // not yet known
};

class TSegmentStore {
 public:
  // The class is fixed when a name is first seen: "THL7" + classPrefix + the upper-cased name,
  // or THL7MessageSegment when no such class is registered.
  TRef<THL7MessageSegment> SegmentFor(const std::string& name, const TRef<IHL7Message>& message,
                                      const std::string& classPrefix);
  void Clear();
  TSegmentCache* CacheFor(const std::string& name);
  // The pool of `name`, made as SegmentFor makes it when the name is new. A pool stays at its
  // address for the store's life (Clear empties pools, it keeps them).
  TSegmentCache& CacheOrNew(const std::string& name, const std::string& classPrefix);

 private:
  std::vector<std::pair<std::string, std::unique_ptr<TSegmentCache>>> FSegmentStore;
  // The upper-cased name of each entry of FSegmentStore packed into one word with its length
  // (PackedSegmentName), or 0 for a name too long to pack: most look-ups compare one word each.
  std::vector<std::uint64_t> FPackedNames;
};

// Writes one value at (field, repeat, component, sub-component) of a segment through the
// message's cursor.
void PutHL7FieldText(IHL7Message& message, std::int32_t segment, std::int32_t field,
                     std::int32_t component, std::int32_t subComponent, const std::string& value,
                     std::int32_t repeat = 0);

class THL7MsgTranslator : public THL7Translator {
 public:
  explicit THL7MsgTranslator(TComponent* owner = nullptr);
  ~THL7MsgTranslator() override;

  // ---- Properties
  TComponent* MessageComponent() const { return FHL7MessageComponent; }
  void SetMessageComponent(TComponent* value);
  bool IndividualMessages() const { return FIndividualMessages; }
  void SetIndividualMessages(bool value);
  std::int32_t MessageIndex() const { return FIndividualMessages ? FMessageIndex : -1; }
  void SetMessageIndex(std::int32_t value);
  std::int32_t MessageCount();
  const TStringList& ErrorSegments() const { return FErrorSegments; }
  using TNotifyEvent = std::function<void(TObject& sender)>;
  void SetOnNewMessage(TNotifyEvent handler) { FOnNewMessage = std::move(handler); }
  // The text after "Powered by " in the trailer comment of a new FTS.
  void SetTrailerHost(std::string host) { FTrailerHost = std::move(host); }
  const TebMessageMap& MessageMap() { return FMessageMap; }

  // ---- The translator contract
  std::string GetTranslator_Type() override { return "MESSAGE"; }
  std::int32_t GetCount() override;
  TRef<IInterface> GetSegment(std::int32_t index) override;
  std::string GetSegmentName(std::int32_t index) override;
  // The names GetSegmentName gives for indexes 0 to Count()-1, all at once: `count` names from
  // the pointer returned, valid until the message or the selection changes.
  const std::string* SegmentNames(std::int32_t& count);
  // The value a segment object of segment `index` reads at (field, component, sub-component) of
  // the field's first repeat, read straight from the message without fetching the object: ""
  // past the message's last segment; an index outside the view raises as GetSegment does.
  std::string FieldText(std::int32_t index, std::int32_t field, std::int32_t component,
                        std::int32_t subComponent);
  TRef<IHL7Message> GetHL7Message() override { return FHL7Message; }
  void ReadData(THL7ChangeType changeType) override;
  void Clear() override;
  void Copyto(THL7Translator& target) override;
  void CopyComplete() override { DoNewMessage(); }
  std::int32_t AddSegmentForVersion(const std::string& segmentName, THL7Version versionID,
                                    bool absolutePosition) override;
  void CopyCurrentMessage(THL7Translator& target) override;
  void DeleteSegment(std::int32_t index) override;
  std::string ExtractCurrentMessage() override;
  // The ER7 text of each segment of the current message in turn, as ExtractCurrentMessage
  // puts them together (each followed by a CR there), into `texts`: a view of the segment's
  // line where it is a received or edited one, which stays valid until the message changes, else
  // of its assembly kept in `assemblies`.
  void CurrentMessageTexts(std::vector<std::string_view>& texts,
                           std::deque<std::string>& assemblies);
  TRef<IInterface> WriteSegment(const std::string& segmentName, const TRef<IInterface>& newSegment,
                                bool customWrite, THL7Version hl7Version) override;
  // WriteSegment(source.GetSegmentName(index), source.GetSegment(index), false, hl7v2_3_1), the
  // same segment written and the same raised: a segment whose class copies a line first (see
  // TSegmentCache::CopiesLineFirst) takes the source's line without a segment object of the
  // source where the line can be taken.
  TRef<IInterface> CopySegmentFrom(THL7MsgTranslator& source, std::int32_t index);
  // WriteSegment of a segment read from the line `append` adds to the end of the string it is
  // handed (the line written in place into the message's store of edited lines, see
  // THL7_Message::SetSegmentLine), in a message whose separators are `separators`, for a
  // segment class whose copy takes the whole text of its source (the generated copy routines).
  // `append` tells what SetSegmentLine's does.
  TRef<IInterface> WriteSegmentLine(const std::string& segmentName,
                                    const THL7Separators& separators,
                                    const std::function<bool(std::string& lines)>& append);
  TRef<IFHS> FHS() override;
  TRef<IInterface> GetSegmentOverloaded(std::int32_t index,
                                        const std::string& nonStandardHL7Class) override;
  void MoveSegment(std::int32_t curIndex, std::int32_t newIndex) override;
  void MoveSegments(std::int32_t curIndex, std::int32_t newIndex,
                    std::int32_t segmentCount) override;
  void SwapSegment(std::int32_t index1, std::int32_t index2) override;
  virtual void DoNewMessage();

  // ---- Envelope (absolute positions, whatever the selection)
  // The batch header at position 1, the batch trailer second-last or last, the file trailer
  // last; null when that place holds another segment.
  TRef<IBHS> BHS();
  TRef<IBTS> BTS();
  TRef<IFTS> FTS();
  TRef<IInterface> FHSSegment();
  TRef<IInterface> BHSSegment();
  TRef<IInterface> BTSSegment();
  TRef<IInterface> FTSSegment();

  // ---- Look-ups
  std::int32_t IndexOfFirst(const std::string& name);
  std::int32_t IndexOfLast(const std::string& name);
  std::int32_t AbsoluteIndexOfFirst(const std::string& name);
  TRef<IInterface> FirstOfSegmentType(const std::string& name);
  TRef<IInterface> LastOfSegmentType(const std::string& name);
  TRef<IInterface> FirstOrNewSegment(const std::string& name);
  bool RetrieveSegment(std::int32_t index, const std::string& name, TRef<IInterface>& segment);
  bool DeleteFirstOfSegmentType(const std::string& name);
  TRef<IInterface> AddNewSegmentFromString(const std::string& name, const std::string& text);
  TRef<IInterface> AddNewSegmentFromString(const std::string& text);
  bool FirstOfSegmentType(const std::string& name, TRef<IInterface>& segment);
  bool LastOfSegmentType(const std::string& name, TRef<IInterface>& segment);

  // The forms that ask for an interface: I is the interface wanted (IPID, IOBX, ...). Each
  // answers false and a null `intf` when the segment is missing or lacks the interface.
  template <class I>
  bool FirstOfSegmentType(const std::string& name, TRef<I>& intf) {
    return Ask(FirstOfSegmentType(name), intf);
  }
  template <class I>
  bool LastOfSegmentType(const std::string& name, TRef<I>& intf) {
    return Ask(LastOfSegmentType(name), intf);
  }
  // The first (last) segment of the message that provides I, whatever its name.
  template <class I>
  bool FirstOfSegmentType(TRef<I>& intf) {
    return Ask(SegmentOrNull(IndexOfFirstMatching(Provides<I>, false)), intf);
  }
  template <class I>
  bool LastOfSegmentType(TRef<I>& intf) {
    return Ask(SegmentOrNull(IndexOfFirstMatching(Provides<I>, true)), intf);
  }
  template <class I>
  std::int32_t IndexOfFirst() {
    return IndexOfFirstMatching(Provides<I>, false);
  }
  template <class I>
  std::int32_t IndexOfLast() {
    return IndexOfFirstMatching(Provides<I>, true);
  }
  template <class I>
  bool FirstOrNewSegment(const std::string& name, TRef<I>& intf) {
    return Ask(FirstOrNewSegment(name), intf);
  }
  template <class I>
  bool RetrieveSegment(std::int32_t index, const std::string& name, TRef<I>& intf) {
    TRef<IInterface> segment;
    if (!RetrieveSegment(index, name, segment)) {
      intf = nullptr;
      return false;
    }
    return Ask(segment, intf);
  }
  template <class I>
  bool RetrieveSegment(std::int32_t index, TRef<I>& intf) {
    return Ask(GetSegment(index), intf);
  }
  // Whether the segment at `index` provides I.
  template <class I>
  bool SegmentType(std::int32_t index) {
    return Provides<I>(GetSegment(index));
  }
  template <class I>
  bool AddNewSegmentFromString(const std::string& name, const std::string& text, TRef<I>& intf) {
    return Ask(AddNewSegmentFromString(name, text), intf);
  }
  template <class I>
  bool AddNewSegmentFromString(const std::string& text, TRef<I>& intf) {
    return Ask(AddNewSegmentFromString(text), intf);
  }

  std::string ExtractSingleMessage(std::int32_t index);

  // Relative ⇄ absolute positions of the selected message.
  std::int32_t ToAbsoluteIndex(std::int32_t index);
  std::int32_t ToRelativeIndex(std::int32_t index);

  TSegmentStore& SegmentStore() { return FSegmentStore; }

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  template <class I>
  static bool Provides(const TRef<IInterface>& segment) {
    return InterfaceCast<I>(segment.get()) != nullptr;
  }
  template <class I>
  static bool Ask(const TRef<IInterface>& segment, TRef<I>& intf) {
    intf = Supports<I>(segment);
    return static_cast<bool>(intf);
  }
  using TSegmentTest = bool (*)(const TRef<IInterface>&);
  // The relative position of the first (or, fromEnd, the last) segment passing `test`; -1.
  std::int32_t IndexOfFirstMatching(TSegmentTest test, bool fromEnd);
  TRef<IInterface> SegmentOrNull(std::int32_t index);
  void ClearSegments();
  void SyncWithMessage();
  void PrepareMessage();
  void BuildMessageMap();
  TRef<IInterface> SegmentAt(std::int32_t absoluteIndex, const std::string& classPrefix);
  // SegmentAt once the translator is in step with the message.
  TRef<IInterface> SyncedSegmentAt(std::int32_t absoluteIndex, const std::string& classPrefix);
  void InitialiseNewSegment(const std::string& name, std::int32_t absoluteIndex,
                            THL7Version versionID);
  IHL7Message_Internal& Internal();
  void WriteCurrentMessageInto(THL7Translator& target);
  // WriteSegment's work, the copy into the added segment made by `write` (given the segment's
  // copy interface, its position, its pool and its object).
  template <class Write>
  TRef<IInterface> WriteSegmentWith(const std::string& segmentName, Write&& write);

  TStringList FErrorSegments;
  TComponent* FHL7MessageComponent = nullptr;
  TRef<IHL7Message> FHL7Message;
  bool FIndividualMessages = false;
  bool FMapUptoDate = false;
  TebMessageMap FMessageMap;
  TNotifyEvent FOnNewMessage;
  std::vector<std::string> FSegmentList;
  // The pool of the segment at each position of FSegmentList, found on first use (null until
  // then); emptied with FSegmentList, which otherwise only grows at its end.
  std::vector<TSegmentCache*> FSegmentCaches;
  TSegmentStore FSegmentStore;
  std::int32_t FMessageCount = 0;
  std::int32_t FLastUpdateNumber = -1;
  std::int32_t FMessageIndex = -1;
  std::string FTrailerHost = kDefaultTrailerHost;
};

}  // namespace halyard
