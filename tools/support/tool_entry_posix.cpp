// The entry point of the Linux tool: Linux hands the arguments over as
// bytes, and they reach the library as they stand.
#include "support/tool_platform.h"

int main(int argc, char** argv) { return torvix::tool::ToolMain(argc, argv); }
