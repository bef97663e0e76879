#pragma once

#include <string_view>

#include "formats/container_family.h"

namespace zeph {

// How each kind of requirement reads its value as a pattern file writes it, and what a stored
// one must keep to (a short text naming the rule broken, empty when it keeps to them). The rows of
// container_family.cc name them; nothing else calls them.

// "name", "directory/" or "*ending", then optionally offset:content, first..last:content or
// *:content (anywhere in what is read of the member), content "text" or hexadecimal pairs.
RequirementFault parseZipMember(std::string_view value, ContainerRequirement& requirement);
// The rule of a named member or stream and the offsets of its content.
std::string_view memberViolation(const ContainerRequirement& requirement);

// "name" of at most 31 characters, then optionally its content as a ZIP member's.
RequirementFault parseOle2Entry(std::string_view value, ContainerRequirement& requirement);
// "text": the start of the user type or clipboard format the CompObj stream names.
RequirementFault parseOle2UserType(std::string_view value, ContainerRequirement& requirement);
std::string_view userTypeViolation(const ContainerRequirement& requirement);
// 000C1084-0000-0000-C000-000000000046, braces allowed.
RequirementFault parseOle2Class(std::string_view value, ContainerRequirement& requirement);
std::string_view classIdViolation(const ContainerRequirement& requirement);

// local-name ["namespace"].
RequirementFault parseXmlRoot(std::string_view value, ContainerRequirement& requirement);
// local-name "value".
RequirementFault parseXmlAttribute(std::string_view value, ContainerRequirement& requirement);

// number ["ASCII value prefix"].
RequirementFault parseTiffTag(std::string_view value, ContainerRequirement& requirement);
std::string_view tiffTagViolation(const ContainerRequirement& requirement);

// The rule of every kind whose requirement stands on its name alone.
std::string_view namedViolation(const ContainerRequirement& requirement);

}  // namespace zeph
