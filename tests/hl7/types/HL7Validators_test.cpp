/*
 * Runs the identifier, date of birth, text pattern and HL7 field validators over tables of
 * accepted and rejected values. Helpers at the top compute Luhn digits and CRC check characters
 * independently of the code under test, so the expected values do not rest on the routines being
 * checked. The same samples then pass through the single validators, the provider classifier, the
 * validation by identifier type and the HD rules, which have to agree about them. Output arguments
 * are often preset to a marker such as "stale" or 99, which shows that the call itself wrote the
 * result.
 */
#include "hl7/types/HL7Validators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/CharClass.h"
#include "core/DateUtils.h"
#include "core/Exception.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTImmutable.h"
#include "hl7/types/Luhn.h"
#include "support/CalendarAges.h"
#include "support/TestHelpers.h"
#include "util/ebCRC.h"
#include "util/ebCommon.h"
#include "util/ebError.h"

namespace halyard {
namespace {

// The ISO/IEC 7812-1 check digit of a payload: from the right, every second digit doubled.
char LuhnCheckDigit(const std::string& payload) {
  int sum = 0;
  // The payload lacks its check digit, so its last digit is the first to be doubled. For
  // 7992739871 the sum is 67 and the digit is (10 - 7) % 10 = 3; the outer % 10 turns 10 into 0
  // when the sum already ends in 0.
  bool doubled = true;
  for (auto it = payload.rbegin(); it != payload.rend(); ++it, doubled = !doubled) {
    int digit = *it - '0';
    if (doubled) digit = digit * 2 > 9 ? digit * 2 - 9 : digit * 2;
    sum += digit;
  }
  return static_cast<char>('0' + (10 - sum % 10) % 10);
}

std::string WithLuhn(const std::string& payload) {
  return payload + LuhnCheckDigit(payload);
}

// The check character of the system's own identifiers, computed bit by bit: the CCITT table
// entry built most-significant-bit first, used with a right-shifting update.
char QuandrelCheck(const std::string& tenCharacters) {
  // Builds one table entry on demand. Index 1 starts as 0x0100, reaches 0x8000 after seven shifts,
  // and the eighth shift brings in the polynomial, leaving 0x1021 after the mask. Bits above the
  // sixteenth may pile up during the loop because only bit 15 is tested, so the final mask is
  // needed.
  auto table = [](unsigned index) {
    unsigned value = index << 8;
    for (int bit = 0; bit < 8; ++bit) value = (value & 0x8000) ? (value << 1) ^ 0x1021 : value << 1;
    return value & 0xFFFF;
  };
  unsigned crc = 0;
  for (unsigned char c : tenCharacters) crc = ((crc >> 8) ^ table((crc ^ c) & 0xFF)) & 0xFFFF;
  // The alphabet has exactly 32 characters, leaving out I, M, N and O, so the low five bits of the
  // CRC index it without going out of range.
  return "0123456789ABCDEFGHJKLPQRSTUVWXYZ"[crc & 31];
}

// Fifteen payload digits plus the computed one give the required sixteen. This payload sums to 56,
// so its check digit is 4 and the number is 8003601234567894.
const std::string kIHI = WithLuhn("800360123456789");
const std::string kHPII = WithLuhn("800361234567890");
const std::string kHPIO = WithLuhn("800362345678901");
const std::string kHPIORoot = "1.2.36.1.2001.1003.0.";

// Moves the last digit on by one, with 9 wrapping to 0. That digit is not doubled in the Luhn sum,
// so the total changes by 1 modulo 10 and a number that passed must now fail. The text must not be
// empty, because back() needs a character.
std::string WrongCheck(std::string number) {
  number.back() = number.back() == '9' ? '0' : static_cast<char>(number.back() + 1);
  return number;
}

TEST(Luhn, SumsWithAndWithoutTheCheckDigit) {
  int sum = 0;
  EXPECT_TRUE(LuhnSum("79927398713", false, sum));
  EXPECT_EQ(sum % 10, 0);
  // The sum is cleared before each call so that no expectation depends on what an earlier call
  // left there. The flag says that the check digit is absent, which moves the doubling: the full
  // number sums to 70, the shortened one to 67.
  sum = 0;
  EXPECT_TRUE(LuhnSum("7992739871", true, sum));
  EXPECT_EQ((10 - sum % 10) % 10, 3);
  sum = 0;
  EXPECT_FALSE(LuhnSum("79x27398713", false, sum));
}

// The three kinds differ in the prefix 800360, 800361 or 800362, and share the length of 16 and
// the Luhn check. A number starting 800363 therefore passes only the general Luhn test, and the
// row with a leading space keeps the length of 16 so that the character itself is what fails.
TEST(NehtaIdentifiers, PrefixLengthAndCheckDigit) {
  struct Case {
    std::string text;
    bool ihi, hpii, hpio, luhn16;
  } cases[] = {
      {kIHI, true, false, false, true},
      {kHPII, false, true, false, true},
      {kHPIO, false, false, true, true},
      {WrongCheck(kIHI), false, false, false, false},
      {WithLuhn("80036012345678"), false, false, false, false},    // 15 digits
      {WithLuhn("8003601234567890"), false, false, false, false},  // 17 digits
      {WithLuhn("800363123456789"), false, false, false, true},
      {" " + kIHI.substr(1), false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsValidIHI(c.text), c.ihi);
    EXPECT_EQ(IsValidHPII(c.text), c.hpii);
    EXPECT_EQ(IsValidHPIO(c.text), c.hpio);
    EXPECT_EQ(IsValidLuhn16(c.text), c.luhn16);
  }
}

// The order around the @ matters: the individual's number comes first and the organisation's
// second. The object identifier needs the exact root followed by a single last arc that passes the
// 16-digit Luhn check, so an extra arc or a changed root is rejected even when the number at the
// end is good.
TEST(NehtaIdentifiers, CombinedFormAndObjectIdentifier) {
  struct Case {
    std::string text;
    bool atForm, oid;
  } cases[] = {
      {kHPII + "@" + kHPIO, true, false},
      {kHPII + "#" + kHPIO, false, false},
      {kHPII + "@" + kHPIO + "0", false, false},
      {kHPIO + "@" + kHPII, false, false},
      {kHPIORoot + kHPIO, false, true},
      // The last arc need not be an HPI-O number.
      {kHPIORoot + kHPII, false, true},
      {kHPIORoot + WrongCheck(kHPIO), false, false},
      {kHPIORoot + "1." + kHPIO, false, false},
      {"1.2.36.1.2001.1003.1." + kHPIO, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsValidHPIIAtHPIO(c.text), c.atForm);
    EXPECT_EQ(IsValidHPIOOID(c.text), c.oid);
  }
}

// Separators are dropped before the digits are counted. With the usual weights 1, 3, 7, 9, 1, 3,
// 7, 9 the first eight digits 21234567 sum to 170, so the ninth must be 0, which is why 2123456711
// fails. The two rows starting with 1 and 7 carry a matching check digit, so that only the rule on
// the first digit can reject them.
TEST(HL7Validators, MedicareNumbers) {
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {
      {"2123456701", true},
      {"21234567012", true},
      {"2123 45670 1", true},
      {"2123-45670/1", true},
      {"2123456711", false},    // check digit
      {"2123A456701", false},   // a letter
      {"212345670", false},     // 9 digits
      {"212345670123", false},  // 12 digits
      {"1123456791", false},    // first digit 1, check digit right
      {"7123456751", false},    // first digit 7, check digit right
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsValidMedicareNumber(c.text), c.valid);
  }
}

// Validity and classification are separate answers: the placeholder 0000000Y is a valid provider
// number, yet it is classified as 0 and the call returns false. A caller that needs a real
// provider has to use the classification or the combined check.
TEST(HL7Validators, ProviderNumbersAndTheirClassification) {
  struct Case {
    const char* text;
    bool valid;
    std::uint8_t kind;
  } cases[] = {
      {"2540617F", true, 1},  {"2540617f", true, 1},   {"1234W", true, 1},  // padded to 0001234W
      {"0000000Y", true, 0},                                                // the placeholder
      {"0000000y", true, 1},  // compared case-sensitively
      {"234W", false, 0},     {"02540617F", false, 0}, {"2540617A", false, 0},
      {"254061IF", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsValidProviderNumber(c.text), c.valid);
    // The preset 99 is none of the expected kinds, so a 0 for a rejected text must have been
    // written by the call.
    std::uint8_t kind = 99;
    EXPECT_EQ(ClassifyProviderIdentifier(c.text, kind), c.kind == 1);
    EXPECT_EQ(kind, c.kind);
  }
  EXPECT_FALSE(IsProviderNumberOrQuandrelID("0000000Y"));
  EXPECT_TRUE(IsProviderNumberOrQuandrelID("1234W"));
}

TEST(HL7Validators, OwnIdentifiersWithTheirCheckCharacter) {
  // The check routine is the shared one, with the most-significant-bit-first table.
  EXPECT_EQ(CRC16OfString("\x01", 0), 0x1021);
  // The two UTF-8 bytes must count as the single character code 255, whose table entry is 0x1EF0.
  // Feeding the bytes in one at a time would give another value.
  EXPECT_EQ(CRC16OfString("\xC3\xBF", 0), 0x1EF0);  // U+00FF
  EXPECT_EQ(QuandrelCheck("AB40001234"), 'G');
  EXPECT_EQ(QuandrelCheck("AB40000123"), '0');
  // This identifier has letters where the other accepted ones have digits. It is still accepted in
  // both modes, but gets a kind of its own, 3.
  const std::string placeholder = "XY9999ABCD" + std::string(1, QuandrelCheck("XY9999ABCD"));

  struct Case {
    std::string text;
    // The strict form has 11 characters. The lenient one also takes 8 to 10, where leading zeros
    // of the four-digit part after the sixth character were left out, and the check character
    // belongs to the padded form: AB400012 is checked as AB40000012. The classifier follows the
    // strict form, so shortened identifiers get kind 0.
    bool strict, lenient;
    std::uint8_t kind;
  } cases[] = {
      {"AB40001234G", true, true, 2},
      {"ab40001234g", true, true, 2},
      {"AB40001234H", false, false, 0},
      {"AB400001230", true, true, 2},
      {"AB40001230", false, true, 0},  // 10 characters: AB40000123 + "0"
      {"AB400012" + std::string(1, QuandrelCheck("AB40000012")), false, true, 0},
      {"AB40001" + std::string(1, QuandrelCheck("AB40000001")), false, true, 0},
      {"AB40001", false, false, 0},
      {"AB40001234GG", false, false, 0},
      {"AB4000I234" + std::string(1, QuandrelCheck("AB4000I234")), false, false, 0},
      {placeholder, true, true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsValidQuandrelID(c.text, false), c.strict);
    EXPECT_EQ(IsValidQuandrelID(c.text, true), c.lenient);
    std::uint8_t kind = 99;
    EXPECT_EQ(ClassifyProviderIdentifier(c.text, kind), c.kind == 2);
    EXPECT_EQ(kind, c.kind);
  }
  EXPECT_TRUE(IsProviderNumberOrQuandrelID(placeholder));
  // The missing zero goes in after the sixth character: AB4000 and 1230 become AB4000, 0 and 1230.
  // The last character stays the check character and is not recomputed.
  EXPECT_EQ(ExpandQuandrelID("AB40001230"), "AB400001230");
  const char check = AsciiToLower(QuandrelCheck("AB40000012"));
  // Padding keeps the case of the input, including that of the check character, although the check
  // itself ignores case.
  EXPECT_EQ(ExpandQuandrelID(std::string("ab400012") + check), std::string("ab40000012") + check);
  EXPECT_EQ(ExpandQuandrelID("AB40001234G"), "AB40001234G");
  // The padded form needs the check character 0, and this text ends in 1. Expansion raises instead
  // of returning an identifier that would fail validation.
  EXPECT_THROW(ExpandQuandrelID("AB40001231"), EAssertionFailed);
}

TEST(HL7Validators, DVAAndAHPRANumbers) {
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {
      {"nx123456", true},
      {"N 123456", true},
      {"QAB12345", true},
      {"TABC1234A", true},
      {"V1", false},
      {"NX1234567", false},
      {"XX123456", false},
      // A valid number does not carry a second line through.
      {"NX123456\nrm -rf /", false},
      {"garbage\nNX123456", false},
      {"NX123456\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsValidDVANumber(c.text), c.valid);
  }
  // A text of 1,048,576 characters must also come back as a plain false, with no exception or
  // exhausted stack.
  EXPECT_FALSE(IsValidDVANumber(std::string(1 << 20, 'N')));

  // Three letters and ten digits make 13 characters. The rejected rows break this in turn with a
  // letter at the end, a missing digit, and a digit in the third place.
  EXPECT_TRUE(IsValidAHPRANumber("MED0001234567"));
  EXPECT_TRUE(IsValidAHPRANumber("med0001234567"));
  EXPECT_FALSE(IsValidAHPRANumber("MED000123456X"));
  EXPECT_FALSE(IsValidAHPRANumber("MED000123456"));
  EXPECT_FALSE(IsValidAHPRANumber("ME10001234567"));
}

TEST(HL7Validators, NewZealandHPIIdentifiers) {
  struct Case {
    const char* text;
    bool facility, organisation, cpn, cpnAt;
  } cases[] = {
      {"FB9964-G", true, false, false, false},
      {"G00001-G", false, true, false, false},
      {"F00001-A", false, false, false, false},  // weighted sum a multiple of 11
      {"F00001-K", false, false, false, false},
      {"FB9964-H", false, false, false, false},
      {"FI9964-G", false, false, false, false},
      {"fb9964-g", false, false, false, false},
      {"18ABCD", false, false, true, false},
      {"10AAAH", false, false, true, false},  // check value 10 written as 0
      {"19ABCD", false, false, false, false},
      {"08ABCD", false, false, false, false},
      {"18ABCO", false, false, false, false},
      {"18ABCD@FB9964-G", false, false, false, true},
      {"18ABCD@G00001-G", false, false, false, true},
      {"18ABCD@FB9964-G@", false, false, false, false},
      {"18ABCDFB9964-G", false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsValidNZHPIFacility(c.text), c.facility);
    EXPECT_EQ(IsValidNZHPIOrganisation(c.text), c.organisation);
    // The second character is the check digit. The valid rows agree with weights 6 down to 2 over
    // the other five characters: 1ABCD gives 36, the remainder by 11 is 3, and 11 - 3 = 8. For
    // 1AAAH the sum is 34 and the result 10, which is written as 0.
    EXPECT_EQ(IsValidNZHPICPN(c.text), c.cpn);
    EXPECT_EQ(IsValidNZCPNAtFacility(c.text), c.cpnAt);
  }
  std::uint8_t kind = 0;
  EXPECT_TRUE(ClassifyProviderIdentifier("18ABCD@FB9964-G", kind));
  EXPECT_EQ(kind, 7);
  EXPECT_TRUE(ClassifyProviderIdentifier(kHPII + "@" + kHPIO, kind));
  EXPECT_EQ(kind, 4);
  // Leaving out two of the 26 letters makes Z the 24th. An omitted letter raises instead of
  // returning an index, so callers have to test the character first.
  EXPECT_EQ(NZAlphabetIndex('Z'), 24);
  EXPECT_THROW(NZAlphabetIndex('I'), EAssertionFailed);
}

TEST(HL7Validators, ValidationByIdentifierTypeGivesTheMessageToShow) {
  struct Case {
    TCXType type;
    // Some of the bad samples are valid identifiers of another kind, such as an individual's
    // number where an organisation form is wanted, or a facility where an organisation is. This
    // proves that the type selects the rule. A unit record number has no format of its own here
    // and only has to be more than white space.
    std::string good, bad;
    // Messages are compared character for character, including the line breaks, which are \r\n in
    // some texts and a lone \r in others.
    const char* message;
  } cases[] = {
      {TCXType::cxQuandrel, "AB40001234G", "AB40001234H",
       "Quandrel Identifier is Invalid\r\nRequired format is \"AANNNNnnnnA\" where NNNN should be "
       "the postcode and AANNNNnnnn is checksumed against the last character"},
      {TCXType::cxMedicare, "2123456701", "2123456711",
       "Medicare Number is Invalid.\rRequired format is a 10 or 11 character string consisting "
       "entirely of numbers.\rSpaces and dashes, however, are ignored.\rFirst number must be "
       "between 2 and 6 (Inclusive) and there is a checksum algorthim."},
      {TCXType::cxProviderNumber, "2540617F", "2540617A", "Identifier is Invalid"},
      {TCXType::cxDVAGold, "NX123456", "NX1234567", "DVA Identifier is invalid."},
      {TCXType::cxAUNationalUniqueIndividualIdentifier, kIHI, kHPII,
       "National Unique Individual Identifiers are Individual HealthIHIs in Australia and start "
       "with 800360. \r\nThis identifier has a checking scheme to ensure it is input correctly - "
       "please check your entry."},
      {TCXType::cxAUNationalProviderOrganisationIdentifier, kHPII + "@" + kHPIO, kHPII,
       "In Australia National Provider@Organisation Identifiers take the form \"HPI-I@HPI-O\", "
       "this is an identifier for an individual healthcare provider at an organisation. \r\nThis "
       "identifier has a checking scheme to ensure it is input correctly - please check your "
       "entry."},
      {TCXType::cxNewZealandHPIForOrganisation, "G00001-G", "FB9964-G",
       "In New Zealand HPI Identifier for Organisation are of the form \"GXXNNN-C\" and have a "
       "checking scheme to ensure it is input correctly - please check your entry."},
      {TCXType::cxAHPRARegistrationNumber, "MED0001234567", "MED000123456",
       "AHPRA registration number is invalid, expected length is 13 chars with a format of "
       "AAANNNNNNNNNN."},
      {TCXType::cxUnitRecord, "x", " \t\r\n", "Identifier is Invalid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    std::string message = "stale";
    EXPECT_TRUE(ValidateCXTypeIdentifier(c.type, c.good, message));
    // Success has to clear the text left from before, so a caller can reuse one string. The
    // failing call that follows then starts from an empty message.
    EXPECT_EQ(message, "");
    EXPECT_FALSE(ValidateCXTypeIdentifier(c.type, c.bad, message));
    EXPECT_EQ(message, c.message);
  }
}

// A birthday already counts as reached on the day itself. Up to 99 years nothing is reported, from
// 100 to 125 the date stays valid but adds a warning, and from 126 it is rejected with a critical
// error. A warning in the list therefore does not mean that the result was false.
TEST(HL7Validators, DateOfBirthPlausibility) {
  const TDateTime today = Date();
  auto hl7Date = [](TDateTime value) { return FormatDateTime("yyyymmdd", value); };
  struct Case {
    std::string dateOfBirth;
    bool allowEmpty;
    bool valid;
    TErrorType errorType;  // etNormal: nothing added
    std::string message;
  } cases[] = {
      {hl7Date(IncYear(today, -40)), false, true, etNormal, ""},
      {hl7Date(today), false, true, etNormal, ""},
      {hl7Date(IncYear(today, -100) - 1), false, true, etWarning,
       "Date of birth (" + DateToStr(IncYear(today, -100) - 1) + ") was over 100 years ago."},
      {hl7Date(IncYear(today, -126) - 1), false, false, etCritical,
       "Date of birth (" + DateToStr(IncYear(today, -126) - 1) + ") was over 126 years ago."},
      // On the birthday itself, at any hour of it.
      {hl7Date(IncYear(today, -126)), false, false, etCritical,
       "Date of birth (" + DateToStr(IncYear(today, -126)) + ") was over 126 years ago."},
      {hl7Date(IncYear(today, -100)), false, true, etWarning,
       "Date of birth (" + DateToStr(IncYear(today, -100)) + ") was over 100 years ago."},
      {hl7Date(today + 1), false, false, etCritical, "Date of birth is in the future"},
      {hl7Date(IncYear(today, 30)), false, false, etCritical, "Date of birth is in the future"},
      {"", true, true, etNormal, ""},
      {"", false, false, etCritical, "Date of birth must be specified"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dateOfBirth);
    TebErrorList errors;
    EXPECT_EQ(ValidateDateOfBirth(c.dateOfBirth, &errors, c.allowEmpty), c.valid);
    if (c.errorType == etNormal) {
      EXPECT_EQ(errors.ErrorCount(), 0);
      // Rows without an expected error stop here, because there is no entry 0 to read from an
      // empty list.
      continue;
    }
    ASSERT_EQ(errors.ErrorCount(), 1);
    EXPECT_EQ(errors.GetError(0).ErrorType(), c.errorType);
    EXPECT_EQ(errors.GetError(0).ErrorText(), c.message);
  }
  // An unreadable date counts as the null date of 1817, long ago.
  TebErrorList errors;
  EXPECT_FALSE(ValidateDateOfBirth("abcd", &errors, false));
  ASSERT_EQ(errors.ErrorCount(), 1);
  // Only the first 29 characters are compared. The rest of the message holds the number of years,
  // which grows as time passes.
  EXPECT_EQ(errors.GetError(0).ErrorText().substr(0, 29), "Date of birth (10/11/1817) wa");
  // The error list is optional, and the result must be the same without one.
  EXPECT_FALSE(ValidateDateOfBirth("", nullptr, false));
}

// The years the check counts are the calendar age: a 126th birthday is 126 years ago in the
// morning too, and a birth after the day is in the future.
TEST(HL7Validators, DateOfBirthYearsAreTheCalendarAge) {
  for (const TCalendarAge& age : CalendarAges()) {
    SCOPED_TRACE(age.Name);
    TebErrorList errors;
    // Takes just the yyyymmdd part of the birth and passes the moment to measure from, so the
    // outcome does not depend on the clock.
    const bool valid = ValidateDateOfBirth(std::string(age.Birth).substr(0, 8), &errors, false,
                                           CalendarAgeStamp(age.At));
    EXPECT_EQ(valid, age.Years >= 0 && age.Years < 126);
    if (age.Years >= 0 && age.Years < 100) {
      EXPECT_EQ(errors.ErrorCount(), 0);
      continue;
    }
    ASSERT_EQ(errors.ErrorCount(), 1);
    EXPECT_EQ(errors.GetError(0).ErrorType(), age.Years >= 0 && age.Years < 126 ? etWarning
                                                                                 : etCritical);
    const std::string text = errors.GetError(0).ErrorText();
    if (age.Years < 0) {
      EXPECT_EQ(text, "Date of birth is in the future");
    } else {
      const std::string tail = ") was over " + std::to_string(age.Years) + " years ago.";
      // Compares the end of the message. If the message were shorter than the tail, the plain
      // subtraction would wrap round and substr would throw; with std::min the start is 0 and the
      // comparison simply fails. The tail begins before the number, so 26 cannot pass for 126.
      EXPECT_EQ(text.substr(text.size() - std::min(text.size(), tail.size())), tail);
    }
  }
}

// Braces around a GUID must come as a pair, while its dashes are optional. An object identifier
// needs at least two arcs, a first arc of at most 2 and no leading zeros. A DNS name needs a dot
// and no empty label, and may contain an underscore; the 300-character label is far above the 63
// that DNS allows.
TEST(HL7Validators, TextPatternsMatchTheWholeText) {
  struct Case {
    bool (*check)(std::string_view);
    std::string text;
    bool valid;
  } cases[] = {
      {IsValidGUIDText, "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}", true},
      {IsValidGUIDText, "0a1b2c3d4e5f60718293a4b5c6d7e8f9", true},
      {IsValidGUIDText, "{0a1b2c3d4e5f60718293a4b5c6d7e8f9}", true},
      {IsValidGUIDText, "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9", true},
      {IsValidGUIDText, "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F}", false},
      {IsValidGUIDText, "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9", false},
      {IsValidGUIDText, "x\n0a1b2c3d4e5f60718293a4b5c6d7e8f9", false},
      {IsValidOID, "1.2.36.1.2001", true},
      {IsValidOID, "2.0", true},
      {IsValidOID, "1", false},
      {IsValidOID, "3.1", false},
      {IsValidOID, "1.02", false},
      {IsValidOID, "1.2.", false},
      {IsValidOID, "1.2\n", false},
      {IsValidDNSName, "lab.example.org", true},
      {IsValidDNSName, "my_host-1.local", true},
      {IsValidDNSName, "localhost", false},
      {IsValidDNSName, "lab..org", false},
      {IsValidDNSName, "lab.example.org\nanything", false},
      {IsValidDNSName, std::string(300, 'a') + ".org", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.check(c.text), c.valid);
  }
}

// The namespace decides which rules apply. A valid HPI-O there demands type ISO and an object
// identifier ending in the same number, so the root followed by another Luhn-valid number is still
// a mismatch. When the namespace fails Luhn it counts as ordinary text, and the error comes from
// the ISO check of the universal ID instead.
TEST(HL7Validators, HDValidationStepByStep) {
  const std::string hpioOID = kHPIORoot + kHPIO;
  struct Case {
    const char* name;
    std::string ns, uid, uidType;
    bool valid;
    // An empty message does not mean success: a missing type beside an empty namespace is invalid
    // without any text. Callers must go by the returned value.
    std::string message;
  } cases[] = {
      {"NamespaceOnly", "LAB", "", "", true, ""},
      {"EmptyNamespaceNeedsBothOthers", "", "1.2.3", "ISO", true, ""},
      {"EmptyNamespaceContentsUntested", "", "anything", "L", true, ""},
      {"EmptyNamespaceMissingType", "", "1.2.3", "", false, ""},
      {"HPIONamespaceWithItsOID", kHPIO, hpioOID, "ISO", true, ""},
      {"HPIONamespaceWithOtherOID", kHPIO, kHPIORoot + kHPII, "ISO", false,
       "Namespace ID and Universal ID fields mismatch. When HPIO is specified in Namespace ID, the "
       "Universal ID must be of the form 1.2.36.1.2001.1003.0.800362XXXXXXXXXX"},
      {"HPIONamespaceAlone", kHPIO, "", "", false,
       "Namespace ID and Universal ID fields mismatch. When HPIO is specified in Namespace ID, the "
       "Universal ID must be of the form 1.2.36.1.2001.1003.0.800362XXXXXXXXXX"},
      {"HPIONamespaceWrongType", kHPIO, hpioOID, "DNS", false,
       "When HPIO is specified in Namespace ID, the Universal ID Type must be 'ISO'"},
      {"HPIONamespaceFailingLuhn", WrongCheck(kHPIO), kHPIORoot + WrongCheck(kHPIO), "ISO", false,
       "Universal ID contains prefix '1.2.36.1.2001.1003.0.' but last dot part is not a valid "
       "HPIO OID"},
      {"BadOID", "LAB", "1.02.3", "ISO", false, "Universal ID is not valid OID"},
      {"GoodGUID", "LAB", "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}", "GUID", true, ""},
      {"BadGUID", "LAB", "0A1B2C3D", "GUID", false, "Universal ID is not a valid GUID"},
      {"GoodDNS", "LAB", "lab.example.org", "DNS", true, ""},
      {"BadDNS", "LAB", "lab.example.org\nx", "DNS", false, "Universal ID is not a valid DNS name"},
      {"OtherTypeWithHPIOOID", "LAB", hpioOID, "L", false, ""},
      {"OtherType", "LAB", "x", "L", true, ""},
      {"HPIONamespaceUIDWithoutType", kHPIO, hpioOID, "", false,
       "ISO Universal ID Type must be specified for a HPIO namespace ID, and the Universal ID must "
       "be of the form 1.2.36.1.2001.1003.0.800362XXXXXXXXXX"},
      {"NamespaceWithUIDWithoutType", "LAB", "x", "", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string message = "stale";
    EXPECT_EQ(ValidateHD(MakeRef<TDefaultHD>(c.ns, c.uid, c.uidType), message), c.valid);
    EXPECT_EQ(message, c.message);
    // The short form must agree with the detailed one on every row. Each gets an object of its
    // own, so neither call can affect the other.
    EXPECT_EQ(IsValidHD(MakeRef<TDefaultHD>(c.ns, c.uid, c.uidType)), c.valid);
  }
  std::string message = "stale";
  EXPECT_FALSE(ValidateHD(nullptr, message));
  EXPECT_EQ(message, "");
}

TEST(HL7Validators, HDListsDeleteTheInvalidHDs) {
  // The validator is handed to the list when it is created, but Add takes invalid entries as well;
  // they leave only when the deletion is asked for. The invalid ones stand at 0, 2 and 4, so the
  // entries from 1 and 3 must survive in their order.
  TRef<IHL7HDList> list = NewHDList(IsValidHD);
  list->Add(MakeRef<TDefaultHD>("", "1.2.3", ""));         // no universal ID type
  list->Add(MakeRef<TDefaultHD>("LAB", "", ""));           // valid
  list->Add(MakeRef<TDefaultHD>(kHPIO, "1.2.3", "ISO"));   // HPI-O with another OID
  list->Add(MakeRef<TDefaultHD>("", "1.2.3", "ISO"));      // valid
  list->Add(MakeRef<TDefaultHD>("LAB", "1.02.3", "ISO"));  // not an OID
  list->Delete_Invalid_Items();
  ASSERT_EQ(list->GetCount(), 2);
  EXPECT_EQ(list->GetItem(0)->GetNameSpaceID(), "LAB");
  EXPECT_EQ(list->GetItem(1)->GetUniversalID(), "1.2.3");
  // A read-only list refuses both through the list interface too.
  TRef<IHL7HDList> readOnly = MakeRef<THDImmutableList>(list);
  ExpectRaises<EHL7ImmutableViolationAttempt>([&] { readOnly->Swap(0, 1); },
                                              "Cannot Swap to immutable object");
  ExpectRaises<EHL7ImmutableViolationAttempt>([&] { readOnly->Delete_Invalid_Items(); },
                                              "Cannot Delete_Invalid_Items to immutable object");
}

// The Medicare check applies only when the authority is AUSHIC and the type code is MC together.
// The same number with a wrong check digit passes as soon as either differs. Whatever the type, an
// ID number made up of just underscores and spaces counts as missing.
TEST(HL7Validators, CXValues) {
  struct Case {
    const char* id;
    const char* authority;
    const char* typeCode;
    bool valid;
  } cases[] = {
      {"2123456701", "AUSHIC", "MC", true}, {"2123456711", "AUSHIC", "MC", false},
      {"2123456711", "OTHER", "MC", true},  {"2123456711", "AUSHIC", "MR", true},
      {"_ _", "OTHER", "MR", false},        {"", "OTHER", "MR", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    TRef<IHL7CX> cx = MakeRef<TCXFieldsGen>();
    cx->SetIDNumber(c.id);
    cx->SetAssigningAuthority(MakeRef<TDefaultHD>(c.authority, "", ""));
    cx->SetIdentifierTypeCode(c.typeCode);
    EXPECT_EQ(IsValidCX(cx), c.valid);
  }
}

TEST(HL7Validators, BlankCEIsPresentWithNeitherIdentifierNorText) {
  // Null means absent, not blank. IsCEAssigned also gives false for null, so the two functions are
  // not opposites and one cannot replace the negation of the other.
  EXPECT_FALSE(IsCEBlank(nullptr));
  struct Case {
    const char* identifier;
    const char* text;
    const char* codingSystem;
    bool blank;
  };
  const Case cases[] = {
      {"", "", "", true},
      {"  ", " ", "ISO+", true},  // the coding system does not count
      {"bpm", "", "ISO+", false},
      {"", "Sitting", "", false},
      {" x ", "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.identifier) + "|" + c.text + "|" + c.codingSystem);
    TRef<IHL7CE> ce = MakeRef<TDefaultCE>(c.identifier, c.text, c.codingSystem, "", "", "");
    EXPECT_EQ(IsCEBlank(ce), c.blank);
  }
}

TEST(HL7Validators, FilledValues) {
  EXPECT_FALSE(IsCEAssigned(nullptr));
  TRef<IHL7CE> ce = MakeRef<TDefaultCE>();
  EXPECT_FALSE(IsCEAssigned(ce));
  ce->SetText("x");
  EXPECT_TRUE(IsCEAssigned(ce));

  TRef<IHL7XAD> xad = MakeRef<TDefaultXAD>();
  xad->SetCountry("AU");
  xad->SetAddressType("H");
  // Country and address type alone do not make an address filled, but a census tract does.
  EXPECT_FALSE(IsXADAssigned(xad));
  xad->SetCensusTract("1");
  EXPECT_TRUE(IsXADAssigned(xad));
  EXPECT_FALSE(IsXADAssigned(nullptr));

  TRef<IHL7XTN> xtn = MakeRef<TDefaultXTN>();
  EXPECT_FALSE(IsXTNAssigned(xtn));
  xtn->SetEmailAddress("a@b");
  EXPECT_TRUE(IsXTNAssigned(xtn));

  TRef<IHL7XCN> xcn = MakeRef<TDefaultXCN>();
  EXPECT_FALSE(XCNHasContent(xcn));
  xcn->SetGivenName("Jo");
  EXPECT_TRUE(XCNHasContent(xcn));
  // Having content is the weaker test: a given name is enough for it but not for a valid XCN.
  EXPECT_FALSE(IsValidXCN(xcn));
  xcn->SetFamilyName("Citizen");
  // 179 characters is the longest ID number accepted; one more makes the whole value invalid,
  // although the names are unchanged.
  xcn->SetIDNumber(std::string(179, '1'));
  EXPECT_TRUE(IsValidXCN(xcn));
  xcn->SetIDNumber(std::string(180, '1'));
  EXPECT_FALSE(IsValidXCN(xcn));

  TRef<IHL7XPN> xpn = MakeRef<TDefaultXPN>();
  EXPECT_FALSE(IsXPNAssigned(xpn));
  xpn->SetFamilyName("Citizen");
  EXPECT_TRUE(IsXPNAssigned(xpn));

  TRef<IHL7EI> ei = MakeRef<TDefaultEI>();
  EXPECT_FALSE(IsEIAssigned(ei));
  ei->SetEntityIdentifier("1");
  EXPECT_TRUE(IsEIAssigned(ei));

  EXPECT_FALSE(HDHasNamespaceID(nullptr));
  EXPECT_TRUE(HDHasNamespaceID(MakeRef<TDefaultHD>("LAB", "", "")));
}

}  // namespace
}  // namespace halyard
