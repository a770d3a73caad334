// The one check that a reply answers its own query.
#include "hl7client/calls/QueryReplyCheck.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>

#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "hl7/IMSAGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IQAKGen.h"
#include "hl7/IVTQGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7client/HL7ClientExceptions.h"

namespace halyard {

namespace {

// Calls `visit` with each segment name and index of every message, one message at a time, and
// puts the translator's mode and message back afterwards (also on raising).
void ForEachMessageSegment(THL7MsgTranslator& translator,
                           const std::function<void(const std::string&, std::int32_t)>& visit) {
  const bool individual = translator.IndividualMessages();
  const std::int32_t messageIndex = translator.MessageIndex();
  const auto restore = [&] {
    try {
      translator.SetIndividualMessages(individual);
      if (individual && messageIndex >= 0 && messageIndex < translator.MessageCount())
        translator.SetMessageIndex(messageIndex);
    } catch (const std::exception& error) {
      PassOnOutOfMemory(error);
      // The mode as it was is the reader's business; the check's answer stands.
    }
  };
  try {
    translator.SetIndividualMessages(true);
    const std::int32_t messages = translator.MessageCount();
    for (std::int32_t message = 0; message < messages; ++message) {
      translator.SetMessageIndex(message);
      const std::int32_t count = translator.GetCount();
      for (std::int32_t index = 0; index < count; ++index)
        visit(translator.GetSegmentName(index), index);
    }
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

bool Contains(const std::vector<std::string>& values, const std::string& value) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

// Whether a reply's control ID or tag names one of the query's: a peer may pad a field with
// blanks, which are no part of the value.
bool Names(const std::vector<std::string>& values, const std::string& value) {
  const std::string wanted = Trim(value);
  return std::any_of(values.begin(), values.end(),
                     [&](const std::string& each) { return Trim(each) == wanted; });
}

void AddTag(std::vector<std::string>& tags, const std::string& tag) {
  if (!tag.empty() && !Contains(tags, tag)) tags.push_back(tag);
}

// The value a refusal names for the query: its first control ID or tag.
std::string FirstOf(const std::vector<std::string>& values) {
  return values.empty() ? std::string() : values.front();
}

}  // namespace

TQueryIdentity QueryIdentityOf(THL7MsgTranslator& request) {
  TQueryIdentity identity;
  ForEachMessageSegment(request, [&](const std::string& name, std::int32_t index) {
    if (SameText(name, "MSH")) {
      if (const TRef<IMSH> msh = Supports<IMSH>(request.GetSegment(index)))
        identity.ControlIDs.push_back(msh->GetMessage_Control_ID());
    } else if (SameText(name, "VTQ")) {
      identity.Query = true;
      if (const TRef<IVTQ> vtq = Supports<IVTQ>(request.GetSegment(index)))
        AddTag(identity.QueryTags, vtq->GetQuery_Tag());
    } else if (SameText(name, "SPR") || SameText(name, "QRD")) {
      identity.Query = true;
    }
  });
  if (identity.ControlIDs.empty()) identity.Query = false;
  return identity;
}

TQueryIdentity QueryIdentityOfText(const std::string& request) {
  THL7ComboBase container;
  try {
    container.LoadFromString(request);
  } catch (const std::exception& error) {
    PassOnOutOfMemory(error);
    return {};
  }
  return QueryIdentityOf(container.HL7Decoder());
}

std::string QueryReplyMismatch(const TQueryIdentity& query, THL7MsgTranslator& reply,
                               bool tagRequired) {
  if (!query.Query) return {};
  std::string problem;
  bool tagAnswered = false;
  ForEachMessageSegment(reply, [&](const std::string& name, std::int32_t index) {
    if (!problem.empty()) return;
    if (SameText(name, "MSA")) {
      const TRef<IMSA> msa = Supports<IMSA>(reply.GetSegment(index));
      const std::string acknowledged = msa ? msa->GetMessage_Control_ID() : std::string();
      if (!Names(query.ControlIDs, acknowledged))
        problem = Format(kQueryReplyOtherControlID, {acknowledged, FirstOf(query.ControlIDs)});
    } else if (SameText(name, "QAK") && !query.QueryTags.empty()) {
      const TRef<IQAK> qak = Supports<IQAK>(reply.GetSegment(index));
      const std::string tag = qak ? qak->GetQuery_Tag() : std::string();
      if (Names(query.QueryTags, tag))
        tagAnswered = true;
      else if (!Trim(tag).empty() || tagRequired)
        problem = Format(kQueryReplyOtherQueryTag, {tag, FirstOf(query.QueryTags)});
    }
  });
  if (problem.empty() && tagRequired && !tagAnswered && !query.QueryTags.empty())
    problem = Format(kQueryReplyOtherQueryTag, {std::string(), FirstOf(query.QueryTags)});
  return problem;
}

std::string QueryReplyMismatchText(const std::string& request, const std::string& reply) {
  const TQueryIdentity query = QueryIdentityOfText(request);
  if (!query.Query || reply.empty()) return {};
  THL7ComboBase container;
  try {
    container.LoadFromString(reply);
  } catch (const std::exception& error) {
    PassOnOutOfMemory(error);
    return {};
  }
  return QueryReplyMismatch(query, container.HL7Decoder());
}

void CheckQueryReply(const TQueryIdentity& query, THL7MsgTranslator& reply) {
  const std::string problem = QueryReplyMismatch(query, reply);
  if (!problem.empty()) throw EHL7QueryReplyMismatch("%s", {problem});
}

void CheckQueryReplyText(const std::string& request, const std::string& reply) {
  const std::string problem = QueryReplyMismatchText(request, reply);
  if (!problem.empty()) throw EHL7QueryReplyMismatch("%s", {problem});
}

}  // namespace halyard
