// Text forms of the data model's typed values under the fixed locale profile, and the factories.
#include "platform/UData.h"

#include <gtest/gtest.h>

#include "core/DateUtils.h"

namespace halyard {
namespace {

TEST(DataTextForms, WritesEachTypeInItsFixedForm) {
  EXPECT_EQ(DataIntegerToText(-42), "-42");
  EXPECT_EQ(DataIntegerToText(INT64_MAX), "9223372036854775807");
  EXPECT_EQ(DataBooleanToText(true), "true");
  EXPECT_EQ(DataBooleanToText(false), "false");
  EXPECT_EQ(DataExtendedToText(2.5), "2.5");
  EXPECT_EQ(DataExtendedToText(0.1), "0.1");
  EXPECT_EQ(DataExtendedToText(1e20), "1E20");
  EXPECT_EQ(DataExtendedToText(-1234567.125), "-1234567.125");
  EXPECT_EQ(DataDateToText(EncodeDate(2024, 3, 5)), "05/03/2024");
  EXPECT_EQ(DataDateTimeToText(EncodeDateTime(2024, 3, 5, 14, 7, 9, 0)), "05/03/2024 14:07:09");
  // Exactly midnight leaves the time out.
  EXPECT_EQ(DataDateTimeToText(EncodeDate(2024, 3, 5)), "05/03/2024");
  EXPECT_EQ(DataTimeToText(EncodeTime(9, 7, 5, 0)), "09:07:05");
}

TEST(DataTextForms, TypedValuesRoundTrip) {
  for (std::int64_t value : {std::int64_t{0}, std::int64_t{-1}, INT64_MIN, INT64_MAX}) {
    SCOPED_TRACE(value);
    std::int64_t read = 7;
    ASSERT_TRUE(DataTextToInteger(DataIntegerToText(value), read));
    EXPECT_EQ(read, value);
  }
  for (double value : {0.0, -0.5, 3.14159265358979, 1e-10, 6.02214076e23}) {
    SCOPED_TRACE(value);
    double read = 7;
    ASSERT_TRUE(DataTextToExtended(DataExtendedToText(value), read));
    EXPECT_DOUBLE_EQ(read, value);
  }
  struct Case {
    TDateTime value;
    std::string (*write)(TDateTime);
    bool (*read)(const std::string&, TDateTime&);
  };
  const Case cases[] = {
      {EncodeDate(1999, 12, 31), DataDateToText, DataTextToDate},
      {EncodeDate(1850, 1, 2), DataDateToText, DataTextToDate},
      {EncodeDateTime(2024, 2, 29, 23, 59, 59, 0), DataDateTimeToText, DataTextToDateTime},
      {EncodeDateTime(2024, 2, 29, 0, 0, 0, 0), DataDateTimeToText, DataTextToDateTime},
      {EncodeTime(0, 0, 1, 0), DataTimeToText, DataTextToTime},
      {EncodeTime(23, 30, 0, 0), DataTimeToText, DataTextToTime},
  };
  for (const Case& c : cases) {
    const std::string text = c.write(c.value);
    SCOPED_TRACE(text);
    TDateTime read = 0;
    ASSERT_TRUE(c.read(text, read));
    EXPECT_TRUE(SameDateTime(read, c.value));
  }
}

TEST(DataTextForms, ReadsOnlyConvertibleText) {
  struct Case {
    std::string text;
    bool isBoolean;
    bool booleanValue;
  };
  const Case booleans[] = {{"true", true, true},   {"TRUE", true, true},   {"False", true, false},
                           {"false", true, false}, {"1", false, false},    {"yes", false, false},
                           {"", false, false},     {" true", false, false}};
  for (const Case& c : booleans) {
    SCOPED_TRACE(c.text);
    bool value = !c.booleanValue;
    EXPECT_EQ(DataTextToBoolean(c.text, value), c.isBoolean);
    if (c.isBoolean) {
      EXPECT_EQ(value, c.booleanValue);
    }
  }
  std::int64_t integer = 5;
  for (const char* text : {"", "1.5", "12a", "99999999999999999999"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(DataTextToInteger(text, integer));
    EXPECT_EQ(integer, 5);
  }
  double number = 5;
  EXPECT_FALSE(DataTextToExtended("1,5", number));
  TDateTime date = 5;
  EXPECT_FALSE(DataTextToDate("2024-03-05", date));
  EXPECT_FALSE(DataTextToDate("31/02/2024", date));
  EXPECT_FALSE(DataTextToTime("25:00:00", date));
  EXPECT_EQ(date, 5);
}

TEST(DataFactories, HandOutNewObjectsThroughTheirInterfaces) {
  TRef<IData> record = NewData();
  TRef<IDataList> list = NewDataList();
  ASSERT_TRUE(record);
  ASSERT_TRUE(list);
  EXPECT_NE(NewData().get(), record.get());
  TRef<IDataListIterator> iterator = NewDataListIterator(list);
  EXPECT_EQ(iterator->GetCurrentIndex(), -1);
}

}  // namespace
}  // namespace halyard
