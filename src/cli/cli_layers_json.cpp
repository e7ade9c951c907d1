/*
 * Builds the JSON text by joining strings, without a JSON library. PageLayersJson walks a page's
 * composition and has LayerJson write each bitmap layer except the band; LayersJsonArray then
 * wraps the finished page objects into one array. Text values go through JsonString and
 * coordinates through JsonFloat, so quoting and number format are settled in one place each.
 */
#include "cli/cli_layers_json.h"

#include "compose/page.h"

#include <array>
#include <charconv>
#include <cstdio>

namespace {

std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        // Where char is signed, the bytes of a UTF-8 character are negative and would pass as
        // control characters below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            std::array<char, 8> escaped {};
            std::snprintf(escaped.data(), escaped.size(), "\\u%04x", byte);
            out += escaped.data();
        } else {
            out += c;
        }
    }
    return out + '"';
}

std::string JsonFloat(float value)
{
    std::array<char, 32> text {};
    // std::to_chars ignores the locale, so the decimal sign is always a point. It writes no
    // terminating zero, hence the string is built up to end.
    const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() ? std::string(text.data(), end) : std::string("null");
}

std::string JsonBool(bool value)
{
    return value ? "true" : "false";
}

std::string LayerJson(const Page& page, const TBitmapLayer& layer)
{
    // May be null: a layer without a row gets an empty caption and counts as not linked.
    const PageRow* row = RowOfLayer(page, &layer);
    std::string caption = row ? RowCaption(row->number).toStdString() : std::string();
    // For a caption of blanks alone the search gives npos, and erase then removes the whole text.
    caption.erase(0, caption.find_first_not_of(' '));
    const FloatRect& at = layer.Location();
    std::string json = "{\"index\": " + std::to_string(layer.Index());
    json += ", \"caption\": " + JsonString(caption);
    json += ", \"tag\": " + std::to_string(layer.Tag());
    json += ", \"linked\": " + JsonBool(row && row->linked);
    json += ", \"visible\": " + JsonBool(layer.Visible());
    json += ", \"location\": [" + JsonFloat(at.left) + ", " + JsonFloat(at.top) + ", " + JsonFloat(at.right) + ", "
        + JsonFloat(at.bottom) + "]";
    json += ", \"size\": [" + std::to_string(layer.Bitmap().width()) + ", " + std::to_string(layer.Bitmap().height())
        + "]";
    json += ", \"drawMode\": " + JsonString(layer.Mode() == DrawMode::Blend ? "blend" : "opaque");
    json += ", \"masterAlpha\": " + std::to_string(layer.MasterAlpha());
    json += ", \"filter\": " + JsonString(layer.Filter() == StretchFilter::Linear ? "linear" : "nearest");
    json += ", \"cropped\": " + JsonBool(layer.Cropped());
    return json + "}";
}

} // namespace

std::string PageLayersJson(const Page& page, const std::string& outputName)
{
    const QSize canvas = page.composition.CanvasSize();
    std::string json = "{\"output\": " + JsonString(outputName) + ", \"canvas\": [" + std::to_string(canvas.width())
        + ", " + std::to_string(canvas.height()) + "], \"layers\": [";
    // Tracks the first layer written, not i == 0, since the item at 0 may be skipped and a comma
    // would then lead the list.
    bool first = true;
    for (int i = 0; i < page.composition.Count(); ++i) {
        const auto* layer = dynamic_cast<const TBitmapLayer*>(page.composition.At(i));
        if (!layer || page.composition.At(i) == page.band)
            continue;
        json += (first ? "" : ", ") + LayerJson(page, *layer);
        first = false;
    }
    return json + "]}";
}

std::string LayersJsonArray(const std::vector<std::string>& pages)
{
    // With no pages the result is "[", a line break and "]", still a valid empty array.
    std::string json = "[";
    for (std::size_t i = 0; i < pages.size(); ++i)
        json += (i == 0 ? "\n" : ",\n") + pages[i];
    return json + "\n]\n";
}
