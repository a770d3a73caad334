#include "core/UserMessages.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace halyard {

namespace {

struct TMessageBoxTargets {
  std::mutex lock;
  TMessageBoxHook hook;
  TMessageBoxHook presenter;
};

TMessageBoxTargets& Targets() {
  static TMessageBoxTargets targets;
  return targets;
}

const char* KindText(TMsgDlgType kind) {
  switch (kind) {
    case TMsgDlgType::mtInformation:
      return "Information";
    case TMsgDlgType::mtWarning:
      return "Warning";
    case TMsgDlgType::mtError:
      break;
  }
  return "Error";
}

}  // namespace

void SetMessageBoxHook(TMessageBoxHook hook) {
  std::lock_guard<std::mutex> guard(Targets().lock);
  Targets().hook = std::move(hook);
}

void SetMessageBoxPresenter(TMessageBoxHook presenter) {
  std::lock_guard<std::mutex> guard(Targets().lock);
  Targets().presenter = std::move(presenter);
}

void ShowMessageBox(TMsgDlgType kind, const std::string& text) {
  TMessageBoxHook show;
  {
    std::lock_guard<std::mutex> guard(Targets().lock);
    show = Targets().hook ? Targets().hook : Targets().presenter;
  }
  if (show) {
    show(kind, text);
    return;
  }
  std::fprintf(stderr, "%s: %s\n", KindText(kind), text.c_str());
}

}  // namespace halyard
