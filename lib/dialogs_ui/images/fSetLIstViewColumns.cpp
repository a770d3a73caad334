// The column chooser and the image preview of the image client.
#include "dialogs_ui/images/fSetLIstViewColumns.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/DateUtils.h"
#include "core/StringList.h"
#include "dialogs_ui/images/ImageLoaderModel.h"
#include "images/ImageSizeSteps.h"
#include "ui/PlainText.h"
#include "ui/placement/BringForward.h"
#include "ui/placement/ScreenRule.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

TfrmColumnAdjuster::TfrmColumnAdjuster(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Columns...");
  SetStaysOnTop(*this, true);
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* checkAll = new QPushButton("Check All", this);
  checkAll->setObjectName("btnCheckImages");
  auto* uncheckAll = new QPushButton("Uncheck All", this);
  uncheckAll->setObjectName("btnUncheckImages");
  connect(checkAll, &QPushButton::clicked, this, [this] { CheckAll(true); });
  connect(uncheckAll, &QPushButton::clicked, this, [this] { CheckAll(false); });
  top->addWidget(checkAll);
  top->addWidget(uncheckAll);
  top->addStretch(1);
  layout->addLayout(top);
  FColumns = new QListWidget(this);
  FColumns->setObjectName("lstColumns");
  layout->addWidget(FColumns);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

void TfrmColumnAdjuster::Fill(const QHeaderView& header) {
  FColumns->clear();
  FSections.clear();
  QAbstractItemModel* model = header.model();
  for (int section = 0; model && section < header.count(); ++section) {
    const QString caption = model->headerData(section, header.orientation()).toString();
    if (caption.isEmpty()) continue;
    auto* row = new QListWidgetItem(caption, FColumns);
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    row->setCheckState(header.isSectionHidden(section) ? Qt::Unchecked : Qt::Checked);
    FSections.push_back(section);
  }
}

void TfrmColumnAdjuster::Apply(QHeaderView& header) const {
  for (int row = 0; row < FColumns->count(); ++row) {
    const int section = FSections[static_cast<std::size_t>(row)];
    const bool ticked = FColumns->item(row)->checkState() == Qt::Checked;
    if (!ticked) {
      header.setSectionHidden(section, true);
    } else if (header.isSectionHidden(section) || header.sectionSize(section) == 0) {
      header.setSectionHidden(section, false);
      header.resizeSection(section, kRestoredColumnWidth);
    }
  }
}

bool TfrmColumnAdjuster::Execute(QHeaderView& header) {
  Fill(header);
  BelongToWindow(*this, ShownOwnerWindow(parentWidget()));
  if (exec() != QDialog::Accepted) return false;
  Apply(header);
  return true;
}

void TfrmColumnAdjuster::CheckAll(bool ticked) {
  for (int row = 0; row < FColumns->count(); ++row)
    FColumns->item(row)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

// ---------------------------------------------------------------------------------------------
// TfrmImageViewer

TfrmImageViewer::TfrmImageViewer(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Image Viewer");
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(5, 5, 5, 5);
  layout->setSpacing(0);
  FImage = NewPlainLabel(this);
  FImage->setAlignment(Qt::AlignCenter);
  FImage->setMinimumSize(1, 1);
  FInfo = new QListWidget(this);
  FInfo->setMaximumHeight(80);
  FInfo->hide();
  layout->addWidget(FImage, 1);
  layout->addWidget(FInfo);
}

void TfrmImageViewer::ShowImage(const QImage& bitmap, bool setup) {
  FBitmap = bitmap;
  FInfo->hide();
  if (setup) {
    PlaceWithinScreen(*this, QRect(10, 10, bitmap.width() + 10, bitmap.height() + 10));
  }
  ShowScaled();
  show();
}

void TfrmImageViewer::ShowImage(const std::string& fileName, bool setup) {
  QFile file(QString::fromStdString(fileName));
  std::string bytes;
  if (file.open(QIODevice::ReadOnly) && file.size() <= kMaxPictureFileBytes)
    bytes = file.readAll().toStdString();
  FBitmap = DecodePicture(bytes);
  FInfo->clear();
  TStringList description;
  description.SetCommaText(FBitmap.text("Description").toStdString());
  for (int line = 0; line < description.Count(); ++line)
    FInfo->addItem(QString::fromStdString(description[line]));
  // The EXIF date-time as a local date and time ("YYYYMMDDHHNN" read back).
  const std::string exif = ExifDateTimeAsHL7(bytes);
  std::string shown;
  TDateTime taken = 0;
  if (exif.size() == 12 &&
      TryEncodeDateTime(std::stoi(exif.substr(0, 4)), std::stoi(exif.substr(4, 2)),
                        std::stoi(exif.substr(6, 2)), std::stoi(exif.substr(8, 2)),
                        std::stoi(exif.substr(10, 2)), 0, 0, taken))
    shown = DateTimeToStr(taken);
  FInfo->addItem(QString::fromStdString("DateTime=" + shown));
  FInfo->addItem(QString::fromStdString("FileName=" + fileName));
  FInfo->show();
  if (setup) {
    PlaceWithinScreen(*this, QRect(10, 10, FBitmap.width() + 10,
                                   FBitmap.height() + FInfo->maximumHeight() + 10));
  }
  ShowScaled();
  show();
}

void TfrmImageViewer::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  ShowScaled();
}

void TfrmImageViewer::ShowScaled() {
  if (FBitmap.isNull()) {
    FImage->setPixmap(QPixmap());
    return;
  }
  const QSize room = FImage->size();
  FImage->setPixmap(QPixmap::fromImage(
      FBitmap.size().width() <= room.width() && FBitmap.size().height() <= room.height()
          ? FBitmap
          : FBitmap.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

}  // namespace halyard
