// Fuzz target: the analysis of one NC program line (normalised call text
// and cycle name), for any bytes.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "interface/convert_driver.h"
#include "text/text_ops.h"

using torvix::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string line(reinterpret_cast<const char*>(data), size);
  torvix::LineAnalysis analysis;
  // The fill leaves no zero byte in the struct, so a terminator found by the memchr checks below
  // must have been written by the analysis itself.
  std::memset(&analysis, 0x55, sizeof analysis);
  StatusCode status = torvix::AnalyseCycleLine(line.c_str(), &analysis);
  Require(
      status == STATUS_OK || status == STATUS_NO_CYCLE_IN_INPUT || status == STATUS_TEXT_TOO_LONG,
      "the line analysis returned an unexpected status");
  size_t length = std::strlen(line.c_str());
  // The bound is 127, not 511, because the name part before the "(" can be refused on its own. A
  // 200-byte line may thus be refused or accepted, while a 100-byte line must not give
  // STATUS_TEXT_TOO_LONG.
  Require(status != STATUS_TEXT_TOO_LONG || length > 127,
          "a line that fits was refused as too long");
  if (status != STATUS_OK) return 0;
  Require(length <= 511, "a line of more than 511 bytes was accepted");
  Require(std::memchr(analysis.callText, '\0', sizeof analysis.callText) != nullptr,
          "the call text is unterminated");
  Require(std::memchr(analysis.cycleName, '\0', sizeof analysis.cycleName) != nullptr,
          "the cycle name is unterminated");
  const char* open = std::strchr(analysis.callText, '(');
  Require(open != nullptr, "the call text holds no \"(\"");
  // Outside strings the value text holds no whitespace and no comment.
  bool inString = false;
  for (const char* p = open + 1; *p != '\0'; ++p) {
    // The quote toggles before the tests, so a doubled "" inside a string flips twice and stays
    // inside. Line ends are checked ahead of the continue because they are forbidden within
    // strings too.
    if (*p == '"') inString = !inString;
    Require(*p != '\r' && *p != '\n', "the value text holds a line end");
    if (inString) continue;
    Require(*p != ';', "the value text holds a \";\" outside strings");
    Require(!torvix::IsWhitespace(static_cast<unsigned char>(*p)),
            "the value text holds whitespace outside strings");
  }
  return 0;
}
