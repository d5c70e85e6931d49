// Fuzz target: CountDefVariables over a mask-definition text, walked as
// the cycle-call builder walks it.  The input is split into the mask name,
// the version (decimal text) and the mask-definition text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "blockgen/def_count.h"
#include "config/cycle_description.h"
#include "fuzz_support.h"
#include "text/line_reader.h"
#include "text/text_ops.h"

using torvix::fuzz::HeldText;
using torvix::fuzz::Require;
using torvix::fuzz::SplitInput;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts = SplitInput(data, size, 3);
  // The mask name comes from a 128-byte description field.
  std::string mname = parts[0].substr(0, std::strlen(parts[0].c_str()));
  if (mname.size() > torvix::kMnameCapacity - 1) return 0;
  std::vector<char> field(torvix::kMnameCapacity, '\0');
  std::memcpy(field.data(), mname.data(), mname.size());
  torvix::CycleDescription description{};
  description.Mname = field.data();
  description.Version = torvix::DecimalValue(parts[1].c_str());

  std::vector<char> held = HeldText(parts[2]);
  const char* cursor = held.data();
  const char* end = held.data() + held.size();
  char line[512];
  while (torvix::ReadLine(line, sizeof line, &cursor) != nullptr) {
    torvix::TrimBoth(line);
    if (line[0] == '\0' || line[0] == ';') continue;
    StatusCode status = 12345;
    int count = -7;
    bool found = torvix::CountDefVariables(&status, line, &cursor, &description, &count);
    Require(cursor >= held.data() && cursor < end, "the read position left the text");
    Require(status == STATUS_OK || status == STATUS_DEF_COUNT_MISMATCH,
            "CountDefVariables left an unexpected status");
    Require(!found || count >= 0, "a counted definition has a negative count");
    if (found || status != STATUS_OK) break;
  }
  return 0;
}
