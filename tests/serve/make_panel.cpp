// Writes a synthetic panel of N cycles for the workbench's tests and
// benchmark:  torvix_make_panel FOLDER N
#include <cstdio>
#include <cstdlib>

#include "panel_generator.h"

int main(int argc, char** argv) {
  if (argc != 3 || std::atoi(argv[2]) <= 0) {
    std::fprintf(stderr, "usage: torvix_make_panel FOLDER CYCLES\n");
    return 2;
  }
  torvix::bench::PanelShape shape;
  shape.cycles = std::atoi(argv[2]);
  torvix::bench::GeneratePanel(argv[1], shape);
  return 0;
}
