// Fuzzed image OBX groups (roles, value types, values and dates) in one order of a result, read
// into an image list; pointed images are answered by an in-memory server with a fuzzed picture.
// Only the program's exceptions may come out; the block positions lie within the order, and a
// list that writes back reads back as the same number of images.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7client/handlers/DORXHandler.h"
#include "images/HL7ImageList.h"
#include "support/FakeHL7Connection.h"
#include "support/TestFramework.h"

using namespace halyard;

namespace {

class TImageServer : public TStubConnectionManager {
 public:
  // One connection answers for every server name, so a pointer in any OBX gets the same
  // DefaultReply.
  TRef<TFakeHL7Connection> Server = MakeRef<TFakeHL7Connection>("Fuzz");
  TRef<IHL7Connect> ServerConnection(const std::string&) override { return Server; }
};

// Builds the framework and the manager once, at the first call. The accessor captures its own
// reference and hands out this same manager, so a reply set on Server is what the image code
// receives.
TImageServer& Manager() {
  static TRef<TImageServer> manager = [] {
    TTestServices services;
    services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
    StartTestFramework(services);
    RegisterHL7();
    TRef<TImageServer> made = MakeRef<TImageServer>();
    SetConnectionManagerAccessor([made] { return TRef<IConnectionManager>(made); });
    return made;
  }();
  return *manager;
}

constexpr const char* kResultHead =
    "MSH|^~\\&|LAB|LABFAC|RCV|RCVFAC|20260101||ORU^R01|C1|P|2.3.1\rPID|1||P1\r";

std::string FuzzedOBX(FuzzedDataProvider& input, int setID) {
  static const char* const kCodes[] = {"QD_IMAGE_TITLE^T^L", "QD_IMAGE^I^L",
                                       "QD_IMAGE_COMMENT^C^L", "GLU^Glucose^LN"};
  static const char* const kTypes[] = {"ST", "ED", "RP", "FT", "TX", "CE"};
  const char* code = kCodes[input.ConsumeIntegralInRange<int>(0, 3)];
  // Half the choices take a listed value type; the others take up to four fuzzed characters, so
  // unknown and empty types occur too.
  const std::string type = input.ConsumeBool() ? kTypes[input.ConsumeIntegralInRange<int>(0, 5)]
                                               : fuzz::TakeText(input, 4);
  const std::string value = fuzz::TakeText(input, 200);
  const std::string date = input.ConsumeBool() ? fuzz::TakeText(input, 20) : "";
  // The nine separators after the value (OBX-5) put the date in OBX-14.
  return "OBX|" + std::to_string(setID) + "|" + type + "|" + code + "||" + value +
         "|||||||||" + date + "\r";
}

// Returns the number ReadFromORX gives. The order's whole OBX count is stored before that call, as
// the bound for the positions; exceptions are left to the caller's guard.
std::int32_t ReadImages(THL7ImageList& list, const std::string& text, std::int32_t& startOBX,
                        std::int32_t& endOBX, std::int32_t& obxCount) {
  TRef<TdmORXHandler> handler = MakeRef<TdmORXHandler>();
  handler->ProcessMessage(text);
  TRef<IMESSAGE_ORX> orx = handler->ORX(0, 0, 0);
  obxCount = orx->GetOBXCount();
  return list.ReadFromORX(orx, startOBX, endOBX);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TImageServer& manager = Manager();
  FuzzedDataProvider input(data, size);
  // Set again for each input, since the server outlives the run and would otherwise answer with
  // the previous input's picture.
  manager.Server->DefaultReply = "MSH|^~\\&|SRV|FAC||C|20240601||SPR^Z01|R1|P|2.3.1\rMSA|AA\r"
                                 "RDT|OK|" + fuzz::TakeText(input, 64) + "\r";
  // The fuzzed text lands in OBR-7, the observation date.
  std::string text = std::string(kResultHead) + "OBR|1||F1||||" + fuzz::TakeText(input, 20) +
                     "\r";
  const int obxCount = input.ConsumeIntegralInRange<int>(0, 8);
  for (int setID = 1; setID <= obxCount; ++setID) text += FuzzedOBX(input, setID);

  THL7ImageList list;
  std::int32_t startOBX = -1;
  std::int32_t endOBX = -1;
  std::int32_t orderOBX = 0;
  // Stays -1 when the reading raises, which tells a refused message from one with no images (0).
  std::int32_t groups = -1;
  fuzz::Guarded([&] { groups = ReadImages(list, text, startOBX, endOBX, orderOBX); });
  if (groups < 0) return 0;
  if (list.Count() != groups) __builtin_trap();
  // Positions are zero-based and inclusive: with three OBX segments, 1 to 2 passes and an end of 3
  // traps. Without images both must still be -1.
  if (groups == 0 ? (startOBX != -1 || endOBX != -1)
                  : (startOBX < 0 || startOBX > endOBX || endOBX >= orderOBX))
    __builtin_trap();

  THL7ComboBase combo;
  bool written = false;
  fuzz::Guarded([&] {
    // Keeps only what stands before the first OBX, normally MSH, PID and OBR, so the images read
    // back come from WriteToHL7 and not from the input. With no OBX, find gives npos and the whole
    // text is kept.
    combo.LoadFromString(text.substr(0, text.find("OBX|")));
    std::int32_t obxID = 1;
    std::int32_t subID = 1;
    list.WriteToHL7(obxID, subID, combo.HL7Decoder());
    written = true;
  });
  if (!written) return 0;
  THL7ImageList again;
  std::int32_t readBack = -1;
  // Reuses the position variables, which are not checked again. A second reading that raises
  // leaves readBack at -1 and is accepted; one that succeeds must match, so two images written and
  // one read back traps.
  fuzz::Guarded(
      [&] { readBack = ReadImages(again, combo.AsString(), startOBX, endOBX, orderOBX); });
  if (readBack >= 0 && readBack != groups) __builtin_trap();
  return 0;
}
