// Formatting and conversion routines: Format directives and errors, FormatFloat pictures,
// number parsing, text helpers and rounding.
#include "core/SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/Exception.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

const void* PointerAt(std::uintptr_t address) {
  return reinterpret_cast<const void*>(address);
}

TEST(SysUtilsFormat, DirectivesProduceTheClassicLibraryTexts) {
  struct Case {
    const char* fmt;
    TArgs args;
    const char* expected;
  };
  const Case cases[] = {
      {"%s=%d", {"name", 5}, "name=5"},
      {"plain text", {}, "plain text"},
      // %d: precision is a minimum digit count, the sign stays in front
      {"%d", {-42}, "-42"},
      {"%.5d", {42}, "00042"},
      {"%.5d", {-42}, "-00042"},
      {"%0.4d", {1000}, "1000"},
      {"%0.4d", {-500}, "-0500"},
      {"%.0d", {0}, "0"},
      {"%d", {std::int64_t{9000000000}}, "9000000000"},
      {"%d", {std::numeric_limits<std::int64_t>::min()}, "-9223372036854775808"},
      // %u: 32-bit arguments wrap at 32 bits, 64-bit ones at 64
      {"%u", {-1}, "4294967295"},
      {"%u", {-1LL}, "18446744073709551615"},
      {"%.4u", {7}, "0007"},
      // %x: upper-case, two's complement in the argument's width
      {"%x", {255}, "FF"},
      {"%.8x", {255}, "000000FF"},
      {"%x", {-1}, "FFFFFFFF"},
      {"%x", {-1LL}, "FFFFFFFFFFFFFFFF"},
      {"$%x (%d)", {0x1A2B, 6699}, "$1A2B (6699)"},
      // %e: precision is the total of significant digits; exponent signed, 3 digits at least
      {"%e", {1234.5}, "1.23450000000000E+003"},
      {"%.3e", {-0.000123456}, "-1.23E-004"},
      {"%.1e", {0.0}, "0E+000"},
      {"%e", {0.0}, "0.00000000000000E+000"},
      // %f: 2 decimals by default; halves round away from zero on the decimal value
      {"%f", {3.14159}, "3.14"},
      {"%.0f", {2.5}, "3"},
      {"%.0f", {-2.5}, "-3"},
      {"%.1f", {0.25}, "0.3"},
      {"%.2f", {2.675}, "2.68"},
      {"%.1f", {-0.04}, "0.0"},
      {"%1.6f", {0.5}, "0.500000"},
      {"%8.2f", {-3.14159}, "   -3.14"},
      {"%.3f", {1e-10}, "0.000"},
      {"%.2f", {1e20}, "1E20"},
      // %g: 15 significant digits, shortest form, no trailing zeros
      {"%g", {0.1 + 0.2}, "0.3"},
      {"%g", {123.456}, "123.456"},
      {"%g", {0.000001}, "1E-6"},
      {"%g", {0.0001}, "0.0001"},
      {"%g", {1e20}, "1E20"},
      {"%.3g", {123456789.0}, "1.23E8"},
      {"%g", {-2.0}, "-2"},
      // %n: thousands separators
      {"%n", {1234567.891}, "1,234,567.89"},
      {"%.0n", {-1234.5}, "-1,235"},
      {"%n", {0.5}, "0.50"},
      {"%n", {999.999}, "1,000.00"},
      // %m: the profile's currency format
      {"%m", {1234.5}, "$1,234.50"},
      {"%m", {-1234.5}, "-$1,234.50"},
      {"%.0m", {12.5}, "$13"},
      {"%m", {TVarRec::Currency(1234.5)}, "$1,234.50"},
      {"%.2f", {TVarRec::Currency(0.125)}, "0.13"},
      {"%g", {TVarRec::Currency(-0.0001)}, "-0.0001"},
      // %p: the pointer as 16 hexadecimal digits
      {"%p", {PointerAt(0x1234abcd)}, "000000001234ABCD"},
      {"%p", {nullptr}, "0000000000000000"},
      {"%p", {TVarRec::Object(PointerAt(0xff))}, "00000000000000FF"},
      // %s: precision truncates, widths pad; both count code points
      {"%s", {std::string("abc")}, "abc"},
      {"%s", {'x'}, "x"},
      {"%s", {TVarRec::Text(TVarType::vtAnsiString, "ansi")}, "ansi"},
      {"%.2s", {"abcdef"}, "ab"},
      {"%.2s", {"\xC3\xA4\xC3\xB6\xC3\xBC"}, "\xC3\xA4\xC3\xB6"},
      {"%.9s", {"short"}, "short"},
      {"[%5s]",
       {"\xC3\xA4"
        "b"},
       "[   \xC3\xA4"
       "b]"},
      {"[%-5s]",
       {"\xC3\xA4"
        "b"},
       "[\xC3\xA4"
       "b   ]"},
      {"%-19s: %s", {"Label", "value"}, "Label              : value"},
      {"[%2s]", {"toolong"}, "[toolong]"},
      // %% and directive letters in either case
      {"100%%", {}, "100%"},
      {"%d%%", {5}, "5%"},
      {"%S %D %X %F", {"a", 1, 255, 1.5}, "a 1 FF 1.50"},
      // index moves the argument cursor; later directives continue after it
      {"%1:s %0:s", {"a", "b"}, "b a"},
      {"%1:s %s", {"a", "b", "c"}, "b c"},
      {"%0:s-%0:s", {"x"}, "x-x"},
      {"%1:-4d|", {9, 7}, "7   |"},
      // * takes widths and precisions from the arguments
      {"%*d", {5, 42}, "   42"},
      {"%-*d|", {4, 7}, "7   |"},
      {"%*d|", {-4, 7}, "7   |"},
      {"%.*f", {3, 3.14159}, "3.142"},
      {"%*.*f", {8, 2, 3.14159}, "    3.14"},
      // formats that build formats
      {"%%-%ds = %%s", {7}, "%-7s = %s"},
      {"%%-%ds = 0x%%.8x (%%d)", {4}, "%-4s = 0x%.8x (%d)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fmt);
    EXPECT_EQ(Format(c.fmt, c.args), c.expected);
  }
}

TEST(SysUtilsFormat, MismatchedOrMissingArgumentsRaiseWithTheWholeFormat) {
  struct Case {
    const char* fmt;
    TArgs args;
    const char* message;
  };
  const Case cases[] = {
      {"%d", {"abc"}, "Format '%d' invalid or incompatible with argument"},
      {"n=%d", {1.5}, "Format 'n=%d' invalid or incompatible with argument"},
      {"%d", {true}, "Format '%d' invalid or incompatible with argument"},
      {"%s", {true}, "Format '%s' invalid or incompatible with argument"},
      {"%s", {5}, "Format '%s' invalid or incompatible with argument"},
      {"%s", {nullptr}, "Format '%s' invalid or incompatible with argument"},
      {"%f", {5}, "Format '%f' invalid or incompatible with argument"},
      {"%m", {true}, "Format '%m' invalid or incompatible with argument"},
      {"%x", {2.0}, "Format '%x' invalid or incompatible with argument"},
      {"%u", {"1"}, "Format '%u' invalid or incompatible with argument"},
      {"%p", {"x"}, "Format '%p' invalid or incompatible with argument"},
      {"%p", {5}, "Format '%p' invalid or incompatible with argument"},
      {"%q", {1}, "Format '%q' invalid or incompatible with argument"},
      {"abc%", {1}, "Format 'abc%' invalid or incompatible with argument"},
      {"%5", {1}, "Format '%5' invalid or incompatible with argument"},
      {"%*d", {"x", 5}, "Format '%*d' invalid or incompatible with argument"},
      {"%99999999999d", {1}, "Format '%99999999999d' invalid or incompatible with argument"},
      {"%d", {}, "No argument for format '%d'"},
      {"%s %s", {"a"}, "No argument for format '%s %s'"},
      {"%2:s", {"a", "b"}, "No argument for format '%2:s'"},
      {"%*d", {}, "No argument for format '%*d'"},
      {"%*d", {5}, "No argument for format '%*d'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fmt);
    try {
      Format(c.fmt, c.args);
      ADD_FAILURE() << "no exception";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

TEST(SysUtilsFormat, WidthsAndPrecisionsAboveAMillionAreRefusedNotBuilt) {
  EXPECT_EQ(Format("%1000000d", {7}).size(), 1000000u);
  EXPECT_EQ(Format("%.1000000d", {7}).size(), 1000000u);
  struct Case {
    const char* fmt;
    TArgs args;
  };
  const Case cases[] = {
      {"%1000001d", {7}},         {"%1888888888d", {7}},           {"%*d", {2000000000, 7}},
      {"%-*d", {-2000000000, 7}}, {"%*s", {-2147483647 - 1, "a"}}, {"%.2000000000d", {7}},
      {"%.*x", {1000001, 255}},   {"%.*s", {2000000000, "a"}},     {"%0:1500000000s", {"a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fmt);
    ExpectRaises<EConvertError>(
        [&] { Format(c.fmt, c.args); },
        std::string("Format '") + c.fmt + "' invalid or incompatible with argument");
  }
}

TEST(SysUtilsFormat, SettingsChooseSeparatorsAndCurrency) {
  TFormatSettings euro;
  euro.DecimalSeparator = ',';
  euro.ThousandSeparator = '.';
  euro.CurrencyString = "EUR";
  euro.CurrencyFormat = 3;
  euro.NegCurrFormat = 8;
  EXPECT_EQ(Format("%n|%f|%m|%m", {1234.5, 1.25, 1234.5, -2.0}, euro),
            "1.234,50|1,25|1.234,50 EUR|-2,00 EUR");
}

TEST(SysUtilsFloat, FloatToStrUsesGeneralFormatWith15Digits) {
  struct Case {
    double value;
    const char* expected;
  };
  const Case cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {1.5, "1.5"},
      {-1.5, "-1.5"},
      {100, "100"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {123456789012345.0, "123456789012345"},
      {1e15, "1E15"},
      {1e100, "1E100"},
      {0.0001, "0.0001"},
      {0.00001, "1E-5"},
      {-1.5e-10, "-1.5E-10"},
      {std::ldexp(1.0, -22), "2.38418579101563E-7"},  // exact ...5625: half away from zero
      {std::numeric_limits<double>::quiet_NaN(), "NAN"},
      {std::numeric_limits<double>::infinity(), "INF"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(FloatToStr(c.value), c.expected);
  }
}

TEST(SysUtilsFloat, FloatToStrFFormats) {
  struct Case {
    double value;
    TFloatFormat format;
    int precision;
    int digits;
    const char* expected;
  };
  const Case cases[] = {
      {1234.5, ffFixed, 15, 2, "1234.50"},
      {1234.5, ffNumber, 15, 2, "1,234.50"},
      {1234.5, ffCurrency, 15, 2, "$1,234.50"},
      {-1234.5, ffCurrency, 15, 0, "-$1,235"},
      {1234.5, ffExponent, 15, 3, "1.23450000000000E+003"},
      {1234.5, ffExponent, 4, 0, "1.235E+3"},
      {1234.5, ffGeneral, 3, 0, "1.23E3"},
      {1234.5, ffGeneral, 3, 2, "1.23E03"},
      {-0.001, ffFixed, 15, 2, "0.00"},
      {1e17, ffFixed, 18, 2, "100000000000000000.00"},
      {0.1, ffGeneral, 17, 0, "0.10000000000000001"},
      {std::numeric_limits<double>::quiet_NaN(), ffFixed, 15, 2, "NAN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits), c.expected);
  }
  EXPECT_EQ(CurrToStr(1234.5), "1234.5");
  EXPECT_EQ(CurrToStr(-0.00005), "-0.0001");
}

TEST(SysUtilsFloat, FormatFloatPictures) {
  struct Case {
    const char* pattern;
    double value;
    const char* expected;
  };
  const Case cases[] = {
      {"#,##0.00", 1234.5, "1,234.50"},
      {"#,##0.00", -1234.5, "-1,234.50"},
      {"#,##0.00", 0, "0.00"},
      {"#,##0", 1234567, "1,234,567"},
      {"#,##0", -1234567.4, "-1,234,567"},
      {"0,000", 5, "0,005"},
      {"0.###", 1.5, "1.5"},
      {"0.###", 2, "2"},
      {"0.###", 1.23456, "1.235"},
      {"0.#0", 1, "1.00"},
      {"000", 7, "007"},
      {"0", 12345, "12345"},
      {"#", 0, ""},
      {"#.##", 0.5, ".5"},
      {"000-000", 123456, "123-456"},
      // halves away from zero on the decimal representation
      {"0", 2.5, "3"},
      {"0", -2.5, "-3"},
      {"0.00", 2.675, "2.68"},
      {"0.00", 1.005, "1.01"},
      {"0.00", 0.125, "0.13"},
      {"0.00", -0.125, "-0.13"},
      {"0.0", -0.01, "0.0"},
      {"0.00", 9.999, "10.00"},
      // sections: positive; negative; zero
      {"#,##0.00;(#,##0.00)", -1234.5, "(1,234.50)"},
      {"#,##0.00;(#,##0.00)", 1234.5, "1,234.50"},
      {"#,##0.00;;Zero", 0, "Zero"},
      {"#,##0.00;;Zero", -5, "-5.00"},
      {"#,##0.00;(#,##0.00);Zero", -0.001, "Zero"},
      {"0.00;'neg';'nil'", 0.001, "nil"},
      // scientific
      {"0.000E+00", 1234, "1.234E+03"},
      {"0.000E+00", 0.00012346, "1.235E-04"},
      {"0.00E+00", 0, "0.00E+00"},
      {"#.###E-0", 1234, "1.234E3"},
      {"#.###E-0", 0.5, "5E-1"},
      {"0.0e+0", -12.5, "-1.3e+1"},
      // literals
      {"'Total: '#,##0.00", 1234.5, "Total: 1,234.50"},
      {"\"$\"#,##0.00", -5, "-$5.00"},
      {"0.0 'kg;#'", 2.25, "2.3 kg;#"},
      {"0.00 %", 12.345, "12.35 %"},
      {"Ex0", 3, "Ex3"},
      // fallbacks
      {"", 1.5, "1.5"},
      {"0.00", 1e20, "1E20"},
      {"0.00", std::numeric_limits<double>::quiet_NaN(), "NAN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(FormatFloat(c.pattern, c.value), c.expected);
  }
  TFormatSettings euro;
  euro.DecimalSeparator = ',';
  euro.ThousandSeparator = '.';
  EXPECT_EQ(FormatFloat("#,##0.00", 1234.5, euro), "1.234,50");
}

TEST(SysUtilsConvert, IntegerTextFollowsValRules) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  };
  const Case cases[] = {
      {"123", true, 123},
      {"   42", true, 42},
      {"+7", true, 7},
      {"-7", true, -7},
      {"00012", true, 12},
      {"$FF", true, 255},
      {"$ff", true, 255},
      {"0x1f", true, 31},
      {"0X1F", true, 31},
      {"x10", true, 16},
      {"-$10", true, -16},
      {"$FFFFFFFF", true, -1},
      {"$80000000", true, std::numeric_limits<int>::min()},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, std::numeric_limits<int>::min()},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"$100000000", false, 0},
      {"99999999999999999999999", false, 0},
      {"", false, 0},
      {"   ", false, 0},
      {"12 ", false, 0},
      {"1a", false, 0},
      {"- 5", false, 0},
      {"+", false, 0},
      {"$", false, 0},
      {"0x", false, 0},
      {"1.0", false, 0},
      {"1e3", false, 0},
      {"$G", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int value = -99;
    EXPECT_EQ(TryStrToInt(c.text, value), c.ok);
    EXPECT_EQ(value, c.ok ? c.value : -99);
    EXPECT_EQ(StrToIntDef(c.text, -5), c.ok ? c.value : -5);
  }
}

TEST(SysUtilsConvert, Int64TextUsesTheFullRange) {
  struct Case {
    const char* text;
    bool ok;
    std::int64_t value;
  };
  const Case cases[] = {
      {"4294967296", true, 4294967296LL},
      {"9223372036854775807", true, std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854775808", true, std::numeric_limits<std::int64_t>::min()},
      {"9223372036854775808", false, 0},
      {"$FFFFFFFFFFFFFFFF", true, -1},
      {"$FFFFFFFF", true, 4294967295LL},
      {"$10000000000000000", false, 0},
      {" -0x10", true, -16},
      {"12x", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::int64_t value = -99;
    EXPECT_EQ(TryStrToInt64(c.text, value), c.ok);
    EXPECT_EQ(StrToInt64Def(c.text, -99), c.ok ? c.value : -99);
  }
}

TEST(SysUtilsConvert, FailedStrictConversionsNameTheText) {
  auto messageOf = [](auto&& convert) -> std::string {
    try {
      convert();
    } catch (const EConvertError& e) {
      return e.Message();
    }
    return "no exception";
  };
  EXPECT_EQ(messageOf([] { StrToInt("12a"); }), "'12a' is not a valid integer value");
  EXPECT_EQ(messageOf([] { StrToInt64(""); }), "'' is not a valid integer value");
  EXPECT_EQ(messageOf([] { StrToFloat("1,5"); }), "'1,5' is not a valid floating point value");
  EXPECT_EQ(messageOf([] { StrToBool("yes"); }), "'yes' is not a valid boolean value");
  EXPECT_EQ(StrToInt(" -$1F"), -31);
  EXPECT_EQ(StrToInt64("-9000000000"), -9000000000LL);
}

TEST(SysUtilsConvert, FloatTextAcceptsBlanksAndTheSettingsSeparator) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  const Case cases[] = {
      {"1.5", true, 1.5},   {"  1.5  ", true, 1.5}, {"+3", true, 3},   {"-2.5e3", true, -2500},
      {"1E-2", true, 0.01}, {".5", true, 0.5},      {"5.", true, 5},   {"0.1", true, 0.1},
      {"1e-400", true, 0},  {"1e400", false, 0},    {"1,5", false, 0}, {"1,000.5", false, 0},
      {"1.5x", false, 0},   {"1 5", false, 0},      {"abc", false, 0}, {"", false, 0},
      {".", false, 0},      {"-", false, 0},        {"1e", false, 0},  {"1e+", false, 0},
      {"0x10", false, 0},   {"INF", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    double value = -99;
    EXPECT_EQ(TryStrToFloat(c.text, value), c.ok);
    EXPECT_EQ(value, c.ok ? c.value : -99);
    EXPECT_EQ(StrToFloatDef(c.text, -7), c.ok ? c.value : -7);
  }
  TFormatSettings comma;
  comma.DecimalSeparator = ',';
  double value = 0;
  EXPECT_TRUE(TryStrToFloat("1,25", value, comma));
  EXPECT_EQ(value, 1.25);
  EXPECT_FALSE(TryStrToFloat("1.25", value, comma));
}

TEST(SysUtilsConvert, FloatTextRoundTripsThroughFloatToStr) {
  for (const double value : {0.1, -123.456, 1e-7, 6.02214076e23, 2.0 / 3}) {
    SCOPED_TRACE(value);
    const double back = StrToFloat(FloatToStr(value));
    EXPECT_NEAR(back, value, std::fabs(value) * 1e-14);
  }
}

TEST(SysUtilsConvert, BooleansAndTheirTexts) {
  EXPECT_EQ(BoolToStr(true), "-1");
  EXPECT_EQ(BoolToStr(false), "0");
  EXPECT_EQ(BoolToStr(true, true), "True");
  EXPECT_EQ(BoolToStr(false, true), "False");
  struct Case {
    const char* text;
    bool ok;
    bool value;
  };
  const Case cases[] = {
      {"True", true, true},   {"true", true, true},    {"TRUE", true, true}, {"False", true, false},
      {"fALSE", true, false}, {"1", true, true},       {"-1", true, true},   {"0", true, false},
      {"0.0", true, false},   {"2.5", true, true},     {" 0 ", true, false}, {"yes", false, false},
      {"", false, false},     {" True", false, false}, {"T", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    bool value = !c.value;
    EXPECT_EQ(TryStrToBool(c.text, value), c.ok);
    if (c.ok) {
      EXPECT_EQ(value, c.value);
      EXPECT_EQ(StrToBool(c.text), c.value);
    }
  }
}

TEST(SysUtilsConvert, IntToStrAndIntToHex) {
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(-42), "-42");
  EXPECT_EQ(IntToStr(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
  EXPECT_EQ(IntToHex(255, 8), "000000FF");
  EXPECT_EQ(IntToHex(255, 0), "FF");
  EXPECT_EQ(IntToHex(0xABCDEF, 2), "ABCDEF");
  EXPECT_EQ(IntToHex(-1, 4), "FFFFFFFF");
  EXPECT_EQ(IntToHex(std::int64_t{-1}, 4), "FFFFFFFFFFFFFFFF");
  EXPECT_EQ(IntToHex(std::uint64_t{0x1234}, 6), "001234");
}

TEST(SysUtilsText, TrimRemovesBlanksAndControlBytesOnly) {
  EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
  EXPECT_EQ(TrimLeft(" \t a b \r\n"), "a b \r\n");
  EXPECT_EQ(TrimRight(" \t a b \r\n"), " \t a b");
  EXPECT_EQ(Trim(std::string("\0x\0", 3)), "x");
  EXPECT_EQ(Trim("\xC2\xA0x\xC2\xA0"), "\xC2\xA0x\xC2\xA0");  // non-breaking space is text
  EXPECT_EQ(Trim("   "), "");
}

TEST(SysUtilsText, QuotingAndDequoting) {
  EXPECT_EQ(QuotedStr("it's"), "'it''s'");
  EXPECT_EQ(QuotedStr(""), "''");
  EXPECT_EQ(AnsiQuotedStr("say \"hi\"", '"'), "\"say \"\"hi\"\"\"");
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"'abc'", "abc"}, {"'it''s'", "it's"}, {"abc", "abc"}, {"'abc", "'abc"}, {"''", ""},
      {"'", ""},        {"'ab'c", "ab"},     {"''c", "''c"}, {"", ""},         {"a'b'", "a'b'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(AnsiDequotedStr(c.text, '\''), c.expected);
  }
  EXPECT_EQ(AnsiDequotedStr(AnsiQuotedStr("x\"y", '"'), '"'), "x\"y");
}

TEST(SysUtilsText, StringReplaceFlags) {
  struct Case {
    const char* text;
    const char* oldPattern;
    const char* newPattern;
    TReplaceFlags flags;
    const char* expected;
  };
  const Case cases[] = {
      {"aXbXc", "X", "-", 0, "a-bXc"},
      {"aXbXc", "X", "-", rfReplaceAll, "a-b-c"},
      {"aXbxc", "x", "-", rfReplaceAll, "aXb-c"},
      {"aXbxc", "x", "-", rfReplaceAll | rfIgnoreCase, "a-b-c"},
      {"aXbxc", "x", "-", rfIgnoreCase, "a-bxc"},
      {"aaa", "a", "aa", rfReplaceAll, "aaaaaa"},
      {"abc", "", "-", rfReplaceAll, "abc"},
      {"abc", "abc", "", 0, ""},
      {"abc", "z", "-", rfReplaceAll, "abc"},
      // only ASCII letters fold: the second spelling differs in a non-ASCII letter
      {"Gr\xC3\xBC\xC3\x9F GR\xC3\x9CSSE", "gr\xC3\xBC", "X", rfReplaceAll | rfIgnoreCase,
       "X\xC3\x9F GR\xC3\x9CSSE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StringReplace(c.text, c.oldPattern, c.newPattern, c.flags), c.expected);
  }
}

TEST(SysUtilsText, PosAndCopyUseOneBasedPositions) {
  struct PosCase {
    const char* sub;
    const char* text;
    std::int64_t offset;
    std::int64_t expected;
  };
  const PosCase posCases[] = {
      {"b", "abcb", 1, 2}, {"b", "abcb", 3, 4}, {"cb", "abcb", 1, 3}, {"x", "abc", 1, 0},
      {"", "abc", 1, 0},   {"b", "abc", 0, 0},  {"b", "abc", 4, 0},   {"abcd", "abc", 1, 0},
  };
  for (const PosCase& c : posCases) {
    SCOPED_TRACE(std::string(c.sub) + " in " + c.text);
    EXPECT_EQ(Pos(c.sub, c.text, c.offset), c.expected);
  }
  struct CopyCase {
    std::int64_t index;
    std::int64_t count;
    const char* expected;
  };
  const CopyCase copyCases[] = {
      {2, 3, "bcd"}, {0, 2, "ab"},   {-5, 2, "ab"}, {7, 1, ""},
      {6, 1, "f"},   {5, 100, "ef"}, {2, 0, ""},    {2, -1, ""},
  };
  for (const CopyCase& c : copyCases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(Copy("abcdef", c.index, c.count), c.expected);
  }
  EXPECT_EQ(Copy("abcdef", 3), "cdef");
  EXPECT_EQ(StringOfChar('-', 3), "---");
  EXPECT_EQ(StringOfChar('-', 0), "");
  EXPECT_EQ(StringOfChar('-', -2), "");
}

TEST(SysUtilsText, IsValidIdent) {
  struct Case {
    const char* ident;
    bool allowDots;
    bool expected;
  };
  const Case cases[] = {
      {"abc", false, true},  {"_a1", false, true},  {"A", false, true},
      {"1a", false, false},  {"", false, false},    {"a b", false, false},
      {"a-b", false, false}, {"a.b", false, false}, {"\xC3\xA4", false, false},
      {"a.b", true, true},   {"a._c1", true, true}, {"a..b", true, false},
      {".a", true, false},   {"a.", true, false},   {"a.1b", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ident);
    EXPECT_EQ(IsValidIdent(c.ident, c.allowDots), c.expected);
  }
}

TEST(SysUtilsRounding, RoundTakesHalvesToEven) {
  struct Case {
    double value;
    std::int64_t expected;
  };
  const Case cases[] = {
      {2.5, 2},
      {3.5, 4},
      {-2.5, -2},
      {-3.5, -4},
      {0.5, 0},
      {1.5, 2},
      {-0.5, 0},
      {2.4999999, 2},
      {2.5000001, 3},
      {-2.6, -3},
      {0.0, 0},
      {1e15 + 1, 1000000000000001},
      {4503599627370497.0, 4503599627370497},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(Round(c.value), c.expected);
  }
  EXPECT_THROW(Round(std::numeric_limits<double>::quiet_NaN()), EArgumentException);
  EXPECT_THROW(Round(1e19), EArgumentException);
  EXPECT_THROW(Trunc(-std::numeric_limits<double>::infinity()), EArgumentException);
}

TEST(SysUtilsRounding, TruncIntAndFracKeepTheSign) {
  EXPECT_EQ(Trunc(2.7), 2);
  EXPECT_EQ(Trunc(-2.7), -2);
  EXPECT_EQ(Int(-2.7), -2.0);
  EXPECT_DOUBLE_EQ(Frac(-2.75), -0.75);
  EXPECT_DOUBLE_EQ(Frac(2.75), 0.75);
}

TEST(SysUtilsRounding, SimpleRoundToTakesHalvesAwayFromZero) {
  struct Case {
    double value;
    int digits;
    double expected;
  };
  const Case cases[] = {
      {2.675, -2, 2.68}, {1.005, -2, 1.01},   {-2.675, -2, -2.68}, {1234.5678, -2, 1234.57},
      {1234.5, 0, 1235}, {-1234.5, 0, -1235}, {1250, 2, 1300},     {1249, 2, 1200},
      {0.004, -2, 0},    {-0.005, -2, -0.01}, {0.125, -2, 0.13},   {99.995, -2, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(SimpleRoundTo(c.value, c.digits), c.expected);
  }
  EXPECT_EQ(SimpleRoundTo(10.555), 10.56);
}

}  // namespace
}  // namespace halyard
