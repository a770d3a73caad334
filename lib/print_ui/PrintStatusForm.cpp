// The print progress form.
#include "print_ui/PrintStatusForm.h"

#include "ui/PlainText.h"
#include "ui/placement/WindowOwner.h"

#include <exception>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace halyard {

TPrnStatusForm::TPrnStatusForm(QWidget* parent)
    : QDialog(parent),
      FStatusLabel(NewPlainLabel("Status", this)),
      FCancelButton(new QPushButton("Cancel", this)) {
  setWindowTitle("Printing");
  FStatusLabel->setMinimumWidth(220);
  FStatusLabel->setAlignment(Qt::AlignCenter);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FStatusLabel);
  layout->addWidget(FCancelButton, 0, Qt::AlignHCenter);
  connect(FCancelButton, &QPushButton::clicked, this, [this] { Canceled = true; });
}

void TPrnStatusForm::DoPreview(const TPrintRun& run, bool& abort) {
  Run(run, abort);
}

void TPrnStatusForm::DoPrint(const TPrintRun& run, bool& abort) {
  Run(run, abort);
}

bool TPrnStatusForm::PageEvent(int page) {
  // A cancel left over from an earlier run stops the new one here, before the label changes.
  if (Canceled) return true;
  FStatusLabel->setText(page == 0 ? QString("Formatting") : QString("Page Number %1").arg(page));
  FStatusLabel->repaint();
  // Let the Cancel button be pressed between pages.
  QApplication::processEvents();
  return Canceled;
}

void TPrnStatusForm::Run(const TPrintRun& run, bool& abort) {
  // An exception must not pass through Qt's event loop, so it is kept here while the dialog closes
  // and is raised again once exec() has returned.
  std::exception_ptr failure;
  // The run starts inside the modal loop, so that the window shows and Cancel responds.
  QTimer::singleShot(0, this, [&] {
    try {
      run([this](int page) { return PageEvent(page); });
    } catch (...) {
      failure = std::current_exception();
      done(QDialog::Rejected);
      return;
    }
    // TPrintRun returns nothing, so Canceled alone chooses the result of a run that ended without
    // an exception.
    done(Canceled ? QDialog::Rejected : QDialog::Accepted);
  });
  BelongToWindow(*this, ShownOwnerWindow(parentWidget()));
  // Set before the rethrow, so a caller that catches the failure also finds `abort` true. exec()
  // blocks until the dialog closes, which keeps the locals that the timer's lambda holds by
  // reference alive.
  abort = exec() != QDialog::Accepted;
  if (failure) std::rethrow_exception(failure);
}

}  // namespace halyard
