#pragma once

#include <memory>
#include <string>

#include "identify/identify_result.h"
#include "platform/directory.h"

namespace zeph {

// A file on its way from where it was found to whoever shows its result: met by a walk, or named
// by a path. It is moved, never copied, from the walk through the identify pool to the report.
struct FoundFile {
  // The name as the directory listed it (for a file named by a path, the path).
  std::string name;
  // The path it is known by: the directory part of the search joined with the name.
  std::string path;
  // Once identified.
  IdentifyResult result{};
  // The directory it is opened in, while it waits to be identified; whoever found the file lets
  // go of it, on the thread that opened it.
  std::shared_ptr<const platform::DirectoryHandle> directory;
};

}  // namespace zeph
