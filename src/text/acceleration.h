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
  // FindReferenceBlock finds the first line that carries the cycle's name
  // with a search for the name's first letter, works out backwards what the
  // lines before it left behind (entry value, open block) and reads lines
  // only from there, instead of copying and comparing every line of the
  // reference file.
  bool referenceScan;
  // AddIniFileName finds an equal listed name through a hash of the listed
  // names instead of reading back every one of them.
  bool listedNameHash;
  // FindCycleDescription finds the cached copies of a listed file through
  // a hash of the file-name parts of the cached paths instead of copying
  // and comparing the file-name part of every cached copy.
  bool cachedCopyHash;
  // While no trace is written, the conversion driver asks for the
  // description first in the listed file whose cached copies are the first
  // to hold the cycle's section (an index of every cached section gives
  // it), instead of asking every listed file before it in vain.  The
  // index is built for the second conversion on the same cache.
  bool describingFile;
  // Within one exported call, ReadDataRoot reads the dh.ini files once and
  // gives that answer to every later caller (conversions, trace entries)
  // instead of reading them again each time.
  bool dataRootOnce;
  // The reference generation collects the lines of its records in a
  // buffer and writes them to the file in pieces of 64 KiB instead of one
  // write request per line.  A write failure then ends the run when the
  // piece holding the failed bytes is written, not at their record; the
  // unfinished file is removed and the status is the same either way.
  bool batchedWrites;
  // ReadCycleDescription reads the eight keys of a held description text
  // in one pass over the cycle's section, each key with the outcome its own
  // lookup would have, instead of eight lookups that each find the section
  // and read it up to the key.
  bool sectionOnePass;
  // The INI reader finds a section by going from one "[" of the text to the
  // next and reading only the lines that may be its header, instead of
  // reading and trimming every line before it; the section index and the
  // collection of cycle names for the reference file read only the lines
  // that begin with "[" as well.  A cached description text then gets its
  // section index at its second lookup, not its first.
  bool headerSearch;
  // A released block of up to 2 KiB (the work buffers of a conversion) is
  // kept, up to 32 of each size, for the next request of its size, instead
  // of going back to the system heap each time.  Every request still
  // passes the allocation seam, so each buffer can still be made to fail.
  bool blockReuse;
};

// Every switch, for code that sets or walks them all.
constexpr bool AccelerationFlags::*kEverySwitch[] = {
    &AccelerationFlags::sectionIndex,   &AccelerationFlags::directSlots,
    &AccelerationFlags::nameHash,       &AccelerationFlags::referenceScan,
    &AccelerationFlags::listedNameHash, &AccelerationFlags::cachedCopyHash,
    &AccelerationFlags::describingFile, &AccelerationFlags::dataRootOnce,
    &AccelerationFlags::batchedWrites,  &AccelerationFlags::sectionOnePass,
    &AccelerationFlags::headerSearch,   &AccelerationFlags::blockReuse};

extern AccelerationFlags AccelerationEnabled;

// Turns every acceleration on (on = true) or off.
void SetAllAccelerations(bool on);

}  // namespace torvix

#endif
