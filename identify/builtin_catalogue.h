#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/format_record.h"

namespace zeph {

// The formats the program knows without any pattern file, in the order of their registration.
// The first 35 are found by header analysis and belong to the group "Executables"; the last six
// are the generic results of the empty-file rule and the text/binary classification (group 0).
enum class BuiltinFormat : std::uint8_t {
  dosExecutable,
  oldPharLapExecutable,
  pharLapRexExecutable,
  mzDeviceDriver,
  neExecutable,
  neLibrary,
  windowsExecutable,
  windowsLibrary,
  pharLapTntExecutable,
  pharLapTntLibrary,
  leExecutable,
  leLibrary,
  lxExecutable,
  lxLibrary,
  leCollection,
  hpLxExecutable,
  pharLap286Executable,
  pharLap386Executable,
  elfExecutable,
  elfRelocatable,
  elfSharedObject,
  elfCore,
  coffExecutable,
  coffObject,
  coffPtxExecutable,
  coffPtxObject,
  coffAixExecutable,
  coffAixObject,
  omfObject,
  dosCharacterDriver,
  dosBlockDriver,
  aoutObject,
  aoutPureExecutable,
  aoutDemandPagedExecutable,
  boutObject,
  textFile,
  textFileDos,
  textFileUnix,
  textFileMacintosh,
  binaryFile,
  emptyFile,
};

inline constexpr std::size_t kBuiltinFormatCount = 41;
// Built-in formats in the group "Executables"; the driver adds this to the pattern formats' count.
inline constexpr std::size_t kBuiltinExecutableCount = 35;

// Creates the 41 records on first use (thread-safe, independent of the order in which other
// files' static objects are built) and returns them in registration order. They are immutable
// and live until the process ends; calling it early only fixes when they come into being.
std::span<const FormatRecord> builtinRecords();

// The record of one built-in format. References stay valid for the whole run.
const FormatRecord& builtinRecord(BuiltinFormat format);

}  // namespace zeph
