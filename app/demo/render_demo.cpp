/*
 * Builds a toy town out of primitive meshes, without any asset files. The make functions each
 * create a root object and hang coloured pieces under it through one shared helper, so a whole
 * building or vehicle moves by its root. The road slabs and the moving cars take their course from
 * the same loop bounds, which keeps the cars on the road when the bounds change. Once built, the
 * scene changes only through the drivers on four cars; the truck, the camera and the HUD get no
 * behaviour here.
 */
#include "app/demo/render_demo.h"

#include <cmath>

#include "engine/render/scene/render_components.h"
#include "engine/scene/engine.h"
#include "engine/scene/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"

namespace app {

using namespace eng;

namespace {

const Color kGrass{0.47f, 0.78f, 0.36f, 1};
const Color kRoad{0.55f, 0.57f, 0.60f, 1};
const Color kDash{0.97f, 0.97f, 0.95f, 1};
const Color kWall{0.96f, 0.96f, 0.93f, 1};
const Color kTeal{0.18f, 0.70f, 0.68f, 1};
const Color kTruck{1.0f, 0.55f, 0.10f, 1};
// Also the truck's chassis and bumper, so a change here reaches past the wheels.
const Color kTyre{0.20f, 0.20f, 0.23f, 1};
const Color kGlass{0.55f, 0.80f, 0.95f, 1};
const Color kTrunk{0.55f, 0.36f, 0.22f, 1};
const Color kLeaves{0.30f, 0.66f, 0.30f, 1};

// Road loop: the centre line of an 8 m wide road around the block.
constexpr float kLoopMinX = -22, kLoopMaxX = 22, kLoopMinZ = -6, kLoopMaxZ = 34;

// Position, rotation and scale are local to the parent; with a null parent they are world values.
// The angles are in degrees.
Object& part(Scene& s, Transform* parent, const char* name, MeshKind kind, Color color, Vec3 pos, Vec3 scale,
             Vec3 euler = Vec3(0), bool castShadows = true) {
    Object& o = s.createObject(name, parent);
    o.transform().setLocalPosition(pos);
    o.transform().setLocalRotation(fromEuler(euler));
    o.transform().setLocalScale(scale);
    auto& r = o.addComponent<MeshRenderer>();
    r.mesh = kind;
    r.color = color;
    r.castShadows = castShadows;
    return o;
}

// The quarter turn about z lays the cylinder's axis across the body, so the scale reads diameter,
// width, diameter. A centre one radius up rests the wheel on the ground when the body's origin is
// at ground level.
void wheels(Scene& s, Transform& body, float halfWidth, float front, float back, float radius) {
    for (float x : {-halfWidth, halfWidth})
        for (float z : {front, back})
            part(s, &body, "Wheel", MeshKind::Cylinder, kTyre, {x, radius, z},
                 {radius * 2, 0.35f, radius * 2}, {0, 0, 90});
}

// The truck faces +z, with its origin on the ground, which is what lets a yaw on the root turn it
// in place.
Object& makeTruck(Scene& s, Vec3 at) {
    Object& truck = s.createObject("Truck");
    truck.transform().setPosition(at);
    Transform* t = &truck.transform();
    part(s, t, "Chassis", MeshKind::Box, kTyre, {0, 0.55f, 0}, {2.0f, 0.3f, 4.4f});
    part(s, t, "Cab", MeshKind::Box, kTruck, {0, 1.35f, 1.4f}, {2.1f, 1.4f, 1.5f});
    // The cab's front face is at 1.4 + 0.75 = 2.15, and the pane reaches 2.185, so it stands just
    // proud of the cab instead of being buried in it.
    part(s, t, "Windscreen", MeshKind::Box, kGlass, {0, 1.6f, 2.16f}, {1.8f, 0.6f, 0.05f});
    part(s, t, "Bed", MeshKind::Box, kTruck, {0, 0.95f, -0.8f}, {2.1f, 0.5f, 2.8f});
    part(s, t, "Bumper", MeshKind::Box, kTyre, {0, 0.6f, 2.25f}, {2.2f, 0.3f, 0.2f});
    wheels(s, *t, 1.05f, 1.4f, -1.3f, 0.45f);
    return truck;
}

Object& makeCar(Scene& s, const char* name, Color body, Vec3 at, float yaw) {
    Object& car = s.createObject(name);
    car.transform().setPosition(at);
    car.transform().setEulerAngles({0, yaw, 0});
    Transform* t = &car.transform();
    part(s, t, "Body", MeshKind::Box, body, {0, 0.6f, 0}, {1.7f, 0.6f, 3.2f});
    part(s, t, "Cabin", MeshKind::Box, kWall, {0, 1.15f, -0.2f}, {1.5f, 0.55f, 1.6f});
    wheels(s, *t, 0.85f, 1.0f, -1.0f, 0.35f);
    return car;
}

void makeBuilding(Scene& s, Vec3 at, Vec3 size, bool round) {
    Object& b = s.createObject("Building");
    b.transform().setPosition(at);
    Transform* t = &b.transform();
    // Raised by half its height so the base stands at y 0. For a height of 6 the walls end at 6,
    // and a flat roof 0.4 thick, centred at 6.2, sits right on top; a cone 2 high is centred 1
    // above the walls for the same reason.
    part(s, t, "Walls", round ? MeshKind::Cylinder : MeshKind::Box, kWall, {0, size.y * 0.5f, 0}, size);
    part(s, t, "Roof", round ? MeshKind::Cone : MeshKind::Box, kTeal, {0, size.y + (round ? 1.0f : 0.2f), 0},
         round ? Vec3(size.x * 1.1f, 2.0f, size.z * 1.1f) : Vec3(size.x + 0.4f, 0.4f, size.z + 0.4f));
    // Windows go on the -z face, the side towards the camera. Round walls get none: on one 5 wide,
    // a flat pane 1.25 off centre would hang about 0.3 in front of the curve.
    if (!round)
        for (float x : {-size.x * 0.25f, size.x * 0.25f})
            part(s, t, "Window", MeshKind::Box, kGlass, {x, size.y * 0.55f, -size.z * 0.5f - 0.03f},
                 {1.0f, 1.0f, 0.06f});
}

void makeTree(Scene& s, Vec3 at, float height) {
    Object& tree = s.createObject("Tree");
    tree.transform().setPosition(at);
    // The trunk fills the lower half and the crown overlaps it: at height 4 the trunk ends at 2,
    // while the crown spans 1.4 to 3.8.
    part(s, &tree.transform(), "Trunk", MeshKind::Cylinder, kTrunk, {0, height * 0.25f, 0},
         {0.35f, height * 0.5f, 0.35f});
    part(s, &tree.transform(), "Crown", MeshKind::Sphere, kLeaves, {0, height * 0.65f, 0},
         Vec3(height * 0.6f));
}

// Drives its object round the road loop at a steady speed.
class LoopDriver : public Cloneable<LoopDriver, Behaviour> {
public:
    float speed = 6;
    // Total way driven, not wrapped; a starting value places the car further along the loop.
    float distance = 0;
    void update() override {
        distance += speed * time().deltaTime;
        // The sides are 44 and 40 long, so a lap is 168. Each branch takes off the sides already
        // passed: at distance 100 the car is 16 along the third side, at x 22 - 16 = 6, heading
        // left. Speed and distance must not be negative, as fmod keeps the sign and the first
        // branch would then place the car before the start.
        const float w = kLoopMaxX - kLoopMinX, h = kLoopMaxZ - kLoopMinZ, perimeter = 2 * (w + h);
        float d = std::fmod(distance, perimeter);
        Vec3 p, dir;
        if (d < w) {
            // The 1.8 shifts the car from the centre line towards the inside of the loop, on this
            // side and the other three, which keeps it in one lane.
            p = {kLoopMinX + d, 0, kLoopMinZ + 1.8f};
            dir = kRight;
        } else if (d < w + h) {
            p = {kLoopMaxX - 1.8f, 0, kLoopMinZ + (d - w)};
            dir = kForward;
        } else if (d < 2 * w + h) {
            p = {kLoopMaxX - (d - w - h), 0, kLoopMaxZ - 1.8f};
            dir = kLeft;
        } else {
            p = {kLoopMinX + 1.8f, 0, kLoopMaxZ - (d - 2 * w - h)};
            dir = kBack;
        }
        transform().setPosition(p);
        transform().setRotation(lookRotation(dir));
    }
};

void makeRoads(Scene& s) {
    Object& roads = s.createObject("Roads");
    Transform* t = &roads.transform();
    const float w = kLoopMaxX - kLoopMinX, h = kLoopMaxZ - kLoopMinZ;
    const float cx = (kLoopMinX + kLoopMaxX) * 0.5f, cz = (kLoopMinZ + kLoopMaxZ) * 0.5f;
    // Thin slabs just above the grass, so they neither flicker against it nor cast shadows.
    auto slab = [&](Vec3 c, Vec3 size, Color col, float y) {
        // The y of `c` and `size` is ignored; height comes from `y` alone and the thickness is
        // fixed.
        part(s, t, "Road", MeshKind::Box, col, {c.x, y, c.z}, {size.x, 0.02f, size.z}, Vec3(0), false);
    };
    // The slabs along x are 8 longer than the loop and so cover the corners; those along z are 8
    // shorter and fit between them, from z -2 to 30. Changing the road width means changing both.
    slab({cx, 0, kLoopMinZ}, {w + 8, 0, 8}, kRoad, 0.01f);
    slab({cx, 0, kLoopMaxZ}, {w + 8, 0, 8}, kRoad, 0.01f);
    slab({kLoopMinX, 0, cz}, {8, 0, h - 8}, kRoad, 0.012f);
    slab({kLoopMaxX, 0, cz}, {8, 0, h - 8}, kRoad, 0.012f);
    // Dashes 2 long every 4 leave equal gaps. They lie higher than the road, their tops at 0.04
    // against about 0.02, so the asphalt does not hide them.
    for (float x = kLoopMinX + 4; x < kLoopMaxX - 3; x += 4) {
        slab({x, 0, kLoopMinZ}, {2, 0, 0.3f}, kDash, 0.03f);
        slab({x, 0, kLoopMaxZ}, {2, 0, 0.3f}, kDash, 0.03f);
    }
    for (float z = kLoopMinZ + 5; z < kLoopMaxZ - 4; z += 4) {
        slab({kLoopMinX, 0, z}, {0.3f, 0, 2}, kDash, 0.03f);
        slab({kLoopMaxX, 0, z}, {0.3f, 0, 2}, kDash, 0.03f);
    }
}

// A money counter in the top-right corner and the joystick's ring at the bottom.
void makeHud(Scene& s) {
    Object& hud = s.createObject("Hud");
    hud.addComponent<UiCanvas>(); // 1080 x 1920 reference, matched to the width
    auto image = [&](Transform* parent, const char* name, Vec2 anchor, Vec2 size, Vec2 offset, Color c,
                     UiShape shape) {
        Object& o = s.createObject(name, parent);
        auto& r = o.addComponent<UiRect>();
        // Equal anchors pin the rect to a single point of its parent, so `size` is its full size.
        r.anchorMin = r.anchorMax = anchor;
        r.size = size;
        r.offset = offset;
        auto& img = o.addComponent<UiImage>();
        img.color = c;
        img.shape = shape;
        // Half the height gives fully round ends: 64 for the money panel's 128.
        img.cornerRadius = size.y * 0.5f;
        return &o.transform();
    };
    Transform* panel = image(&hud.transform(), "Money", {1, 1}, {400, 128}, {-240, -120}, {0, 0, 0, 0.35f},
                             UiShape::Rounded);
    image(panel, "Coin", {0, 0.5f}, {96, 96}, {64, 0}, {1, 0.82f, 0.2f, 1}, UiShape::Circle);
    Object& amount = s.createObject("Amount", panel);
    auto& r = amount.addComponent<UiRect>();
    r.anchorMin = r.anchorMax = {1, 0.5f};
    r.size = {250, 128};
    r.offset = {-150, 0};
    auto& label = amount.addComponent<UiLabel>();
    // Fixed text; nothing in this scene updates it.
    label.text = "1250";
    label.fontSize = 72;
    label.align = UiTextAlign::Right;
    label.outlineWidth = 4;
    label.outlineColor = {0.1f, 0.1f, 0.1f, 1};
    // Ring and knob are bare images without a joystick component, so they steer nothing.
    Transform* ring = image(&hud.transform(), "Joystick", {0.5f, 0}, {360, 360}, {0, 340}, {1, 1, 1, 0.35f},
                            UiShape::Circle);
    image(ring, "Knob", {0.5f, 0.5f}, {140, 140}, {0, 0}, {1, 1, 1, 0.85f}, UiShape::Circle);
}

} // namespace

std::optional<std::string> buildRenderDemo(Scene& s) {
    Object& sun = s.createObject("Sun");
    sun.transform().setRotation(fromEuler({55, -35, 0}));
    sun.addComponent<Light>();

    part(s, nullptr, "Ground", MeshKind::Plane, kGrass, {0, 0, 10}, {160, 1, 160}, Vec3(0), false);
    makeRoads(s);

    makeBuilding(s, {-8, 0, 12}, {7, 6, 6}, false);
    makeBuilding(s, {6, 0, 14}, {6, 9, 6}, false);
    makeBuilding(s, {-6, 0, 24}, {5, 7, 5}, true);
    makeBuilding(s, {8, 0, 26}, {8, 5, 5}, false);
    makeBuilding(s, {-34, 0, 18}, {8, 8, 8}, false);
    makeBuilding(s, {32, 0, 8}, {6, 10, 6}, true);
    // The extra height comes from the position, so the trees differ yet look the same on every
    // run: at (-15, 4) the sum is 11, which leaves 0.5 and makes a tree 3.7 high. Heights stay
    // from 3.2 to below 4.7.
    for (Vec3 p : {Vec3(-15, 0, 4), Vec3(-14, 0, 18), Vec3(15, 0, 20), Vec3(14, 0, 3), Vec3(0, 0, 5),
                   Vec3(-30, 0, -4), Vec3(30, 0, 28), Vec3(2, 0, 30)})
        makeTree(s, p, 3.2f + std::fmod(std::abs(p.x + p.z), 1.5f));

    Object& truck = makeTruck(s, {0, 0, -12});
    truck.transform().setEulerAngles({0, 20, 0});

    const Color pastel[] = {
        {1.0f, 0.62f, 0.70f, 1}, {0.55f, 0.85f, 0.70f, 1}, {0.55f, 0.72f, 1.0f, 1}, {1.0f, 0.90f, 0.45f, 1}};
    for (int i = 0; i < 4; ++i) {
        // The origin is only a placeholder: the driver sets position and heading at its first
        // update.
        Object& car = makeCar(s, "Car", pastel[i], {0, 0, 0}, 0);
        auto& drive = car.addComponent<LoopDriver>();
        // Starts at 0, 40, 80 and 120 spread the cars over the 168 lap; their speeds of 5 to 8
        // then change the spacing.
        drive.distance = 40.0f * static_cast<float>(i);
        drive.speed = 5.0f + static_cast<float>(i);
    }
    // No driver is added, so this one stays where it is put.
    Object& parked = makeCar(s, "ParkedCar", pastel[2], {6, 0, -10}, -70);
    (void)parked;

    // The game's follow offset from the truck: high behind and above, looking down at ~50 degrees.
    Object& cam = s.createObject("Main Camera");
    Vec3 target = truck.transform().position() + Vec3(0, 1, 0);
    cam.transform().setPosition(target + Vec3(9, 23, -18));
    // The position must be set first, since the rotation is worked out from it. The offset is
    // about 20 across and 23 up, a downward look of some 49 degrees, and is taken once: moving the
    // truck later does not move the camera.
    cam.transform().setRotation(lookRotation(target - cam.transform().position()));
    auto& camera = cam.addComponent<Camera>();
    camera.fieldOfView = 60;
    makeHud(s);
    return std::nullopt;
}

void registerRenderDemoScene(Engine& engine, int buildIndex) {
    // The lambda captures nothing, so the registration depends on no local of this call.
    engine.registerScene(buildIndex, "render demo", [](Scene& s) { return buildRenderDemo(s); });
}

} // namespace app
