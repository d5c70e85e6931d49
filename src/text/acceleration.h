// Switches of the library's accelerations: lookups that give the same
// results as the plain scans they replace, only faster on large panels.
// Every switch is on at load; a test turns one off to compare both ways
// byte for byte.  They sit at the bottom of the library, so that every
// subsystem reads its own switch without reaching up.
#ifndef TORVIX_TEXT_ACCELERATION_H
#define TORVIX_TEXT_ACCELERATION_H

namespace torvix {

struct AccelerationFlags {
  // ReadCycleDescription starts its lookups at the section that the index
  // of its held text names, instead of scanning the text from the top.
  bool sectionIndex;
  // GetCycleName and GetIniFileName take the entry at the wanted index
  // directly instead of searching the table for it.
  bool directSlots;
  // AddCycleName finds an equal stored name through a hash of the folded
  // name instead of comparing it with every stored name.
  bool nameHash;
  // The mask walk tests a line for the mask marker before it counts DEF
  // lines there, instead of preparing the count's buffers for every line.
  bool markerPrecheck;
  // FindReferenceBlock finds the first line that carries the cycle's name
  // with a search for the name's first letter, works out backwards what the
  // lines before it left behind (entry value, open block) and reads lines
  // only from there, instead of copying and comparing every line of the
  // reference file.
  bool referenceScan;
};

extern AccelerationFlags AccelerationEnabled;

// Turns every acceleration on (on = true) or off.
void SetAllAccelerations(bool on);

}  // namespace torvix

#endif
