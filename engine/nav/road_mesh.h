#pragma once
// Road polygons for the navigation mesh: the town's roads are loops of road around rectangular blocks.

#include <vector>

#include "engine/core/math.h"
#include "engine/nav/navmesh.h"

namespace eng {

// A loop of road `width` wide around the block spanning blockMin..blockMax (x, z): four corner squares
// and four straight pieces at `height` in `area`. Nothing when the width or the block is not positive.
std::vector<NavPolygon> roadLoop(Vec2 blockMin, Vec2 blockMax, float width, float height = 0, int area = 0);
void appendRoadLoop(std::vector<NavPolygon>& out, Vec2 blockMin, Vec2 blockMax, float width, float height = 0,
                    int area = 0);

// blocksX by blocksZ equal blocks, the first with its low corner at `origin`, each with its own loop; the
// loops of neighbouring blocks lie side by side, so their shared outer edges join them.
std::vector<NavPolygon> roadLoopGrid(Vec2 origin, int blocksX, int blocksZ, Vec2 blockSize, float width,
                                     float height = 0, int area = 0);

} // namespace eng
