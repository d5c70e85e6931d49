// Synthetic panel configurations for the benchmarks: N cycles spread over
// description files and mask-definition files the way a large panel
// configuration lays them out.
#ifndef TORVIX_BENCH_PANEL_GENERATOR_H
#define TORVIX_BENCH_PANEL_GENERATOR_H

#include <string>
#include <vector>

namespace torvix::bench {

// Where a mask-definition file writes the OUTPUT blocks of its masks.
enum class MaskLayout {
  kBlockAfterMask,  // each OUTPUT block right after its mask definition
  kMasksFirst,      // every mask definition, then every OUTPUT block
  kBlocksFirst,     // every OUTPUT block, then every mask definition: no
                    // block follows its mask, so every conversion ends with
                    // "OUTPUT block not found"
};

struct PanelShape {
  int cycles = 1000;           // N
  int masksPerMaskFile = 100;  // masks in one mask-definition file
  int extraShare = 10;         // every extraShare-th cycle goes to extra.ini
  int duplicatedInOem = 10;    // sections of cycles.ini repeated in oem
  // Description files the cycles that do not go to extra.ini are spread
  // over, in order: 1 writes them all to cycles.ini, more to d0000.ini,
  // d0001.ini, ... (the sections repeated in oem come from the first).
  int descriptionFiles = 1;
  // Further distinct names that user/wizard.ini lists ahead of the
  // description files, naming files that exist in no directory.
  int absentListed = 0;
  MaskLayout layout = MaskLayout::kBlockAfterMask;
};

struct GeneratedPanel {
  std::string root;                    // folder holding user, oem, ..., run, data
  std::string runDir;                  // working folder for the library
  std::vector<std::string> files;      // every configuration file written
  std::vector<std::string> listed;     // the distinct names the wizard.ini files list, in order
  std::vector<std::string> maskFiles;  // every mask-definition file
  long long bytes = 0;                 // their total size
  std::string firstCycle;              // first cycle of cycles.ini, first mask of its file
  std::string lastCycle;               // last cycle of cycles.ini, last mask of its file
  std::string firstMaskFile;           // the mask-definition files of those two
  std::string lastMaskFile;
};

// The five configuration folders in search order.
extern const char* const kSearchFolders[5];

// Returns the name of cycle i (CYC00000 ...).
std::string CycleName(int i);

// Writes a panel of the given shape below root (created; existing content
// is replaced).
GeneratedPanel GeneratePanel(const std::string& root, const PanelShape& shape);

// Gives every file of the panel the modification time of a day ago, as the
// files of a panel in use have: it was set up long before its conversions.
// (The library reads a dh.ini written within the last seconds anew on every
// call, since it could still be written again within the same time stamp.)
void SetUpLongAgo(const GeneratedPanel& panel);

}  // namespace torvix::bench

#endif
