// The signing texts of OBX segments (one writer per value type) and of the order segments.
#include "PKI/OBXSigningData.h"

#include "core/StrCase.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IRXCGen.h"
#include "hl7/IRXOGen.h"
#include "hl7/IRXRGen.h"
#include "hl7/er7/HL7DecoderIntf.h"
#include "hl7/HL7DataTypesGen.h"

namespace halyard {

namespace {

// Turns segments of a message into the text that gets signed, appending to a buffer the caller
// owns and never clearing it. Every value is read through TFields, which moves the cursor of the
// message that owns the segment, so the message's position and its raw mode are state shared with
// the caller. For an observation, TOBXClassMap picks a writer by value type; the writer first runs
// the common part in TOBXSigningData and then passes its OBX-5 items through Values, which adds
// the marks and separators of the signature type. The order segments have plain functions instead,
// each adding one line closed by CR LF. The order of the appends is itself part of the text, so a
// changed order, or an added or dropped separator, makes signer and checker disagree.
constexpr const char* kCRLF = "\r\n";

// Reads the parts of one segment through its message's cursor: repeats from 1, components and
// sub-components from 1 (0 reads the first).
class TFields {
 public:
  // The segment's index is taken once, here. Adding or removing segments in front of it while this
  // object lives would make later reads land on another segment.
  explicit TFields(const TRef<IInterface>& segment) {
    TRef<IHL7Segment> view = Supports<IHL7Segment>(segment);
    HALYARD_ASSERT(view, "A signing text needs a segment of a message");
    FMessage = view->HL7Message();
    FIndex = view->GetSegmentIndex();
  }
  std::string Get(int field, int repeat = 1, int component = 0, int subComponent = 0) const {
    // An index outside the message reads as empty text, and Repeats gives 0 for it, so the writers
    // still produce their fixed separators instead of failing.
    if (FIndex < 0 || FIndex >= FMessage->GetSegmentCount()) return {};
    // Sets the full position on each read and leaves the cursor there. Reads therefore don't
    // depend on each other's order, but the caller must not expect its own position to survive.
    FMessage->RestorePosition({FIndex, field, repeat, component, subComponent});
    return FMessage->GetHL7FieldText();
  }
  int Repeats(int field) const {
    if (FIndex < 0 || FIndex >= FMessage->GetSegmentCount()) return 0;
    FMessage->RestorePosition({FIndex, field, 0, 0, 0});
    return FMessage->GetHL7RepeatCount();
  }
  // Const only with regard to this object: the switch changes the message itself, and nothing here
  // switches it back.
  void SetRaw() const { FMessage->SetRaw(true); }

 private:
  TRef<IHL7Message> FMessage;
  std::int32_t FIndex = -1;
};

// The separator follows even an empty value, so an absent field keeps its place in the text. A NUL
// separator would be added as a real byte, which is why the sgQDV1 form of an OBX doesn't come
// through here.
void Item(std::string& buffer, const std::string& value, char separator) {
  buffer += value;
  buffer += separator;
}

// Components `first` to `last` of repeat `repeat` joined by the separator, none after the last.
std::string Joined(const TFields& f, int field, int repeat, int first, int last, char separator) {
  std::string text;
  // The number of separators is fixed at last - first, whatever is filled in: components 1 to 4
  // holding "A", "", "C", "" give "A..C." with a "." separator.
  for (int component = first; component <= last; ++component) {
    if (component > first) text += separator;
    text += f.Get(field, repeat, component);
  }
  return text;
}

// Only the first six components count; a change in a later one doesn't alter the text.
std::string XCNText(const TFields& f, int field, int repeat, char separator) {
  return Joined(f, field, repeat, 1, 6, separator);
}
std::string CEText(const TFields& f, int field, int repeat, char separator) {
  return Joined(f, field, repeat, 1, 6, separator);
}
std::string EIText(const TFields& f, int field, int repeat, char separator) {
  return Joined(f, field, repeat, 1, 4, separator);
}

// An empty OBX-11 counts as "F", so a segment without a status and one with "F" give the same
// text.
std::string StatusOrF(const TFields& f) {
  std::string status = f.Get(11);
  return status.empty() ? "F" : status;
}

// The OBX-5 run: "|" before and "^" after it in the ETAV2 form; `items` gives one repeat's items.
template <class Items>
void Values(const TFields& f, std::string& buffer, TSignatureType type, char separator,
            bool separatorFirst, Items items) {
  // The signature type decides whether separators are written, not the separator character. Two
  // repeats "A" and "B" with one item each give "AB" for sgQDV1, "|A&B&^" for sgETAV2 and "A.B."
  // otherwise.
  const bool v1 = type == TSignatureType::sgQDV1;
  if (type == TSignatureType::sgETAV2) buffer += '|';
  // The count is asked again on each pass, after the items have moved the cursor; this works
  // because Repeats sets its own position first. With no repeats, sgETAV2 still writes "|^".
  for (int repeat = 1; repeat <= f.Repeats(5); ++repeat) {
    if (separatorFirst && !v1) buffer += separator;
    for (const std::string& value : items(repeat)) {
      buffer += value;
      if (!v1) buffer += separator;
    }
  }
  if (type == TSignatureType::sgETAV2) buffer += '^';
}

}  // namespace

// The NUL for sgQDV1 only stands for "no separator" and must not reach the text of an observation.
char SignatureSeparator(TSignatureType signatureType) {
  switch (signatureType) {
    case TSignatureType::sgQDV1: return '\0';
    case TSignatureType::sgETAV2: return '&';
    default: return '.';
  }
}

// ---------------------------------------------------------------------------------------------
// Common part

void TOBXSigningData::AddOBXData(const TRef<IOBX>& obx, std::string& buffer,
                                 TSignatureType signatureType, char separator) {
  const TFields f(obx);
  // This form runs the values together, with OBX-4 before OBX-3 and OBX-14 before the status, and
  // takes only the first repeat of OBX-8. The operands may be evaluated in any order, since each
  // Get positions the cursor for itself.
  if (signatureType == TSignatureType::sgQDV1) {
    buffer += f.Get(2) + f.Get(4) + f.Get(3, 1, 1) + f.Get(3, 1, 2) + f.Get(3, 1, 3) + f.Get(14) +
              StatusOrF(f) + f.Get(6, 1, 1) + f.Get(6, 1, 2) + f.Get(6, 1, 3) + f.Get(7) +
              f.Get(8, 1);
    // Must leave here: everything below appends the separator, which is NUL for this type.
    return;
  }
  const char s = separator;
  for (const std::string& value : {f.Get(2), f.Get(3, 1, 1), f.Get(3, 1, 2), f.Get(3, 1, 3),
                                   f.Get(4), f.Get(6, 1, 1), f.Get(6, 1, 2), f.Get(6, 1, 3),
                                   f.Get(7)})
    Item(buffer, value, s);
  // Repeating fields are enclosed in "|" and "^" so that their length shows: OBX-8 with "H" and
  // "N" gives "|H&N&^", and without repeats "|^".
  if (signatureType == TSignatureType::sgETAV2) {
    buffer += '|';
    for (int repeat = 1; repeat <= f.Repeats(8); ++repeat) Item(buffer, f.Get(8, repeat), s);
    buffer += '^';
    Item(buffer, f.Get(9), s);
    buffer += '|';
    for (int repeat = 1; repeat <= f.Repeats(10); ++repeat) Item(buffer, f.Get(10, repeat), s);
    buffer += '^';
    for (const std::string& value : {StatusOrF(f), f.Get(12), f.Get(13), f.Get(14),
                                     f.Get(15, 1, 1), f.Get(15, 1, 2), f.Get(15, 1, 3)})
      Item(buffer, value, s);
    buffer += '|';
    // Components 1 to 3 alone decide whether OBX-16 counts as present. If they are empty the
    // result is "|^"; with only "12" in the first, all six places are written: "|12&&&&&&^".
    if (f.Get(16, 1, 1).empty() && f.Get(16, 1, 2).empty() && f.Get(16, 1, 3).empty()) {
      buffer += '^';
    } else {
      Item(buffer, XCNText(f, 16, 1, s), s);
      buffer += '^';
    }
    return;
  }
  // The first abnormal flag is not part of this form.
  for (int repeat = 2; repeat <= f.Repeats(8); ++repeat) Item(buffer, f.Get(8, repeat), s);
  // OBX-9, 10, 12, 13, 15 and 16 have no part in this form.
  Item(buffer, StatusOrF(f), s);
  Item(buffer, f.Get(14), s);
}

// ---------------------------------------------------------------------------------------------
// OBX-5 values

void TOBXFTSD::AddOBXData(const TRef<IOBX>& obx, std::string& buffer, TSignatureType type,
                          char separator) {
  // The common part has to come first in every writer, because OBX-5 closes the text of an
  // observation.
  TOBXSigningData::AddOBXData(obx, buffer, type, separator);
  const TFields f(obx);
  // One item per repeat, with no component named. The ST, NM, TS and DT writers inherit this
  // method unchanged.
  Values(f, buffer, type, separator, false,
         [&](int repeat) { return std::vector<std::string>{f.Get(5, repeat)}; });
}

void TOBXSNSD::AddOBXData(const TRef<IOBX>& obx, std::string& buffer, TSignatureType type,
                          char separator) {
  TOBXSigningData::AddOBXData(obx, buffer, type, separator);
  const TFields f(obx);
  // The one writer that asks for a separator ahead of each repeat. The components ">", "5", "", ""
  // give ".>.5..." with ".", "|&>&5&&&^" for sgETAV2 and ">5" for sgQDV1.
  Values(f, buffer, type, separator, true, [&](int r) {
    return std::vector<std::string>{f.Get(5, r, 1), f.Get(5, r, 2), f.Get(5, r, 3), f.Get(5, r, 4)};
  });
}

void TOBXXCNSD::AddOBXData(const TRef<IOBX>& obx, std::string& buffer, TSignatureType type,
                           char separator) {
  TOBXSigningData::AddOBXData(obx, buffer, type, separator);
  const TFields f(obx);
  Values(f, buffer, type, separator, false, [&](int r) {
    std::vector<std::string> items;
    for (int component = 1; component <= 6; ++component) items.push_back(f.Get(5, r, component));
    return items;
  });
}

void TOBXEDSD::AddOBXData(const TRef<IOBX>& obx, std::string& buffer, TSignatureType type,
                          char separator) {
  TOBXSigningData::AddOBXData(obx, buffer, type, separator);
  const TFields f(obx);
  Values(f, buffer, type, separator, false, [&](int r) {
    std::vector<std::string> items;
    // The first component is split into three sub-components, and sgQDV1 leaves it out altogether.
    // A repeat thus has four items for sgQDV1 and seven otherwise.
    if (type != TSignatureType::sgQDV1)
      items = {f.Get(5, r, 1, 1), f.Get(5, r, 1, 2), f.Get(5, r, 1, 3)};
    for (int component = 2; component <= 5; ++component) items.push_back(f.Get(5, r, component));
    return items;
  });
}

void TOBXXPNSD::AddOBXData(const TRef<IOBX>& obx, std::string& buffer, TSignatureType type,
                           char separator) {
  TOBXSigningData::AddOBXData(obx, buffer, type, separator);
  const TFields f(obx);
  Values(f, buffer, type, separator, false, [&](int r) {
    std::vector<std::string> items;
    for (int component = 1; component <= 5; ++component) items.push_back(f.Get(5, r, component));
    return items;
  });
}

void TOBXRPSD::AddOBXData(const TRef<IOBX>& obx, std::string& buffer, TSignatureType type,
                          char separator) {
  TOBXSigningData::AddOBXData(obx, buffer, type, separator);
  const TFields f(obx);
  Values(f, buffer, type, separator, false, [&](int r) {
    // Component 3 is written ahead of component 2, and sgQDV1 skips component 2 entirely.
    if (type == TSignatureType::sgQDV1)
      return std::vector<std::string>{f.Get(5, r, 1), f.Get(5, r, 3), f.Get(5, r, 4)};
    return std::vector<std::string>{f.Get(5, r, 1),    f.Get(5, r, 3),    f.Get(5, r, 2, 1),
                                    f.Get(5, r, 2, 2), f.Get(5, r, 2, 3), f.Get(5, r, 4)};
  });
}

void TOBXEISD::AddOBXData(const TRef<IOBX>& obx, std::string& buffer, TSignatureType type,
                          char separator) {
  TOBXSigningData::AddOBXData(obx, buffer, type, separator);
  const TFields f(obx);
  Values(f, buffer, type, separator, false, [&](int r) {
    return std::vector<std::string>{f.Get(5, r, 1), f.Get(5, r, 2), f.Get(5, r, 3), f.Get(5, r, 4)};
  });
}

// ---------------------------------------------------------------------------------------------
// The map

struct TOBXClassMap::TEntry {
  // Points to a string literal, so nothing has to free it.
  const char* ValueType = nullptr;
  std::unique_ptr<TOBXSigningData> Writer;
};

namespace {
// Must equal the number of set calls in the constructor: a smaller value would write past the
// array, a larger one would leave null entries for WriterFor to compare and dereference.
constexpr int kWriterCount = 12;
}

TOBXClassMap::TOBXClassMap() : FEntries(new TEntry[kWriterCount]) {
  auto set = [&](int index, const char* type, std::unique_ptr<TOBXSigningData> writer) {
    FEntries[index].ValueType = type;
    FEntries[index].Writer = std::move(writer);
  };
  set(0, "ANY", std::make_unique<TOBXSigningData>());
  set(1, "FT", std::make_unique<TOBXFTSD>());
  set(2, "ST", std::make_unique<TOBXSTSD>());
  set(3, "NM", std::make_unique<TOBXNMSD>());
  set(4, "TS", std::make_unique<TOBXTSSD>());
  set(5, "DT", std::make_unique<TOBXDTSD>());
  set(6, "SN", std::make_unique<TOBXSNSD>());
  set(7, "XCN", std::make_unique<TOBXXCNSD>());
  set(8, "ED", std::make_unique<TOBXEDSD>());
  set(9, "XPN", std::make_unique<TOBXXPNSD>());
  set(10, "RP", std::make_unique<TOBXRPSD>());
  set(11, "EI", std::make_unique<TOBXEISD>());
}

// Defined here, where TEntry is complete, because deleting the array needs the full type.
TOBXClassMap::~TOBXClassMap() = default;

// The search starts at 1, as entry 0 is the fallback: "nm" finds the NM writer, while "CE" gets
// entry 0, which adds the common part and no OBX-5 values. The reference is valid only as long as
// the map lives.
TOBXSigningData& TOBXClassMap::WriterFor(std::string_view valueType) const {
  for (int index = 1; index < kWriterCount; ++index)
    if (SameText(valueType, FEntries[index].ValueType)) return *FEntries[index].Writer;
  return *FEntries[0].Writer;
}

// ---------------------------------------------------------------------------------------------
// Order segments

void AddORCSigningData(const TRef<IORC>& orc, std::string& buffer, char separator) {
  const TFields f(orc);
  // Has to precede the first read, since the mode decides in which form the values come back.
  f.SetRaw();
  const char s = separator;
  Item(buffer, f.Get(1), s);
  Item(buffer, EIText(f, 2, 1, s), s);
  Item(buffer, EIText(f, 4, 1, s), s);
  // TQ: quantity (1.1) and its units (a CE in 1.2 on), interval (repeat pattern 2.1, explicit
  // interval 2.2), duration, start, end, priority, condition, text, conjunction, then the order
  // sequencing parts of component 10.
  std::string tq = f.Get(7, 1, 1, 1) + s;
  // The last part gets no separator in the loop; the next statement adds it.
  for (int sub = 2; sub <= 7; ++sub) tq += f.Get(7, 1, 1, sub) + (sub < 7 ? std::string(1, s) : "");
  tq += s;
  tq += f.Get(7, 1, 2, 1) + s + f.Get(7, 1, 2, 2) + s;
  for (int component = 3; component <= 9; ++component) tq += f.Get(7, 1, component) + s;
  // The eleventh part stays bare because Item closes the whole field. An empty ORC-7 has 27
  // places, so 26 separators here and one more from Item.
  for (int sub = 1; sub <= 11; ++sub) tq += f.Get(7, 1, 10, sub) + (sub < 11 ? std::string(1, s) : "");
  Item(buffer, tq, s);
  Item(buffer, f.Get(9), s);
  // Only the first repeat of ORC-12 is used, and CR LF takes the place of its closing separator.
  buffer += XCNText(f, 12, 1, s);
  buffer += kCRLF;
}

void AddOBRSigningData(const TRef<IOBR>& obr, std::string& buffer, char separator) {
  const TFields f(obr);
  f.SetRaw();
  const char s = separator;
  Item(buffer, CEText(f, 4, 1, s), s);
  Item(buffer, f.Get(5), s);
  Item(buffer, f.Get(6), s);
  Item(buffer, CEText(f, 12, 1, s), s);
  buffer += f.Get(13);
  buffer += kCRLF;
}

void AddRXRSigningData(const TRef<IRXR>& rxr, std::string& buffer, char separator) {
  const TFields f(rxr);
  // Each of the five fields takes six places even when empty, so the line holds 5 * 5 + 4 = 29
  // separators. The message is read in the mode it is already in.
  for (int field = 1; field <= 5; ++field) {
    buffer += CEText(f, field, 1, separator);
    if (field < 5) buffer += separator;
  }
  buffer += kCRLF;
}

void AddRXCSigningData(const TRef<IRXC>& rxc, std::string& buffer, char separator) {
  const TFields f(rxc);
  const char s = separator;
  Item(buffer, f.Get(1), s);
  Item(buffer, CEText(f, 2, 1, s), s);
  Item(buffer, f.Get(3), s);
  Item(buffer, CEText(f, 4, 1, s), s);
  Item(buffer, f.Get(5), s);
  buffer += CEText(f, 6, 1, s);
  buffer += kCRLF;
}

void AddRXOSigningData(const TRef<IRXO>& rxo, std::string& buffer, TSignatureType signatureType,
                       char separator) {
  const TFields f(rxo);
  const char s = separator;
  // The form follows the signature type while the separator arrives on its own, so the caller has
  // to pass a matching pair.
  const bool etav2 = signatureType == TSignatureType::sgETAV2;
  // A repeating field: under ETAV2 "|", each repeat + S, the closing character; otherwise each
  // repeat + S and one more S.
  auto list = [&](int field, bool xcn, char closing) {
    if (etav2) buffer += '|';
    // One repeat holding only "A" in its first component gives "|A&&&&&&^" under ETAV2 with
    // closing "^", and "A" followed by seven "." otherwise: five inside, one after the repeat, one
    // for the end of the list.
    for (int repeat = 1; repeat <= f.Repeats(field); ++repeat)
      Item(buffer, xcn ? XCNText(f, field, repeat, s) : CEText(f, field, repeat, s), s);
    buffer += etav2 ? closing : s;
  };
  Item(buffer, CEText(f, 1, 1, s), s);
  Item(buffer, f.Get(2), s);
  Item(buffer, f.Get(3), s);
  Item(buffer, CEText(f, 4, 1, s), s);
  Item(buffer, CEText(f, 5, 1, s), s);
  list(6, false, '^');
  list(7, false, '|');
  // Deliver-to location: point of care, room, bed, facility (three parts), status, person
  // location type, building, floor, then the address.
  for (int component = 1; component <= 3; ++component) Item(buffer, f.Get(8, 1, component), s);
  // Components 4 and 9 are read by sub-component, the others whole. An RXO-8 thus takes 3 + 3 + 4
  // + 8 = 18 places, filled or not.
  for (int sub = 1; sub <= 3; ++sub) Item(buffer, f.Get(8, 1, 4, sub), s);
  for (int component = 5; component <= 8; ++component) Item(buffer, f.Get(8, 1, component), s);
  for (int sub = 1; sub <= 8; ++sub) Item(buffer, f.Get(8, 1, 9, sub), s);
  Item(buffer, f.Get(9), s);
  Item(buffer, CEText(f, 10, 1, s), s);
  Item(buffer, f.Get(11), s);
  Item(buffer, CEText(f, 12, 1, s), s);
  Item(buffer, f.Get(13), s);
  // Unlike ORC-12, every repeat of these two person fields goes into the text.
  list(14, true, '^');
  list(15, true, '^');
  Item(buffer, f.Get(16), s);
  Item(buffer, f.Get(17), s);
  Item(buffer, f.Get(18), s);
  Item(buffer, CEText(f, 19, 1, s), s);
  list(20, false, '^');
  Item(buffer, f.Get(21), s);
  Item(buffer, CEText(f, 22, 1, s), s);
  // Total daily dose: the quantity, then its units as a CE held in sub-components.
  Item(buffer, f.Get(23, 1, 1), s);
  // Separators stand only between the six parts, as CR LF ends the line.
  for (int sub = 1; sub <= 6; ++sub) {
    if (sub > 1) buffer += s;
    buffer += f.Get(23, 1, 2, sub);
  }
  buffer += kCRLF;
}

}  // namespace halyard
