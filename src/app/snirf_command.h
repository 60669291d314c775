// The window's SNIRF export command, beside the result-file export of the handlers.
#pragma once

#include <string>

#include "app/handlers.h"

namespace pallvane {

// The SNIRF export button; returns the path written, or "".
std::string ExportSnirfCommand(WindowContext& context);

}  // namespace pallvane
