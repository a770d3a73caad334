// The document-message handler and the streamed file copies.
#include "convert/dmMDM.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "collections/StructureGrammar.h"
#include "core/Exception.h"
#include "core/RetryOnEintr.h"
#include "core/ScopedFd.h"
#include "core/Streams.h"
#include "core/StringList.h"
#include "core/SysError.h"
#include "core/SysUtils.h"
#include "hl7/IEVNGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IPV1Gen.h"
#include "hl7/ITXAGen.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/structures/HL7BuiltinStructures.h"
#include "hl7client/calls/HL7Combo.h"
#include "hl7client/handlers/DHandlerSupport.h"
#include "platform/AtomicFile.h"
#include "util/UtilExceptions.h"
#include "util/ebCommon.h"

namespace halyard {

// ---------------------------------------------------------------------------------------------
// The handler

TdmMDMHandler::TdmMDMHandler()
    : FHL7Combo(std::make_unique<THL7Combo>()), FRootNode(BuildMDMStructure()) {
  FHL7Combo->SetName("HL7Combo");
  FHL7Combo->SetException_on_Error(true);
  SetHandlerDelimiters(FHL7Combo->HL7Message());
  // Loading starts over the whole content; ProcessMessage switches to individual messages once the
  // text is in.
  FHL7Combo->HL7Decoder().SetIndividualMessages(false);
}

// Defaulted here rather than in the header, where THL7Combo and TRootNode are only
// forward-declared: unique_ptr needs the complete types to delete them.
TdmMDMHandler::~TdmMDMHandler() = default;

TRef<IMDMAccess> CreateMDMAccess(const std::string& hl7Message) {
  TRef<IMDMAccess> access = MakeRef<TdmMDMHandler>();
  access->ProcessMessage(hl7Message);
  return access;
}

THL7Translator& TdmMDMHandler::HL7Decoder() {
  return FHL7Combo->HL7Decoder();
}

std::int32_t TdmMDMHandler::MessageIndex() {
  return FHL7Combo->HL7Decoder().MessageIndex();
}

std::int32_t TdmMDMHandler::MessageCount() {
  return FHL7Combo->HL7Decoder().MessageCount();
}

// Moves the decoder only. The parse tree behind IndexAt and the counts stays the one
// ProcessMessage built.
void TdmMDMHandler::SetMessageIndex(std::int32_t value) {
  FHL7Combo->HL7Decoder().SetMessageIndex(value);
}

void TdmMDMHandler::ProcessMessage(const std::string& hl7Message) {
  // No text holds no message: the container would call it a damaged one.
  if (Trim(hl7Message).empty()) throw EHL7ResponseException(kNoResults);
  FHL7Combo->LoadFromString(hl7Message);
  THL7MsgTranslator& translator = FHL7Combo->HL7Decoder();
  // From here segment indexes count within the current message, so the names gathered below line
  // up with the indexes the accessors later hand to the decoder.
  translator.SetIndividualMessages(true);
  translator.SetMessageIndex(0);
  // Runs before the structure check so that an error reply raises the server's own text, not a
  // complaint about its segment order.
  CheckMessageIsValid();
  TStringList names;
  const std::int32_t count = translator.GetCount();
  for (std::int32_t index = 0; index < count; ++index) names.Add(translator.GetSegmentName(index));
  TStringList accepted;
  int position = 0;
  FRootNode->ParseList(names, position, "", 0, &accepted);
  // The parse moves position past the names it takes, so any left over refuse the message: seven
  // names with position at 6 means the seventh did not fit.
  if (position != names.Count())
    throw EHL7RoutingBadHL7Exception(kMDMStructureInvalid, {accepted.Text()});
}

void TdmMDMHandler::CheckMessageIsValid() {
  THL7MsgTranslator& translator = FHL7Combo->HL7Decoder();
  if (translator.MessageCount() != 1) throw EHL7ResponseException(kNoResults);
  std::string messageType;
  CheckForErrorReply(translator, messageType);
}

// Gives -1 while no message has been parsed, so callers need no separate test for that state.
std::int32_t TdmMDMHandler::IndexAt(const std::string& path) {
  return FRootNode->HasParseTree() ? FRootNode->HL7SegmentIndex(path) : -1;
}

template <class I>
TRef<I> TdmMDMHandler::RequiredSegment(const char* path) {
  const std::int32_t index = IndexAt(path);
  // Index 0 belongs to MSH, so a segment found by path must stand at 1 or later; the -1 of an
  // unparsed handler fails here too.
  HALYARD_ASSERT(index >= 1, "MDM segment missing after the structure check");
  return HandlerSegment<I>(FHL7Combo->HL7Decoder(), index);
}

TRef<IMSH> TdmMDMHandler::MSH() {
  return HandlerSegment<IMSH>(FHL7Combo->HL7Decoder(), 0);
}

TRef<IEVN> TdmMDMHandler::EVN() {
  return RequiredSegment<IEVN>("EVN");
}

TRef<IPID> TdmMDMHandler::PID() {
  return RequiredSegment<IPID>("PID");
}

TRef<ITXA> TdmMDMHandler::TXA() {
  return RequiredSegment<ITXA>("TXA");
}

// Unlike EVN, PID and TXA, a missing PV1 is not asserted: the -1 goes on to the lookup.
TRef<IPV1> TdmMDMHandler::PV1() {
  return HandlerSegmentOrNull<IPV1>(FHL7Combo->HL7Decoder(), IndexAt("PV1"));
}

TRef<IOBX> TdmMDMHandler::OBX() {
  // SetOBXIndex takes any value unchecked; a bad one surfaces here, as does a call before a
  // message is parsed.
  const std::int32_t index = IndexAt("OBX=" + IntToStr(FOBXIndex));
  if (index < 0) throw EHL7ParameterError(kInvalidMDMOBXIndex);
  return HandlerSegment<IOBX>(FHL7Combo->HL7Decoder(), index);
}

std::int32_t TdmMDMHandler::PV1Count() {
  return FRootNode->HasParseTree() ? FRootNode->HL7SegmentCount("PV1") : 0;
}

std::int32_t TdmMDMHandler::OBXCount() {
  return FRootNode->HasParseTree() ? FRootNode->HL7SegmentCount("OBX") : 0;
}

// ---------------------------------------------------------------------------------------------
// Streamed copies

namespace {

// Copies from the stream's position to its end in blocks.
void CopyBlocks(TStream& source, TStream& target) {
  std::vector<char> buffer(static_cast<std::size_t>(kFileCopyBlockSize));
  for (;;) {
    const std::int64_t read = source.Read(buffer.data(), kFileCopyBlockSize);
    if (read <= 0) return;
    // Writes just the bytes read, so a short block is fine. With full reads, 2,621,440 bytes go as
    // two blocks of 1,048,576 and one of 524,288; the next read gives 0 and ends the loop.
    target.WriteBuffer(buffer.data(), read);
  }
}

// Creates the target only when nothing of that name exists, links included, so that no other
// writer can slip in between the test and the create; it gets the mode a new file gets.
void CreateTargetExclusively(const std::string& target) {
  // The descriptor closes on return, leaving an empty file that holds the name.
  TScopedFd file(RetryOnEintr([&] {
    return ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  }));
  if (file) return;
  // Saved at once, since building the message text could change errno.
  const int error = errno;
  if (error == EEXIST) throw EQDException(kCopyFileExists, {target});
  throw EFCreateError("Cannot create file \"" + target + "\". " + ErrnoText(error));
}

}  // namespace

void CopyFileStreamed(const std::string& source, const std::string& target, bool failIfExists) {
  // Stays outside the try: if the name is already taken, the handler below must not unlink a file
  // this call did not create.
  if (failIfExists) CreateTargetExclusively(target);
  try {
    TFileStream input(source, fmOpenRead | fmShareDenyWrite);
    TAtomicFileWriter output(target);
    CopyBlocks(input, output);
    output.Commit();
  } catch (...) {
    // The placeholder is ours: a failed copy leaves nothing behind.
    if (failIfExists) ::unlink(target.c_str());
    throw;
  }
}

void SaveStreamToFile(const std::string& fileName, TStream& stream, bool fromStart) {
  TAtomicFileWriter output(fileName);
  if (fromStart) stream.SetPosition(0);
  CopyBlocks(stream, output);
  output.Commit();
}

}  // namespace halyard
