#pragma once

// The layer stack of built pages as JSON, for --layers-json:
//
//   [{"output": "NAME.jpg", "canvas": [W, H], "layers": [LAYER, ...]}, ...]
//
// one object per page in build order, the layers bottom to top, the selection
// band left out. Each LAYER:
//
//   {"index": 0, "caption": "Layer 1", "tag": 1111, "linked": false,
//    "visible": true, "location": [l, t, r, b], "size": [w, h],
//    "drawMode": "opaque" | "blend", "masterAlpha": 255,
//    "filter": "nearest" | "linear", "cropped": false}
//
// The caption is the layer row's caption without its leading blanks; the
// location holds the layer's four floats, each written as the shortest
// decimal that reads back as the same float.

#include <string>
#include <vector>

struct Page;

// One page's object.
std::string PageLayersJson(const Page& page, const std::string& outputName);

// The array of the pages' objects, one per line.
std::string LayersJsonArray(const std::vector<std::string>& pages);
