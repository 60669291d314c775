/*
 * Hands the window's prompts, loaded recordings, analysis result and current choices to
 * ExportSnirf.
 */
#include "app/snirf_command.h"

#include "output/snirf_export.h"

namespace pallvane {

std::string ExportSnirfCommand(WindowContext& context) {
  MainModel& model = context.model;
  return ExportSnirf(context.prompts, model.loaded, model.result, CurrentChoices(model.window));
}

}  // namespace pallvane
