// The value objects of an OBX, one per value type of OBX-2.
#include "hl7/model/HL7OBXValues.h"

#include <array>
#include <string_view>

#include "core/Exception.h"
#include "core/StrCase.h"
#include "hl7/types/HL7Addresses.h"
#include "hl7/types/HL7EncapsulatedTypes.h"
#include "hl7/types/HL7Identifiers.h"
#include "hl7/types/HL7PersonNames.h"
#include "hl7/types/HL7TimeNumberTypes.h"
#include "hl7/types/HL7TypesAssign.h"
#include "hl7/THL7CEGen.h"
#include "hl7/THL7CXGen.h"
#include "hl7/THL7DRGen.h"
#include "hl7/THL7EIGen.h"
#include "hl7/THL7MOGen.h"
#include "hl7/THL7SNGen.h"
#include "hl7/THL7TQGen.h"
#include "hl7/THL7XONGen.h"

namespace halyard {
namespace {

// `value` seen through I: null stays null, a value without I raises the interface-cast error.
template <class I>
TRef<I> ValueAs(const TRef<IInterface>& value) {
  // Null passes through, so the write or copy routine behind it decides what an empty value does.
  if (!value) return nullptr;
  TRef<I> typed = Supports<I>(value);
  // Raised before the callers ask WrappedAt for the destination, so a refused value neither moves
  // the wrapped object to another repeat nor changes its content.
  if (!typed) throw EInvalidCast("Interface not supported");
  return typed;
}

// Word wrap of formatted text switched off for one write and restored on every exit.
class TWordwrapOff {
 public:
  // The old setting is saved, not assumed to be on, so nested use restores correctly. A null
  // message makes the object do nothing. The pointer is not owned and must stay valid until the
  // destructor has run.
  explicit TWordwrapOff(IHL7Message* message) : FMessage(message) {
    if (FMessage) {
      FSaved = FMessage->GetWordwrapFT();
      FMessage->SetWordwrapFT(false);
    }
  }
  ~TWordwrapOff() {
    if (FMessage) FMessage->SetWordwrapFT(FSaved);
  }
  TWordwrapOff(const TWordwrapOff&) = delete;
  TWordwrapOff& operator=(const TWordwrapOff&) = delete;

 private:
  IHL7Message* FMessage;
  bool FSaved = false;
};

// The simple-type value of a formatted or plain text: raises `missing` for a value without it.
TRef<IHL7SimpleTypes> TextValue(const TRef<IInterface>& value, const char* missing) {
  if (!value) return nullptr;
  TRef<IHL7SimpleTypes> typed = Supports<IHL7SimpleTypes>(value);
  if (!typed) throw Exception(missing);
  return typed;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The base

THL7OBXBase::THL7OBXBase(THL7MessageBase* segment, std::unique_ptr<THL7MessageBase> wrapped)
    : THL7MessageBase(segment), FWrapped(std::move(wrapped)) {
  // `wrapped` was moved from above and is null here, so the child is taken from FWrapped, which
  // keeps the ownership.
  AddChild(FWrapped.get());
}

THL7OBXBase::~THL7OBXBase() = default;

template <class I>
TRef<I> THL7OBXBase::WrappedAt(std::int32_t repeatNo) {
  FWrapped->SetRepeatNo(repeatNo);
  return TRef<I>(dynamic_cast<I*>(FWrapped.get()));
}

TRef<IInterface> THL7OBXBase::GetObservation_Value(std::int32_t repeatNo) {
  return WrappedAt<IInterface>(repeatNo);
}

bool THL7OBXBase::AcceptDataType(const std::string& valueType) const {
  return valueType == GetDataType();
}

// Goes through the virtual write, so a type whose write refuses some repeats, such as THL7OBXTX,
// needs its own override.
void THL7OBXBase::ClearData(std::int32_t repeatNo) { SetObservation_Value(repeatNo, nullptr); }

// ---------------------------------------------------------------------------------------------
// Coded elements and plain text

THL7OBXCE::THL7OBXCE(THL7MessageBase* segment)
    : THL7OBXBase(segment, std::make_unique<THL7CE>(segment)) {}
std::string THL7OBXCE::GetDataType() const { return "CE"; }
void THL7OBXCE::SetObservation_Value(std::int32_t repeatNo, const TRef<IInterface>& value) {
  TRef<IHL7CE> source = ValueAs<IHL7CE>(value);
  AssignCE(source, WrappedAt<IHL7CE>(repeatNo), THL7Version::hl7v_unknown);
}
// Replaces the exact match of the base, so one object serves four codes and is still accepted when
// the type changes from "CE" to "CWE".
bool THL7OBXCE::AcceptDataType(const std::string& valueType) const {
  return valueType == "CE" || valueType == "CF" || valueType == "CWE" || valueType == "CNE";
}

// The code is all that differs from THL7OBXCE; AcceptDataType is inherited, so an object that
// reports "CF" also accepts "CE", "CWE" and "CNE".
std::string THL7OBXCF::GetDataType() const { return "CF"; }

THL7OBXSimpleTypes::THL7OBXSimpleTypes(THL7MessageBase* segment)
    : THL7OBXBase(segment, std::make_unique<THL7SimpleTypes>(segment)) {}
std::string THL7OBXSimpleTypes::GetDataType() const { return {}; }
void THL7OBXSimpleTypes::SetObservation_Value(std::int32_t repeatNo,
                                              const TRef<IInterface>& value) {
  // Made first, so that the copy below runs with word wrap off and the setting comes back even
  // when ValueAs raises.
  TWordwrapOff wordwrapOff(Message());
  TRef<IHL7SimpleTypes> source = ValueAs<IHL7SimpleTypes>(value);
  AssignSimpleTypes(source, WrappedAt<IHL7SimpleTypes>(repeatNo));
}
// The dashes put round the type make it match whole entries: "ST" is searched as "-ST-" and found,
// "S" as "-S-" and not found.
bool THL7OBXSimpleTypes::AcceptDataType(const std::string& valueType) const {
  // A code, or a run of neighbouring codes joined by "-", of the list below (with case).
  static constexpr std::string_view kCodes = "-ST-DT-TM-NM-";
  return kCodes.find("-" + valueType + "-") != std::string_view::npos;
}

THL7OBXFT::THL7OBXFT(THL7MessageBase* segment)
    : THL7OBXBase(segment, std::make_unique<THL7FT>(segment)) {}
std::string THL7OBXFT::GetDataType() const { return "FT"; }
// Unlike the simple types, formatted text is copied with the message's word wrap setting left as
// it is.
void THL7OBXFT::SetObservation_Value(std::int32_t repeatNo, const TRef<IInterface>& value) {
  TRef<IHL7SimpleTypes> source = TextValue(value, kOBXFTNeedsSimpleType);
  AssignSimpleTypes(source, WrappedAt<IHL7SimpleTypes>(repeatNo));
}

THL7OBXTX::THL7OBXTX(THL7MessageBase* segment)
    : THL7OBXBase(segment, std::make_unique<THL7TX>(segment)) {}
std::string THL7OBXTX::GetDataType() const { return "TX"; }
// Raises for repeat 2 and up before the wrapped object is moved, so a loop over repeats must stop
// after the first for this type.
TRef<IInterface> THL7OBXTX::GetObservation_Value(std::int32_t repeatNo) {
  if (repeatNo > 1) throw Exception(kOBXTXOnlyCheckFirstValue);
  return THL7OBXBase::GetObservation_Value(repeatNo);
}
void THL7OBXTX::SetObservation_Value(std::int32_t repeatNo, const TRef<IInterface>& value) {
  if (repeatNo > 1) throw Exception(kOBXTXOnlyFirstValue);
  TRef<IHL7SimpleTypes> source = TextValue(value, kOBXTXNeedsSimpleType);
  AssignSimpleTypes(source, WrappedAt<IHL7SimpleTypes>(repeatNo));
}
// Writes to the wrapped object directly, because the null write used by the base would raise for a
// repeat above 1.
void THL7OBXTX::ClearData(std::int32_t repeatNo) {
  // Each line of a text is a repeat of its own, so a change of type empties them all.
  WrappedAt<IHL7SimpleTypes>(repeatNo)->SetSimpleTypeValue({});
}

THL7OBXTS::THL7OBXTS(THL7MessageBase* segment)
    : THL7OBXBase(segment, std::make_unique<THL7TS>(segment)) {}
std::string THL7OBXTS::GetDataType() const { return "TS"; }
// Takes the text of any value with the simple-type interface, not just of another time stamp. Null
// gives an empty text, which clears the repeat.
void THL7OBXTS::SetObservation_Value(std::int32_t repeatNo, const TRef<IInterface>& value) {
  TRef<IHL7SimpleTypes> source = ValueAs<IHL7SimpleTypes>(value);
  const std::string time = source ? source->GetSimpleTypeValue(false) : std::string();
  // A time stamp's simple-type value is its formatted time.
  WrappedAt<IHL7SimpleTypes>(repeatNo)->SetSimpleTypeValue(time);
}

THL7OBXNULL::THL7OBXNULL(THL7MessageBase* segment)
    : THL7OBXBase(segment, std::make_unique<THL7NullSimpleTypes>(segment)) {}
std::string THL7OBXNULL::GetDataType() const { return "SimpleTypes"; }
// The value is not even checked for an interface, so a value of another type raises no cast error
// here.
void THL7OBXNULL::SetObservation_Value(std::int32_t repeatNo, const TRef<IInterface>&) {
  WrappedAt<IHL7SimpleTypes>(repeatNo)->SetSimpleTypeValue({});
}

// ---------------------------------------------------------------------------------------------
// Types whose copy routine decides what a null value does

// A value class whose write is the type's copy routine, `Copy`(source, dest).
#define HALYARD_OBX_COPYING_VALUE(Name, Code, Wrapped, Interface, Copy)                    \
  Name::Name(THL7MessageBase* segment)                                                     \
      : THL7OBXBase(segment, std::make_unique<Wrapped>(segment)) {}                        \
  std::string Name::GetDataType() const { return Code; }                                   \
  void Name::SetObservation_Value(std::int32_t repeatNo, const TRef<IInterface>& value) {  \
    TRef<Interface> source = ValueAs<Interface>(value);                                   \
    Copy(source, WrappedAt<Interface>(repeatNo));                                          \
  }

namespace {
// The macro below calls its copy routine with two arguments; these wrappers supply the third, the
// HL7 version. CopyXON passes hl7v_unknown, the other three hl7v2_3_1.
void CopyXAD(const TRef<IHL7XAD>& s, const TRef<IHL7XAD>& d) {
  AssignXAD(s, d, THL7Version::hl7v2_3_1);
}
void CopyXCN(const TRef<IHL7XCN>& s, const TRef<IHL7XCN>& d) {
  AssignXCN(s, d, THL7Version::hl7v2_3_1);
}
void CopyXON(const TRef<IHL7XON>& s, const TRef<IHL7XON>& d) {
  AssignXON(s, d, THL7Version::hl7v_unknown);
}
void CopyEI(const TRef<IHL7EI>& s, const TRef<IHL7EI>& d) {
  AssignEI(s, d, THL7Version::hl7v2_3_1);
}
}  // namespace

// Each line defines the constructor, GetDataType and SetObservation_Value of a class declared in
// the header. The wrapped type must implement the interface named after it, or the copy routine
// gets a null destination. A new type needs its declaration, a line here and a row in the
// value-type table.
HALYARD_OBX_COPYING_VALUE(THL7OBXCK, "CK", THL7CK, IHL7CK, AssignCK)
HALYARD_OBX_COPYING_VALUE(THL7OBXCP, "CP", THL7CP, IHl7CP, AssignCP)
HALYARD_OBX_COPYING_VALUE(THL7OBXCX, "CX", THL7CX, IHL7CX, AssignCX)
HALYARD_OBX_COPYING_VALUE(THL7OBXED, "ED", THL7ED, IHL7ED, AssignED)
HALYARD_OBX_COPYING_VALUE(THL7OBXMO, "MO", THL7MO, IHL7MO, AssignMO)
HALYARD_OBX_COPYING_VALUE(THL7OBXRP, "RP", THL7RP, IHL7RP, AssignRP)
HALYARD_OBX_COPYING_VALUE(THL7OBXSN, "SN", THL7SN, IHL7SN, AssignSN)
HALYARD_OBX_COPYING_VALUE(THL7OBXXAD, "XAD", THL7XAD, IHL7XAD, CopyXAD)
HALYARD_OBX_COPYING_VALUE(THL7OBXXCN, "XCN", THL7XCN, IHL7XCN, CopyXCN)
HALYARD_OBX_COPYING_VALUE(THL7OBXXON, "XON", THL7XON, IHL7XON, CopyXON)
HALYARD_OBX_COPYING_VALUE(THL7OBXXPN, "XPN", THL7XPN, IHL7XPN, AssignXPN)
HALYARD_OBX_COPYING_VALUE(THL7OBXXTN, "XTN", THL7XTN, IHL7XTN, AssignXTN)
HALYARD_OBX_COPYING_VALUE(THL7OBXCD, "CD", THL7CD, IHL7CD, AssignCD)
HALYARD_OBX_COPYING_VALUE(THL7OBXMA, "MA", THL7MA, IHL7MA, AssignMA)
HALYARD_OBX_COPYING_VALUE(THL7OBXNA, "NA", THL7NA, IHL7NA, AssignNA)
HALYARD_OBX_COPYING_VALUE(THL7OBXEI, "EI", THL7EI, IHL7EI, CopyEI)

#undef HALYARD_OBX_COPYING_VALUE

// ---------------------------------------------------------------------------------------------
// Types that empty their parts themselves for a null value

THL7OBXDR::THL7OBXDR(THL7MessageBase* segment)
    : THL7OBXBase(segment, std::make_unique<THL7DR>(segment)) {}
std::string THL7OBXDR::GetDataType() const { return "DR"; }
// AssignDR is called only with a source; for null, both ends of the range are emptied here
// instead.
void THL7OBXDR::SetObservation_Value(std::int32_t repeatNo, const TRef<IInterface>& value) {
  TRef<IHL7DR> source = ValueAs<IHL7DR>(value);
  TRef<IHL7DR> dest = WrappedAt<IHL7DR>(repeatNo);
  if (source) {
    AssignDR(source, dest);
    return;
  }
  dest->SetRangeStartDate({});
  dest->SetRangeEndDate({});
}

THL7OBXTQ::THL7OBXTQ(THL7MessageBase* segment)
    : THL7OBXBase(segment, std::make_unique<THL7TQ>(segment)) {}
std::string THL7OBXTQ::GetDataType() const { return "TQ"; }
void THL7OBXTQ::SetObservation_Value(std::int32_t repeatNo, const TRef<IInterface>& value) {
  TRef<IHL7TQ> source = ValueAs<IHL7TQ>(value);
  TRef<IHL7TQ> dest = WrappedAt<IHL7TQ>(repeatNo);
  if (source) {
    AssignTQ(source, dest);
    return;
  }
  dest->SetCondition({});
  dest->SetConjunction({});
  dest->SetDuration({});
  dest->SetEndDate({});
  // Interval and quantity are objects inside the TQ, so their parts are emptied through the
  // references it hands out. A part missing from this list would keep its old content after a
  // clear.
  TRef<IHL7CM_TQ2> interval = dest->GetInterval();
  interval->SetRepeatPattern({});
  interval->SetExplicitTimeInterval({});
  dest->SetPriority({});
  dest->GetQuantity()->SetQuantity({});
  dest->SetStartDate({});
  dest->SetText({});
}

// ---------------------------------------------------------------------------------------------
// The value-type table

namespace {

using TValueFactory = std::unique_ptr<THL7OBXBase> (*)(THL7MessageBase* segment);

struct TOBXValueType {
  const char* Code;
  TValueFactory Make;
};

// Gives every class the same function signature, so that its address fits TValueFactory. T needs a
// constructor that takes the segment.
template <class T>
std::unique_ptr<THL7OBXBase> MakeValue(THL7MessageBase* segment) {
  return std::make_unique<T>(segment);
}

constexpr TOBXValueType kValueTypes[] = {
#define HALYARD_OBX_VALUE_TYPE(Code, Class) {Code, &MakeValue<Class>},
#include "hl7/model/HL7OBXValueTypes.def"
#undef HALYARD_OBX_VALUE_TYPE
};

}  // namespace

// Both sides come from the same .def list. A mismatch would let the loop in FindOBXValueType run
// past the table or miss its last rows.
static_assert(std::size(kValueTypes) == kOBXValueTypeCount);

// There is no range check: `index` must lie from 0 to kOBXValueTypeCount - 1, so the -1 of
// FindOBXValueType has to be handled first. The same holds for CreateOBXValueObject.
const char* OBXValueTypeCode(std::int32_t index) { return kValueTypes[index].Code; }

// The first match wins. Case is ignored here but not in AcceptDataType: "ce" finds a row "CE",
// while the object made from that row refuses "ce".
std::int32_t FindOBXValueType(const std::string& code) {
  for (std::int32_t index = 0; index < kOBXValueTypeCount; ++index)
    if (SameText(code, kValueTypes[index].Code)) return index;
  return -1;
}

std::unique_ptr<THL7OBXBase> CreateOBXValueObject(std::int32_t index, THL7MessageBase* segment) {
  return kValueTypes[index].Make(segment);
}

}  // namespace halyard
