// Data-type objects over one field of a test message, and the walk of a table of their text
// properties: each is written through its setter, must land at exactly its place in the field,
// and must read back through its getter; a type that may fill one component of a composite is
// walked again with start position 4.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "HL7TestSegments.h"
#include "collections/HDValue.h"
#include "hl7/er7/HL7Decoder.h"
#include "hl7/model/HL7MessageObjects.h"

namespace halyard {

// A message whose segment 1 ("ZX1") has the given fields text, and a plain segment object on it.
struct TDataTypeFixture {
  explicit TDataTypeFixture(const std::string& fields = "")
      : Message(ParsedMessage("MSH|^~\\&|A\rZX1|" + fields + "\r")),
        Segment(CreateHL7Segment("THL7ZX1", TRef<IHL7Message>(Message))) {
    Segment->SetSegmentIndex(1);
  }

  // A data-type object of class T over `field` of the segment, with start position `start`.
  template <class T>
  std::unique_ptr<T> Make(std::int32_t field, std::int32_t start = 0) {
    auto object = std::make_unique<T>(Segment.get());
    object->SetFieldNumber(field);
    if constexpr (requires { object->SetStartposition(start); }) {
      if (start != 0) object->SetStartposition(start);
    }
    return object;
  }

  std::string Fields() {
    std::string text = Segment->GetSegmentString();
    return text.substr(text.find('|') + 1);
  }

  std::string Read(std::int32_t field, std::int32_t component, std::int32_t subComponent = 0) {
    return Segment->ReadValue(field, 1, component, subComponent);
  }

  TRef<THL7_Message> Message;
  TRef<THL7MessageSegment> Segment;
};

// The ER7 text of a field holding only `value` at component and sub-component.
inline std::string FieldWith(const std::string& value, std::int32_t component,
                             std::int32_t subComponent) {
  return std::string(component - 1, '^') +
         std::string(subComponent > 1 ? subComponent - 1 : 0, '&') + value;
}

// One text property of one data type: its place with start position 0, and with start position
// 4 (component 0: the type takes no start position).
struct TDataTypeCase {
  const char* Name;
  std::int32_t Component;
  std::int32_t SubComponent;
  std::int32_t StartComponent;
  std::int32_t StartSubComponent;
  // Makes the object over field 2 of the fixture with the given start position and returns
  // the property's getter and setter.
  std::function<std::pair<std::function<std::string()>, std::function<void(const std::string&)>>(
      TDataTypeFixture&, std::int32_t start, std::shared_ptr<void>& keep)>
      Bind;
};

// A property at part k: component k, or sub-component k of component 4 with start position 4.
#define HL7_PART(Class, Prop, k) HL7_PLACE(Class, Prop, k, 0, 4, k)
// A property whose place does not move with the start position.
#define HL7_FIXED(Class, Prop, c, s) HL7_PLACE(Class, Prop, c, s, c, s)
// A property of a type without start position.
#define HL7_AT(Class, Prop, c, s) HL7_PLACE(Class, Prop, c, s, 0, 0)
#define HL7_PLACE(Class, Prop, c, s, sc, ss)                                                 \
  TDataTypeCase {                                                                            \
    #Class "." #Prop, c, s, sc, ss,                                                          \
        [](TDataTypeFixture& f, std::int32_t start, std::shared_ptr<void>& keep) {          \
          std::shared_ptr<Class> object = f.Make<Class>(2, start);                           \
          keep = object;                                                                     \
          Class* o = object.get();                                                           \
          return std::make_pair(std::function<std::string()>([o] { return o->Get##Prop(); }), \
                                std::function<void(const std::string&)>(                     \
                                    [o](const std::string& v) { o->Set##Prop(v); }));        \
        }                                                                                    \
  }

inline void WalkDataTypeCases(const std::vector<TDataTypeCase>& cases) {
  for (const TDataTypeCase& c : cases) {
    for (std::int32_t start : {0, 4}) {
      std::int32_t component = start ? c.StartComponent : c.Component;
      std::int32_t subComponent = start ? c.StartSubComponent : c.SubComponent;
      if (component == 0) continue;
      SCOPED_TRACE(std::string(c.Name) + " at start position " + std::to_string(start));
      TDataTypeFixture f;
      std::shared_ptr<void> keep;
      auto [get, set] = c.Bind(f, start, keep);
      set("v&1");
      EXPECT_EQ(f.Fields(), "|" + FieldWith("v\\T\\1", component, subComponent));
      EXPECT_EQ(get(), "v&1");
      // The same place read from a message parsed again.
      TDataTypeFixture again(f.Fields());
      auto [reget, reset] = c.Bind(again, start, keep);
      EXPECT_EQ(reget(), "v&1");
    }
  }
}

// A type that is itself the designator held in component 4 of field 2 of `f` (a CK's assigning
// authority, a PL's facility): `get` hands out the object through IHL7HD and `set` copies a
// designator into component 4. The field must hold "NS&UID&ISO" in component 4, which ends up
// as "Y" in `after`.
inline void ExpectOwnDesignator(TDataTypeFixture& f, THL7MessageBase& object,
                                const std::function<TRef<IHL7HD>()>& get,
                                const std::function<void(const TRef<IHL7HD>&)>& set,
                                const std::string& after) {
  TRef<IHL7HD> designator = get();
  EXPECT_EQ(dynamic_cast<IHL7HD*>(&object), designator.get());
  EXPECT_EQ(designator->GetUniversalID(), "UID");
  designator->SetNameSpaceID("X");
  EXPECT_EQ(f.Read(2, 4, 1), "X");
  auto hd = MakeRef<TDefaultHD>();
  hd->SetNameSpaceID("Y");
  set(TRef<IHL7HD>(hd));
  EXPECT_EQ(f.Fields(), after);
  // Copying the designator onto itself changes nothing.
  set(designator);
  EXPECT_EQ(f.Fields(), after);
}

}  // namespace halyard
