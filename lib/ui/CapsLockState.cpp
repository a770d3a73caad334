#include "ui/CapsLockState.h"

#include <QGuiApplication>
#include <mutex>

// After Qt: the X11 headers define macros (None, Bool, Status) that Qt's headers use as names.
#if defined(HALYARD_HAVE_X11) && QT_CONFIG(xcb)
#include <X11/XKBlib.h>
#define HALYARD_XKB_CAPS_LOCK 1
#endif

namespace halyard {

namespace {

std::mutex gReaderLock;

TCapsLockReader& InstalledReader() {
  static TCapsLockReader reader;
  return reader;
}

bool PlatformCapsLock() {
#ifdef HALYARD_XKB_CAPS_LOCK
  auto* application = qGuiApp;
  if (application == nullptr) return false;
  auto* x11 = application->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->display() == nullptr) return false;
  XkbStateRec state{};
  if (XkbGetState(x11->display(), XkbUseCoreKbd, &state) != 0) return false;
  return (state.locked_mods & LockMask) != 0;
#else
  return false;
#endif
}

}  // namespace

void SetCapsLockReader(TCapsLockReader reader) {
  std::lock_guard<std::mutex> guard(gReaderLock);
  InstalledReader() = std::move(reader);
}

bool CapsLockIsOn() {
  TCapsLockReader reader;
  {
    std::lock_guard<std::mutex> guard(gReaderLock);
    reader = InstalledReader();
  }
  return reader ? reader() : PlatformCapsLock();
}

}  // namespace halyard
