// The printer of the print command: QPrintDialog over a QPrinter (CUPS printers or a PDF file),
// the page forced to A4 landscape, drawn by a QtCanvas.
#pragma once

#include <QPrinter>
#include <functional>
#include <memory>

#include "app/print_command.h"

class QWidget;

namespace pallvane {

class QtCanvas;

class QtPrinter : public PrintTarget {
 public:
  // The dialog over a printer at its own resolution. `showState` runs before the dialog opens so
  // the window shows its disabled print button; `restoreButtonFonts` runs when the command ends.
  QtPrinter(QWidget* parent, std::function<void()> showState,
            std::function<void()> restoreButtonFonts);
  // A printer set up beforehand (a PDF file, for instance): no dialog is shown.
  explicit QtPrinter(QPrinter& preset);
  ~QtPrinter() override;
  QtPrinter(const QtPrinter&) = delete;
  QtPrinter& operator=(const QtPrinter&) = delete;

  bool ChoosePrinter() override;
  PrinterResolution ForceA4Landscape() override;
  Canvas& BeginPage(const FontTable& fonts) override;
  void EndDocument() override;
  void Finish() override;

  // Whether a page went to the printer, and where: the file printed to, or the printer's name.
  bool Printed() const { return printed_; }
  QString Destination() const;

 private:
  std::unique_ptr<QPrinter> own_;
  QPrinter& printer_;
  bool preset_ = false;
  QWidget* parent_ = nullptr;
  std::function<void()> showState_;
  std::function<void()> restoreButtonFonts_;
  std::unique_ptr<QtCanvas> canvas_;
  bool printed_ = false;
};

}  // namespace pallvane
