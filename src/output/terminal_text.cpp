/*
 * Both public functions run the one loop in Escape and differ only in the test that decides which
 * bytes stay.
 */
#include "output/terminal_text.h"

namespace {

void AppendEscaped(std::string& out, unsigned char byte)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
}

template <typename Keep> std::string Escape(std::string_view text, Keep keep)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, a byte such as 0xE9 would be negative and fail the test for 0x20
        // and above.
        const auto byte = static_cast<unsigned char>(c);
        if (keep(byte))
            out += c;
        else
            AppendEscaped(out, byte);
    }
    return out;
}

} // namespace

std::string EscapeText(std::string_view text)
{
    return Escape(text, [](unsigned char byte) { return byte >= 0x20 && byte < 0x7F && byte != '\\'; });
}

std::string EscapePath(std::string_view path)
{
    return Escape(path, [](unsigned char byte) { return byte >= 0x20 && byte != 0x7F && byte != '\\'; });
}
