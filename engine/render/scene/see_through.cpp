/*
 * Fades the meshes that stand between the camera and the targets, and brings them back once the
 * view is free. The render service calls catchUp() for each list it builds, which passes the time
 * since the last look to update(). That finds the blocking roots, marks every mesh under them and
 * moves each marked or recovering mesh a step. A mesh's own alpha is kept in faded_ until it is
 * fully back, so disabling can restore it at once.
 */
#include "engine/render/scene/see_through.h"

#include <algorithm>

#include "engine/render/scene/render_service.h"
#include "engine/scene/engine.h"

namespace eng {

namespace {

// Whether the segment a-b crosses the box [lo, hi] (all in the box's own space).
bool segmentHitsBox(Vec3 a, Vec3 b, Vec3 lo, Vec3 hi) {
    // The part of the segment still inside the box, as fractions of its length; each axis narrows
    // it. From z = -2 to z = 2 through a box of half size 0.5, the z axis leaves 0.375 to 0.625, a
    // hit.
    float t0 = 0, t1 = 1;
    const Vec3 d = b - a;
    for (int axis = 0; axis < 3; ++axis) {
        // Along this axis the segment hardly moves, so dividing would blow up; it is either
        // between the two faces all the way or misses.
        if (std::abs(d[axis]) < 1e-8f) {
            if (a[axis] < lo[axis] || a[axis] > hi[axis]) return false;
            continue;
        }
        float near = (lo[axis] - a[axis]) / d[axis];
        float far = (hi[axis] - a[axis]) / d[axis];
        // A segment running towards the negative side meets the high face first.
        if (near > far) std::swap(near, far);
        t0 = std::max(t0, near);
        t1 = std::min(t1, far);
        if (t0 > t1) return false;
    }
    return true;
}

} // namespace

void SeeThrough::onEnable() {
    // Starting the clock here keeps the time spent disabled out of the first fade step.
    lastLook_ = engine().time().preciseUnscaledTime;
    engine().service<RenderService>().add(*this);
}

// A second list built at the same moment gets zero seconds, so building more often does not speed
// up the fade.
void SeeThrough::catchUp(RenderService& render) {
    const double now = engine().time().preciseUnscaledTime;
    update(render, static_cast<float>(std::max(0.0, now - lastLook_)));
    lastLook_ = now;
}

void SeeThrough::onDisable() {
    restoreAll();
    if (auto* s = engine().findService<RenderService>()) s->remove(*this);
}

// Walks up from the object itself and stops at the nearest one on an occluder layer; null when
// there is none.
Object* SeeThrough::occluderRoot(Object& object) const {
    for (Transform* t = &object.transform(); t; t = t->parent())
        if (occluderLayers.contains(t->object().layer())) return &t->object();
    return nullptr;
}

// The result is a factor on the mesh's own alpha, not the alpha itself.
float SeeThrough::fadeOf(const MeshRenderer& r) const {
    auto it = faded_.find(&r);
    return it == faded_.end() ? 1.0f : it->second.amount;
}

void SeeThrough::restoreAll() {
    for (auto& [key, f] : faded_)
        if (f.renderer) f.renderer->color.a = f.ownAlpha;
    faded_.clear();
}

void SeeThrough::update(RenderService& render, float seconds) {
    const Vec3 eye = render.currentView().position;
    std::vector<Vec3> points;
    for (const Ref<Object>& target : targets)
        if (target && target->activeInHierarchy())
            points.push_back(target->transform().position() + Vec3(0, targetHeight, 0));

    // What stands in the way: the occluder roots of every mesh a line of sight crosses.
    inTheWay_.clear();
    if (occluderLayers.bits != 0)
        for (MeshRenderer* r : render.meshRenderers()) {
            Object* root = occluderRoot(r->object());
            // One crossed mesh is enough to mark a root, so its other meshes need no test.
            if (!root || std::find(inTheWay_.begin(), inTheWay_.end(), root) != inTheWay_.end()) continue;
            Vec3 lo, hi;
            render.localBounds(*r, lo, hi);
            // The sight line is taken into the mesh's own space, where the box stays aligned to
            // the axes however the object is turned.
            const Mat4& toLocal = r->transform().worldToLocal();
            const Vec3 a = Vec3(toLocal * Vec4(eye, 1));
            for (const Vec3& p : points)
                if (segmentHitsBox(a, Vec3(toLocal * Vec4(p, 1)), lo, hi)) {
                    inTheWay_.push_back(root);
                    break;
                }
        }

    // Everything under those roots fades; the rest comes back.
    const float step = fadeSeconds > 0 ? std::max(0.0f, seconds) / fadeSeconds : 1.0f;
    const float low = std::clamp(fadedAlpha, 0.0f, 1.0f);
    if (!inTheWay_.empty())
        for (MeshRenderer* r : render.meshRenderers()) {
            // A second pass, because a root may have been found through a later mesh; this way its
            // parts fade together.
            Object* root = occluderRoot(r->object());
            if (!root || std::find(inTheWay_.begin(), inTheWay_.end(), root) == inTheWay_.end()) continue;
            auto [it, fresh] = faded_.try_emplace(r);
            // The own alpha is noted before the first fade changes it.
            if (fresh) it->second = {Ref<MeshRenderer>(r), r->color.a, 1, false};
            it->second.blocking = true;
        }
    for (auto it = faded_.begin(); it != faded_.end();) {
        Faded& f = it->second;
        const bool blocking = f.blocking;
        // Cleared for the next update, which has to find the mesh blocking again.
        f.blocking = false;
        // With fadedAlpha 0.25 and fadeSeconds 0.5, an update of 0.1 seconds has a step of 0.2 and
        // moves the amount by 0.15: from 1 to 0.85, and down to 0.25 after half a second. A
        // fadeSeconds of 0 gets there in one update.
        const float amount = blocking ? std::max(low, f.amount - step * (1 - low))
                                      : std::min(1.0f, f.amount + step * (1 - low));
        f.amount = amount;
        // The mesh renderer no longer exists, so only its entry is dropped.
        if (!f.renderer) {
            it = faded_.erase(it);
            continue;
        }
        if (!blocking && amount >= 1) {
            f.renderer->color.a = f.ownAlpha;
            it = faded_.erase(it);
            continue;
        }
        // An own alpha of 0.8 at amount 0.5 shows as 0.4, so a mesh that was already translucent
        // keeps its proportion.
        f.renderer->color.a = f.ownAlpha * amount;
        ++it;
    }
}

} // namespace eng
