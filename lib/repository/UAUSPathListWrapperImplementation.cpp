// The typed row view of the pathology request list.
#include "repository/UAUSPathListWrapperImplementation.h"

#include "repository/ebAUSPathList.h"

namespace halyard {

std::string QuoteAusPathValue(const std::string& value) {
  std::string quoted;
  quoted.reserve(value.size() + 2);
  quoted += '"';
  for (char c : value) {
    // Doubled, so that a quote in a description cannot end the value and shift the fields after
    // it when the line is read back.
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

namespace {

// The pieces of wrapper text: split at commas outside double quotes; a piece in quotes loses
// them and reads doubled quotes as one, any other piece loses one leading and one trailing quote.
std::vector<std::string> SplitWrapperText(const std::string& text) {
  std::vector<std::string> pieces;
  if (text.empty()) return pieces;
  std::string piece;
  bool inQuotes = false;
  auto finish = [&] {
    std::string value;
    if (piece.size() >= 2 && piece.front() == '"' && piece.back() == '"') {
      for (std::size_t pos = 1; pos + 1 < piece.size(); ++pos) {
        value += piece[pos];
        if (piece[pos] == '"' && pos + 2 < piece.size() && piece[pos + 1] == '"') ++pos;
      }
    } else {
      value = piece;
      if (!value.empty() && value.front() == '"') value.erase(0, 1);
      if (!value.empty() && value.back() == '"') value.pop_back();
    }
    pieces.push_back(std::move(value));
    piece.clear();
  };
  for (char c : text) {
    if (c == '"') inQuotes = !inQuotes;
    if (c == ',' && !inQuotes) {
      finish();
      continue;
    }
    piece += c;
  }
  finish();
  return pieces;
}

}  // namespace

std::int32_t TAUSPathListWrapper::GetRowCount() {
  return FAusPathList ? FAusPathList->Count() : 0;
}

std::string TAUSPathListWrapper::Get(std::int32_t index, std::int32_t position) {
  if (!FAusPathList) {
    if (index == -1 && position < static_cast<std::int32_t>(FList.size()))
      return FList[static_cast<std::size_t>(position)];
    return {};
  }
  FAusPathList->SetItemIndex(index);
  return FAusPathList->GetFieldValue(position);
}

void TAUSPathListWrapper::Set(std::int32_t index, std::int32_t position, const std::string& value) {
  if (!FAusPathList) {
    if (index != -1) return;
    if (static_cast<std::int32_t>(FList.size()) <= position)
      FList.resize(static_cast<std::size_t>(position) + 1);
    FList[static_cast<std::size_t>(position)] = value;
    return;
  }
  FAusPathList->SetItemIndex(index);
  FAusPathList->SetFieldValue(position, value);
}

std::string TAUSPathListWrapper::GetAsCSV(std::int32_t index) {
  std::string text;
  for (std::int32_t position = 0; position < kAusPathNamedFields; ++position) {
    if (position > 0) text += ',';
    text += QuoteAusPathValue(Get(index, position));
  }
  return text;
}

void TAUSPathListWrapper::SetAsCSV(std::int32_t index, const std::string& value) {
  const std::vector<std::string> pieces = SplitWrapperText(value);
  for (std::size_t position = 0;
       position < pieces.size() && position < static_cast<std::size_t>(kAusPathNamedFields);
       ++position)
    Set(index, static_cast<std::int32_t>(position), pieces[position]);
}

TRef<IAUSPathListWrapper> TAUSPathListWrapper::Clear() {
  if (!FAusPathList) FList.clear();
  return TRef<IAUSPathListWrapper>(this);
}

TRef<IAUSPathListWrapper> NewAUSPathListWrapper() {
  return MakeRef<TAUSPathListWrapper>();
}

TRef<IAUSPathListWrapper> NewAUSPathListWrapper(TAusPathList* list) {
  return MakeRef<TAUSPathListWrapper>(list);
}

}  // namespace halyard
