#include "app/qt/qt_printer.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QString>

#include "app/qt/qt_canvas.h"

namespace pallvane {

QtPrinter::QtPrinter(QWidget* parent, std::function<void()> showState,
                     std::function<void()> restoreButtonFonts)
    : own_(std::make_unique<QPrinter>(QPrinter::HighResolution)),
      printer_(*own_),
      parent_(parent),
      showState_(std::move(showState)),
      restoreButtonFonts_(std::move(restoreButtonFonts)) {}

QtPrinter::QtPrinter(QPrinter& preset) : printer_(preset), preset_(true) {}

QtPrinter::~QtPrinter() = default;

// Copies and collation stay with the printer's settings; the file entry is how a user prints to
// a PDF file.
bool QtPrinter::ChoosePrinter() {
  if (preset_) return true;
  if (showState_) showState_();
  QPrintDialog dialog(&printer_, parent_);
  dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintCollateCopies);
  dialog.setPrintRange(QAbstractPrintDialog::AllPages);
  return dialog.exec() == QDialog::Accepted;
}

// The whole sheet is the coordinate system, so the page's one-centimetre margins are measured from
// the paper's edge.
PrinterResolution QtPrinter::ForceA4Landscape() {
  printer_.setPageSize(QPageSize(QPageSize::A4));
  printer_.setPageOrientation(QPageLayout::Landscape);
  printer_.setFullPage(true);
  const int dpi = printer_.resolution();
  return {dpi, dpi};
}

Canvas& QtPrinter::BeginPage(const FontTable& fonts) {
  printer_.setDocName(QString());
  canvas_ = std::make_unique<QtCanvas>(printer_, std::function<void()>{}, fonts);
  return *canvas_;
}

// Ending the painter ends the page and the document.
void QtPrinter::EndDocument() {
  canvas_.reset();
  printed_ = true;
}

QString QtPrinter::Destination() const {
  return printer_.outputFileName().isEmpty() ? printer_.printerName() : printer_.outputFileName();
}

void QtPrinter::Finish() {
  if (restoreButtonFonts_) restoreButtonFonts_();
}

}  // namespace pallvane
