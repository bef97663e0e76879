#pragma once

#include <array>
#include <string_view>

#include "formats/format_property.h"

namespace zeph {

// The check of its structure a format is held to after its patterns matched ("check = adts"),
// one of a few the program knows. Required: a reader that ignored it would take files the
// format's patterns alone cannot tell from others.
inline constexpr PropertyTag kStructureCheckProperty = kRequiredPropertyBit | 0x0002;

// The words a "check" line may name: an ADTS stream, a DER RSA private key, a DER DSA private
// key, a zlib stream, a PDF body behind a header that is not at the start, a Windows font file,
// an ARC archive's first entry.
inline constexpr std::string_view kCheckAdts = "adts";
inline constexpr std::string_view kCheckDerRsaKey = "der-rsa-key";
inline constexpr std::string_view kCheckDerDsaKey = "der-dsa-key";
inline constexpr std::string_view kCheckZlib = "zlib";
inline constexpr std::string_view kCheckPdfBody = "pdf-body";
inline constexpr std::string_view kCheckNeFont = "ne-font";
inline constexpr std::string_view kCheckArc = "arc";
inline constexpr std::array<std::string_view, 7> kStructureCheckWords{
    kCheckAdts,    kCheckDerRsaKey, kCheckDerDsaKey, kCheckZlib,
    kCheckPdfBody, kCheckNeFont,    kCheckArc};

}  // namespace zeph
