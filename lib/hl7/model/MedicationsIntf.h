// A message's pharmacy orders and allergies as the clinical history keeps them: each medication
// an order group (ORC, RXO, its RXR route, RXC component and OBX segments, each with a cursor),
// the list of those groups, and the message's AL1 segments with a cursor.
#pragma once

#include <cstdint>

#include "core/ebInterface.h"

namespace halyard {

class IAL1;
class IMESSAGE_RXO;
class IOBX;
class IORC;
class IRXC;
class IRXO;
class IRXR;
class THL7Translator;

// One medication and its segments; the route segment given is the one last selected.
class IMOMedication : public virtual IInterface {
 public:
  virtual TRef<IORC> GetORC() = 0;
  virtual TRef<IRXO> GetRXO() = 0;
  // The route segment at the cursor, made (with any before it) when it does not exist yet.
  virtual TRef<IRXR> GetRXR() = 0;
  // Moves the route cursor to `index` (0 the first), making the segments up to it; a negative
  // index raises EAssertionFailed.
  virtual void SetRXRIndex(std::int32_t index) = 0;
};

// The medications in list order.
class IMOMedications : public virtual IInterface {
 public:
  // A new medication at the end of the list.
  virtual TRef<IMOMedication> Add() = 0;
  virtual void Clear() = 0;
  virtual std::int32_t Count() = 0;
  // An index outside the list raises EAssertionFailed.
  virtual TRef<IMOMedication> GetItem(std::int32_t index) = 0;
};

// One pharmacy order group with cursors over its repeating segments. Reading the current segment
// of a kind, or moving its cursor, makes the segments up to the cursor; deleting leaves the
// cursors as they are.
class IQDMedication : public virtual IMOMedication {
 public:
  virtual void DeleteOBX(std::int32_t index) = 0;
  virtual void DeleteRXC(std::int32_t index) = 0;
  virtual void DeleteRXR(std::int32_t index) = 0;
  virtual TRef<IRXC> GetRXC() = 0;
  virtual std::int32_t GetRXCCount() = 0;
  virtual std::int32_t GetRXCIndex() = 0;
  virtual TRef<IOBX> GetRXO_OBX() = 0;
  virtual std::int32_t GetRXO_OBXCount() = 0;
  virtual std::int32_t GetRXO_OBXIndex() = 0;
  virtual std::int32_t GetRXRCount() = 0;
  virtual std::int32_t GetRXRIndex() = 0;
  // Replaces this group by a copy of the message's current pharmacy order: its ORC, RXO, every
  // RXR, RXC and OBX. The message's cursors are left at the last segment copied.
  virtual void ReadFromMessage(const TRef<IMESSAGE_RXO>& message) = 0;
  virtual void SetRXCIndex(std::int32_t value) = 0;
  virtual void SetRXO_OBXIndex(std::int32_t value) = 0;
  // Appends ORC, RXO, every RXR, every RXC and every OBX, in that order.
  virtual void WriteToMessage(THL7Translator& translator) = 0;
};

// The pharmacy order groups of one message.
class IQDMedications : public virtual IMOMedications {
 public:
  // An index outside the list raises EAssertionFailed.
  virtual TRef<IQDMedication> GetMedication(std::int32_t index) = 0;
  // Appends a group filled from the message's current pharmacy order.
  virtual void AddMedication(const TRef<IMESSAGE_RXO>& medication) = 0;
  // An index outside the list raises EAssertionFailed.
  virtual void Delete(std::int32_t index) = 0;
  // Appends every group, from the first, to the translator's message.
  virtual void WriteToMessage(THL7Translator& translator) = 0;
};

// The AL1 segments of one message or of one allergy check, with a cursor that is -1 until set.
class IQDAllergies : public virtual IInterface {
 public:
  // The segment at the cursor; null while the cursor is -1.
  virtual TRef<IAL1> GetAL1() = 0;
  // Appends a copy of `al1`; the cursor stays where it is.
  virtual void AddAL1(const TRef<IAL1>& al1) = 0;
  virtual std::int32_t AL1Count() = 0;
  // Removes every segment; the cursor becomes -1.
  virtual void Clear() = 0;
  // Removes the segment at `index` (EAssertionFailed outside the list); the cursor stays.
  virtual void DeleteAllergy(std::int32_t index) = 0;
  virtual std::int32_t GetAL1Index() = 0;
  // Moves the cursor to `value`, appending empty AL1 segments up to it; a value below -1 raises
  // EAssertionFailed.
  virtual void SetAL1Index(std::int32_t value) = 0;
  // Appends every segment, in list order, as "AL1"; the cursor is left at the last one.
  virtual void WriteToMessage(THL7Translator& translator) = 0;
};

}  // namespace halyard
