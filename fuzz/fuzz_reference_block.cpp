// Fuzz target: the reference-file search and the parameter merge on held
// texts.  The input is split into an NC line and a reference-file text.
// The line is analysed as the conversion driver analyses it; its cycle
// name drives FindReferenceBlock, and each line of the block found that
// begins with the cycle name is merged with the call text.
#include <cstdint>
#include <cstring>
#include <vector>

#include "blockgen/cycle_call.h"
#include "fuzz_support.h"
#include "interface/convert_driver.h"
#include "reference/reference_lookup.h"
#include "text/line_reader.h"
#include "text/text_ops.h"

using torvix::fuzz::HeldText;
using torvix::fuzz::Require;
using torvix::fuzz::SplitInput;

namespace {
// Capacities of the lookup's block and merged call.
constexpr size_t kBlockCapacity = torvix::kReferenceBlockCapacity;
constexpr size_t kMergedCapacity = torvix::kCallLineCapacity;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts = SplitInput(data, size, 2);
  torvix::LineAnalysis analysis{};
  if (torvix::AnalyseCycleLine(parts[0].c_str(), &analysis) != STATUS_OK) return 0;
  Require(std::memchr(analysis.callText, '\0', sizeof analysis.callText) != nullptr &&
              std::memchr(analysis.cycleName, '\0', sizeof analysis.cycleName) != nullptr,
          "the line analysis left a text unterminated");

  std::vector<char> held = HeldText(parts[1]);
  std::vector<char> block(kBlockCapacity + 16, '\x55');
  block[0] = '\0';
  const char* cursor = held.data();
  int iEntry = static_cast<int>(parts[1].size() % 7);
  StatusCode status =
      torvix::FindReferenceBlock(analysis.cycleName, block.data(), &cursor, &iEntry);
  Require(status == STATUS_OK || status == STATUS_DESCRIPTION_FAULTY || status == STATUS_NO_MEMORY,
          "FindReferenceBlock returned an unexpected status");
  Require(cursor >= held.data() && cursor < held.data() + held.size(),
          "FindReferenceBlock moved the cursor out of the text");
  Require(
      std::memchr(block.data(), '\0', kBlockCapacity) != nullptr && block[kBlockCapacity] == '\x55',
      "the block overran its capacity");
  if (status != STATUS_OK) return 0;

  const char* blockCursor = block.data();
  char line[512];
  size_t nameLength = std::strlen(analysis.cycleName);
  while (torvix::ReadLine(line, sizeof line, &blockCursor) != nullptr) {
    torvix::TrimBoth(line);
    if (line[0] == ';' || std::strlen(line) < nameLength) continue;
    std::vector<char> merged(kMergedCapacity + 16, '\x55');
    merged[0] = '\0';
    std::vector<char> callText(analysis.callText, analysis.callText + sizeof analysis.callText);
    StatusCode merge =
        torvix::MergeCallParameters(line, callText.data(), merged.data(), kMergedCapacity);
    Require(
        merge == STATUS_OK || merge == STATUS_DESCRIPTION_FAULTY || merge == STATUS_TEXT_TOO_LONG,
        "MergeCallParameters returned an unexpected status");
    Require(std::memchr(merged.data(), '\0', kMergedCapacity) != nullptr &&
                merged[kMergedCapacity] == '\x55',
            "the merged call overran its capacity");
  }
  return 0;
}
