// The HTML help window.
#include "medication_ui/ebHelpForm.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/Streams.h"
#include "ebobj/ebFrameUtil.h"
#include "htmlview_ui/HTMLView.h"
#include "ui/placement/ScreenRule.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

// The view and the presenter are joined in both directions: the view asks the presenter for an
// image by name, and the presenter hands over bytes that arrive later through the sink. Both
// callbacks capture this form, so neither may be called after it is gone.
THelpForm::THelpForm(QWidget* parent, TRef<IHL7RequestThread> requests)
    : QDialog(parent), FPresenter(std::make_unique<THelpFormPresenter>(std::move(requests))) {
  setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
  resize(476, 378);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(5, 5, 5, 5);
  FView = new THTMLView(this);
  FView->SetDefaultBackground(Qt::white);
  FView->SetDefaultFontFamily("Times New Roman");
  FView->SetImageProvider([this](const std::string& name) { return FPresenter->Image(name); });
  FPresenter->SetImageSink([this](const std::string& name, const QByteArray& bytes) {
    FView->ImageArrived(name, bytes);
  });
  layout->addWidget(FView, 1);

  // The developer's button stands beside the box, which would show every button it holds.
  FFooter = new QWidget(this);
  auto* footer = new QHBoxLayout(FFooter);
  footer->setContentsMargins(0, 0, 0, 0);
  FDevModeButton = new QPushButton(QString::fromUtf8(kDevModeCopyCaption), FFooter);
  FDevModeButton->setVisible(IsDeveloperMode());
  footer->addWidget(FDevModeButton);
  FButtons = new QDialogButtonBox(FFooter);
  footer->addWidget(FButtons, 1);
  // What is copied is the text last given to LoadHTML, not the view's rendering or its selection.
  connect(FDevModeButton, &QPushButton::clicked, this, [this] {
    QGuiApplication::clipboard()->setText(QString::fromStdString(FSource));
  });
  QPushButton* copy = FButtons->addButton(tr("&Copy"), QDialogButtonBox::ActionRole);
  copy->setToolTip(tr("Copies the selection and puts it on the Clipboard"));
  connect(copy, &QPushButton::clicked, this, &THelpForm::EditCopy);
  FButtons->addButton(QDialogButtonBox::Ok);
  connect(FButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(FFooter);

  // The window-wide shortcut context makes Ctrl+C work wherever the focus is in the dialog, not
  // just in the view. The same action also serves as the view's right-click menu.
  auto* copyAction = new QAction(tr("&Copy"), this);
  copyAction->setShortcut(QKeySequence::Copy);
  copyAction->setShortcutContext(Qt::WindowShortcut);
  connect(copyAction, &QAction::triggered, this, &THelpForm::EditCopy);
  addAction(copyAction);
  FView->setContextMenuPolicy(Qt::ActionsContextMenu);
  FView->addAction(copyAction);
}

THelpForm::~THelpForm() = default;

// The source is kept for the developer's copy button. Caption and size stay as they are, which is
// the difference from SetHTML.
void THelpForm::LoadHTML(const std::string& html) {
  FSource = html;
  FView->SetHTML(html);
}

// The settings start out as the present caption, height and width, so whatever ApplyPageSettings
// leaves alone keeps its value. Height comes before width in the settings, but QSize takes width
// first.
void THelpForm::SetHTML(const std::string& html) {
  LoadHTML(html);
  THelpPageSettings settings{windowTitle().toStdString(), height(), width()};
  THelpFormPresenter::ApplyPageSettings(html, settings);
  setWindowTitle(QString::fromStdString(settings.Caption));
  ResizeWithinScreen(*this, QSize(settings.Width, settings.Height));
}

// The whole stream is read whatever its position was, because the position is set back to 0 first.
// An empty stream skips the read and loads an empty page.
void THelpForm::SetHTML(TStream& Value) {
  const std::int64_t size = Value.Size();
  std::string html(static_cast<std::size_t>(size), '\0');
  Value.SetPosition(0);
  if (size > 0) Value.Read(html.data(), size);
  SetHTML(html);
}

// With no screen at all, a nominal 1024 by 768 area stands in, so the geometry can still be worked
// out.
void THelpForm::ApplyInitialSize(int AHeight, int AWidth, bool centre) {
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  const QRect available = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
  const QRect wanted =
      THelpFormPresenter::InitialGeometry(AHeight, AWidth, available, centre, geometry());
  // A move marks the window placed: Qt then no longer centres it over its owner when it shows.
  if (centre)
    PlaceWithinScreen(*this, wanted);
  else
    ResizeWithinScreen(*this, wanted.size());
}

namespace {

// The help window belongs to the window that asked (transient for it, so that it stays above
// it, also above a main window kept on top) and opens centred over it; true when there is one.
bool OpenOverAsker(THelpForm& form, QWidget* asker) {
  // This has to come before the test below, which looks for the transient parent that the call may
  // have set. Without a native window or such a parent the answer is false, and the caller centres
  // on the screen instead.
  BelongToWindow(form, ShownOwnerWindow(asker));
  return form.windowHandle() && form.windowHandle()->transientParent();
}

}  // namespace

void THelpForm::SetFooterVisible(bool visible) {
  FFooter->setVisible(visible);
}

void THelpForm::EditCopy() {
  FView->CopyToClipboard();
}

// Escape closes with the accepted result, the same as the Ok button; QDialog by itself would
// reject.
void THelpForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

// The page goes in through LoadHTML, so the caller's title and size hold and a caption or size
// named in the page is not applied. OpenOverAsker runs while the arguments are evaluated, so
// ownership is settled before the window is sized, and its answer is inverted: no owner means
// centre on the screen.
void THelpForm::ShowDisplayHTML(const std::string& AHTML, int AHeight, int AWidth,
                                const std::string& title, QWidget* asker) {
  THelpForm form;
  form.setWindowTitle(QString::fromStdString(title));
  form.LoadHTML(AHTML);
  form.ApplyInitialSize(AHeight, AWidth, !OpenOverAsker(form, asker));
  form.exec();
}

// Ownership is set up here too, but its answer is not used: the window is given its size and is
// never centred on the screen by ApplyInitialSize.
void THelpForm::ShowDisplayHTMLWithBackground(const std::string& AHTML, const std::string&,
                                              int AHeight, int AWidth, bool ShowFooter,
                                              const std::string& ACaption, QWidget* asker) {
  THelpForm form;
  form.setWindowTitle(QString::fromStdString(ACaption));
  form.LoadHTML(AHTML);
  OpenOverAsker(form, asker);
  form.ApplyInitialSize(AHeight, AWidth, false);
  form.SetFooterVisible(ShowFooter);
  form.exec();
}

}  // namespace halyard
