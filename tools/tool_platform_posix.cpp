// The Linux side of the tool: Windows-1252, as the Linux library converts,
// and the OLE Automation string functions that libtorvix.so exports.
#include <dlfcn.h>

#include "tool_platform.h"

namespace torvix::tool {
namespace {

// Code points of the bytes 0x80 to 0x9F in Windows-1252; the five bytes the
// code page leaves undefined map to the control character of that value.
const TorvixWideChar kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The Windows-1252 byte of unit, or "?" when the code page lacks it.
char EncodeUnit(TorvixWideChar unit) {
  if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return static_cast<char>(unit);
  for (int i = 0; i < 32; ++i) {
    if (kHighControls[i] == unit) return static_cast<char>(0x80 + i);
  }
  return '?';
}

}  // namespace

WideText AnsiToWide(const std::string& text) {
  WideText wide;
  wide.reserve(text.size());
  for (char c : text) {
    const unsigned byte = static_cast<unsigned char>(c);
    wide.push_back(byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80]
                                               : static_cast<TorvixWideChar>(byte));
  }
  return wide;
}

std::string WideToAnsi(TorvixBstr text) {
  std::string result;
  if (text == nullptr) return result;
  const unsigned units = SysStringLen(text);
  // Step: the text ends at its first zero unit, should the string be longer.
  for (unsigned i = 0; i < units && text[i] != 0; ++i) result.push_back(EncodeUnit(text[i]));
  return result;
}

void FreeWideString(TorvixBstr text) { SysFreeString(text); }

void UseBinaryOutput(std::FILE* stream) { (void)stream; }

void UseBinaryInput(std::FILE* stream) { (void)stream; }

std::string LibraryLocation() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&SetCycleForWizard), &info) == 0 ||
      info.dli_fname == nullptr) {
    return "";
  }
  return info.dli_fname;
}

}  // namespace torvix::tool
