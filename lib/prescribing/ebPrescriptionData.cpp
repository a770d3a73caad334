#include "prescribing/ebPrescriptionData.h"

#include <cstdio>
#include <cstdlib>

#include "core/SysUtils.h"

namespace halyard {

std::string CTGAnnotation(std::int32_t sequenceNumber, TDateTime prescriptionDate) {
  if (sequenceNumber < 1 || sequenceNumber > 99) {
    throw EQDPrescriptionSerialisationException(
        "CTG sequence number must be in the range 1 - 99 inclusive.");
  }
  int year = 0;
  int month = 0;
  int day = 0;
  DecodeDate(prescriptionDate, year, month, day);
  char digits[16];
  std::snprintf(digits, sizeof digits, "%02d%02d%02d%02d", sequenceNumber, day, month,
                year % 100);
  const long number = std::strtol(digits, nullptr, 10);
  const char letter = kCTGCheckLetters[number % 19];
  return std::string("CTG") + std::string(digits, 2) + letter;
}

TRef<IPrescriptionToken> TPrescriptionToken::FromJSON(const TRef<IJSONObject>& AJSONObject) {
  TRef<TPrescriptionToken> token = MakeRef<TPrescriptionToken>();
  token->Assign(AJSONObject);
  return token;
}

void TPrescriptionToken::Assign(const TRef<IPrescriptionToken>& ASource) {
  if (!ASource) return;
  SetToken(ASource->GetToken());
  SetMobileNumber(ASource->GetMobileNumber());
  SetEmailAddress(ASource->GetEmailAddress());
}

void TPrescriptionToken::Assign(const TRef<IJSONObject>& ASource) {
  if (!ASource) return;
  SetToken(ASource->GetMemberStringDef("Token", {}));
  SetMobileNumber(ASource->GetMemberStringDef("MobileNumber", {}));
  SetEmailAddress(ASource->GetMemberStringDef("EmailAddress", {}));
}

void TPrescriptionToken::SetToken(const std::string& value) { FToken = Trim(value); }

}  // namespace halyard
