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
  TCaptionedMessageBoxPresenter captioned;
  TInputQueryHook queryHook;
  TInputQueryHook queryPresenter;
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

void SetCaptionedMessageBoxPresenter(TCaptionedMessageBoxPresenter presenter) {
  std::lock_guard<std::mutex> guard(Targets().lock);
  Targets().captioned = std::move(presenter);
}

void ShowMessageBox(TMsgDlgType kind, const std::string& caption, const std::string& text) {
  TMessageBoxHook show;
  TCaptionedMessageBoxPresenter captioned;
  {
    std::lock_guard<std::mutex> guard(Targets().lock);
    show = Targets().hook;
    if (!show) captioned = Targets().captioned;
    if (!show && !captioned) show = Targets().presenter;
  }
  if (captioned) {
    captioned(kind, caption, text);
    return;
  }
  if (show) {
    show(kind, text);
    return;
  }
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

void SetInputQueryHook(TInputQueryHook hook) {
  std::lock_guard<std::mutex> guard(Targets().lock);
  Targets().queryHook = std::move(hook);
}

void SetInputQueryPresenter(TInputQueryHook presenter) {
  std::lock_guard<std::mutex> guard(Targets().lock);
  Targets().queryPresenter = std::move(presenter);
}

bool InputQuery(const std::string& title, const std::string& prompt, std::string& text) {
  TInputQueryHook ask;
  {
    std::lock_guard<std::mutex> guard(Targets().lock);
    ask = Targets().queryHook ? Targets().queryHook : Targets().queryPresenter;
  }
  if (!ask) return false;
  std::string answer = text;
  if (!ask(title, prompt, answer)) return false;
  text = std::move(answer);
  return true;
}

}  // namespace halyard
