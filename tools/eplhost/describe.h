// The catalogue as the host reads it: a JSON object for scripts and a text for EPL programmers.
#pragma once

#include <string>
#include <string_view>

#include "json_types.h"

#include "host.h"

namespace eplhost {

// Every descriptor field a host cares about; texts as UTF-8 (null for a null address), data-type
// codes and flags as unsigned numbers, defaults and member values signed. No addresses appear,
// so the object is the same on every build.
Json DescribeJson(Host& host);

// The same catalogue, laid out for reading.
std::string DescribeText(Host& host);
// One command in that layout, found by its Chinese or English name (any case) or #index;
// RunError naming the closest commands for a name that is none.
std::string DescribeCommand(Host& host, std::string_view name);

// The catalogue as a Markdown command reference in the layout of EPL's help. `examples` is the
// text of the examples file: "## NAME" sections, one per command (NAME its English name), each
// holding what follows the command's entry (its example of use and any notes), plus ":intro",
// ":class", ":constants" and ":differences" for the hand-written parts. With examples given, a
// command without a section or a section that names no command is an error (RunError).
std::string DescribeMarkdown(Host& host, std::string_view examples);

// EPL's name for a data-type code ("文本型", "整数型", or the library's own type name).
std::string TypeDisplayName(Host& host, prisk::DataType type);

}  // namespace eplhost
