"""zeph as a library: tells what kind of file each file is, by its contents.

    >>> import zeph
    >>> zeph.identify_path("/usr/bin/ls").text
    'ELF Shared Object file (.elf)'

`identify_path` and `identify_bytes` use a default identifier (the installed pattern files);
`Identifier(...)` names the folders explicitly, and identifies a path, a descriptor, bytes or a
file object (`identify_stream`, which reads only what identification needs). Identification runs
without the GIL, so threads scale; each thread gets a workspace of its own.

The library loaded is the one `ZEPH_LIBRARY` names, else the one installed with this package
(when nobody but root and this user can have written it), else the system loader's
libzeph.so.1; never one from the folders a checkout of this package sits in.
"""

import ctypes
import ctypes.util
import dataclasses
import importlib
import os
import stat
import threading
from typing import Any, Dict, Optional, Tuple, Union

__all__ = [
    "Identifier",
    "Result",
    "MissingPattern",
    "ZephError",
    "NoPatternsError",
    "CompileError",
    "UnreadableFileError",
    "identify_path",
    "identify_bytes",
    "version",
]

_SONAME = "libzeph.so.1"


class ZephError(Exception):
    """A failure the library reported; the message is the library's."""


class NoPatternsError(ZephError):
    """The pattern folder, its main.pat or the user's pattern file is missing or not trusted."""


class CompileError(ZephError):
    """The pattern files have errors; the message names the file and the line."""


class UnreadableFileError(ZephError, OSError):
    """The file cannot be opened or read. `result` holds the "cannot open" result."""

    def __init__(self, message, result):
        super().__init__(message)
        self.result = result


_ERRORS = {1: ValueError, 2: NoPatternsError, 3: CompileError, 5: MemoryError}


def _library_candidates():
    """Where the library is looked for: the one the caller named, the one installed with this
    package, then the system loader's. Never a folder a checkout merely sits in (a checkout in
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
    one and nobody but root and this user could have written the library or a folder on its way."""
    try:
        # Written only by the install step, so a checkout has no such module.
        _installed = importlib.import_module("zeph._installed")
    except ImportError:
        return None
    here = os.path.dirname(os.path.realpath(__file__))
    path = os.path.realpath(os.path.join(here, _installed.LIBRARY_FROM_PACKAGE))
    return path if _trusted(path) else None


def _trusted_entry(info: os.stat_result, folder_on_the_way: bool) -> bool:
    if info.st_uid not in (0, os.geteuid()):
        return False
    if not info.st_mode & (stat.S_IWGRP | stat.S_IWOTH):
        return True
    # Others may add entries to a root-owned sticky folder (/tmp), never remove or rename ours.
    return folder_on_the_way and info.st_uid == 0 and bool(info.st_mode & stat.S_ISVTX)


def _trusted(path: str) -> bool:
    """Whether the regular file at the link-free absolute `path` and every folder up to "/" are
    owned by this user or root and not writable by others (the rule the library applies to the
    user's own pattern files)."""
    try:
        info = os.stat(path)
        if not stat.S_ISREG(info.st_mode) or not _trusted_entry(info, False):
            return False
        folder = os.path.dirname(path)
        holding = True
        while True:
            if not _trusted_entry(os.stat(folder), folder_on_the_way=not holding):
                return False
            parent = os.path.dirname(folder)
            if parent == folder:
                return True
            folder, holding = parent, False
    except OSError:
        return False


def _load_library():
    failures = []
    for candidate in _library_candidates():
        try:
            return ctypes.CDLL(candidate)
        except OSError as error:
            failures.append(str(error))
    raise ImportError("libzeph cannot be loaded: " + "; ".join(failures))


class _Options(ctypes.Structure):
    _fields_ = [
        ("pattern_folder", ctypes.c_char_p),
        ("cache_folder", ctypes.c_char_p),
        ("user_pattern_file", ctypes.c_char_p),
        ("text_detection", ctypes.c_int),
        ("check_pattern_files", ctypes.c_int),
    ]


class _Missing(ctypes.Structure):
    _fields_ = [
        ("offset", ctypes.c_int64),
        ("end", ctypes.c_int64),
        ("has_end", ctypes.c_int),
        ("size", ctypes.c_uint32),
    ]


# Copies up to `size` bytes from `position` to `buffer`; how many, 0 at the end, -1 on a failure.
_READ_FUNCTION = ctypes.CFUNCTYPE(
    ctypes.c_int64, ctypes.c_void_p, ctypes.c_uint64, ctypes.c_void_p, ctypes.c_size_t
)


def _declare(lib):
    handle = ctypes.c_void_p
    result = ctypes.c_void_p
    signatures = {
        "zeph_version": ([], ctypes.c_char_p),
        "zeph_last_error": ([], ctypes.c_char_p),
        "zeph_options_init": ([ctypes.POINTER(_Options)], None),
        "zeph_open": ([ctypes.POINTER(_Options), ctypes.POINTER(handle)], ctypes.c_int),
        "zeph_close": ([handle], None),
        "zeph_format_count": ([handle], ctypes.c_size_t),
        "zeph_workspace_new": ([handle, ctypes.POINTER(handle)], ctypes.c_int),
        "zeph_workspace_free": ([handle], None),
        "zeph_identify_path": ([handle, ctypes.c_char_p, ctypes.POINTER(result)], ctypes.c_int),
        "zeph_identify_descriptor": ([handle, ctypes.c_int, ctypes.POINTER(result)], ctypes.c_int),
        "zeph_identify_buffer": (
            [handle, ctypes.c_char_p, ctypes.c_size_t, ctypes.POINTER(result)],
            ctypes.c_int,
        ),
        "zeph_identify_reader": (
            [handle, ctypes.c_uint64, _READ_FUNCTION, ctypes.c_void_p, ctypes.POINTER(result)],
            ctypes.c_int,
        ),
        "zeph_result_kind_name": ([result], ctypes.c_char_p),
        "zeph_result_format": ([result], ctypes.c_char_p),
        "zeph_result_extension": ([result], ctypes.c_char_p),
        "zeph_result_group": ([result], ctypes.c_char_p),
        "zeph_result_text": ([result], ctypes.c_char_p),
        "zeph_result_mime": ([result], ctypes.c_char_p),
        "zeph_result_charset": ([result], ctypes.c_char_p),
        "zeph_result_also": ([result], ctypes.c_char_p),
        "zeph_result_missing_count": ([result], ctypes.c_size_t),
        "zeph_result_missing": ([result, ctypes.c_size_t, ctypes.POINTER(_Missing)], ctypes.c_int),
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
    return _lib.zeph_version().decode()


@dataclasses.dataclass(frozen=True)
class MissingPattern:
    """An optional pattern a doubtful match's bytes lack (from the end when offset < 0)."""

    offset: int
    size: int
    end: Optional[int] = None

    def to_record(self) -> dict:
        record = {"offset": self.offset}
        if self.end is not None:
            record["end"] = self.end
        record["size"] = self.size
        return record


@dataclasses.dataclass(frozen=True)
class Result:
    """One file's result; the fields are those of the program's JSON records."""

    path: Optional[str]
    result: str
    format: Optional[str]
    extension: Optional[str]
    group: str
    text: str
    mime: Optional[str] = None
    charset: Optional[str] = None
    missing: Optional[Tuple[MissingPattern, ...]] = None
    also: Optional[str] = None
    # Why a file that "cannot open" could not be, when known ("Permission denied").
    error: Optional[str] = None

    def to_record(self) -> dict:
        """The program's JSON record for this result, as json.loads gives it."""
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
        if self.also is not None:
            record["also"] = self.also
        if self.missing is not None:
            record["missing"] = [pattern.to_record() for pattern in self.missing]
        if self.error is not None:
            record["error"] = self.error
        return record


def _text(value: Optional[bytes]) -> Optional[str]:
    return None if value is None else value.decode("utf-8", "surrogateescape")


# The fields the C interface never leaves NULL.
def _required_text(value: bytes) -> str:
    return value.decode("utf-8", "surrogateescape")


def _missing_of(handle) -> Optional[Tuple[MissingPattern, ...]]:
    count = _lib.zeph_result_missing_count(handle)
    patterns = []
    for index in range(count):
        missing = _Missing()
        _lib.zeph_result_missing(handle, index, ctypes.byref(missing))
        end = missing.end if missing.has_end else None
        patterns.append(MissingPattern(missing.offset, missing.size, end))
    return tuple(patterns) if patterns else None


def _result_of(handle, path: Optional[str]) -> Result:
    lib = _lib
    kind = _required_text(lib.zeph_result_kind_name(handle))
    # Only a doubtful match has missing patterns to list (its records list them even when none).
    missing = _missing_of(handle) if kind == "doubtful" else None
    return Result(
        path=path,
        result=kind,
        format=_text(lib.zeph_result_format(handle)),
        extension=_text(lib.zeph_result_extension(handle)),
        group=_required_text(lib.zeph_result_group(handle)),
        text=_required_text(lib.zeph_result_text(handle)),
        mime=_text(lib.zeph_result_mime(handle)),
        # Records carry a charset only when one is known.
        charset=_text(lib.zeph_result_charset(handle)) or None,
        missing=missing,
        also=_text(lib.zeph_result_also(handle)),
    )


def _raise_for(status: int):
    message = _text(_lib.zeph_last_error()) or "zeph error %d" % status
    raise _ERRORS.get(status, ZephError)(message)


def _c_path(path: Union[str, bytes, os.PathLike]) -> bytes:
    """`path` as the C string the library takes. A NUL would end that string early and name
    another file, so it is refused as open() refuses it."""
    encoded = os.fsencode(path)
    if b"\0" in encoded:
        raise ValueError("embedded null byte")
    return encoded


def _encoded(value) -> Optional[bytes]:
    if value is None:
        return None
    return _c_path(value)


class Identifier:
    """A loaded catalogue. Shared by any number of threads; each thread identifies through a
    workspace of its own, made on first use."""

    def __init__(
        self,
        pattern_folder: Union[str, bytes, os.PathLike, None] = None,
        cache_folder: Union[str, bytes, os.PathLike, None] = None,
        user_pattern_file: Union[str, bytes, os.PathLike, None] = None,
        text_detection: bool = True,
        check_pattern_files: bool = True,
    ):
        options = _Options()
        _lib.zeph_options_init(ctypes.byref(options))
        options.pattern_folder = _encoded(pattern_folder)
        options.cache_folder = _encoded(cache_folder)
        options.user_pattern_file = _encoded(user_pattern_file)
        options.text_detection = 1 if text_detection else 0
        options.check_pattern_files = 1 if check_pattern_files else 0
        handle = ctypes.c_void_p()
        status = _lib.zeph_open(ctypes.byref(options), ctypes.byref(handle))
        if status != 0:
            _raise_for(status)
        self._handle = handle
        self._local = threading.local()

    def __del__(self):
        handle = getattr(self, "_handle", None)
        if handle:
            _lib.zeph_close(handle)
            self._handle = None

    @property
    def format_count(self) -> int:
        return _lib.zeph_format_count(self._handle)

    def _workspace(self):
        workspace = getattr(self._local, "workspace", None)
        if workspace is None:
            workspace = _Workspace(self._handle)
            self._local.workspace = workspace
        return workspace

    def identify_path(self, path: Union[str, bytes, os.PathLike]) -> Result:
        """Identifies the file at `path`; UnreadableFileError when it cannot be read, ValueError
        when the path holds a NUL."""
        encoded = _c_path(path)
        return self._workspace().run(
            lambda ws, out: _lib.zeph_identify_path(ws, encoded, out), os.fsdecode(path)
        )

    def identify_fd(self, descriptor: int, path: Optional[str] = None) -> Result:
        """Identifies the regular file open as `descriptor` without moving its position."""
        return self._workspace().run(
            lambda ws, out: _lib.zeph_identify_descriptor(ws, descriptor, out), path
        )

    def identify_bytes(self, data, path: Optional[str] = None) -> Result:
        """Identifies bytes in memory (bytes, bytearray or any buffer)."""
        data = bytes(data)
        return self._workspace().run(
            lambda ws, out: _lib.zeph_identify_buffer(ws, data, len(data), out), path
        )


    def identify_stream(self, stream, path: Optional[str] = None) -> Result:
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
                lambda ws, out: _lib.zeph_identify_reader(ws, size, reader.function, None, out),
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

    def __init__(self, stream):
        self.stream = stream
        self.failure = None
        self.function = _READ_FUNCTION(self._read)

    def _read(self, _context, position, buffer, size):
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
    def __init__(self, identifier_handle):
        handle = ctypes.c_void_p()
        status = _lib.zeph_workspace_new(identifier_handle, ctypes.byref(handle))
        if status != 0:
            _raise_for(status)
        self._handle = handle

    def __del__(self):
        if self._handle:
            _lib.zeph_workspace_free(self._handle)
            self._handle = None

    def run(self, call, path):
        out = ctypes.c_void_p()
        status = call(self._handle, ctypes.byref(out))
        if status == 0:
            return _result_of(out, path)
        if status == 4:
            message = _text(_lib.zeph_last_error())
            raise UnreadableFileError(message, _result_of(out, path))
        _raise_for(status)


_default = None
_default_lock = threading.Lock()


def default_identifier() -> Identifier:
    """The identifier `identify_path` and `identify_bytes` use: the installed pattern files and
    the user's cache, loaded on first use."""
    global _default
    with _default_lock:
        if _default is None:
            _default = Identifier()
        return _default


def identify_path(path: Union[str, bytes, os.PathLike]) -> Result:
    """Identifies the file at `path` with the default identifier (see Identifier.identify_path)."""
    _c_path(path)  # refused before the default identifier is loaded
    return default_identifier().identify_path(path)


def identify_bytes(data, path: Optional[str] = None) -> Result:
    return default_identifier().identify_bytes(data, path)
