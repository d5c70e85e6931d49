// Fuzz target: ReadIniValue on a held text.  The input is split into the
// wanted section, the wanted key and the INI text; the value is asked for
// at several result capacities (1, 16 and the description lookup's 256).
#include <cstdint>
#include <cstring>
#include <vector>

#include "config/ini_reader.h"
#include "fuzz_support.h"

using torvix::fuzz::HeldText;
using torvix::fuzz::Require;
using torvix::fuzz::SplitInput;

namespace {
// Names longer than this are not what any caller passes.
constexpr size_t kLongestName = 64;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts = SplitInput(data, size, 3);
  std::string section = parts[0].substr(0, std::strlen(parts[0].c_str()));
  std::string key = parts[1].substr(0, std::strlen(parts[1].c_str()));
  if (section.size() > kLongestName || key.size() > kLongestName) return 0;
  std::vector<char> held = HeldText(parts[2]);

  for (int capacity : {1, 16, 256}) {
    std::vector<char> result(static_cast<size_t>(capacity) + 16, '\x55');
    result[0] = '\0';
    StatusCode status = 12345;
    int found = torvix::ReadIniValue(&status, section.c_str(), key.c_str(), result.data(), capacity,
                                     "fuzz.ini", held.data());
    bool emptyName = section.empty() || key.empty();
    Require(!emptyName || (found == 0 && status == 12345),
            "an empty section or key name changed something");
    if (emptyName) continue;
    Require(
        status == STATUS_OK || status == STATUS_NOT_FOUND || status == STATUS_DESCRIPTION_FAULTY,
        "ReadIniValue left an unexpected status");
    Require((found != 0) == (status == STATUS_OK), "found and status disagree");
    Require(std::memchr(result.data(), '\0', static_cast<size_t>(capacity)) != nullptr,
            "the value is not terminated within the capacity");
    Require(result[static_cast<size_t>(capacity)] == '\x55', "the value overran its capacity");
    if (found != 0 && capacity > 1) Require(result[0] != '\0', "a found value is empty");
  }
  return 0;
}
