// Button 1019: the result graph printed on one A4 landscape page.
#pragma once

#include "app/handlers.h"
#include "output/print_page.h"
#include "platform/canvas.h"

namespace pallvane {

// The printer as the print command sees it; the calls come in the order declared.
class PrintTarget {
 public:
  virtual ~PrintTarget() = default;

  // The print dialog: all pages only (no selection or page range). False when the user cancels.
  virtual bool ChoosePrinter() = 0;

  // Sets A4 landscape on the chosen printer, whatever the dialog chose; its resolution.
  virtual PrinterResolution ForceA4Landscape() = 0;

  // Starts the document (without a name) and its page. The canvas draws on the page, with the
  // font roles in the given sizes, until EndDocument.
  virtual Canvas& BeginPage(const FontTable& fonts) = 0;

  // Ends the page and the document and releases the printer.
  virtual void EndDocument() = 0;

  // The command has ended, on every path past its start (cancelled or printed): the window's
  // buttons get their fonts again.
  virtual void Finish() = 0;
};

// Does nothing without datasets. Otherwise button 1019 stays disabled while the dialog is open and
// the page is drawn; the combos 1021 and 1037 are read once, before the dialog.
void PrintResult(WindowContext& context, PrintTarget& printer);

}  // namespace pallvane
