// HL7 utility routines on outside text: identifier kinds and their labels, range and comparator
// texts, names, prefixes, hash codes, result statuses and display texts of coded elements, and
// the file names made from message content. None raises with a registrar present; a classified
// identifier is compatible with and fills the slot of its kind; a name made from message content
// stays a plain name inside its folder.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "hl7/types/HL7CXTypes.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/util/HL7Util.h"
#include "support/TestFramework.h"

using namespace halyard;

namespace {

class TFuzzCX : public TCXFieldsGen {};

std::string gFolder;

bool IsPlainNameIn(const std::string& path, const std::string& folder) {
  if (!path.starts_with(folder + "/")) return false;
  const std::string name = path.substr(folder.size() + 1);
  return !name.empty() && name.front() != '.' && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos && name.size() <= kMaxNameBytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TTestServices services;
  services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
  StartTestFramework(services);
  gFolder = fuzz::ScratchFolder("hl7util-fuzz");
  gFolder.pop_back();  // the folder as the routines are given it, without its separator
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const bool flag = input.ConsumeBool();
  const bool files = input.ConsumeIntegralInRange<int>(0, 7) == 0;
  const std::string id = fuzz::TakeText(input, 32);
  const std::string type = fuzz::TakeText(input, 8);
  const std::string authority = fuzz::TakeText(input, 24);
  const std::string facility = fuzz::TakeText(input, 24);
  const std::string text = input.ConsumeRemainingBytesAsString();

  // Identifier kinds.
  TRef<IHL7CX> cx = MakeRef<TFuzzCX>();
  cx->SetIDNumber(id);
  cx->SetIdentifierTypeCode(type);
  cx->SetAssigningAuthority(MakeRef<TDefaultHD>(authority, "", ""));
  cx->SetAssigningFacility(flag ? MakeRef<TDefaultHD>(facility, "", "") : nullptr);
  const TCXType kind = CXTypeCheck(cx);
  if (!TSpecificCX::isCompatibleCX(cx, kind) || !CXFillsSlot(cx, kind)) __builtin_trap();
  TCXType shown = TCXType::cxNone;
  CXToDisplayText(cx, shown, flag);
  if (shown != kind) __builtin_trap();
  if (DescriptionToCXType(CXTypeToDescription(kind)) != kind) __builtin_trap();
  CXToCommaText(cx);

  // Observation value texts.
  std::string low, high;
  if (SplitNumericRange(text, low, high) &&
      (text.find(low) == std::string::npos || text.find(high) == std::string::npos))
    __builtin_trap();
  std::string comparator, value;
  bool orEqual = false;
  if (SplitComparatorValue(text, comparator, orEqual, value) && comparator != "<" &&
      comparator != ">")
    __builtin_trap();

  // Names, prefixes, codes and statuses.
  if (ProperCaseName(text).size() != text.size()) __builtin_trap();
  if (NameInitial(text).size() > 4 || NameInitial(text).size() > text.size()) __builtin_trap();
  FixNamePrefix(text);
  const std::string hash = TextToHashCode(text);
  if (text.empty() != hash.empty() || (!hash.empty() && hash.size() != 20)) __builtin_trap();
  ResultStatusDescription(text, flag, !flag);
  AbnormalFlagFromSigns(text);
  DescriptionToCXType(text);

  TRef<IHL7CE> ce = MakeRef<TDefaultCE>(id, text, type, authority, facility, text.substr(0, 4));
  CEToDisplayText(ce, flag, !flag);
  CEToDisplayTextOrDefault(ce, "none");
  ObservationIdentifierKey(ce);
  IsPITCode(ce);
  CEHasCode(ce, id, text, true);
  SameCE(ce, MakeRef<TDefaultCE>(text, "", id, "", "", type), flag);
  CECodesMatch(ce, MakeRef<TDefaultCE>(authority, "", facility, id, "", type));
  CEHasSNOMEDCode(ce, id);

  TRef<IHL7XCN> xcn = MakeRef<TDefaultXCN>();
  xcn->SetPrefix(type);
  xcn->SetGivenName(authority);
  xcn->SetFamilyName(facility);
  xcn->SetIDNumber(id);
  XCNToDisplayText(xcn, flag, !flag, true, flag, false);

  // Names from message content.
  const std::string messageName = MakeMessageFileName(text, ".hl7");
  if (messageName.empty() || messageName.front() == '.' || messageName.size() > kMaxNameBytes ||
      messageName.find_first_of(std::string("/\\\0", 3)) != std::string::npos)
    __builtin_trap();
  if (files && !gFolder.empty()) {
    for (const std::string& path :
         {MakeOutputFileName(text, gFolder), MakeArchiveFileName(text, gFolder)}) {
      if (!IsPlainNameIn(path, gFolder)) __builtin_trap();
      ::unlink(path.c_str());
    }
  }
  return 0;
}
