// An NC program as convert and explain read it: its lines with their line
// ends, and which of them the library is offered.  Lines inside an existing
// cycle-support block (from its ";NCG#" line to its end line) are left as
// they stand, and a line with a zero byte, which the library would take cut
// short at it, is offered to nobody.
#ifndef TORVIX_TOOLS_SUPPORT_PROGRAM_TEXT_H
#define TORVIX_TOOLS_SUPPORT_PROGRAM_TEXT_H

#include <cstddef>
#include <string>
#include <vector>

namespace torvix::tool {

enum class ProgramLineKind {
  kInBlock,   // inside an existing cycle-support block
  kZeroByte,  // holds a zero byte (at zero)
  kOffered,   // offered to the library
};

// One line of a program with the line end that followed it.
struct ProgramLine {
  std::string text;
  std::string end;  // "\n", "\r\n", "\r" or "" for a last line without one
  ProgramLineKind kind = ProgramLineKind::kOffered;
  std::size_t zero = 0;  // kZeroByte: where the first zero byte stands
};

struct Program {
  std::string byteOrderMark;  // the mark in front of the first line, or ""
  std::vector<ProgramLine> lines;
  std::size_t openBlockLine = 0;  // the line of a block with no end line, 0 when none
};

// The program of text, every line with its own line end, so that a program
// written with CR LF stays so.
Program ReadProgram(const std::string& text);

}  // namespace torvix::tool

#endif
