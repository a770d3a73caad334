// The provider fix-ups: in place over the segments the translator shows, except the PRD role
// decorators, which rebuild each referral through the referral fixer.
#include "modifiers/ProviderDecorators.h"

#include <array>
#include <functional>

#include "config/ConfigObjects.h"
#include "config/FrameworkConfigIntf.h"
#include "config/ServerParameters.h"
#include "convert/HL7REFMessage_Fixups.h"
#include "convert/UseXCNFromSTF.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/SysUtils.h"
#include "core/Utf8.h"
#include "core/ebLogIntf.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IPRDGen.h"
#include "hl7/IPV1Gen.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/util/HL7UtilCompare.h"
#include "hl7client/calls/HL7Combo.h"
#include "modifiers/DecoratorClasses.h"
#include "util/ebString.h"

namespace halyard {

namespace {

using TProviderNameVisit = std::function<void(IHL7XXN&)>;

void ProviderVisitList(const TRef<IHL7XCNList>& list, const TProviderNameVisit& visit) {
  if (!list) return;
  const std::int32_t count = list->GetCount();
  for (std::int32_t index = 0; index < count; ++index)
    if (const TRef<IHL7XCN> xcn = list->GetItem(index)) visit(*xcn);
}

// The name fields of the segments the translator shows, each once, in segment order: PV1-7,
// PV1-8, PV1-9, PV1-17; ORC-12; OBR-28 then OBR-16; a PRD's provider name; with `withPatient`
// also PID-5.
void ProviderWalkNames(THL7MsgTranslator& translator, bool withPatient,
                       const TProviderNameVisit& visit) {
  const std::int32_t count = translator.GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    const std::string name = translator.GetSegmentName(index);
    if (name == "PV1") {
      if (TRef<IPV1> pv1; translator.RetrieveSegment<IPV1>(index, pv1)) {
        ProviderVisitList(pv1->GetAttending_Doctor_List(), visit);
        ProviderVisitList(pv1->GetReferring_Doctor_List(), visit);
        ProviderVisitList(pv1->GetConsulting_Doctor_List(), visit);
        ProviderVisitList(pv1->GetAdmitting_Doctor_List(), visit);
      }
    } else if (name == "ORC") {
      if (TRef<IORC> orc; translator.RetrieveSegment<IORC>(index, orc))
        if (const TRef<IHL7XCN> xcn = orc->getOrdering_Provider()) visit(*xcn);
    } else if (name == "OBR") {
      if (TRef<IOBR> obr; translator.RetrieveSegment<IOBR>(index, obr)) {
        ProviderVisitList(obr->GetResult_Copies_To_List(), visit);
        ProviderVisitList(obr->GetOrdering_Provider_List(), visit);
      }
    } else if (name == "PRD") {
      if (TRef<IHL7XCN> xcn = Supports<IHL7XCN>(translator.GetSegment(index))) visit(*xcn);
    } else if (withPatient && name == "PID") {
      if (TRef<IPID> pid; translator.RetrieveSegment<IPID>(index, pid)) {
        const TRef<IHL7XPNList> names = pid->GetPatient_Name_List();
        const std::int32_t repetitions = names ? names->GetCount() : 0;
        for (std::int32_t repetition = 0; repetition < repetitions; ++repetition)
          if (const TRef<IHL7XPN> xpn = names->GetItem(repetition)) visit(*xpn);
      }
    }
  }
}

// The first code point of the trimmed text; "" when it is blank.
std::string ProviderInitial(const std::string& text) {
  return Utf8Truncate(Trim(text), 1);
}

// The longest prefix of `text` taking at most `units` UTF-16 code units, never splitting a
// UTF-8 sequence.
std::string ProviderCutUtf16(const std::string& text, std::size_t units) {
  std::size_t pos = 0;
  std::size_t taken = 0;
  while (pos < text.size()) {
    std::size_t next = pos;
    const char32_t codePoint = Utf8DecodeNext(text, next);
    const std::size_t width = codePoint > 0xFFFF ? 2 : 1;
    if (taken + width > units) break;
    taken += width;
    pos = next;
  }
  return text.substr(0, pos);
}

// Writes the part cut to `units` through `set` when it is longer.
void ProviderLimit(const std::string& value, std::size_t units,
                   const std::function<void(const std::string&)>& set) {
  if (Utf16Length(value) > units) set(ProviderCutUtf16(value, units));
}

constexpr std::int32_t kCopyDoctorLimit = 5;

}  // namespace

std::string TFormatXCN::ModifyMessage(THL7MsgTranslator*& translator, bool) {
  if (!translator) throw EAssertionFailed(kDecoratorAssertionFailure);
  FFormat = FrameworkConfig()->ServerParameters()->GetXCNDrNameDisplayFormat();
  const bool emptyPrefix = FFormat >= 5 && FFormat <= 8;
  const bool givenInitial = FFormat == 3 || FFormat == 4 || FFormat == 7 || FFormat == 8;
  const bool middleInitial = FFormat == 1 || FFormat == 3 || FFormat == 5 || FFormat == 7;
  const bool middleEmpty = FFormat == 2 || FFormat == 4 || FFormat == 6 || FFormat == 8;
  ProviderWalkNames(*translator, false, [&](IHL7XXN& name) {
    const std::string prefix = name.GetPrefix();
    const std::string cleaned = emptyPrefix ? std::string() : RemoveSuffix(prefix, ".");
    if (cleaned != prefix) name.SetPrefix(cleaned);
    if (givenInitial) {
      const std::string given = name.GetGivenName();
      if (ProviderInitial(given) != given) name.SetGivenName(ProviderInitial(given));
    }
    if (middleInitial) {
      const std::string middle = name.GetMiddleName();
      if (ProviderInitial(middle) != middle) name.SetMiddleName(ProviderInitial(middle));
    }
    if (middleEmpty && !name.GetMiddleName().empty()) name.SetMiddleName({});
  });
  return {};
}

std::string TXCNNameLengthLimit::ModifyMessage(THL7MsgTranslator*& translator, bool) {
  if (!translator) throw EAssertionFailed(kDecoratorAssertionFailure);
  ProviderWalkNames(*translator, true, [this](IHL7XXN& name) { LimitXCN(name); });
  return {};
}

void THelixXCNNameLengthLimit::LimitXCN(IHL7XXN& name) {
  ProviderLimit(name.GetFamilyName(), 50, [&](const std::string& v) { name.SetFamilyName(v); });
  ProviderLimit(name.GetGivenName(), 50, [&](const std::string& v) { name.SetGivenName(v); });
  ProviderLimit(name.GetMiddleName(), 50, [&](const std::string& v) { name.SetMiddleName(v); });
  ProviderLimit(name.GetPrefix(), 10, [&](const std::string& v) { name.SetPrefix(v); });
  ProviderLimit(name.GetSuffix(), 10, [&](const std::string& v) { name.SetSuffix(v); });
  ProviderLimit(name.GetDegree(), 10, [&](const std::string& v) { name.SetDegree(v); });
  ProviderLimit(name.GetNameTypeCode(), 100,
                [&](const std::string& v) { name.SetNameTypeCode(v); });
  ProviderLimit(name.GetNameRepresentationCode(), 100,
                [&](const std::string& v) { name.SetNameRepresentationCode(v); });
  if (const TRef<IHL7CE> context = name.GetNameContext()) {
    std::array<std::string, 6> parts = {
        context->GetIdentifier(),         context->GetText(),
        context->GetNameOfCodingSystem(), context->GetAlternateIdentifier(),
        context->GetAlternateText(),      context->GetNameOfAlternateCodingSystem()};
    std::size_t total = 0;
    for (const std::string& part : parts) total += Utf16Length(part);
    if (total > 100) {
      // The parts that fit stay whole; the first that does not is cut to what is left, and
      // every later one is emptied.
      std::size_t left = 100;
      for (std::string& part : parts) {
        const std::size_t length = Utf16Length(part);
        if (length <= left) {
          left -= length;
        } else {
          part = ProviderCutUtf16(part, left);
          left = 0;
        }
      }
      context->SetIdentifier(parts[0]);
      context->SetText(parts[1]);
      context->SetNameOfCodingSystem(parts[2]);
      context->SetAlternateIdentifier(parts[3]);
      context->SetAlternateText(parts[4]);
      context->SetNameOfAlternateCodingSystem(parts[5]);
    }
  }
  ProviderLimit(name.GetNameAssemblyOrder(), 100,
                [&](const std::string& v) { name.SetNameAssemblyOrder(v); });
  if (const TRef<IHL7DR> range = name.GetNameValidityRange()) {
    ProviderLimit(range->GetRangeStartDate(), 24,
                  [&](const std::string& v) { range->SetRangeStartDate(v); });
    ProviderLimit(range->GetRangeEndDate(), 24,
                  [&](const std::string& v) { range->SetRangeEndDate(v); });
  }
}

std::string TPRDRoleDecorator::ModifyMessage(THL7MsgTranslator*& translator, bool single) {
  if (const TRef<IebLog> log = FrameworkLog()) log->SendString(3, StartText(), "");
  return TIndividualMessageDecorator::ModifyMessage(translator, single);
}

void TPRDRoleDecorator::DoProcessIndividualMessage(THL7MsgTranslator*& translator) {
  THL7MsgTranslator& source = *translator;
  bool referral = false;
  const std::int32_t count = source.GetCount();
  for (std::int32_t index = 0; index < count && !referral; ++index) {
    if (source.GetSegmentName(index) != "MSH") continue;
    TRef<IMSH> msh;
    if (!source.RetrieveSegment<IMSH>(index, msh)) continue;
    const TRef<IHL7MSG> type = msh->GetMessage_Type();
    referral = type->GetMessageType() == "REF" && type->GetTriggerEvent() == "I12";
  }
  if (!referral) {
    CopyCurrentMessage(source);
    return;
  }
  const std::string message = source.ExtractCurrentMessage();
  if (const TRef<IebLog> log = FrameworkLog()) log->SendString(3, MessageText(), message);
  FixMessage(message);
}

void TReorderPRDRoles::FixMessage(const std::string& message) {
  THL7REFMessageFixer().PRDAddressingBackwardsCompatibility(message, Output());
}

void TPRDSegmentPerRole::FixMessage(const std::string& message) {
  THL7REFMessageFixer().ConvertPRDRolesToSeparatePRDs(message, Output());
}

std::string TRestrictCopyDoctorsTo5::ModifyMessage(THL7MsgTranslator*& translator, bool single) {
  const std::int32_t count = translator->GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    if (translator->GetSegmentName(index) != "OBR") continue;
    TRef<IOBR> obr;
    if (!translator->RetrieveSegment<IOBR>(index, obr)) continue;
    const TRef<IHL7XCNList> copies = obr->GetResult_Copies_To_List();
    for (std::int32_t last = copies->GetCount() - 1; last >= kCopyDoctorLimit; --last)
      copies->Delete(last);
    if (single) break;
  }
  return {};
}

std::string TPopulateNZORUOrderingProviderFromFirstCopyDoctor::ModifyMessage(
    THL7MsgTranslator*& translator, bool) {
  bool result = false;
  const std::int32_t count = translator->GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    const std::string name = translator->GetSegmentName(index);
    if (name == "MSH") {
      TRef<IMSH> msh;
      result = translator->RetrieveSegment<IMSH>(index, msh) &&
               msh->GetMessage_Type()->GetMessageType() == "ORU" &&
               msh->GetMessage_Type()->GetTriggerEvent() == "R01";
    } else if (name == "OBR" && result) {
      TRef<IOBR> obr;
      if (!translator->RetrieveSegment<IOBR>(index, obr) || obr->Result_Copies_To_Count() < 1)
        continue;
      const TRef<IHL7XCN> copy = obr->GetResult_Copies_To(0);
      const TRef<IHL7XCN> ordering = obr->GetOrdering_Provider(0);
      if (!SameXCN(copy, ordering, true)) AssignXCN(copy, ordering, THL7Version::hl7v2_3_1);
    }
  }
  return {};
}

std::string TMedTechPutProviderIDinCheckDigitField::ModifyMessage(THL7MsgTranslator*& translator,
                                                                  bool) {
  const std::int32_t count = translator->GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    if (translator->GetSegmentName(index) != "PRD") continue;
    TRef<IPRD> prd;
    if (!translator->RetrieveSegment<IPRD>(index, prd)) continue;
    const std::int32_t identifiers = prd->Provider_Identifiers_count();
    for (std::int32_t repetition = 0; repetition < identifiers; ++repetition) {
      const TRef<IHL7PRD_ID> id = prd->GetProvider_Identifiers(repetition);
      const std::string number = id->GetIDNumber();
      if (!IsValidProviderIdentifier(id->GetTypeOfIDNumber()) && IsValidProviderIdentifier(number))
        id->SetTypeOfIDNumber(number);
    }
  }
  return {};
}

std::string TUseXCNFromSTF::ModifyMessage(THL7MsgTranslator*& translator, bool) {
  TCompleteXCNFromSTF::FixMessage(translator);
  return {};
}

void RegisterProviderDecorators() {
  RegisterDecoratorClass<TFormatXCN>("TFormatXCN");
  RegisterDecoratorClass<THelixXCNNameLengthLimit>("THelixXCNNameLengthLimit");
  RegisterDecoratorClass<TReorderPRDRoles>("TReorderPRDRoles");
  RegisterDecoratorClass<TPRDSegmentPerRole>("TPRDSegmentPerRole");
  RegisterDecoratorClass<TRestrictCopyDoctorsTo5>("TRestrictCopyDoctorsTo5");
  RegisterDecoratorClass<TPopulateNZORUOrderingProviderFromFirstCopyDoctor>(
      "TPopulateNZORUOrderingProviderFromFirstCopyDoctor");
  RegisterDecoratorClass<TMedTechPutProviderIDinCheckDigitField>(
      "TMedTechPutProviderIDinCheckDigitField");
  RegisterDecoratorClass<TUseXCNFromSTF>("TUseXCNFromSTF");
}

}  // namespace halyard
