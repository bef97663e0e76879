#pragma once

#include <string>

#include "identify/detail_field.h"

namespace zeph {

// Appends a result's detail to its text the way `file` words it, each fact after ", ": a
// width, byte order and processor as one phrase ("64-bit LSB x86_64"), then "pie executable",
// "dynamically linked", "interpreter /lib64/ld-linux-x86-64.so.2", "stripped". A key without a
// wording of its own reads as its words and value ("sample rate 44100"); a truth as its words
// when true, and "no" before them when false. Nothing for an empty detail.
void appendDetailText(std::string& text, const Detail& detail);

}  // namespace zeph
