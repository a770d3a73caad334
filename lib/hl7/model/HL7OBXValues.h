// The value objects of an OBX: one class per value type of OBX-2, each wrapping the data-type
// object that reads and writes OBX-5 in that type, so that the OBX's untyped values are copied in
// with the type's own copy routine.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "hl7/model/HL7MessageObjects.h"

namespace halyard {

inline constexpr const char* kOBXFTNeedsSimpleType = "No interfaces to work with FT OBX";
inline constexpr const char* kOBXTXNeedsSimpleType = "Must Support SimpleType Interface in OBX TX Type";
inline constexpr const char* kOBXTXOnlyFirstValue =
    "Text values are converted to Free Text, only set first value";
inline constexpr const char* kOBXTXOnlyCheckFirstValue = "Only Check First Value";

// A value object: a child of the OBX (field number 5, given by the OBX) that owns the wrapped
// data-type object. Repeat numbers count from 1.
class THL7OBXBase : public THL7MessageBase {
 public:
  ~THL7OBXBase() override;

  // The value-type code of the class.
  virtual std::string GetDataType() const = 0;
  // The wrapped object moved to `repeatNo`; the same object for every repeat.
  virtual TRef<IInterface> GetObservation_Value(std::int32_t repeatNo);
  // Copies `value` into repeat `repeatNo`. A value without the type's interface raises and
  // writes nothing; null does what the type's copy routine does with a null source.
  virtual void SetObservation_Value(std::int32_t repeatNo, const TRef<IInterface>& value) = 0;
  // True for the exact code of the class (compared with case).
  virtual bool AcceptDataType(const std::string& valueType) const;
  // Empties repeat `repeatNo` as far as the type's null write does.
  virtual void ClearData(std::int32_t repeatNo);

 protected:
  // Takes over `wrapped`, made for the same segment, as this object's child.
  THL7OBXBase(THL7MessageBase* segment, std::unique_ptr<THL7MessageBase> wrapped);
  // The wrapped object at `repeatNo` seen through I.
  template <class I>
  TRef<I> WrappedAt(std::int32_t repeatNo);

 private:
  std::unique_ptr<THL7MessageBase> FWrapped;
};

// Declares a value class over one data type: its constructor, code and write.
#define HALYARD_OBX_VALUE_CLASS(Name)                                                      \
  class Name : public THL7OBXBase {                                                        \
   public:                                                                                 \
    explicit Name(THL7MessageBase* segment);                                               \
    std::string GetDataType() const override;                                              \
    void SetObservation_Value(std::int32_t repeatNo, const TRef<IInterface>& value) override; \
  };

// Coded element: "CE", "CWE" and "CNE"; accepts "CF" as well.
class THL7OBXCE : public THL7OBXBase {
 public:
  explicit THL7OBXCE(THL7MessageBase* segment);
  std::string GetDataType() const override;
  void SetObservation_Value(std::int32_t repeatNo, const TRef<IInterface>& value) override;
  bool AcceptDataType(const std::string& valueType) const override;
};

class THL7OBXCF : public THL7OBXCE {
 public:
  using THL7OBXCE::THL7OBXCE;
  std::string GetDataType() const override;
};

// "DT", "NM", "ST" and "TM": plain text written with word wrap off.
class THL7OBXSimpleTypes : public THL7OBXBase {
 public:
  explicit THL7OBXSimpleTypes(THL7MessageBase* segment);
  std::string GetDataType() const override;
  void SetObservation_Value(std::int32_t repeatNo, const TRef<IInterface>& value) override;
  bool AcceptDataType(const std::string& valueType) const override;
};

// Text: only its first value is read or written; clearing empties every repeat.
class THL7OBXTX : public THL7OBXBase {
 public:
  explicit THL7OBXTX(THL7MessageBase* segment);
  std::string GetDataType() const override;
  TRef<IInterface> GetObservation_Value(std::int32_t repeatNo) override;
  void SetObservation_Value(std::int32_t repeatNo, const TRef<IInterface>& value) override;
  void ClearData(std::int32_t repeatNo) override;
};

HALYARD_OBX_VALUE_CLASS(THL7OBXCK)
HALYARD_OBX_VALUE_CLASS(THL7OBXCP)
HALYARD_OBX_VALUE_CLASS(THL7OBXCX)
HALYARD_OBX_VALUE_CLASS(THL7OBXED)
HALYARD_OBX_VALUE_CLASS(THL7OBXFT)
HALYARD_OBX_VALUE_CLASS(THL7OBXMO)
HALYARD_OBX_VALUE_CLASS(THL7OBXRP)
HALYARD_OBX_VALUE_CLASS(THL7OBXSN)
HALYARD_OBX_VALUE_CLASS(THL7OBXTS)
HALYARD_OBX_VALUE_CLASS(THL7OBXXAD)
HALYARD_OBX_VALUE_CLASS(THL7OBXXCN)
HALYARD_OBX_VALUE_CLASS(THL7OBXXON)
HALYARD_OBX_VALUE_CLASS(THL7OBXXPN)
HALYARD_OBX_VALUE_CLASS(THL7OBXXTN)
// The empty and the HL7 null type: every write clears; its code "SimpleTypes" is no OBX-2 code.
HALYARD_OBX_VALUE_CLASS(THL7OBXNULL)
HALYARD_OBX_VALUE_CLASS(THL7OBXCD)
HALYARD_OBX_VALUE_CLASS(THL7OBXMA)
HALYARD_OBX_VALUE_CLASS(THL7OBXNA)
HALYARD_OBX_VALUE_CLASS(THL7OBXEI)
HALYARD_OBX_VALUE_CLASS(THL7OBXDR)
HALYARD_OBX_VALUE_CLASS(THL7OBXTQ)

#undef HALYARD_OBX_VALUE_CLASS

// The number of rows of the value-type table (hl7/model/HL7OBXValueTypes.def).
inline constexpr std::int32_t kOBXValueTypeCount = 0
#define HALYARD_OBX_VALUE_TYPE(Code, Class) +1
#include "hl7/model/HL7OBXValueTypes.def"
#undef HALYARD_OBX_VALUE_TYPE
    ;

// The value-type table: the code at `index`, the index of
// `code` looked up without regard to case (-1 when absent), and a new value object for `index`
// made for `segment`.
const char* OBXValueTypeCode(std::int32_t index);
std::int32_t FindOBXValueType(const std::string& code);
std::unique_ptr<THL7OBXBase> CreateOBXValueObject(std::int32_t index, THL7MessageBase* segment);

}  // namespace halyard
