// The process's table of numbered texts.
#include "core/ResString.h"

#include <map>
#include <mutex>

namespace halyard {

namespace {

struct TResStringTable {
  std::mutex Lock;
  std::map<int, std::string> Texts;
};

TResStringTable& Table() {
  static TResStringTable table;
  return table;
}

}  // namespace

void RegisterResString(const TResStringRec& record) {
  TResStringTable& table = Table();
  std::lock_guard<std::mutex> guard(table.Lock);
  table.Texts[record.Identifier] = record.Text ? record.Text : "";
}

std::string LoadResString(TResStringId identifier) {
  TResStringTable& table = Table();
  std::lock_guard<std::mutex> guard(table.Lock);
  auto found = table.Texts.find(static_cast<int>(identifier));
  return found == table.Texts.end() ? std::string() : found->second;
}

std::string LoadResString(const TResStringRec& record) {
  return record.Text ? record.Text : "";
}

}  // namespace halyard
