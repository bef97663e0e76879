// Loaded into the program under test with LD_PRELOAD: a listing of the directory whose name ends
// in ZEPH_TEST_READDIR_FAILS_IN stops with EIO after ZEPH_TEST_READDIR_FAILS_AFTER entries, as a
// failing disk or a network file system may make it stop. Every other listing is left alone.

#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using ReadDirectory = dirent* (*)(DIR*);

bool listsTheFailingDirectory(DIR* stream) {
  const char* failing = std::getenv("ZEPH_TEST_READDIR_FAILS_IN");
  if (failing == nullptr) return false;
  std::string link = "/proc/self/fd/" + std::to_string(::dirfd(stream));
  std::string target(4096, '\0');
  ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
  if (length <= 0) return false;
  target.resize(static_cast<std::size_t>(length));
  return target.ends_with(std::string("/") + failing);
}

// The entries handed out by the listing now under way, in the one thread that lists.
DIR* current = nullptr;
long handedOut = 0;

dirent* readOne(DIR* stream, const char* realName) {
  static auto real = reinterpret_cast<ReadDirectory>(::dlsym(RTLD_NEXT, realName));
  if (stream != current) {
    current = stream;
    handedOut = 0;
  }
  const char* after = std::getenv("ZEPH_TEST_READDIR_FAILS_AFTER");
  if (after != nullptr && handedOut >= std::atol(after) && listsTheFailingDirectory(stream)) {
    errno = EIO;
    return nullptr;
  }
  ++handedOut;
  return real(stream);
}

}  // namespace

extern "C" dirent* readdir(DIR* stream) {
  return readOne(stream, "readdir");
}

extern "C" dirent64* readdir64(DIR* stream) {
  return reinterpret_cast<dirent64*>(readOne(stream, "readdir64"));
}
