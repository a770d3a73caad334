// The close-threads window and its progress thread.
#include "ui/FCloseThreads.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QPainter>
#include <algorithm>
#include <chrono>

namespace halyard {

namespace {

constexpr int kFormWidth = 420;
constexpr int kFormHeight = 40;

}  // namespace

int NextCloseThreadsProgress(int progress, int width) {
  progress = progress < width ? progress + 1 : 0;
  if (progress == 0) progress += kCloseThreadsBlockWidth + 1;
  return progress;
}

std::vector<int> CloseThreadsBlockLefts(int progress) {
  std::vector<int> lefts;
  for (int left = 0; left + kCloseThreadsBlockWidth < progress; left += kCloseThreadsBlockStep)
    lefts.push_back(left);
  return lefts;
}

// ---------------------------------------------------------------------------------------------

TProgressThread::TProgressThread(TfrmCloseThreads* form, int width)
    : TThread(true), FForm(form), FWidth(width) {}

TProgressThread::~TProgressThread() {
  TerminateAndWait();
}

void TProgressThread::Execute() {
  while (!Terminated()) {
    FProgress = NextCloseThreadsProgress(FProgress.load(), FWidth);
    // Widgets are painted on the main thread only; the repaint request is queued to it and
    // dropped by Qt if the window goes first.
    QMetaObject::invokeMethod(
        FForm, [form = FForm] { form->update(); }, Qt::QueuedConnection);
    Sleep(kCloseThreadsStepMs);
  }
}

// ---------------------------------------------------------------------------------------------

TfrmCloseThreads::TfrmCloseThreads(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setWindowTitle(QString::fromUtf8(kCloseThreadsCaption));
  setFixedSize(kFormWidth, kFormHeight);
  FProgressThread = std::make_unique<TProgressThread>(this, width());
  FProgressThread->Start();
}

TfrmCloseThreads::~TfrmCloseThreads() {
  FProgressThread.reset();
}

int TfrmCloseThreads::Progress() const {
  return FProgressThread ? FProgressThread->Progress() : 0;
}

void TfrmCloseThreads::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window));
  for (int left : CloseThreadsBlockLefts(Progress()))
    painter.fillRect(left, 0, kCloseThreadsBlockWidth, height(), Qt::blue);
}

// ---------------------------------------------------------------------------------------------

TCloseThreadsWindow::TCloseThreadsWindow() : FForm(std::make_unique<TfrmCloseThreads>()) {
  FForm->show();
  FForm->repaint();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

TCloseThreadsWindow::~TCloseThreadsWindow() = default;

bool TCloseThreadsWindow::WaitFor(const THandle& event, std::uint32_t milliseconds) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    auto remaining =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    auto slice = static_cast<std::uint32_t>(
        std::clamp<long long>(remaining, 0, static_cast<long long>(kCloseThreadsStepMs)));
    if (WaitForSingleObject(event, slice) == WAIT_OBJECT_0) return true;
    if (remaining <= static_cast<long long>(slice)) return false;
  }
}

void RegisterCloseThreadsDialog() {
  SetCloseThreadsWindowFactory([] { return std::make_unique<TCloseThreadsWindow>(); });
}

}  // namespace halyard
