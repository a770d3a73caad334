// The object model's base: segment and data-type objects that hold no values of their own and
// read and write their place in an IHL7Message; the generic composite, the simple values, and the
// registry through which the translator makes a segment object by class name.
//
// Single-threaded by design: every accessor moves the message's one cursor, so a message and all
// objects over it are used by one thread at a time. Only a segment's reference count is atomic.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "hl7/er7/HL7DecoderIntf.h"
#include "hl7/types/HL7TypesBase.h"

namespace halyard {

// The kind of an object of the model. Data-type objects stay otField; otSubField is never given.
enum class THL7ObjectType : std::uint8_t { otField, otSubField, otSegment };

inline constexpr const char* kShouldOnlyBeSetOnSegment = "Should only be set on Segment Object";
inline constexpr const char* kFreeingSegmentWithRefcount = "******Freeing Segment with refcount of %d";

// Base of every segment and data-type object: a place (field, repeat) reached through the root
// segment's message and segment index. Reference counting goes to the root segment, so a
// reference to any child keeps the segment and its message alive.
class THL7MessageBase : public THL7Object {
 public:
  // A data-type object owned by `segment` (its root); asserts that `segment` is given.
  explicit THL7MessageBase(THL7MessageBase* segment);
  THL7MessageBase(const THL7MessageBase&) = delete;
  THL7MessageBase& operator=(const THL7MessageBase&) = delete;
  ~THL7MessageBase() override;

  std::int32_t _AddRef() override;
  std::int32_t _Release() override;

  std::int32_t FieldNumber() const { return FField; }
  // Stores the value; a data-type object passes it on to every child.
  virtual void SetFieldNumber(std::int32_t value);
  std::int32_t RepeatNo() const { return FRepeatNo; }
  virtual void SetRepeatNo(std::int32_t value);
  THL7ObjectType ObjectType() const { return FObjectType; }
  void SetObjectType(THL7ObjectType value) { FObjectType = value; }
  virtual std::int32_t GetSegmentIndex();
  // Raises: only segment objects take a segment index.
  virtual void SetSegmentIndex(std::int32_t value);
  THL7MessageBase* RootObject() const { return FRootObject; }
  // Stores the root; null is stored and then fails an assertion.
  void SetRootObject(THL7MessageBase* value);
  virtual TRef<IHL7Message> HL7Message();

  // Appends `child` (not owned) and gives it this object's root; returns its index.
  std::int32_t AddChild(THL7MessageBase* child);
  THL7MessageBase* GetChild(std::int32_t index) const;
  std::int32_t ChildCount() const { return static_cast<std::int32_t>(FChildren.size()); }

  // Points the message's cursor at this object's segment, repeat and field (component and
  // sub-component 0).
  void PositionMessage();
  // The text at component and sub-component of this object's place; empty when the segment is
  // gone from the message. A segment object returns to repeat 1 afterwards, also when the message
  // raises.
  std::string GetHL7Value(std::int32_t component, std::int32_t subComponent);
  // Writes the text; an empty text is skipped unless the message is Rewritable. A segment object
  // returns to repeat 1 either way, also when the message raises.
  void SetHL7Value(const std::string& text, std::int32_t component, std::int32_t subComponent);
  // The same, letting the message take the text's buffer (large data that needs no escaping).
  void SetHL7Value(std::string&& text, std::int32_t component, std::int32_t subComponent);
  // For an object that fills component `startPosition` of its field (0: the whole field), its
  // component is a sub-component of that component.
  std::string GetValueAt(std::int32_t startPosition, std::int32_t component,
                         std::int32_t subComponent);
  void SetValueAt(std::int32_t startPosition, const std::string& text, std::int32_t component,
                  std::int32_t subComponent);

  std::int32_t HL7RepeatCount();
  std::int32_t HL7ComponentCount();
  std::int32_t Hl7FieldCount();
  std::int32_t SubComponentCount(std::int32_t componentNo);

 protected:
  // The root segment's constructor: no root yet (the segment sets itself).
  THL7MessageBase() = default;
  // The message without a counted reference (the root segment holds one).
  virtual IHL7Message* Message();
  // PositionMessage with the message and segment index already at hand (the read path), at
  // `component` and `subComponent`.
  void Position(IHL7Message& message, std::int32_t segmentIndex, std::int32_t component = 0,
                std::int32_t subComponent = 0);
  // A segment object's accessor of one repeat is over: back to repeat 1 (0, not given).
  void ReturnToFirstRepeat();

  std::vector<THL7MessageBase*> FChildren;
  std::int32_t FField = 0;
  THL7ObjectType FObjectType = THL7ObjectType::otField;
  std::int32_t FRepeatNo = 0;
  THL7MessageBase* FRootObject = nullptr;
};

// A member object made on its first use and freed with its owner. Two threads asking for it the
// first time at once get the same object (the first one published; the other is dropped), so
// making a member lazily adds no race where reading an eagerly made one had none.
template <class T>
class TLazyMember {
 public:
  TLazyMember() = default;
  TLazyMember(const TLazyMember&) = delete;
  TLazyMember& operator=(const TLazyMember&) = delete;
  ~TLazyMember() { delete FObject.load(std::memory_order_relaxed); }

  // The object; `make` (returning a std::unique_ptr<T>) makes it when there is none yet.
  template <class TMake>
  T& Get(TMake&& make) {
    if (T* object = FObject.load(std::memory_order_acquire)) return *object;
    std::unique_ptr<T> made = make();
    T* published = nullptr;
    if (FObject.compare_exchange_strong(published, made.get(), std::memory_order_acq_rel,
                                        std::memory_order_acquire))
      return *made.release();
    return *published;
  }
  // The object when it has been made, else null.
  T* Made() const { return FObject.load(std::memory_order_acquire); }

 private:
  std::atomic<T*> FObject{nullptr};
};

// Base of every segment object: the pair (message, segment index). Its count starts at 1, the
// creator's reference (MakeRef adopts it); Busy means someone besides the creator holds it.
class THL7MessageSegment : public THL7MessageBase, public virtual IHL7Segment {
 public:
  explicit THL7MessageSegment(const TRef<IHL7Message>& message);
  // Runs BeforeDestruction unless Free did.
  ~THL7MessageSegment() override;
  // Logs "******Freeing Segment with refcount of %d" at level 2, with the class name as the
  // source, when the count is not 0; never raises.
  void BeforeDestruction();
  // How an owner destroys the object whatever its count: the log line names the object's own
  // class, which a destructor can no longer see.
  void Free();

  std::int32_t _AddRef() override;
  std::int32_t _Release() override;
  // The count the object starts with is the creator's reference; MakeRef takes it over.
  void HandOverOwnReference() {}

  std::int32_t RefCount() const { return FRefCount.load(); }
  void SetRefCount(std::int32_t value) { FRefCount.store(value); }
  bool Busy() const { return FRefCount.load() > 1; }

  std::int32_t GetSegmentIndex() override { return FSegmentIndex; }
  // Storing a different index calls FlyweightMoved; the same index does nothing.
  void SetSegmentIndex(std::int32_t value) override;
  TRef<IHL7Message> HL7Message() override { return FHL7Message; }
  // Re-points the object at another message and calls FlyweightMoved.
  void SetNewHL7Message(const TRef<IHL7Message>& message);
  // Hook for segments that cache anything about their place; empty here.
  virtual void FlyweightMoved() {}

  // Field index and 1-based repeat of this segment.
  void DeleteRepeat(std::int32_t fieldNo, std::int32_t repeatNo);
  void SwapRepeat(std::int32_t fieldNo, std::int32_t repeatNo1, std::int32_t repeatNo2);

  std::string ReadValue(std::int32_t fieldNo, std::int32_t repeatNo, std::int32_t component,
                        std::int32_t subComponent) override;
  std::string GetSegmentString() override;
  void SetSegmentString(const std::string& value) override;
  // Takes the line of `source`'s segment as this segment's text where the line reads and
  // assembles as the tree its text would make (THL7_Message::CopySegmentLine): no text written
  // out, no tree parsed. False, with nothing changed, otherwise.
  bool CopyLineFrom(THL7MessageSegment& source);
  // A segment class without a copy routine of its own copies the whole text (fields, repeats
  // and escapes as they stand) of a segment of the same name, in this message's separators; any
  // other source leaves it unchanged.
  void HL7Assign(const TRef<IInterface>& source, bool customWrite,
                 THL7Version hl7Version) override;
  // Whether HL7Assign from a segment object of this same class over another message, without
  // customWrite, takes the source's line by CopyLineFrom before anything else, so that a copier
  // may take the line itself without making the source's object: true of the plain segment and
  // of each class whose copy routine is generated whole (the generator says so per class); a
  // class derived from one of those says false unless it says otherwise itself.
  virtual bool CopiesLineFirst() const;

 protected:
  IHL7Message* Message() override { return FHL7Message.get(); }

 private:
  std::atomic<std::int32_t> FRefCount{1};
  bool FBeforeDestructionRun = false;
  std::int32_t FSegmentIndex = 0;
  TRef<IHL7Message> FHL7Message;
};

// A composite read by component number (0-based Index). With Startposition k it reads the
// sub-components of component k instead.
class THL7CM : public THL7MessageBase, public virtual IHL7CM {
 public:
  explicit THL7CM(THL7MessageBase* segment) : THL7MessageBase(segment) {}

  std::int32_t Startposition() const { return FStartposition; }
  void SetStartposition(std::int32_t value) { FStartposition = value; }
  std::string GetComponent(std::int32_t index);
  void SetComponent(std::int32_t index, const std::string& newValue);
  // The highest filled position, reading until two positions in a row are empty.
  std::int32_t Component_Count();

  std::string getcomponent(std::int32_t index) override { return GetComponent(index); }
  void setcomponent(std::int32_t index, const std::string& newValue) override {
    SetComponent(index, newValue);
  }
  std::int32_t getcomponentcount() override { return Component_Count(); }

 private:
  std::int32_t FStartposition = 0;
};

// The value of a simple type (component 1 of its field).
class THL7SimpleTypes : public THL7MessageBase, public virtual IHL7SimpleTypes {
 public:
  explicit THL7SimpleTypes(THL7MessageBase* segment) : THL7MessageBase(segment) {}
  // Reads with WordwrapFT set to `wordwrapped` (restored afterwards). A badly escaped value
  // raises, or with ReadBadlyEscapedFT is read raw with each "\.br\" as CR LF.
  std::string GetSimpleTypeValue(bool wordwrapped) override;
  void SetSimpleTypeValue(const std::string& value) override;
};

// The value that is always empty: reads component 1, and every write clears it.
class THL7NullSimpleTypes : public THL7MessageBase, public virtual IHL7SimpleTypes {
 public:
  explicit THL7NullSimpleTypes(THL7MessageBase* segment) : THL7MessageBase(segment) {}
  std::string GetSimpleTypeValue(bool wordwrapped) override;
  void SetSimpleTypeValue(const std::string& value) override;
};

// ---------------------------------------------------------------------------------------------
// Segment classes by name

// Makes a segment object for a message; the result holds the object's starting reference.
using THL7SegmentFactory = TRef<THL7MessageSegment> (*)(const TRef<IHL7Message>& message);

template <class T>
TRef<THL7MessageSegment> MakeHL7Segment(const TRef<IHL7Message>& message) {
  return MakeRef<T>(message);
}

// Registers `factory` under `className` ("THL7PID"); a name registered already keeps its first
// factory.
void RegisterHL7SegmentClass(const std::string& className, THL7SegmentFactory factory);
// The factory registered under `className`, or null.
THL7SegmentFactory FindHL7SegmentClass(std::string_view className);
// A segment object of the class named `className`, or a plain THL7MessageSegment when no class
// is registered under that name.
TRef<THL7MessageSegment> CreateHL7Segment(std::string_view className,
                                          const TRef<IHL7Message>& message);

}  // namespace halyard
