/*
 * Lays out flat rectangles as nav polygons. Each block gets eight, meeting edge to edge with their
 * neighbours in the ring, and the grid version repeats that ring at a fixed pitch, so the mesh
 * build can join everything into one network.
 */
#include "engine/nav/road_mesh.h"

namespace eng {

namespace {
NavPolygon rect(float x0, float z0, float x1, float z1, float y, int area) {
    return NavPolygon{{{x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}}, area};
}
} // namespace

void appendRoadLoop(std::vector<NavPolygon>& out, Vec2 blockMin, Vec2 blockMax, float width, float height,
                    int area) {
    // The negated tests also turn away NaN, and out is then left untouched.
    if (!(width > 0) || !(blockMax.x > blockMin.x) || !(blockMax.y > blockMin.y)) return;
    const float x0 = blockMin.x, x1 = blockMax.x, z0 = blockMin.y, z1 = blockMax.y, w = width;
    out.push_back(rect(x0 - w, z0 - w, x0, z0, height, area)); // corners and sides, round the block
    out.push_back(rect(x0, z0 - w, x1, z0, height, area));
    out.push_back(rect(x1, z0 - w, x1 + w, z0, height, area));
    out.push_back(rect(x1, z0, x1 + w, z1, height, area));
    out.push_back(rect(x1, z1, x1 + w, z1 + w, height, area));
    out.push_back(rect(x0, z1, x1, z1 + w, height, area));
    out.push_back(rect(x0 - w, z1, x0, z1 + w, height, area));
    out.push_back(rect(x0 - w, z0, x0, z1, height, area));
}

std::vector<NavPolygon> roadLoop(Vec2 blockMin, Vec2 blockMax, float width, float height, int area) {
    std::vector<NavPolygon> out;
    appendRoadLoop(out, blockMin, blockMax, width, height, area);
    return out;
}

std::vector<NavPolygon> roadLoopGrid(Vec2 origin, int blocksX, int blocksZ, Vec2 blockSize, float width,
                                     float height, int area) {
    std::vector<NavPolygon> out;
    if (blocksX <= 0 || blocksZ <= 0) return out;
    out.reserve(static_cast<std::size_t>(blocksX) * blocksZ * 8);
    // One block plus a road on both sides. With blocks 10 wide and roads 2 wide the pitch is 14:
    // the first loop ends at 12, and the second block, starting at 14, has its loop begin at 12
    // too.
    const Vec2 pitch = blockSize + Vec2(2 * width);
    for (int j = 0; j < blocksZ; ++j)
        for (int i = 0; i < blocksX; ++i) {
            Vec2 lo = origin + pitch * Vec2(static_cast<float>(i), static_cast<float>(j));
            appendRoadLoop(out, lo, lo + blockSize, width, height, area);
        }
    return out;
}

} // namespace eng
