#pragma once

// Text for a terminal: what the programs print of files and of their bytes.

#include <string>
#include <string_view>

// A text of a file's own bytes (EXIF values): printable ASCII stays, every
// other byte and the backslash are written as \xHH.
std::string EscapeText(std::string_view text);

// A file name, or a message that may hold one: bytes below 0x20, 0x7F and the
// backslash are written as \xHH; bytes of 0x80 and above stay, so UTF-8 names
// remain readable. A name's control and escape sequences then never reach a
// terminal.
std::string EscapePath(std::string_view path);
