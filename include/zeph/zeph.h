/* zeph: tells what kind of file each file is, by its contents. The C interface of libzeph.
 *
 * Threads: a zeph_identifier never changes once opened; any number of threads may use one at
 * once, each through a zeph_workspace of its own. A workspace is used by one thread at a time
 * (it may move from thread to thread between calls); the result an identification hands out
 * belongs to its workspace and is valid until the next identification on that workspace or its
 * close. zeph_open may be called on several threads at once when their options name different
 * cache folders (or none). zeph_last_error is kept per thread.
 *
 * Signals: libzeph installs no signal handler and keeps no process-wide state for one. A datafile
 * is saved through a temporary file beside it, renamed into place once whole; a process that
 * ends during zeph_open may leave that temporary file in the cache folder, never a partial
 * datafile.
 *
 * Errors: every call that can fail returns a zeph_status; ZEPH_OK is 0, and for anything else
 * zeph_last_error() gives a message on the same thread until its next call into zeph. */
#ifndef ZEPH_ZEPH_H
#define ZEPH_ZEPH_H

#include <stddef.h>
#include <stdint.h>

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
  ZEPH_ERROR_NO_PATTERNS = 2, /* the pattern folder or its main.pat is missing */
  ZEPH_ERROR_COMPILE = 3,     /* the pattern files have errors; the message names file and line */
  ZEPH_ERROR_UNREADABLE = 4,  /* the file cannot be opened or read; a result still says so */
  ZEPH_ERROR_MEMORY = 5       /* an allocation failed */
} zeph_status;

/* What an identification found: the "result" field of the program's JSON records. */
typedef enum zeph_result_kind {
  ZEPH_IDENTIFIED = 0,
  ZEPH_DOUBTFUL = 1, /* a partial match: see the missing patterns */
  ZEPH_UNKNOWN = 2,
  ZEPH_CANNOT_OPEN = 3
} zeph_result_kind;

typedef struct zeph_identifier zeph_identifier;
typedef struct zeph_workspace zeph_workspace;
typedef struct zeph_result zeph_result;

/* How zeph_open finds its formats. Make one with zeph_options_init, then set what differs. */
typedef struct zeph_options {
  /* The folder of main.pat. NULL: the installed one ("../share/zeph/" from the library's folder,
   * or from its parent for a multiarch library folder). The datafile beside it is read or written
   * only when it and the folder are the caller's or root's and not writable by others; otherwise
   * the cache folder serves instead. */
  const char* pattern_folder;
  /* Where compiled datafiles are kept. NULL: $XDG_CACHE_HOME/zeph, else ~/.cache/zeph; "": none,
   * and no datafile is written anywhere, not beside the pattern files either. */
  const char* cache_folder;
  /* The user's own pattern file, compiled before the shipped set. NULL: none. */
  const char* user_pattern_file;
  /* Tells text from binary files when nothing else matched (non-zero: on, the default). */
  int text_detection;
  /* A datafile is stale when a pattern file it came from changed (non-zero: on, the default). */
  int check_pattern_files;
} zeph_options;

/* The version of the library, "1.26" for instance. */
ZEPH_API const char* zeph_version(void);

/* The message of the calling thread's last failure ("" when there was none). */
ZEPH_API const char* zeph_last_error(void);

ZEPH_API void zeph_options_init(zeph_options* options);

/* Loads the catalogue (a datafile, or a compile of the pattern files saved for later). `options`
 * may be NULL for the defaults. On success *identifier is set; close it with zeph_close. */
ZEPH_API zeph_status zeph_open(const zeph_options* options, zeph_identifier** identifier);
ZEPH_API void zeph_close(zeph_identifier* identifier);

/* The number of formats the identifier knows, the built-in ones included. */
ZEPH_API size_t zeph_format_count(const zeph_identifier* identifier);

/* One thread's buffers. The workspace keeps what it needs of the identifier alive: the two may
 * be closed in either order. */
ZEPH_API zeph_status zeph_workspace_new(const zeph_identifier* identifier,
                                        zeph_workspace** workspace);
ZEPH_API void zeph_workspace_free(zeph_workspace* workspace);

/* Identifies a regular file by path (links followed), by an open descriptor (read where it is,
 * without moving its position; it stays open) or in memory. *result is set on ZEPH_OK and on
 * ZEPH_ERROR_UNREADABLE (a ZEPH_CANNOT_OPEN result). A path is a C string: it ends at its first
 * NUL byte, so a caller whose path may hold one (no file's name does) must refuse it, not pass
 * it, or another file is identified. */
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
 * A failed read makes the file unreadable: ZEPH_ERROR_UNREADABLE with a ZEPH_CANNOT_OPEN result. */
ZEPH_API zeph_status zeph_identify_reader(zeph_workspace* workspace, uint64_t size,
                                          zeph_read_function read, void* context,
                                          const zeph_result** result);

/* The fields of a result. Text is UTF-8 as the pattern files wrote it, NUL-terminated; NULL
 * where the program's JSON record has null (no format; no extension). */
ZEPH_API zeph_result_kind zeph_result_get_kind(const zeph_result* result);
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

/* An optional pattern a doubtful match's bytes lack: where it is looked for (from the end when
 * negative), for a window also the last offset it may begin at (has_end non-zero), and its size. */
typedef struct zeph_missing_pattern {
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

#ifdef __cplusplus
}
#endif

#endif /* ZEPH_ZEPH_H */
