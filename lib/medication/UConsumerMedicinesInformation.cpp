// Consumer medicine information fetches and records.
#include "medication/UConsumerMedicinesInformation.h"

#include "core/StrCase.h"
#include "hl7client/calls/DVQQGenerate.h"
#include "hl7client/calls/HL7Combo.h"
#include "medication/dmMimsIntf.h"
#include "medication/ebMIMS.h"

namespace halyard {

namespace {

// Runs one query on an object of its own: build fills it in, then it goes to the default server.
// Callers test the returned access for null before using it.
template <class Build>
TRef<IMIMS_ACCESS> QueryServer(Build&& build) {
  TdmVQQ vqq;
  build(vqq);
  return CreateMimsAccess(vqq.Execute(THL7MessageType::mtMASTER, kDefaultServerName));
}

// The reply's document when it is the one asked for.
TRef<IMIMS_CMI> FetchCMI(const std::string& cmiCode, const char* cmiType) {
  const TRef<IMIMS_ACCESS> access =
      QueryServer([&](TdmVQQ& vqq) { vqq.Build_Mims_Query_CMI(cmiCode, cmiType); });
  TRef<IMIMS_CMI> cmi = access ? access->GetMIMS_CMI() : nullptr;
  // Letter case is ignored here; a reply for another code counts as no document.
  if (!cmi || !SameText(cmi->GetCMICode(), cmiCode)) return nullptr;
  return cmi;
}

// Turns italic tags into round brackets. The search runs on a lower-cased copy made anew after
// each replacement, so capital tags match too and the positions fit the changed title.
std::string ReplaceItalics(std::string title) {
  for (const auto& [tag, mark] : {std::pair<const char*, const char*>{"</i>", ")"}, {"<i>", "("}}) {
    const std::string tagText = tag;
    for (std::size_t at = 0; (at = LowerCase(title).find(tagText, at)) != std::string::npos;) {
      title.replace(at, tagText.size(), mark);
      // Steps over the one-character bracket just put in.
      at += 1;
    }
  }
  return title;
}

}  // namespace

bool GetCMIListLines(const std::string& ProdCode, const std::string& FormCode,
                     TStringList& lines) {
  const TRef<IMIMS_ACCESS> access = QueryServer(
      [&](TdmVQQ& vqq) { vqq.Build_Mims_Query_CMI_List(ProdCode, FormCode); });
  const TRef<IMIMS_CMIList> list = access ? access->GetMIMS_CMIList() : nullptr;
  if (!list || list->GetCount() < 1) return false;
  lines.Clear();
  for (std::int32_t index = 0; index < list->GetCount(); ++index) {
    const TMIMS_CMIItem* item = list->GetItem(index);
    // The title goes last, so that LoadLines can take commas inside it as part of the title.
    lines.Add(item->CMICode() + "," + item->CMIType() + "," + item->LinkText());
  }
  return true;
}

bool GetCMIPDFStream(const std::string& CMICode, std::unique_ptr<TStream>& stream) {
  // Drops an earlier stream first, so a failed fetch cannot leave the caller holding the previous
  // document.
  stream.reset();
  const TRef<IMIMS_CMI> cmi = FetchCMI(CMICode, "pdf");
  if (!cmi) return false;
  const std::vector<std::uint8_t> source = cmi->GetSource();
  auto bytes = std::make_unique<TMemoryStream>();
  if (!source.empty()) bytes->Write(source.data(), static_cast<std::int64_t>(source.size()));
  bytes->SetPosition(0);
  stream = std::move(bytes);
  return true;
}

bool GetCMIHTMLText(const std::string& CMICode, std::string& text) {
  text.clear();
  const TRef<IMIMS_CMI> cmi = FetchCMI(CMICode, "html");
  if (!cmi) return false;
  const std::vector<std::uint8_t> source = cmi->GetSource();
  // The bytes are copied as they are, with no change of encoding.
  text.assign(source.begin(), source.end());
  return !text.empty();
}

bool RetrieveCMIPDF(const std::string& CMICode, std::unique_ptr<TStream>& stream) {
  return GetCMIPDFStream(CMICode, stream);
}

bool RetrieveCMIHTML(const std::string& CMICode, std::string& text) {
  return GetCMIHTMLText(CMICode, text);
}

TConsumerMedicinesInformationList::TConsumerMedicinesInformationList(std::string AProdCode,
                                                                     std::string AFormCode)
    : FFormCode(std::move(AFormCode)), FProdCode(std::move(AProdCode)) {
  Execute();
}

// Emptied before the fetch, so a product without leaflets ends with an empty list, not the
// previous product's. SetProdCode does not call this; a new code takes effect at the next Execute.
void TConsumerMedicinesInformationList::Execute() {
  FList.clear();
  TStringList lines;
  if (!GetCMIListLines(FProdCode, FFormCode, lines)) return;
  LoadLines(lines);
}

// Splits at the first two commas: "12,pdf,Tablets, 5 mg" gives code "12", type "pdf" and title
// "Tablets, 5 mg". A line with fewer than two commas is skipped.
void TConsumerMedicinesInformationList::LoadLines(const TStringList& lines) {
  FList.clear();
  for (int index = 0; index < lines.Count(); ++index) {
    const std::string& line = lines[index];
    const std::size_t first = line.find(',');
    if (first == std::string::npos) continue;
    const std::size_t second = line.find(',', first + 1);
    if (second == std::string::npos) continue;
    const std::string type = line.substr(first + 1, second - first - 1);
    TConsumerMedicinesInformationType cmiType;
    if (SameText(type, "html")) {
      cmiType = cmiHTML;
    } else if (SameText(type, "pdf")) {
      cmiType = cmiPDF;
    } else {
      // Other types are dropped, so a record's index can be lower than its line's.
      continue;
    }
    auto record = MakeRef<TConsumerMedicinesInformation>();
    record->SetTitle(ReplaceItalics(line.substr(second + 1)));
    record->SetCMIType(cmiType);
    record->SetCode(line.substr(0, first));
    FList.push_back(record);
  }
}

TRef<IConsumerMedicinesInformation> TConsumerMedicinesInformationList::GetCMI(std::int32_t index) {
  // The checked access throws std::out_of_range past the end; a negative index becomes a huge
  // unsigned one and throws too.
  return FList.at(static_cast<std::size_t>(index));
}

}  // namespace halyard
