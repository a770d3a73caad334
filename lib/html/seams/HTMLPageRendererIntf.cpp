// The installed HTML page renderer, behind a lock so any thread may ask for it.
#include "html/seams/HTMLPageRendererIntf.h"

#include <mutex>
#include <utility>

namespace halyard {

namespace {

std::mutex& HTMLPageRendererLock() {
  static std::mutex lock;
  return lock;
}

TRef<IHTMLPageRenderer>& HTMLPageRendererSlot() {
  static TRef<IHTMLPageRenderer> renderer;
  return renderer;
}

}  // namespace

void SetHTMLPageRenderer(TRef<IHTMLPageRenderer> renderer) {
  std::lock_guard<std::mutex> guard(HTMLPageRendererLock());
  HTMLPageRendererSlot() = std::move(renderer);
}

TRef<IHTMLPageRenderer> HTMLPageRenderer() {
  std::lock_guard<std::mutex> guard(HTMLPageRendererLock());
  return HTMLPageRendererSlot();
}

}  // namespace halyard
