// JSON text for the tool's machine-readable reports.
#include "support/json_text.h"

namespace torvix::tool {

std::string JsonString(const std::string& text) { return JsonText(text).dump(); }

}  // namespace torvix::tool
