/* zeph: tells what kind of file each file is, by its contents. The C interface of libzeph.
 *
 * Threads: a zeph_identifier never changes once made; any number of threads may use one at
 * once, each through a zeph_workspace of its own. A workspace is used by one thread at a time
 * (it may move from thread to thread between calls); the result an identification hands out
 * belongs to its workspace and is valid until the next identification on that workspace or its
 * free. zeph_identifier_new may be called on several threads at once when their options name
 * different cache directories (or none). zeph_last_error is kept per thread. A zeph_options object
 * is read only by the call it is given to, so one may serve any number of identifiers.
 *
 * Signals: libzeph installs no signal handler and keeps no process-wide state for one. A datafile
 * is saved through a temporary file beside it, renamed into place once whole; a process that
 * ends during zeph_identifier_new may leave that temporary file in the cache directory, never a
 * partial datafile.
 *
 * Errors: every call that can fail returns a zeph_status; ZEPH_OK is 0, and for anything else
 * zeph_last_error() gives a message on the same thread until its next call into zeph. A file
 * that cannot be opened or read is no failure of the call that identifies it: its result says so
 * (ZEPH_CANNOT_OPEN) and carries why, as an errno value and in the program's words.
 *
 * ABI: this is libzeph's first stable interface, libzeph.so.1 with its symbols at version
 * ZEPH_1.0. It only grows, so a program built against an older header runs with a newer library:
 *  - a published function keeps its name, parameters and meaning; functions added later get a
 *    symbol version of their own (ZEPH_1.1, ...), and the minor version goes up;
 *  - options are an object the library allocates: a new option is a new setter;
 *  - a struct the caller allocates begins with `struct_size`, which the caller sets to the size of
 *    the struct as its header declares it; the library writes only the fields within that size,
 *    and later fields are only ever appended;
 *  - an enum only gains values at its end; a caller treats a value it does not know as the
 *    nearest one it does (an unknown status as a failure, an unknown kind as ZEPH_UNKNOWN).
 * The interface before 1.0 had no symbol versions; programs built against it must be rebuilt.
 *
 * Names: zeph_<object>_new makes an object and zeph_<object>_free frees it (options,
 * identifier, workspace); zeph_<object>_<field> reads a field, without "get"; zeph_options_set_
 * <option> sets an option; zeph_identify_<input> identifies. A list a result holds is read as
 * zeph_result_<list>_count(result) and, per item, zeph_result_<list>_<field>(result, index) or,
 * for an item of several numbers, zeph_result_<list>(result, index, &sized_struct). Constants
 * are ZEPH_<NAME>, types zeph_<name>. */
#ifndef ZEPH_ZEPH_H
#define ZEPH_ZEPH_H

#include <stddef.h>
#include <stdint.h>

#include "zeph/zeph_version.h"

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define ZEPH_API __attribute__((visibility("default")))
#else
#define ZEPH_API
#endif

typedef enum zeph_status {
  ZEPH_OK = 0,
  ZEPH_ERROR_ARGUMENT = 1,    /* a null pointer or an unknown option where one is needed */
  ZEPH_ERROR_NO_PATTERNS = 2, /* the pattern directory or its main.pat is missing */
  ZEPH_ERROR_COMPILE = 3,     /* the pattern files have errors; the message names file and line */
  /* 4 is not used: a file that cannot be opened or read is a result (ZEPH_CANNOT_OPEN, with its
   * errno and reason), not a failure of the call. */
  ZEPH_ERROR_MEMORY = 5 /* an allocation failed */
} zeph_status;

/* What an identification found: the "result" field of the program's JSON records. */
typedef enum zeph_kind {
  ZEPH_IDENTIFIED = 0,
  ZEPH_DOUBTFUL = 1, /* a partial match: see the missing patterns */
  ZEPH_UNKNOWN = 2,
  ZEPH_CANNOT_OPEN = 3
} zeph_kind;

typedef struct zeph_options zeph_options;
typedef struct zeph_identifier zeph_identifier;
typedef struct zeph_workspace zeph_workspace;
typedef struct zeph_result zeph_result;

/* The version of the library, "1.26" for instance. */
ZEPH_API const char* zeph_version(void);
/* The same as one number, as ZEPH_VERSION_NUMBER gives the header's: a program can tell the
 * library it runs with from the one it was built against. */
ZEPH_API long zeph_version_number(void);

/* The message of the calling thread's last failure ("" when there was none). */
ZEPH_API const char* zeph_last_error(void);

/* How zeph_identifier_new finds its formats: each option has its default until set. The
 * directories and file named are copied; NULL sets an option back to its default. */
ZEPH_API zeph_status zeph_options_new(zeph_options** options);
ZEPH_API void zeph_options_free(zeph_options* options);
/* The directory of main.pat. Default: the installed one ("../share/zeph/" from the library's
 * directory, or from its parent for a multiarch library directory). The datafile beside it is read
 * or written only when it and the directory are the caller's or root's and not writable by others;
 * otherwise the cache directory serves instead. */
ZEPH_API zeph_status zeph_options_set_pattern_directory(zeph_options* options,
                                                        const char* directory);
/* Where compiled datafiles are kept. Default: $XDG_CACHE_HOME/zeph, else ~/.cache/zeph; "":
 * none, and no datafile is written anywhere, not beside the pattern files either. */
ZEPH_API zeph_status zeph_options_set_cache_directory(zeph_options* options, const char* directory);
/* The user's own pattern file, compiled before the shipped set. Default: none. */
ZEPH_API zeph_status zeph_options_set_user_pattern_file(zeph_options* options, const char* file);
/* Tells text from binary files when nothing else matched (non-zero: on, the default). */
ZEPH_API zeph_status zeph_options_set_text_detection(zeph_options* options, int on);
/* A datafile is stale when a pattern file it came from changed (non-zero: on, the default). */
ZEPH_API zeph_status zeph_options_set_check_pattern_files(zeph_options* options, int on);

/* Loads the catalogue (a datafile, or a compile of the pattern files saved for later). `options`
 * may be NULL for the defaults. On success *identifier is set; free it with
 * zeph_identifier_free. */
ZEPH_API zeph_status zeph_identifier_new(const zeph_options* options, zeph_identifier** identifier);
ZEPH_API void zeph_identifier_free(zeph_identifier* identifier);

/* The number of formats the identifier knows, the built-in ones included. */
ZEPH_API size_t zeph_identifier_format_count(const zeph_identifier* identifier);

/* One thread's buffers. The workspace keeps what it needs of the identifier alive: the two may
 * be freed in either order. */
ZEPH_API zeph_status zeph_workspace_new(const zeph_identifier* identifier,
                                        zeph_workspace** workspace);
ZEPH_API void zeph_workspace_free(zeph_workspace* workspace);

/* Identifies a regular file by path (links followed), by an open descriptor (read where it is,
 * without moving its position; it stays open; a pipe, FIFO or socket is read to its end as a
 * stream, keeping only its head and a ring of its last bytes, so its result is the file's whenever
 * what identification reads lies within them) or in memory. *result is set on ZEPH_OK, also for
 * a file that cannot be opened (a ZEPH_CANNOT_OPEN result with its errno and reason). A path is
 * a C string: it ends at its first NUL byte, so a caller whose path may hold one (no file's name
 * does) must refuse it, not pass it, or another file is identified. */
ZEPH_API zeph_status zeph_identify_path(zeph_workspace* workspace, const char* path,
                                        const zeph_result** result);
ZEPH_API zeph_status zeph_identify_descriptor(zeph_workspace* workspace, int descriptor,
                                              const zeph_result** result);
ZEPH_API zeph_status zeph_identify_buffer(zeph_workspace* workspace, const void* bytes, size_t size,
                                          const zeph_result** result);

/* Reads a file that the caller holds for zeph: copies up to `size` bytes from `position` of the
 * file into `buffer` and returns how many it copied (0 at the end of the file), or a negative
 * number when they cannot be read. A range that arrives short is asked for again from where it
 * stopped, until the function returns 0. */
typedef int64_t (*zeph_read_function)(void* context, uint64_t position, void* buffer, size_t size);

/* Identifies a file read through `read` (an object in a store, a file object of a language
 * binding): zeph asks only for the ranges identification needs, the head, the tail and the
 * bounded reads of the container stage, so a file of any size costs the same and gets the result
 * its path would. `size` is the file's size as known when identification starts; `context` is
 * handed to every call of `read`, all made on the calling thread before this function returns.
 * A failed read makes the file unreadable: a ZEPH_CANNOT_OPEN result whose errno is EIO. */
ZEPH_API zeph_status zeph_identify_reader(zeph_workspace* workspace, uint64_t size,
                                          zeph_read_function read, void* context,
                                          const zeph_result** result);

/* The fields of a result. Text is UTF-8 as the pattern files wrote it, NUL-terminated; NULL
 * where the program's JSON record has null (no format; no extension). */
ZEPH_API zeph_kind zeph_result_kind(const zeph_result* result);
/* "identified", "doubtful", "unknown" or "cannot open". */
ZEPH_API const char* zeph_result_kind_name(const zeph_result* result);
ZEPH_API const char* zeph_result_format(const zeph_result* result);
ZEPH_API const char* zeph_result_extension(const zeph_result* result);
/* "" for a format without a group. */
ZEPH_API const char* zeph_result_group(const zeph_result* result);
/* Exactly what the program's text output shows after the delimiter. */
ZEPH_API const char* zeph_result_text(const zeph_result* result);
/* The format's MIME type, "application/octet-stream" when no format was found or it declares
 * none; NULL for a file that cannot be opened. */
ZEPH_API const char* zeph_result_mime(const zeph_result* result);
/* A text's charset ("utf-8", "us-ascii"); "" when it is not a text or the charset is unknown (the
 * JSON record then has no "charset"). */
ZEPH_API const char* zeph_result_charset(const zeph_result* result);

/* A text's line ends: "lf", "crlf", "cr", "mixed" or "none" (a single line); "" when it is not a
 * text (the JSON record then has no "newline"). */
ZEPH_API const char* zeph_result_newline(const zeph_result* result);
/* The format the bytes before a far signature also hold, beside the one found (the partition
 * table of a hybrid ISO 9660 image); NULL for nearly every result (the JSON record then has no
 * "also"). */
ZEPH_API const char* zeph_result_also(const zeph_result* result);
/* Why a file cannot be opened or read (a ZEPH_CANNOT_OPEN result), as an errno value (EIO when it
 * opened and its bytes could not be read), and in the words of the program's records and
 * messages: "No such file or directory", "Permission denied", "Is a directory", "Not a regular
 * file" for anything else that is not a regular file. 0 and NULL for any other result (the JSON
 * record then has no "error"). */
ZEPH_API int zeph_result_errno(const zeph_result* result);
ZEPH_API const char* zeph_result_error(const zeph_result* result);

/* Every field of a result at once, for a caller to whom each call costs (a language binding):
 * the values the functions above give, valid as long as the result. Set struct_size to
 * sizeof(zeph_fields) before asking. */
typedef struct zeph_fields {
  size_t struct_size;
  const zeph_result* result; /* the result itself, for its lists */
  zeph_kind kind;
  const char* kind_name;
  const char* format;
  const char* extension;
  const char* group;
  const char* text;
  const char* mime;
  const char* charset;
  const char* also;
  int error_number; /* zeph_result_errno */
  const char* error;
  size_t missing_count;
} zeph_fields;

ZEPH_API zeph_status zeph_result_fields(const zeph_result* result, zeph_fields* fields);

/* Identifies the files at `count` paths in one call, as zeph_identify_path would each, and fills
 * fields[i] for paths[i] (a file that cannot be opened included). Set fields[0].struct_size: the
 * elements are that many bytes apart, and each gets the fields within it. Every result stays
 * valid until the next identification on the workspace. */
ZEPH_API zeph_status zeph_identify_paths(zeph_workspace* workspace, const char* const* paths,
                                         size_t count, zeph_fields* fields);

/* An optional pattern a doubtful match's bytes lack: where it is looked for (from the end when
 * negative), for a window also the last offset it may begin at (has_end non-zero), and its size.
 * Set struct_size to sizeof(zeph_missing_pattern) before asking for one. */
typedef struct zeph_missing_pattern {
  size_t struct_size;
  int64_t offset;
  int64_t end;
  int has_end;
  uint32_t size;
} zeph_missing_pattern;

/* The number of missing patterns, and each of them (index below that number). Only a doubtful
 * match of a pattern-file format has any. */
ZEPH_API size_t zeph_result_missing_count(const zeph_result* result);
ZEPH_API zeph_status zeph_result_missing(const zeph_result* result, size_t index,
                                         zeph_missing_pattern* pattern);

/* The detail of a result: the facts its format's bytes state beside it (an executable's processor,
 * width and linking), as named fields in the order the program's JSON record "detail" lists them:
 * the key "machine" with the value "x86_64", for instance. A truth is "true" or "false". Key and
 * value of a field (index below the count) are NUL-terminated UTF-8; NULL for an index past the
 * count. Most formats have none. */
ZEPH_API size_t zeph_result_detail_count(const zeph_result* result);
ZEPH_API const char* zeph_result_detail_key(const zeph_result* result, size_t index);
ZEPH_API const char* zeph_result_detail_value(const zeph_result* result, size_t index);

#ifdef __cplusplus
}
#endif

#endif /* ZEPH_ZEPH_H */
