/*
 * Prints the result graph on one page and guards the command's start and end. PrintResult reads
 * the inputs, lets the user choose a printer, fixes the page format and draws between BeginPage
 * and EndDocument, while PrintScope holds the button disabled.
 */
#include "app/print_command.h"

#include <vector>

namespace pallvane {
namespace {

// Enables the button again and ends the command however PrintResult returns.
class PrintScope {
 public:
  PrintScope(WindowState& window, PrintTarget& printer) : window_(window), printer_(printer) {
    window_.printEnabled = false;
  }
  ~PrintScope() {
    window_.printEnabled = true;
    printer_.Finish();
  }
  PrintScope(const PrintScope&) = delete;
  PrintScope& operator=(const PrintScope&) = delete;

 private:
  WindowState& window_;
  PrintTarget& printer_;
};

}  // namespace

void PrintResult(WindowContext& context, PrintTarget& printer) {
  MainModel& model = context.model;
  if (model.loaded.count() <= 0) return;
  // Created after the check for datasets, so Finish is called only for a command that started; a
  // cancelled dialog still runs the destructor.
  const PrintScope scope(model.window, printer);
  const GraphInputs inputs = CurrentGraphInputs(model.window);
  if (!printer.ChoosePrinter()) return;
  const PrinterResolution resolution = printer.ForceA4Landscape();
  const PageGeometry page = MakePageGeometry(resolution, model.geometry);
  Canvas& canvas = printer.BeginPage(page.fonts);
  const GraphScene scene{model.loaded, model.result, model.view, model.geometry};
  DrawPrintedPage(canvas, page, scene, inputs);
  printer.EndDocument();
}

}  // namespace pallvane
