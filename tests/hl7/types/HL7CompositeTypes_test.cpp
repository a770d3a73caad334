// The data types of times, numbers, timing and queries over a message: the places of their parts
// (nested and not), and the behaviour they add to the generated accessors.
#include <gtest/gtest.h>

#include <functional>

#include "hl7/HL7TypeHost.h"
#include "core/Exception.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7QueryTypes.h"
#include "hl7/types/HL7TypesAssign.h"
#include "hl7/types/HL7TimeNumberTypes.h"
#include "hl7/THL7TQGen.h"
#include "hl7/THL7CM_TQ2Gen.h"
#include "hl7/THL7EMDGen.h"
#include "hl7/THL7FCGen.h"
#include "hl7/THL7MOGen.h"
#include "hl7/THL7OCCGen.h"
#include "hl7/THL7OrderSequenceGen.h"
#include "hl7/THL7QSCGen.h"
#include "hl7/THL7RCDGen.h"
#include "hl7/THL7RIGen.h"
#include "hl7/THL7SCDGen.h"
#include "hl7/THL7SCVGen.h"
#include "hl7/THL7SNGen.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

template <class T>
void SetStart(T& object, std::int32_t start) {
  if constexpr (requires { object.SetStartposition(start); }) {
    object.SetStartposition(start);
  } else if constexpr (requires { object.SetStartPosition(start); }) {
    object.SetStartPosition(start);
  }
}

// One text part of a data type: written through its setter on field 3 of a fresh segment, it must
// land at (component, sub-component) and read back through its getter.
struct PlaceCase {
  const char* Name;
  std::int32_t Start;
  std::function<void(TTypeHost&, std::int32_t, const std::string&)> Write;
  std::function<std::string(TTypeHost&, std::int32_t)> Read;
  std::int32_t Component;
  std::int32_t SubComponent;
};

#define PLACE(Type, Start, Prop, Component, SubComponent)                                   \
  PlaceCase {                                                                              \
    #Type "." #Prop " at " #Start, Start,                                                  \
        [](TTypeHost& host, std::int32_t start, const std::string& value) {                \
          auto object = host.Make<Type>(3);                                                \
          SetStart(*object, start);                                                        \
          object->Set##Prop(value);                                                        \
        },                                                                                 \
        [](TTypeHost& host, std::int32_t start) {                                          \
          auto object = host.Make<Type>(3);                                                \
          SetStart(*object, start);                                                        \
          return object->Get##Prop();                                                      \
        },                                                                                 \
        Component, SubComponent                                                            \
  }

TEST(HL7CompositeTypesTest, EveryPartSitsAtItsPlaceNestedOrNot) {
  const PlaceCase cases[] = {
      PLACE(THL7TS, 0, FormattedTime, 1, 1),
      PLACE(THL7TS, 4, FormattedTime, 4, 1),
      PLACE(THL7SN, 0, Comparator, 1, 1),
      PLACE(THL7SN, 0, Num1, 2, 1),
      PLACE(THL7SN, 0, Separator, 3, 1),
      PLACE(THL7SN, 0, Num2, 4, 1),
      PLACE(THL7OCC, 0, LowValue, 1, 1),
      PLACE(THL7OCC, 0, HighValue, 2, 1),
      PLACE(THL7SCV, 0, ParameterClass, 1, 1),
      PLACE(THL7SCV, 0, ParameterValue, 2, 1),
      PLACE(THL7MO, 0, Quantity, 1, 1),
      PLACE(THL7MO, 0, Denomination, 2, 1),
      PLACE(THL7MO, 1, Quantity, 1, 1),
      PLACE(THL7MO, 1, Denomination, 1, 2),
      PLACE(THL7FC, 0, FinancialClass, 1, 1),
      PLACE(THL7FC, 0, EffectiveDate, 2, 1),
      PLACE(THL7CQ, 0, Quantity, 1, 1),
      PLACE(THL7CQ, 0, Identifier, 2, 1),
      PLACE(THL7CQ, 0, Text, 2, 2),
      PLACE(THL7CQ, 0, NameOfAlternateCodingSystem, 2, 6),
      PLACE(THL7CQ, 0, OriginalText, 2, 9),
      PLACE(THL7CQ, 1, Quantity, 1, 1),
      PLACE(THL7CQ, 1, Identifier, 1, 2),
      PLACE(THL7CQ, 1, NameOfAlternateCodingSystem, 1, 7),
      PLACE(THL7CQ, 1, CodingSystemVersionID, 1, 8),
      PLACE(THL7CQ, 1, OriginalText, 1, 10),
      PLACE(THL7CP, 0, Quantity, 1, 1),
      PLACE(THL7CP, 0, Denomination, 1, 2),
      PLACE(THL7CP, 0, PriceType, 2, 1),
      PLACE(THL7CP, 0, FromValue, 3, 1),
      PLACE(THL7CP, 0, ToValue, 4, 1),
      PLACE(THL7CP, 0, Identifier, 5, 1),
      PLACE(THL7CP, 0, OriginalText, 5, 9),
      PLACE(THL7CP, 0, RangeType, 6, 1),
      PLACE(THL7CM_TQ2, 0, RepeatPattern, 1, 1),
      PLACE(THL7CM_TQ2, 2, ExplicitTimeInterval, 2, 2),
      PLACE(THL7RI, 0, RepeatPattern, 1, 1),
      PLACE(THL7RI, 0, ExplicitTimeInterval, 2, 1),
      PLACE(THL7OrderSequence, 0, Sequence_Flag, 1, 1),
      PLACE(THL7OrderSequence, 0, Filler_Order_Number_11, 11, 1),
      PLACE(THL7OrderSequence, 10, Sequence_Flag, 10, 1),
      PLACE(THL7OrderSequence, 10, Max_Number_Repeats, 10, 7),
      PLACE(THL7TQ, 0, Duration, 3, 1),
      PLACE(THL7TQ, 0, StartDate, 4, 1),
      PLACE(THL7TQ, 0, EndDate, 5, 1),
      PLACE(THL7TQ, 0, Priority, 6, 1),
      PLACE(THL7TQ, 0, Condition, 7, 1),
      PLACE(THL7TQ, 0, Text, 8, 1),
      PLACE(THL7TQ, 0, Conjunction, 9, 1),
      PLACE(THL7TQ, 0, TotalOccurrences, 12, 1),
      PLACE(THL7QSC, 0, NameOfField, 1, 1),
      PLACE(THL7QSC, 0, Value1, 3, 1),
      PLACE(THL7QSC, 0, RelationalConjunction, 4, 1),
      PLACE(THL7RCD, 0, HL7ItemNumber, 1, 1),
      PLACE(THL7RCD, 0, MaximumColumnWidth, 3, 1),
      PLACE(THL7SCD, 0, Comment, 1, 1),
      PLACE(THL7SCD, 0, Host, 4, 1),
      PLACE(THL7SCD, 0, ClientCertificate, 9, 1),
      PLACE(THL7SCD, 0, UseSystemClientCertificates, 11, 1),
      PLACE(THL7EMD, 0, Email_Address, 1, 1),
      PLACE(THL7EMD, 0, AsAttachment, 3, 1),
      PLACE(THL7EMD, 0, Encryption_Type, 5, 1),
      PLACE(THL7QIP, 0, FieldName, 1, 1),
      PLACE(THL7SMA, 0, DisplayName, 1, 1),
      PLACE(THL7SMA, 0, ValueType, 4, 1),
      PLACE(THL7SMA, 0, DataType, 5, 1),
      PLACE(THL7SMA, 0, Invariant, 7, 1),
      PLACE(THL7SMA, 0, HelpText, 8, 1),
      PLACE(THL7SMA, 0, SnomedQuery, 9, 1),
      PLACE(THL7SMA, 0, ValueSource, 10, 1),
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTypeHost host("ZXX|1||");
    const std::string value = std::string("v-") + c.Name;
    c.Write(host, c.Start, value);
    EXPECT_EQ(host.Read(3, 1, c.Component, c.SubComponent), value);
    EXPECT_EQ(c.Read(host, c.Start), value);
    // Written nowhere else: the neighbouring places stay empty.
    EXPECT_EQ(host.Read(3, 1, c.Component, c.SubComponent + 1), "");
    EXPECT_EQ(host.Read(3, 1, c.Component + 1, 1), "");
  }
}

TEST(HL7CompositeTypesTest, NestedReadsTakeSubComponentsOfTheirComponent) {
  TTypeHost host("ZXX|1||5&mg&milligram^x|12.50&AUD^CHG|<^5|20240102103000+1000^S");

  auto quantity = host.Make<THL7CQ>(3);
  quantity->SetStartposition(1);
  EXPECT_EQ(quantity->GetQuantity(), "5");
  EXPECT_EQ(quantity->GetUnits()->GetIdentifier(), "mg");
  EXPECT_EQ(quantity->GetUnits()->GetText(), "milligram");

  // The charge code in component 2 is not money.
  auto money = host.Make<THL7MO>(4);
  money->SetStartposition(1);
  EXPECT_EQ(money->GetQuantity(), "12.50");
  EXPECT_EQ(money->GetDenomination(), "AUD");

  auto numeric = host.Make<THL7SN>(5);
  EXPECT_EQ(numeric->GetComparator(), "<");
  EXPECT_EQ(numeric->GetNum1(), "5");
  EXPECT_EQ(numeric->GetSeparator(), "");
  EXPECT_EQ(numeric->GetNum2(), "");

  auto stamp = host.Make<THL7TS>(6);
  EXPECT_EQ(stamp->GetSimpleTypeValue(true), "20240102103000+1000");
  stamp->SetFormattedTime("20250101000000-0330");
  EXPECT_EQ(host.Read(6, 1, 1, 0), "20250101000000-0330");
  // The precision component is left alone.
  EXPECT_EQ(host.Read(6, 1, 2, 0), "S");
}

TEST(HL7CompositeTypesTest, CompositeSettersCopyTheValueAndKeepNothing) {
  TTypeHost host("ZXX|1||");
  auto price = host.Make<THL7CP>(3);
  auto units = MakeRef<TDefaultCE>("mg", "milligram", "UCUM", "", "", "");
  price->SetRangeUnits(TRef<IHL7CE>(units));
  units->SetIdentifier("changed");
  EXPECT_EQ(host.Read(3, 1, 5, 1), "mg");
  EXPECT_EQ(host.Read(3, 1, 5, 3), "UCUM");
  EXPECT_EQ(price->GetRangeUnits()->GetText(), "milligram");

  // A CQ's units copied into it, and another CQ copied into a TQ's quantity.
  TTypeHost source("ZXX|1||");
  auto quantity = source.Make<THL7CQ>(3);
  quantity->SetQuantity("2");
  quantity->SetUnits(TRef<IHL7CE>(units));
  auto timing = host.Make<THL7TQ>(4);
  timing->SetQuantity(TRef<IHL7CQ>(quantity.get()));
  EXPECT_EQ(host.Read(4, 1, 1, 1), "2");
  EXPECT_EQ(host.Read(4, 1, 1, 2), "changed");
  EXPECT_EQ(timing->GetQuantity()->GetUnits()->GetNameOfCodingSystem(), "UCUM");
}

TEST(HL7CompositeTypesTest, ArraysReadWriteAndClearSamplesByRepeat) {
  TTypeHost host("ZXX|1||1^2^3~4^5~6||");
  auto empty = host.Make<THL7MA>(2);
  EXPECT_EQ(empty->SampleCount(), 0);
  EXPECT_EQ(empty->GetSampleValue(0).Count(), 0);

  auto array = host.Make<THL7NA>(3);
  EXPECT_EQ(array->SampleCount(), 3);
  TStringList second = array->GetSampleValue(1);
  ASSERT_EQ(second.Count(), 2);
  EXPECT_EQ(second[0], "4");
  EXPECT_EQ(second[1], "5");

  TStringList replacement;
  replacement.Add("7");
  array->SetSampleValue(0, replacement);
  EXPECT_EQ(host.Read(3, 1, 1, 0), "7");
  EXPECT_EQ(host.Read(3, 1, 2, 0), "2");  // past the list's count: left
  array->WriteSampleValue(2, 1, "8");
  EXPECT_EQ(host.Read(3, 3, 2, 0), "8");

  array->Clear();
  EXPECT_EQ(array->SampleCount(), 0);
  EXPECT_EQ(host.Read(3, 1, 1, 0), "");
}

TEST(HL7CompositeTypesTest, TimingAndQuantityReadsItsChildrenInTheirComponents) {
  TTypeHost host("ZXX|1|1&ml^Q6H&30M^^20240101&x^20240102^R^^take^^S&P2&P3^D&days^4");
  auto timing = host.Make<THL7TQ>(2);
  EXPECT_EQ(timing->GetQuantity()->GetQuantity(), "1");
  EXPECT_EQ(timing->GetQuantity()->GetUnits()->GetIdentifier(), "ml");
  EXPECT_EQ(timing->GetInterval()->GetRepeatPattern(), "Q6H");
  EXPECT_EQ(timing->GetInterval()->GetExplicitTimeInterval(), "30M");
  EXPECT_EQ(timing->GetDuration(), "");
  EXPECT_EQ(timing->GetStartDate(), "20240101");
  EXPECT_EQ(timing->GetEndDate(), "20240102");
  EXPECT_EQ(timing->GetPriority(), "R");
  EXPECT_EQ(timing->GetText(), "take");
  EXPECT_EQ(timing->GetOrderSequencing()->GetSequence_Flag(), "S");
  EXPECT_EQ(timing->GetOrderSequencing()->GetPlacer_Order_Number_3(), "P3");
  EXPECT_EQ(timing->GetOccurrenceDuration()->GetIdentifier(), "D");
  EXPECT_EQ(timing->GetOccurrenceDuration()->GetText(), "days");
  EXPECT_EQ(timing->GetTotalOccurrences(), "4");

  // A repeat moves every child along with the TQ.
  TTypeHost repeated("ZXX|1|^Q1H~^Q2H^^^^^^^^^X");
  auto second = repeated.Make<THL7TQ>(2);
  second->SetRepeatNo(2);
  EXPECT_EQ(second->GetInterval()->GetRepeatPattern(), "Q2H");
  EXPECT_EQ(second->GetOccurrenceDuration()->GetIdentifier(), "X");
}

TEST(HL7CompositeTypesTest, TimingSettersCopyFromAnotherTimingAndIgnoreNull) {
  TTypeHost host("ZXX|1|^Q6H&30M|^BID&1H");
  auto target = host.Make<THL7TQ>(2);
  auto source = host.Make<THL7TQ>(3);
  target->SetInterval(TRef<IHL7CM_TQ2>());
  EXPECT_EQ(target->GetInterval()->GetRepeatPattern(), "Q6H");
  target->SetInterval(source->GetInterval());
  EXPECT_EQ(host.Read(2, 1, 2, 1), "BID");
  EXPECT_EQ(host.Read(2, 1, 2, 2), "1H");

  auto coded = MakeRef<TDefaultCE>("W", "weeks", "ISO+", "", "", "");
  target->SetOccurrenceDuration(TRef<IHL7CE>(coded));
  EXPECT_EQ(host.Read(2, 1, 11, 2), "weeks");
}

TEST(HL7CompositeTypesTest, QueryParameterValuesStopAtTheFirstEmptyOne) {
  struct Case {
    const char* Field;
    std::vector<std::string> Values;
  };
  const Case cases[] = {
      {"@PID.3^A&B", {"A", "B"}},
      {"@PID.3^A&&C", {"A"}},
      {"@PID.3", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Field);
    TTypeHost host(std::string("ZXX|1|") + c.Field);
    host.Message->SetWordwrapFT(true);
    auto parameter = host.Make<THL7QIP>(2);
    EXPECT_EQ(parameter->GetFieldName(), "@PID.3");
    EXPECT_FALSE(host.Message->GetWordwrapFT());
    TStringList values = parameter->GetValueList();
    ASSERT_EQ(values.Count(), static_cast<int>(c.Values.size()));
    for (int index = 0; index < values.Count(); ++index) EXPECT_EQ(values[index], c.Values[index]);
  }

  TTypeHost host("ZXX|1|@PID.3^A&B");
  auto parameter = host.Make<THL7QIP>(2);
  TStringList one;
  one.Add("X");
  parameter->SetValueList(one);
  EXPECT_EQ(parameter->GetAValue(0), "X");
  EXPECT_EQ(parameter->GetAValue(1), "B");
  parameter->SetAValue(2, "C");
  EXPECT_EQ(host.Read(2, 1, 2, 3), "C");
}

TEST(HL7CompositeTypesTest, AttributeQualifierCountsALoneValue) {
  // A lone value has no sub-component separator; it is still one value, and a copy keeps it.
  struct Case {
    const char* segment;
    std::int32_t count;
  };
  const Case cases[] = {{"ZXX|1|Site^^v3", 1}, {"ZXX|1|Site^^v3&v4", 2}, {"ZXX|1|Site^^", 0},
                        {"ZXX|1|Site", 0}, {"ZXX|1|Site^^&", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.segment);
    TTypeHost host(c.segment);
    auto qualifier = host.Make<THL7SMA>(2);
    EXPECT_EQ(qualifier->GetValuesCount(), c.count);
    TTypeHost target("ZXX|1|Other^^old&older");
    auto copy = target.Make<THL7SMA>(2);
    AssignSMA(TRef<IHL7SMA>(qualifier.get()), TRef<IHL7SMA>(copy.get()));
    EXPECT_EQ(copy->GetValuesCount(), c.count);
    if (c.count > 0) {
      EXPECT_EQ(copy->GetValues(0), qualifier->GetValues(0));
    }
  }
}

TEST(HL7CompositeTypesTest, AttributeQualifierFlagsValuesAndAttribute) {
  TTypeHost host("ZXX|1|Site^363698007&Finding site&SCT^a&b&c^^^t^^help^query");
  auto qualifier = host.Make<THL7SMA>(2);
  EXPECT_TRUE(qualifier->GetMandatory());
  EXPECT_EQ(qualifier->GetAttribute()->GetText(), "Finding site");
  EXPECT_EQ(qualifier->GetValuesCount(), 3);
  TStringList list;
  list.Add("kept");
  qualifier->GetValueList(list);
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list[3], "c");

  qualifier->SetMandatory(false);
  EXPECT_EQ(host.Read(2, 1, 6, 0), "F");
  qualifier->SetSnomedQuery("other");
  EXPECT_EQ(qualifier->GetHelpText(), "help");

  // Cleared even in a message that was not rewritable; it is left rewritable.
  host.Message->SetRewritable(false);
  qualifier->ClearValues();
  EXPECT_EQ(qualifier->GetValuesCount(), 0);
  EXPECT_EQ(host.Read(2, 1, 3, 1), "");
  EXPECT_TRUE(host.Message->GetRewritable());

  auto attribute = MakeRef<TDefaultCE>("272741003", "Laterality", "SCT", "", "", "");
  qualifier->SetAttribute(TRef<IHL7CE>(attribute));
  EXPECT_EQ(host.Read(2, 1, 2, 1), "272741003");
  EXPECT_EQ(host.Read(2, 1, 2, 2), "Laterality");
}

}  // namespace
}  // namespace halyard
