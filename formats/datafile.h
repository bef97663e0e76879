#pragma once

#include <string>

#include "formats/format_database.h"

namespace zeph {

// Fills an empty database from the datafile `database.directory + name`. With `checkSources` a
// listed pattern file that exists with another last-write time makes the datafile stale (false).
bool loadDatafile(FormatDatabase& database, const std::string& name, bool checkSources);

// Writes the whole database to `database.directory + name`; false when it cannot be written.
bool saveDatafile(const FormatDatabase& database, const std::string& name);

// Stores the last-write time of the file at `path` in `time`; leaves `time` unchanged and
// returns false when the file cannot be queried.
bool getLastWriteTime(const std::string& path, FileTime& time);

}  // namespace zeph
