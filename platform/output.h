#pragma once

namespace zeph::platform {

// Sends std::cout through a buffer of the program's own instead of the C library's: bytes wait
// there until a flush or until the buffer is full, so redirected output is written in blocks,
// and a termination-signal handler can still write what waits (writePendingOutput). A write
// error makes the stream fail. Only one thread may write to std::cout meanwhile.
void bufferStandardOutput();

// Writes what waits and gives std::cout its own buffer back.
void unbufferStandardOutput();

// Writes the bytes that wait, unless the signal arrived in the middle of a write (the bytes being
// written could then not be told from those already written). Safe in a signal handler.
void writePendingOutput();

}  // namespace zeph::platform
