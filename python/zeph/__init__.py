"""zeph as a library: tells what kind of file each file is, by its contents.

    >>> import zeph
    >>> result = zeph.identify_bytes(b"%PDF-1.4\\n1 0 obj\\n<<>>\\nendobj\\n%%EOF\\n")
    >>> result.kind, result.extension
    (<Kind.identified: 'identified'>, '.pdf')
    >>> zeph.identify_bytes(b"plain words\\n").is_text
    True

`identify_path`, `identify_paths` and `identify_bytes` use a default identifier (the installed
pattern files); `Identifier(...)` names the directories explicitly, and identifies a path, a
descriptor or a file object with fileno(), any buffer in place, or a seekable file object
(`identify_stream`, which reads only what identification needs). Identification runs without the
GIL, so threads scale; each thread gets a workspace of its own.

The library loaded is the one `ZEPH_LIBRARY` names, else the one installed with this package
(when nobody but root and this user can have written it), else the system loader's
libzeph.so.1; never one from the directories a checkout of this package sits in.
"""

import ctypes
import ctypes.util
import dataclasses
import enum
import errno
import importlib
import importlib.metadata
import os
import stat
import threading
from types import TracebackType
from typing import (
    Any,
    Callable,
    Dict,
    Iterable,
    Iterator,
    NoReturn,
    Optional,
    Protocol,
    Tuple,
    Type,
    Union,
)

StrPath = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]

__all__ = [
    "Identifier",
    "Kind",
    "Result",
    "MissingPattern",
    "ZephError",
    "NoPatternsError",
    "CompileError",
    "UnreadableFileError",
    "UnreadableFileNotFoundError",
    "UnreadablePermissionError",
    "UnreadableIsADirectoryError",
    "UnreadableNotADirectoryError",
    "identify_path",
    "identify_bytes",
    "identify_paths",
    "default_identifier",
    "version",
    "__version__",
]

_SONAME = "libzeph.so.1"


class ZephError(Exception):
    """A failure the library reported; the message is the library's."""


class NoPatternsError(ZephError):
    """The pattern directory, its main.pat or the user's pattern file is missing or not trusted."""


class CompileError(ZephError):
    """The pattern files have errors; the message names the file and the line."""


class UnreadableFileError(ZephError, OSError):
    """The file cannot be opened or read: an OSError with `errno`, `strerror` (the reason the
    program's records give) and `filename` set, and `result` holding the "cannot open" result.
    What is raised is also the OSError subclass its errno calls for (FileNotFoundError,
    PermissionError, IsADirectoryError, NotADirectoryError), so either kind of `except` catches
    it; every one of them pickles (a Dask worker's exception arrives as it was raised)."""

    def __init__(self, *args: Any, result: Optional["Result"] = None) -> None:
        super().__init__(*args)
        self.result = result


class UnreadableFileNotFoundError(UnreadableFileError, FileNotFoundError):
    """A file that does not exist (ENOENT)."""


class UnreadablePermissionError(UnreadableFileError, PermissionError):
    """A file this user may not read (EACCES, EPERM)."""


class UnreadableIsADirectoryError(UnreadableFileError, IsADirectoryError):
    """A directory where a file was named (EISDIR)."""


class UnreadableNotADirectoryError(UnreadableFileError, NotADirectoryError):
    """A path through something that is not a directory (ENOTDIR)."""


_UNREADABLE_BY_ERRNO: Dict[int, Type[UnreadableFileError]] = {
    errno.ENOENT: UnreadableFileNotFoundError,
    errno.EACCES: UnreadablePermissionError,
    errno.EPERM: UnreadablePermissionError,
    errno.EISDIR: UnreadableIsADirectoryError,
    errno.ENOTDIR: UnreadableNotADirectoryError,
}


def _unreadable(result: "Result") -> UnreadableFileError:
    """The exception that says why the file of a "cannot open" result could not be read."""
    number = result.errno if result.errno is not None else errno.EIO
    reason = result.error if result.error is not None else os.strerror(number)
    kind = _UNREADABLE_BY_ERRNO.get(number, UnreadableFileError)
    if result.path is None:
        return kind(number, reason, result=result)
    return kind(number, reason, result.path, result=result)


_ERRORS: Dict[int, Type[Exception]] = {
    1: ValueError,
    2: NoPatternsError,
    3: CompileError,
    5: MemoryError,
}


def _library_candidates() -> Iterator[str]:
    """Where the library is looked for: the one the caller named, the one installed with this
    package, then the system loader's. Never a directory a checkout merely sits in (a checkout in
    /tmp would otherwise load whatever /tmp/libzeph.so.1 anyone put there)."""
    explicit = os.environ.get("ZEPH_LIBRARY")
    if explicit:
        yield explicit
        return
    installed = _installed_library()
    if installed:
        yield installed
    yield _SONAME
    found = ctypes.util.find_library("zeph")
    if found:
        yield found


def _installed_library() -> Optional[str]:
    """The library `cmake --install` put beside this package, when this package is an installed
    one and nobody but root and this user could have written the library or a directory on its way."""
    try:
        # Written only by the install step, so a checkout has no such module.
        _installed = importlib.import_module("zeph._installed")
    except ImportError:
        return None
    here = os.path.dirname(os.path.realpath(__file__))
    path = os.path.realpath(os.path.join(here, str(_installed.LIBRARY_FROM_PACKAGE)))
    return path if _trusted(path) else None


def _trusted_entry(info: os.stat_result, directory_on_the_way: bool) -> bool:
    if info.st_uid not in (0, os.geteuid()):
        return False
    if not info.st_mode & (stat.S_IWGRP | stat.S_IWOTH):
        return True
    # Others may add entries to a root-owned sticky directory (/tmp), never remove or rename ours.
    return directory_on_the_way and info.st_uid == 0 and bool(info.st_mode & stat.S_ISVTX)


def _trusted(path: str) -> bool:
    """Whether the regular file at the link-free absolute `path` and every directory up to "/" are
    owned by this user or root and not writable by others (the rule the library applies to the
    user's own pattern files)."""
    try:
        info = os.stat(path)
        if not stat.S_ISREG(info.st_mode) or not _trusted_entry(info, False):
            return False
        directory = os.path.dirname(path)
        holding = True
        while True:
            if not _trusted_entry(os.stat(directory), directory_on_the_way=not holding):
                return False
            parent = os.path.dirname(directory)
            if parent == directory:
                return True
            directory, holding = parent, False
    except OSError:
        return False


def _load_library() -> ctypes.CDLL:
    failures = []
    for candidate in _library_candidates():
        try:
            return ctypes.CDLL(candidate)
        except OSError as error:
            failures.append(str(error))
    raise ImportError("libzeph cannot be loaded: " + "; ".join(failures))


class _Missing(ctypes.Structure):
    _fields_ = [
        ("struct_size", ctypes.c_size_t),
        ("offset", ctypes.c_int64),
        ("end", ctypes.c_int64),
        ("has_end", ctypes.c_int),
        ("size", ctypes.c_uint32),
    ]


class _Fields(ctypes.Structure):
    """Every field of a result, as the library hands them out in one call."""

    _fields_ = [
        ("struct_size", ctypes.c_size_t),
        ("result", ctypes.c_void_p),
        ("kind", ctypes.c_int),
        ("kind_name", ctypes.c_char_p),
        ("format", ctypes.c_char_p),
        ("extension", ctypes.c_char_p),
        ("group", ctypes.c_char_p),
        ("text", ctypes.c_char_p),
        ("mime", ctypes.c_char_p),
        ("charset", ctypes.c_char_p),
        ("also", ctypes.c_char_p),
        ("error_number", ctypes.c_int),
        ("error", ctypes.c_char_p),
        ("missing_count", ctypes.c_size_t),
    ]


# Copies up to `size` bytes from `position` to `buffer`; how many, 0 at the end, -1 on a failure.
_READ_FUNCTION = ctypes.CFUNCTYPE(
    ctypes.c_int64, ctypes.c_void_p, ctypes.c_uint64, ctypes.c_void_p, ctypes.c_size_t
)


def _declare(lib: ctypes.CDLL) -> ctypes.CDLL:
    handle = ctypes.c_void_p
    result = ctypes.c_void_p
    signatures: Dict[str, Tuple[Any, Any]] = {
        "zeph_version": ([], ctypes.c_char_p),
        "zeph_last_error": ([], ctypes.c_char_p),
        "zeph_options_new": ([ctypes.POINTER(handle)], ctypes.c_int),
        "zeph_options_free": ([handle], None),
        "zeph_options_set_pattern_directory": ([handle, ctypes.c_char_p], ctypes.c_int),
        "zeph_options_set_cache_directory": ([handle, ctypes.c_char_p], ctypes.c_int),
        "zeph_options_set_user_pattern_file": ([handle, ctypes.c_char_p], ctypes.c_int),
        "zeph_options_set_text_detection": ([handle, ctypes.c_int], ctypes.c_int),
        "zeph_options_set_check_pattern_files": ([handle, ctypes.c_int], ctypes.c_int),
        "zeph_identifier_new": ([handle, ctypes.POINTER(handle)], ctypes.c_int),
        "zeph_identifier_free": ([handle], None),
        "zeph_identifier_format_count": ([handle], ctypes.c_size_t),
        "zeph_workspace_new": ([handle, ctypes.POINTER(handle)], ctypes.c_int),
        "zeph_workspace_free": ([handle], None),
        "zeph_identify_path": ([handle, ctypes.c_char_p, ctypes.POINTER(result)], ctypes.c_int),
        "zeph_identify_descriptor": ([handle, ctypes.c_int, ctypes.POINTER(result)], ctypes.c_int),
        "zeph_identify_buffer": (
            [handle, ctypes.c_void_p, ctypes.c_size_t, ctypes.POINTER(result)],
            ctypes.c_int,
        ),
        "zeph_identify_reader": (
            [handle, ctypes.c_uint64, _READ_FUNCTION, ctypes.c_void_p, ctypes.POINTER(result)],
            ctypes.c_int,
        ),
        "zeph_identify_paths": (
            [handle, ctypes.POINTER(ctypes.c_char_p), ctypes.c_size_t, ctypes.POINTER(_Fields)],
            ctypes.c_int,
        ),
        "zeph_result_fields": ([result, ctypes.POINTER(_Fields)], ctypes.c_int),
        "zeph_result_newline": ([result], ctypes.c_char_p),
        "zeph_result_missing_count": ([result], ctypes.c_size_t),
        "zeph_result_missing": ([result, ctypes.c_size_t, ctypes.POINTER(_Missing)], ctypes.c_int),
        "zeph_result_detail_count": ([result], ctypes.c_size_t),
        "zeph_result_detail_key": ([result, ctypes.c_size_t], ctypes.c_char_p),
        "zeph_result_detail_value": ([result, ctypes.c_size_t], ctypes.c_char_p),
    }
    for name, (arguments, returned) in signatures.items():
        function = getattr(lib, name)
        function.argtypes = arguments
        function.restype = returned
    return lib


# ctypes.CDLL releases the GIL around every call into the library.
_lib = _declare(_load_library())


def version() -> str:
    """The library's version, "1.26" for instance."""
    return str(_lib.zeph_version().decode())


def _package_version() -> str:
    # A checkout that is not installed has no metadata; its library is the project's own build.
    try:
        return importlib.metadata.version("zeph")
    except importlib.metadata.PackageNotFoundError:
        return version()


__version__ = _package_version()


class Kind(str, enum.Enum):
    """What identification concluded; the value is the record's "result" word."""

    identified = "identified"
    doubtful = "doubtful"
    unknown = "unknown"
    cannot_open = "cannot open"

    def __str__(self) -> str:
        return str(self.value)


@dataclasses.dataclass(frozen=True)
class MissingPattern:
    """An optional pattern a doubtful match's bytes lack (from the end when offset < 0)."""

    offset: int
    size: int
    end: Optional[int] = None

    def to_record(self) -> Dict[str, int]:
        """The pattern as the records list it."""
        record = {"offset": self.offset}
        if self.end is not None:
            record["end"] = self.end
        record["size"] = self.size
        return record


@dataclasses.dataclass(frozen=True)
class Result:
    """One file's result; the fields are those of the program's JSON records. `str()` of it
    is its text, as the program shows it."""

    path: Optional[str]
    result: str
    format: Optional[str]
    extension: Optional[str]
    group: str
    text: str
    mime: Optional[str] = None
    charset: Optional[str] = None
    # A text's line ends: "lf", "crlf", "cr", "mixed" or "none".
    newline: Optional[str] = None
    missing: Optional[Tuple[MissingPattern, ...]] = None
    also: Optional[str] = None
    # Why a file that "cannot open" could not be ("Permission denied"), as the program's records
    # say it, and its errno value; None for every other result.
    error: Optional[str] = None
    errno: Optional[int] = None
    # What the format's bytes state beside it ({"machine": "x86_64", "bits": "64"}), in the order
    # the records list it; a truth is "true" or "false". Empty for most formats. Left out of the
    # hash, as a dict cannot be hashed.
    detail: Dict[str, str] = dataclasses.field(default_factory=dict, hash=False)

    def __str__(self) -> str:
        return self.text

    @property
    def kind(self) -> Kind:
        """The record's "result" word as a Kind."""
        return Kind(self.result)

    @property
    def doubtful(self) -> bool:
        """Whether the format matched with optional patterns missing (see `missing`)."""
        return self.result == Kind.doubtful.value

    @property
    def is_text(self) -> bool:
        """Whether the file's bytes are text (a plain text file, or a format written as text such
        as a script): the library names a charset for texts only."""
        return self.charset is not None

    def to_record(self) -> Dict[str, Any]:
        """The program's JSON record for this result, as json.loads gives it (the errno value
        stays out: the record says why in "error")."""
        record: Dict[str, Any] = {
            "path": self.path,
            "result": self.result,
            "format": self.format,
            "extension": self.extension,
            "group": self.group,
            "text": self.text,
            "mime": self.mime,
        }
        if self.charset is not None:
            record["charset"] = self.charset
        if self.newline is not None:
            record["newline"] = self.newline
        if self.also is not None:
            record["also"] = self.also
        if self.missing is not None:
            record["missing"] = [pattern.to_record() for pattern in self.missing]
        if self.error is not None:
            record["error"] = self.error
        if self.detail:
            record["detail"] = dict(self.detail)
        return record


def _text(value: Optional[bytes]) -> Optional[str]:
    return None if value is None else value.decode("utf-8", "surrogateescape")


# The fields the C interface never leaves NULL.
def _required_text(value: bytes) -> str:
    return value.decode("utf-8", "surrogateescape")


def _missing_of(handle: Optional[int], count: int) -> Optional[Tuple[MissingPattern, ...]]:
    patterns = []
    for index in range(count):
        missing = _Missing(ctypes.sizeof(_Missing))
        _lib.zeph_result_missing(handle, index, ctypes.byref(missing))
        end = missing.end if missing.has_end else None
        patterns.append(MissingPattern(missing.offset, missing.size, end))
    return tuple(patterns) if patterns else None


def _detail_of(handle: Optional[int]) -> Dict[str, str]:
    lib = _lib
    return {
        _required_text(lib.zeph_result_detail_key(handle, index)): _required_text(
            lib.zeph_result_detail_value(handle, index)
        )
        for index in range(lib.zeph_result_detail_count(handle))
    }


def _result_of_fields(fields: _Fields, path: Optional[str]) -> Result:
    kind = _required_text(fields.kind_name)
    # Only a doubtful match has missing patterns to list (its records list them even when none).
    missing = _missing_of(fields.result, fields.missing_count) if kind == "doubtful" else None
    return Result(
        path=path,
        result=kind,
        format=_text(fields.format),
        extension=_text(fields.extension),
        group=_required_text(fields.group),
        text=_required_text(fields.text),
        mime=_text(fields.mime),
        # Records carry a charset only when one is known.
        charset=_text(fields.charset) or None,
        newline=_text(_lib.zeph_result_newline(fields.result)) or None,
        missing=missing,
        also=_text(fields.also),
        error=_text(fields.error),
        errno=fields.error_number or None,
        detail=_detail_of(fields.result),
    )


def _result_of(handle: ctypes.c_void_p, path: Optional[str]) -> Result:
    fields = _Fields(ctypes.sizeof(_Fields))
    _checked_call(_lib.zeph_result_fields(handle, ctypes.byref(fields)))
    return _result_of_fields(fields, path)


def _raise_for(status: int) -> NoReturn:
    message = _text(_lib.zeph_last_error()) or "zeph error %d" % status
    raise _ERRORS.get(status, ZephError)(message)


def _checked_call(status: int) -> None:
    if status != 0:
        _raise_for(status)


def _c_path(path: StrPath) -> bytes:
    """`path` as the C string the library takes. A NUL would end that string early and name
    another file, so it is refused as open() refuses it."""
    encoded = os.fsencode(path)
    if b"\0" in encoded:
        raise ValueError("embedded null byte")
    return encoded


def _encoded(value: Optional[StrPath]) -> Optional[bytes]:
    if value is None:
        return None
    return _c_path(value)


class _Buffer(ctypes.Structure):
    """Python's Py_buffer: a view of an object's memory, held while the library reads it."""

    _fields_ = [
        ("buf", ctypes.c_void_p),
        ("obj", ctypes.c_void_p),
        ("len", ctypes.c_ssize_t),
        ("itemsize", ctypes.c_ssize_t),
        ("readonly", ctypes.c_int),
        ("ndim", ctypes.c_int),
        ("format", ctypes.c_char_p),
        ("shape", ctypes.c_void_p),
        ("strides", ctypes.c_void_p),
        ("suboffsets", ctypes.c_void_p),
        ("internal", ctypes.c_void_p),
    ]


_get_buffer = ctypes.pythonapi.PyObject_GetBuffer
_get_buffer.argtypes = [ctypes.py_object, ctypes.POINTER(_Buffer), ctypes.c_int]
_get_buffer.restype = ctypes.c_int
_release_buffer = ctypes.pythonapi.PyBuffer_Release
_release_buffer.argtypes = [ctypes.POINTER(_Buffer)]
_release_buffer.restype = None


class _Fileno(Protocol):
    def fileno(self) -> int: ...


class _Seekable(Protocol):
    def seek(self, offset: int, whence: int = ...) -> int: ...

    def tell(self) -> int: ...

    def read(self, size: int = ...) -> bytes: ...


_Call = Callable[[ctypes.c_void_p, Any], int]

# How many paths identify_paths hands the library at once: enough that a call's cost is spread
# thin, few enough that the first results come soon.
_PATHS_PER_CALL = 64


class Identifier:
    """A loaded catalogue. Shared by any number of threads; each thread identifies through a
    workspace of its own, made on first use. `close()` (or the end of a `with` block) frees it
    at once; identifying after that raises ValueError."""

    def __init__(
        self,
        pattern_directory: Optional[StrPath] = None,
        cache_directory: Optional[StrPath] = None,
        user_pattern_file: Optional[StrPath] = None,
        text_detection: bool = True,
        check_pattern_files: bool = True,
    ) -> None:
        """Loads the catalogue. `pattern_directory` None: the installed pattern files;
        `cache_directory` None: the user's cache, "": no compiled datafile is kept anywhere (each
        load compiles the pattern files); `user_pattern_file`: the user's own patterns."""
        options = ctypes.c_void_p()
        _checked_call(_lib.zeph_options_new(ctypes.byref(options)))
        handle = ctypes.c_void_p()
        try:
            lib = _lib
            _checked_call(lib.zeph_options_set_pattern_directory(options, _encoded(pattern_directory)))
            _checked_call(lib.zeph_options_set_cache_directory(options, _encoded(cache_directory)))
            _checked_call(
                lib.zeph_options_set_user_pattern_file(options, _encoded(user_pattern_file))
            )
            _checked_call(lib.zeph_options_set_text_detection(options, int(text_detection)))
            _checked_call(
                lib.zeph_options_set_check_pattern_files(options, int(check_pattern_files))
            )
            _checked_call(lib.zeph_identifier_new(options, ctypes.byref(handle)))
        finally:
            _lib.zeph_options_free(options)
        self._handle: Optional[ctypes.c_void_p] = handle
        self._local = threading.local()
        # Every thread's workspace, so that close() frees them all before the catalogue.
        self._workspaces: "list[_Workspace]" = []
        self._workspaces_lock = threading.Lock()

    def close(self) -> None:
        """Frees the catalogue and the workspaces now, rather than when collected. Closing twice
        is harmless; identifying after it raises ValueError. Must not run while another thread
        is identifying with this identifier."""
        with self._workspaces_lock:
            for workspace in self._workspaces:
                workspace.free()
            self._workspaces.clear()
        handle, self._handle = getattr(self, "_handle", None), None
        if handle:
            _lib.zeph_identifier_free(handle)

    def __enter__(self) -> "Identifier":
        return self

    def __exit__(
        self,
        kind: Optional[Type[BaseException]],
        value: Optional[BaseException],
        traceback: Optional[TracebackType],
    ) -> None:
        self.close()

    def __del__(self) -> None:
        if getattr(self, "_workspaces_lock", None) is not None:
            self.close()

    def _open_handle(self) -> ctypes.c_void_p:
        if not self._handle:
            raise ValueError("the identifier is closed")
        return self._handle

    @property
    def format_count(self) -> int:
        """How many formats the catalogue holds, built-in ones included."""
        return int(_lib.zeph_identifier_format_count(self._open_handle()))

    def _workspace(self) -> "_Workspace":
        handle = self._open_handle()
        workspace: Optional[_Workspace] = getattr(self._local, "workspace", None)
        if workspace is None or workspace.freed:
            workspace = _Workspace(handle)
            self._local.workspace = workspace
            with self._workspaces_lock:
                self._workspaces.append(workspace)
        return workspace

    def identify_path(self, path: StrPath) -> Result:
        """Identifies the file at `path`; UnreadableFileError (a FileNotFoundError, ... as its
        errno says) when it cannot be read, ValueError when the path holds a NUL."""
        encoded = _c_path(path)
        return self._workspace().run(
            lambda ws, out: int(_lib.zeph_identify_path(ws, encoded, out)), os.fsdecode(path)
        )

    def identify_paths(self, paths: Iterable[StrPath]) -> Iterator[Result]:
        """The results of the files at `paths`, in order, identified a chunk of paths per call
        into the library (without the GIL). A file that cannot be read gives its "cannot open"
        result (kind Kind.cannot_open, with `error` and `errno`) rather than an exception, so one
        such file does not end the run; a path holding a NUL raises ValueError."""
        chunk: "list[StrPath]" = []
        for path in paths:
            chunk.append(path)
            if len(chunk) == _PATHS_PER_CALL:
                yield from self._workspace().results_of_paths(chunk)
                chunk = []
        if chunk:
            yield from self._workspace().results_of_paths(chunk)

    def identify_fd(self, descriptor: Union[int, _Fileno], path: Optional[str] = None) -> Result:
        """Identifies the regular file open as `descriptor` (a descriptor number, or an object
        with fileno() such as an open file) without moving its position; a pipe, FIFO or socket
        is read to its end as a stream (its head and last bytes kept, so its result is the
        file's). UnreadableFileError (named `path`, when given) when it cannot be read."""
        number = descriptor if isinstance(descriptor, int) else descriptor.fileno()
        if not isinstance(number, int):
            raise TypeError("a descriptor is an int or has fileno(), not %r" % type(descriptor))
        return self._workspace().run(
            lambda ws, out: int(_lib.zeph_identify_descriptor(ws, number, out)), path
        )

    def identify_bytes(self, data: Any, path: Optional[str] = None) -> Result:
        """Identifies bytes in memory: bytes, bytearray, memoryview, mmap or any other object
        with the buffer protocol, read in place without a copy (a view that is not contiguous
        is copied). TypeError for anything else; a bytearray cannot be resized meanwhile."""
        view = memoryview(data)  # TypeError for an int, a list or a str
        if not view.contiguous:
            view = memoryview(view.tobytes())
        buffer = _Buffer()
        _get_buffer(view, ctypes.byref(buffer), 0)
        try:
            return self._workspace().run(
                lambda ws, out: int(_lib.zeph_identify_buffer(ws, buffer.buf, buffer.len, out)),
                path,
            )
        finally:
            _release_buffer(ctypes.byref(buffer))

    def identify_stream(self, stream: _Seekable, path: Optional[str] = None) -> Result:
        """Identifies the binary file object `stream` (an open file, an fsspec file: anything with
        seek and read) from its start, reading only the ranges identification needs, so a file
        of any size costs the same and gets the result its path would. The stream's position
        is put back once it is identified. UnreadableFileError when a seek or read fails (that
        exception is its __cause__)."""
        start = stream.tell()
        stream.seek(0, os.SEEK_END)
        size = stream.tell()
        reader = _StreamReader(stream)
        try:
            result = self._workspace().run(
                lambda ws, out: int(
                    _lib.zeph_identify_reader(ws, size, reader.function, None, out)
                ),
                path,
            )
        except UnreadableFileError as error:
            if reader.failure is None:
                raise
            if not isinstance(reader.failure, Exception):
                raise reader.failure from None
            raise error from reader.failure
        stream.seek(start)
        return result


class _StreamReader:
    """A file object as the library's read function. A failure cannot cross the C code as an
    exception: it is kept, and the read reports it by its result."""

    def __init__(self, stream: _Seekable) -> None:
        self.stream = stream
        self.failure: Optional[BaseException] = None
        self.function = _READ_FUNCTION(self._read)

    def _read(self, _context: Any, position: int, buffer: int, size: int) -> int:
        try:
            self.stream.seek(position)
            data = self.stream.read(size)
            if len(data) > size:
                raise ValueError("the stream gave more bytes than were asked for")
            ctypes.memmove(buffer, data, len(data))
            return len(data)
        except BaseException as failure:  # noqa: B902 - re-raised once the library returns
            self.failure = failure
            return -1


class _Workspace:
    def __init__(self, identifier_handle: ctypes.c_void_p) -> None:
        handle = ctypes.c_void_p()
        status = _lib.zeph_workspace_new(identifier_handle, ctypes.byref(handle))
        if status != 0:
            _raise_for(status)
        self._handle: Optional[ctypes.c_void_p] = handle

    @property
    def freed(self) -> bool:
        return not self._handle

    def free(self) -> None:
        handle, self._handle = getattr(self, "_handle", None), None
        if handle:
            _lib.zeph_workspace_free(handle)

    def __del__(self) -> None:
        self.free()

    def results_of_paths(self, paths: "list[StrPath]") -> "list[Result]":
        """The results of the files at `paths`, from one call into the library."""
        if not self._handle:
            raise ValueError("the identifier is closed")
        encoded = [_c_path(path) for path in paths]
        names = (ctypes.c_char_p * len(encoded))(*encoded)
        fields = (_Fields * len(encoded))()
        fields[0].struct_size = ctypes.sizeof(_Fields)
        _checked_call(_lib.zeph_identify_paths(self._handle, names, len(encoded), fields))
        return [_result_of_fields(fields[i], os.fsdecode(paths[i])) for i in range(len(paths))]

    def result(self, call: _Call, path: Optional[str]) -> Result:
        """The result of `call`, a "cannot open" one included."""
        if not self._handle:
            raise ValueError("the identifier is closed")
        out = ctypes.c_void_p()
        _checked_call(call(self._handle, ctypes.byref(out)))
        return _result_of(out, path)

    def run(self, call: _Call, path: Optional[str]) -> Result:
        """The result of `call`; UnreadableFileError for a file that cannot be read."""
        result = self.result(call, path)
        if result.result == Kind.cannot_open.value:
            raise _unreadable(result)
        return result


_default: Optional[Identifier] = None
_default_lock = threading.Lock()


def default_identifier() -> Identifier:
    """The identifier `identify_path`, `identify_paths` and `identify_bytes` use: the installed
    pattern files and the user's cache, loaded on first use."""
    global _default
    with _default_lock:
        if _default is None:
            _default = Identifier()
        return _default


def identify_path(path: StrPath) -> Result:
    """Identifies the file at `path` with the default identifier (see Identifier.identify_path)."""
    _c_path(path)  # refused before the default identifier is loaded
    return default_identifier().identify_path(path)


def identify_paths(paths: Iterable[StrPath]) -> Iterator[Result]:
    """The results of the files at `paths` with the default identifier, "cannot open" results
    included (see Identifier.identify_paths)."""
    return default_identifier().identify_paths(paths)


def identify_bytes(data: Any, path: Optional[str] = None) -> Result:
    """Identifies bytes in memory with the default identifier, without copying them (see
    Identifier.identify_bytes)."""
    return default_identifier().identify_bytes(data, path)
