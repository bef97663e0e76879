// The C interface: opaque handles around the library layer. Nothing of C++ crosses it, not even
// an exception: every entry point that allocates catches a failed allocation and reports it.
#include "zeph/zeph.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "identify/byte_source.h"
#include "library/catalogue_loading.h"
#include "library/identifier.h"
#include "library/install_layout.h"
#include "library/result_model.h"
#include "platform/files.h"
#include "platform/module_location.h"

// The C entry points wrap the library's Identifier and Workspace in heap handles and report each
// outcome as a zeph_status, keeping the message in a thread-local string that every
// status-returning entry point clears first. A caller fills options through the setters, opens an
// identifier, makes a workspace from it, and identifies a path, descriptor, buffer, reader
// callback or list of paths. Opening resolves the directories, checks that the pattern sources
// exist, then loads and compiles the catalogue. Each single identification refills the workspace's
// one result in place, so what an earlier result pointer shows changes with the next call; a list
// of paths fills its own results, one per index. Result getters take null and give null or zero,
// and struct-returning calls copy only as far as the caller's struct_size reaches.
struct zeph_options {
  // Absent: the option's default.
  std::optional<std::string> patternDirectory;
  // An empty string here differs from absence: it turns off saving the datafile, while absence
  // means the user cache directory.
  std::optional<std::string> cacheDirectory;
  // Absence becomes an empty path for the loader, and only a non-empty one is checked for
  // existence.
  std::optional<std::string> userPatternFile;
  bool textDetection = true;
  bool checkPatternFiles = true;
};

struct zeph_identifier {
  // Freed by zeph_identifier_free; workspaces are made from it by zeph_identifier_workspace's
  // caller through zeph_workspace_new.
  zeph::Identifier identifier;
};

// A text field that may be absent. Its string keeps its room from one result to the next.
struct OptionalText {
  std::string text;
  // Kept apart from `text` so that an absent value reaches C as a null pointer, not as an empty
  // string.
  bool present = false;

  // An absent value leaves `text` as it was, so its room stays for the next present one; `present`
  // alone hides it.
  void set(std::optional<std::string_view> value) {
    present = value.has_value();
    if (present) text.assign(*value);
  }
  const char* get() const { return present ? text.c_str() : nullptr; }
};

// A workspace's last result. Its strings are filled in place, so that a result costs no
// allocation once they have grown to the lengths the catalogue's names take.
struct zeph_result {
  // Derived from kindName by kindOf, never set apart from it.
  zeph_kind kind = ZEPH_UNKNOWN;
  std::string kindName;
  OptionalText format;
  OptionalText extension;
  std::string group;
  std::string text;
  OptionalText mime;
  std::string charset;
  std::string newline;
  // Moved in from each description, so this one does not keep its room between results.
  std::vector<zeph::MissingPattern> missing;
  OptionalText also;
  int errorNumber = 0;
  OptionalText error;
  zeph::Detail detail;
};

struct zeph_workspace {
  zeph::Workspace workspace;
  // The one result every single identification overwrites; zeph_identify_paths fills `batch`
  // instead and leaves this alone.
  zeph_result result;
  // The results of the last batch, each kept until the next identification.
  std::vector<zeph_result> batch;
};

namespace {

// Thread-local, so each thread reads only its own calls' message; zeph_last_error hands out a
// pointer into it that holds until that thread's next entry point clears or sets it.
thread_local std::string lastError;

// Stores the message and passes the status through, so that a body can return fail(...) in one
// step.
zeph_status fail(zeph_status status, std::string message) {
  lastError = std::move(message);
  return status;
}

// Runs an entry point's body; a failed allocation anywhere in it becomes ZEPH_ERROR_MEMORY.
template <typename Body>
zeph_status guarded(Body body) {
  // Cleared before the body, so that a success leaves no message from an earlier failure.
  lastError.clear();
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return fail(ZEPH_ERROR_MEMORY, "out of memory");
  }
}

std::string asDirectory(std::string directory) {
  // A caller's "/tmp/zeph" becomes "/tmp/zeph/" so that file names can be appended directly; an
  // empty string stays empty, which checkSources reports as not found and sourcesOf reads as "no
  // cache".
  if (!directory.empty() && directory.back() != '/') directory += '/';
  return directory;
}

std::string installedPatternDirectory() {
  std::string library =
      zeph::platform::moduleDirectory(reinterpret_cast<const void*>(&zeph_identifier_new));
  // An unknown library location stays empty rather than becoming a bare relative suffix, so the
  // open fails with "pattern directory not found".
  return library.empty() ? library : library + ZEPH_PATTERNS_FROM_LIBRARY;
}

std::string defaultCacheDirectory() {
  zeph::UserEnvironment environment{zeph::platform::environmentVariable("HOME"),
                                    zeph::platform::environmentVariable("XDG_CACHE_HOME"),
                                    {}};
  return zeph::userCacheDirectory(environment);
}

// Keeps what a failed load needs for its message: the first error and a passed-over pattern file.
class OpenObserver final : public zeph::LoadObserver {
 public:
  // Only a passed-over pattern file makes the open fail; anything else ignored is let go, and a
  // later ignored pattern file replaces an earlier one's message.
  void ignored(std::string_view what, const std::string& path,
               const zeph::platform::OwnershipCheck& check) override {
    if (what != "pattern file") return;
    ignoredPatternFile = "ignoring pattern file \"" + path + "\": \"" + check.offender +
                         "\" is not owned by you or root, or others can write to it";
  }
  void diagnostic(const zeph::CompilerDiagnostic& diagnostic) override {
    // Only the first error's line is kept; the rest are told by count alone.
    if (diagnostic.kind == zeph::DiagnosticKind::error && firstError.empty()) {
      firstError = zeph::diagnosticLine(diagnostic);
    }
  }
  // Only the error count is kept; the second count goes unused.
  void compiled(std::uint32_t errors, std::uint32_t) override { errorCount = errors; }

  std::string ignoredPatternFile;
  std::string firstError;
  std::uint32_t errorCount = 0;
};

zeph_status checkSources(const zeph::CatalogueSources& sources) {
  const std::string& directory = sources.patternDirectory;
  // Checked in this order, so a missing directory is reported before a missing main.pat inside it.
  if (directory.empty() || !zeph::platform::isDirectory(directory)) {
    return fail(ZEPH_ERROR_NO_PATTERNS, "pattern directory \"" + directory + "\" not found");
  }
  // Plain concatenation, which needs the directory to end in a separator as asDirectory makes a
  // caller's directory do.
  if (!zeph::platform::pathExists(directory + zeph::kMainPatternFileName)) {
    return fail(ZEPH_ERROR_NO_PATTERNS,
                "no main.pat in the pattern directory \"" + directory + "\"");
  }
  const std::string& user = sources.userPatternFile;
  // A user pattern file is checked only when one was named.
  if (!user.empty() && !zeph::platform::pathExists(user)) {
    return fail(ZEPH_ERROR_NO_PATTERNS, "pattern file \"" + user + "\" not found");
  }
  return ZEPH_OK;
}

zeph::CatalogueSources sourcesOf(const zeph_options& options) {
  zeph::CatalogueSources sources;
  sources.patternDirectory = options.patternDirectory ? asDirectory(*options.patternDirectory)
                                                      : installedPatternDirectory();
  sources.cacheDirectory =
      options.cacheDirectory ? asDirectory(*options.cacheDirectory) : defaultCacheDirectory();
  sources.userPatternFile = options.userPatternFile.value_or("");
  sources.checkPatternFiles = options.checkPatternFiles;
  // "No cache" is the caller saying that nothing is to be written, so not beside main.pat either.
  sources.saveDatafile = !options.cacheDirectory || !options.cacheDirectory->empty();
  return sources;
}

zeph_status openIdentifier(const zeph_options& options, zeph_identifier** identifier) {
  zeph::CatalogueSources sources = sourcesOf(options);
  // The sources are checked before loading, so a missing file gets its own message and not a
  // loader failure.
  if (zeph_status status = checkSources(sources); status != ZEPH_OK) return status;
  OpenObserver observer;
  zeph::LoadedCatalogue loaded = zeph::loadCatalogue(sources, observer);
  // A passed-over pattern file fails the open even when a catalogue was loaded.
  if (!observer.ignoredPatternFile.empty()) {
    return fail(ZEPH_ERROR_NO_PATTERNS, observer.ignoredPatternFile);
  }
  if (!loaded.catalogue) {
    // With 3 errors the message reads as the first error's line followed by " (3 error(s))"; with
    // no error diagnostic it starts at the parenthesis.
    return fail(ZEPH_ERROR_COMPILE,
                observer.firstError + " (" + std::to_string(observer.errorCount) + " error(s))");
  }
  zeph::IdentifyOptions identifyOptions{options.textDetection};
  // A caller of the library reads the detail whenever it wants it: there is no output to ask.
  identifyOptions.detail = true;
  *identifier = new zeph_identifier{
      zeph::Identifier(std::move(*loaded.catalogue), identifyOptions, std::move(loaded.textModel))};
  return ZEPH_OK;
}

// The kind follows the record's word, so that the two never disagree.
zeph_kind kindOf(std::string_view word) {
  // Any other word, an unrecognised one included, gives ZEPH_UNKNOWN.
  if (word == "identified") return ZEPH_IDENTIFIED;
  if (word == "doubtful") return ZEPH_DOUBTFUL;
  if (word == "cannot open") return ZEPH_CANNOT_OPEN;
  return ZEPH_UNKNOWN;
}

// Fills `out` from what identification read, with no second look at the file.
void fill(zeph_result& out, const zeph::IdentifyResult& identified,
          const zeph::FormatCatalogue& catalogue) {
  // Everything after this copies or moves from `fields` into the result's own storage, so the
  // result owns its text once this returns.
  zeph::ResultFields fields = zeph::describeResult(identified, catalogue);
  out.kind = kindOf(fields.result);
  out.kindName.assign(fields.result);
  out.format.set(fields.format);
  out.extension.set(fields.extension);
  out.group.assign(fields.group);
  // A move hands over the new string's buffer, so unlike the assigned fields this one keeps no
  // room from result to result.
  out.text = std::move(fields.text);
  out.mime.set(fields.mime);
  out.charset.assign(fields.charset);
  out.newline.assign(fields.newline);
  out.missing = std::move(fields.missing);
  out.also.set(fields.also);
  out.errorNumber = fields.errorNumber;
  out.error.set(fields.error);
  out.detail.assign(fields.detail.begin(), fields.detail.end());
}

zeph_status deliver(zeph_workspace* workspace, const zeph::IdentifyResult& identified,
                    const zeph_result** result) {
  // Overwrites the workspace's single result, so a pointer from an earlier call shows this
  // result's values from now on.
  fill(workspace->result, identified, workspace->workspace.catalogue());
  *result = &workspace->result;
  return ZEPH_OK;
}

zeph_fields fieldsOf(const zeph_result& result) {
  // struct_size starts as the full size and is replaced by the caller's in copyOut; every string
  // pointer points into `result` and follows it when it is refilled.
  return zeph_fields{sizeof(zeph_fields),  &result,
                     result.kind,          result.kindName.c_str(),
                     result.format.get(),  result.extension.get(),
                     result.group.c_str(), result.text.c_str(),
                     result.mime.get(),    result.charset.c_str(),
                     result.also.get(),    result.errorNumber,
                     result.error.get(),   result.missing.size()};
}

// Hands `full` to a struct the caller allocated, as far as the caller's struct_size reaches: a
// program built against an older header declared fewer fields, and gets those alone.
template <typename Sized>
bool sizedEnough(const Sized* out) {
  // A struct_size of zero, or any too small to hold struct_size itself, is refused before anything
  // is written.
  return out != nullptr && out->struct_size >= sizeof(out->struct_size);
}

// `full` written to `out` as a struct of `size` bytes (its struct_size).
template <typename Sized>
void copyOut(Sized full, void* out, std::size_t size) {
  // The caller sees its own size back, not this header's.
  full.struct_size = size;
  // E.g. a caller's 16 bytes against a 40-byte struct copy the first 16; a struct_size larger than
  // this struct copies the whole struct and leaves the caller's extra bytes untouched.
  std::memcpy(out, &full, std::min(size, sizeof(Sized)));
}

template <typename Sized>
zeph_status handOut(const Sized& full, Sized* out) {
  if (!sizedEnough(out)) {
    return fail(ZEPH_ERROR_ARGUMENT, "no struct, or a struct_size too small to hold itself");
  }
  copyOut(full, out, out->struct_size);
  return ZEPH_OK;
}

// Guarded because emplace allocates; a null value returns the option to its default by making it
// absent.
zeph_status setText(zeph_options* options, std::optional<std::string> zeph_options::*option,
                    const char* value) {
  return guarded([&] {
    if (options == nullptr) return fail(ZEPH_ERROR_ARGUMENT, "no options");
    if (value == nullptr) {
      (options->*option).reset();
    } else {
      (options->*option).emplace(value);
    }
    return ZEPH_OK;
  });
}

zeph_status setSwitch(zeph_options* options, bool zeph_options::*option, int on) {
  // No allocation here, so no guard, yet the message is still cleared as every status-returning
  // entry point does.
  lastError.clear();
  if (options == nullptr) return fail(ZEPH_ERROR_ARGUMENT, "no options");
  // Any non-zero value turns the switch on.
  options->*option = on != 0;
  return ZEPH_OK;
}

// The caller's read function as identification's byte source. It is asked again for the rest of
// a short range, so that a reader handing out what it has at hand gives the same bytes as a file.
class CallerByteSource final : public zeph::ByteSource {
 public:
  CallerByteSource(std::uint64_t size, zeph_read_function read, void* context)
      : size_(size), read_(read), context_(context) {}

  // The caller's size is reported as given; it is not checked against what the read function can
  // supply.
  std::uint64_t size() const override { return size_; }
  std::optional<std::size_t> readAt(std::uint64_t position,
                                    std::span<std::uint8_t> buffer) override {
    std::size_t held = 0;
    // Traced: asked for 100 bytes at p, a reader giving 60 and then 40 is called at p and at p+60,
    // and 100 is returned.
    while (held < buffer.size()) {
      std::span<std::uint8_t> rest = buffer.subspan(held);
      std::int64_t got = read_(context_, position + held, rest.data(), rest.size());
      // More than was asked for would have been written past the buffer's end.
      if (got < 0 || static_cast<std::uint64_t>(got) > rest.size()) return std::nullopt;
      // Zero means nothing more at this position, so fewer bytes than asked are returned instead
      // of failing.
      if (got == 0) break;
      held += static_cast<std::size_t>(got);
    }
    return held;
  }

 private:
  std::uint64_t size_;
  zeph_read_function read_;
  void* context_;
};

}  // namespace

extern "C" {

const char* zeph_version(void) {
  return ZEPH_VERSION;
}

long zeph_version_number(void) {
  return ZEPH_VERSION_NUMBER;
}

const char* zeph_last_error(void) {
  // Empty after a success, since each status-returning entry point clears it first.
  return lastError.c_str();
}

zeph_status zeph_options_new(zeph_options** options) {
  return guarded([&] {
    // Nothing is written on failure, so *options keeps whatever the caller put there.
    if (options == nullptr) return fail(ZEPH_ERROR_ARGUMENT, "no place for the options");
    *options = new zeph_options{};
    return ZEPH_OK;
  });
}

void zeph_options_free(zeph_options* options) {
  // A null handle is accepted, as delete accepts one.
  delete options;
}

zeph_status zeph_options_set_pattern_directory(zeph_options* options, const char* directory) {
  return setText(options, &zeph_options::patternDirectory, directory);
}

zeph_status zeph_options_set_cache_directory(zeph_options* options, const char* directory) {
  return setText(options, &zeph_options::cacheDirectory, directory);
}

zeph_status zeph_options_set_user_pattern_file(zeph_options* options, const char* file) {
  return setText(options, &zeph_options::userPatternFile, file);
}

zeph_status zeph_options_set_text_detection(zeph_options* options, int on) {
  return setSwitch(options, &zeph_options::textDetection, on);
}

zeph_status zeph_options_set_check_pattern_files(zeph_options* options, int on) {
  return setSwitch(options, &zeph_options::checkPatternFiles, on);
}

zeph_status zeph_identifier_new(const zeph_options* options, zeph_identifier** identifier) {
  return guarded([&] {
    if (identifier == nullptr) return fail(ZEPH_ERROR_ARGUMENT, "no place for the identifier");
    *identifier = nullptr;
    // Null options mean the defaults; *identifier was set to null first, so any failure leaves it
    // null.
    return openIdentifier(options != nullptr ? *options : zeph_options{}, identifier);
  });
}

void zeph_identifier_free(zeph_identifier* identifier) {
  delete identifier;
}

size_t zeph_identifier_format_count(const zeph_identifier* identifier) {
  if (identifier == nullptr) return 0;
  // A null identifier counts as no formats.
  return zeph::formatCountWithBuiltins(identifier->identifier.catalogue());
}

zeph_status zeph_workspace_new(const zeph_identifier* identifier, zeph_workspace** workspace) {
  return guarded([&] {
    // The workspace is made from the identifier's own workspace() and held in the new handle until
    // zeph_workspace_free.
    if (identifier == nullptr || workspace == nullptr) {
      return fail(ZEPH_ERROR_ARGUMENT, "no identifier, or no place for the workspace");
    }
    *workspace = new zeph_workspace{identifier->identifier.workspace(), {}, {}};
    return ZEPH_OK;
  });
}

void zeph_workspace_free(zeph_workspace* workspace) {
  delete workspace;
}

zeph_status zeph_identify_path(zeph_workspace* workspace, const char* path,
                               const zeph_result** result) {
  return guarded([&] {
    if (workspace == nullptr || path == nullptr || result == nullptr) {
      return fail(ZEPH_ERROR_ARGUMENT, "no workspace, path or place for the result");
    }
    return deliver(workspace, workspace->workspace.identifyPath(path), result);
  });
}

zeph_status zeph_identify_descriptor(zeph_workspace* workspace, int descriptor,
                                     const zeph_result** result) {
  return guarded([&] {
    if (workspace == nullptr || result == nullptr) {
      return fail(ZEPH_ERROR_ARGUMENT, "no workspace or place for the result");
    }
    // The descriptor is passed on unchecked; a bad one is told through the result, not the status.
    return deliver(workspace, workspace->workspace.identifyDescriptor(descriptor), result);
  });
}

zeph_status zeph_identify_buffer(zeph_workspace* workspace, const void* bytes, size_t size,
                                 const zeph_result** result) {
  return guarded([&] {
    // Null bytes are allowed only with a size of zero, giving an empty span.
    if (workspace == nullptr || result == nullptr || (bytes == nullptr && size != 0)) {
      return fail(ZEPH_ERROR_ARGUMENT, "no workspace, bytes or place for the result");
    }
    std::span<const std::uint8_t> span(static_cast<const std::uint8_t*>(bytes), size);
    return deliver(workspace, workspace->workspace.identifyMemory(span), result);
  });
}

zeph_status zeph_identify_paths(zeph_workspace* workspace, const char* const* paths, size_t count,
                                zeph_fields* fields) {
  return guarded([&] {
    // With count zero both paths and fields may be null, and the call succeeds with nothing
    // written.
    if (workspace == nullptr || (count != 0 && (paths == nullptr || !sizedEnough(fields)))) {
      return fail(ZEPH_ERROR_ARGUMENT, "no workspace, paths or sized fields");
    }
    // Every path is checked before any identification, so a list with a null writes no fields at
    // all.
    if (std::find(paths, paths + count, nullptr) != paths + count) {
      return fail(ZEPH_ERROR_ARGUMENT, "a null path");
    }
    // The batch grows but never shrinks, so results past `count` from an earlier, longer list stay
    // held.
    if (workspace->batch.size() < count) workspace->batch.resize(count);
    // Every element is taken to be as large as the first one's struct_size says: with 48, element
    // i starts 48*i bytes in.
    std::size_t stride = count != 0 ? fields->struct_size : 0;
    auto* out = reinterpret_cast<unsigned char*>(fields);
    for (std::size_t index = 0; index < count; ++index) {
      zeph_result& result = workspace->batch[index];
      fill(result, workspace->workspace.identifyPath(paths[index]),
           workspace->workspace.catalogue());
      // Each element gets the same partial copy as handOut's, its struct_size set to the stride.
      copyOut(fieldsOf(result), out + index * stride, stride);
    }
    return ZEPH_OK;
  });
}

zeph_status zeph_identify_reader(zeph_workspace* workspace, uint64_t size, zeph_read_function read,
                                 void* context, const zeph_result** result) {
  return guarded([&] {
    if (workspace == nullptr || read == nullptr || result == nullptr) {
      return fail(ZEPH_ERROR_ARGUMENT, "no workspace, read function or place for the result");
    }
    // Lives only for this call, on the stack, reading through the caller's function and context.
    CallerByteSource source(size, read, context);
    return deliver(workspace, workspace->workspace.identifySource(source), result);
  });
}

zeph_kind zeph_result_kind(const zeph_result* result) {
  // Every getter below takes null and answers with null, zero or ZEPH_UNKNOWN instead of failing.
  return result != nullptr ? result->kind : ZEPH_UNKNOWN;
}

const char* zeph_result_kind_name(const zeph_result* result) {
  return result != nullptr ? result->kindName.c_str() : nullptr;
}

const char* zeph_result_format(const zeph_result* result) {
  return result != nullptr ? result->format.get() : nullptr;
}

const char* zeph_result_extension(const zeph_result* result) {
  return result != nullptr ? result->extension.get() : nullptr;
}

const char* zeph_result_group(const zeph_result* result) {
  return result != nullptr ? result->group.c_str() : nullptr;
}

const char* zeph_result_text(const zeph_result* result) {
  return result != nullptr ? result->text.c_str() : nullptr;
}

const char* zeph_result_mime(const zeph_result* result) {
  return result != nullptr ? result->mime.get() : nullptr;
}

const char* zeph_result_charset(const zeph_result* result) {
  return result != nullptr ? result->charset.c_str() : nullptr;
}

const char* zeph_result_newline(const zeph_result* result) {
  return result != nullptr ? result->newline.c_str() : nullptr;
}

const char* zeph_result_also(const zeph_result* result) {
  return result != nullptr ? result->also.get() : nullptr;
}

int zeph_result_errno(const zeph_result* result) {
  return result != nullptr ? result->errorNumber : 0;
}

const char* zeph_result_error(const zeph_result* result) {
  return result != nullptr ? result->error.get() : nullptr;
}

zeph_status zeph_result_fields(const zeph_result* result, zeph_fields* fields) {
  lastError.clear();
  if (result == nullptr) return fail(ZEPH_ERROR_ARGUMENT, "no result");
  // The struct's pointers hold only as long as this result is not refilled.
  return handOut(fieldsOf(*result), fields);
}

size_t zeph_result_missing_count(const zeph_result* result) {
  return result != nullptr ? result->missing.size() : 0;
}

zeph_status zeph_result_missing(const zeph_result* result, size_t index,
                                zeph_missing_pattern* pattern) {
  lastError.clear();
  // An index past the end is refused with a message, unlike the detail getters, which return null.
  if (result == nullptr || index >= result->missing.size()) {
    return fail(ZEPH_ERROR_ARGUMENT, "no result, or no such missing pattern");
  }
  const zeph::MissingPattern& missing = result->missing[index];
  // An absent end is handed out as 0 with its presence flag 0, so a real end of 0 stays
  // distinguishable.
  return handOut(zeph_missing_pattern{sizeof(zeph_missing_pattern), missing.offset,
                                      missing.end.value_or(0), missing.end ? 1 : 0, missing.size},
                 pattern);
}

size_t zeph_result_detail_count(const zeph_result* result) {
  return result != nullptr ? result->detail.size() : 0;
}

const char* zeph_result_detail_key(const zeph_result* result, size_t index) {
  if (result == nullptr || index >= result->detail.size()) return nullptr;
  // Valid until the workspace refills this result.
  return result->detail[index].key.c_str();
}

const char* zeph_result_detail_value(const zeph_result* result, size_t index) {
  if (result == nullptr || index >= result->detail.size()) return nullptr;
  return result->detail[index].value.c_str();
}

}  // extern "C"
