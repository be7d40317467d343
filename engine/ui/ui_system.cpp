/*
 * Lays out the live canvases, records what can be hit, fills a draw list on request, and sends
 * pointer and key events to the components found. layout() and buildDrawList() share run(), which
 * goes through layoutCanvas, layoutChildren and emit; emit leaves hits_ in drawing order and hitAt
 * reads it backwards, so the topmost comes first. stale_ links layout and input: canvas, screen
 * and button events set it, and the event code lays out again before its next hit test. captures_
 * keeps the component that took each pointer, so the release goes there wherever the pointer is by
 * then.
 */
#include "engine/ui/ui_system.h"

#include "engine/ui/text_fit.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/input/input_service.h"
#include "engine/scene/engine.h"

namespace eng {

// What holds for one canvas during the whole walk down its tree. safe is set for Screen canvases
// only, so a UiSafeArea has no effect on the other kinds.
struct UiSystem::Walk {
    UiCanvas* canvas = nullptr;
    bool screen = true; // Screen and Pinned: drawn in screen pixels and clickable
    float unit = 1;     // layer units per canvas unit
    float screenHeight = 0;
    bool safe = false;
    UiBox safeBox;
    UiDrawLayer* layer = nullptr; // null when only laying out
};

namespace {

// A live canvas on this object or above it.
bool underCanvas(const Transform* t) {
    // The search starts at t itself. run() therefore passes a canvas's parent, or each canvas
    // would find itself, while a sprite passes its own transform. A canvas that is switched off
    // does not count.
    for (; t; t = t->parent())
        if (auto* c = t->object().getComponent<UiCanvas>(); c && c->isActiveAndEnabled()) return true;
    return false;
}

const Mat4 kFlipY = glm::scale(Mat4(1), Vec3(1, -1, 1));

} // namespace

// A negative scale swaps the corners, so they are sorted again: a box from 20 to 60 scaled by -1
// with no offset gives -20 and -60, and comes out as min -60, size 40.
UiBox UiSystem::Affine::apply(const UiBox& b) const {
    Vec2 p = apply(b.min);
    Vec2 q = apply(b.max());
    Vec2 lo = glm::min(p, q);
    return {lo, glm::max(p, q) - lo};
}

// The input service is made first, so its input stage (the frame's events) comes before ours.
UiSystem::UiSystem(Engine& engine) : engine_(engine), input_(engine.service<InputService>().state()) {}

void UiSystem::onStage(Stage stage) {
    if (stage == Stage::Input) processInput();
}

void UiSystem::setScreen(Vec2 sizePixels, UiInsets safeArea) {
    screen_ = glm::max(sizePixels, Vec2(1));
    insets_ = safeArea;
    stale_ = true;
}

void UiSystem::addCanvas(UiCanvas& canvas) {
    canvases_.add(canvas);
    stale_ = true;
}

void UiSystem::removeCanvas(UiCanvas& canvas) {
    canvases_.remove(canvas);
    stale_ = true;
}

void UiSystem::addSprite(UiSprite& sprite) {
    // stale_ stays as it is: a sprite adds no hit and moves no rectangle, and each draw list goes
    // through the sprites afresh.
    sprites_.add(sprite);
}
void UiSystem::removeSprite(UiSprite& sprite) {
    sprites_.remove(sprite);
}

// ---- layout ----------------------------------------------------------------

void UiSystem::layout() {
    // Without a list the boxes, hits and joysticks are still renewed, but no draw items are made
    // and the labels' drawn font sizes keep their last values.
    run(nullptr);
}

void UiSystem::buildDrawList(UiDrawList& out) {
    out.clear();
    out.screenSize = screen_;
    run(&out);
    // Lets the next frame's processInput reuse this layout: drawn in frame 41, it can serve the
    // events of frame 42 but not those of frame 43.
    drawnFrame_ = engine_.time().frameCount;
}

void UiSystem::run(UiDrawList* out) {
    hits_.clear();
    joysticks_.clear();
    // The two lists are members that are cleared, not rebuilt, so their storage is reused from one
    // run to the next.
    std::vector<UiCanvas*>& world = worldCanvases_;
    std::vector<UiCanvas*>& screen = screenCanvases_;
    world.clear();
    screen.clear();
    canvases_.forEach([&](UiCanvas& c) {
        // Reset first, so a canvas that is skipped below, or that layoutCanvas cannot place, does
        // not keep the flag from an earlier layout.
        c.shown_ = false;
        // A canvas inside another one is laid out as part of it.
        if (!c.isActiveAndEnabled() || underCanvas(c.transform().parent())) return;
        (c.mode == UiCanvasMode::World ? world : screen).push_back(&c);
    });
    // Stable, in place and without a buffer (std::stable_sort takes one each call); a screen
    // has a handful of canvases.
    for (std::size_t i = 1; i < screen.size(); ++i)
        for (std::size_t j = i; j > 0 && screen[j]->sortOrder < screen[j - 1]->sortOrder; --j)
            std::swap(screen[j], screen[j - 1]);

    // The order of these three passes is the drawing order: world canvases, loose sprites, then
    // screen canvases from the lowest sortOrder up. It also puts the hits of the highest canvas
    // last, where hitAt looks first.
    for (UiCanvas* c : world)
        layoutCanvas(*c, out);
    if (out)
        sprites_.forEach([&](UiSprite& s) {
            // A sprite under a live canvas is drawn by emit as part of that canvas; drawing it
            // here as well would show it twice.
            if (s.isActiveAndEnabled() && !underCanvas(&s.transform())) emitWorldSprite(s, *out);
        });
    for (UiCanvas* c : screen)
        layoutCanvas(*c, out);
    stale_ = false;
}

void UiSystem::layoutCanvas(UiCanvas& canvas, UiDrawList* out) {
    Walk walk;
    walk.canvas = &canvas;
    walk.screenHeight = screen_.y;
    Transform& t = canvas.transform();
    UiBox root;
    switch (canvas.mode) {
    case UiCanvasMode::Screen: {
        // On a 540 by 1200 screen, the default reference width of 1080 gives s = 0.5 and a root
        // box of 1080 by 2400 units.
        float s = canvasScale(screen_, canvas.referenceResolution, canvas.scaleMode);
        root = {{0, 0}, screen_ / s};
        walk.unit = s;
        walk.safe = true;
        walk.safeBox = safeBox(root.size, insets_, s);
        // With the canvas centred on the screen and scaled to pixels, the world positions of
        // its objects are screen pixels.
        Vec3 centre{screen_.x * 0.5f, screen_.y * 0.5f, t.position().z};
        if (glm::distance(t.position(), centre) > 1e-3f) t.setPosition(centre);
        if (t.localScale() != Vec3(s)) t.setLocalScale(Vec3(s));
        break;
    }
    case UiCanvasMode::Pinned: {
        // Each early return leaves shown_ false, so the canvas adds neither a layer nor hits in
        // this run.
        if (!projector_) return;
        std::optional<Vec3> seen = projector_(t.position());
        if (!seen || !std::isfinite(seen->x) || !std::isfinite(seen->y)) return;
        float s = canvasScale(screen_, canvas.referenceResolution, canvas.scaleMode);
        // The projected point has y down and canvas units have y up. With a screen 1920 high, s =
        // 1 and a size of 100, a point seen at y = 1820 becomes 100, and the box runs from 50 to
        // 150.
        root = boxAroundPivot({seen->x / s, (screen_.y - seen->y) / s}, {0.5f, 0.5f}, canvas.size);
        walk.unit = s;
        break;
    }
    case UiCanvasMode::World:
        root = boxAroundPivot({0, 0}, {0.5f, 0.5f}, canvas.size);
        walk.screen = false;
        break;
    }
    canvas.scale_ = walk.unit;
    canvas.screenHeight_ = screen_.y;
    canvas.root_ = root;
    canvas.shown_ = true;
    if (out) {
        // The walk keeps a pointer to this element of a vector, so no other layer may be added
        // until the walk ends. Nested canvases respect this because they draw into the same layer.
        UiDrawLayer& layer = out->layers.emplace_back();
        layer.world = !walk.screen;
        if (layer.world) layer.transform = worldLayerTransform(t, canvas.faceCamera, canvas.size.y);
        walk.layer = &layer;
    }
    // The canvas's own scale is not in here: emit applies it through walk.unit, and having it in
    // both places would apply it twice.
    Affine identity;
    emit(canvas.object(), root, identity, walk);
    layoutChildren(canvas.object(), root, root.center(), identity, walk);
}

// Places each active child, emits it and goes on into its children. box and pivotPoint are taken
// before local scales, while affine gathers those scales, so scaling an object changes where its
// children are drawn but not how they are laid out.
void UiSystem::layoutChildren(Object& parent, const UiBox& box, Vec2 pivotPoint, const Affine& affine,
                              Walk& walk) {
    const auto& children = parent.transform().children();
    for (std::size_t i = 0; i < children.size(); ++i) {
        Transform& t = *children[i];
        Object& o = t.object();
        if (!o.activeInHierarchy()) continue;

        // The first of each kind, as getComponent finds it, in one pass over the components:
        // this runs for every live UI object every frame.
        UiRect* r = nullptr;
        UiSafeArea* sa = nullptr;
        UiLabel* label = nullptr;
        for (const auto& owned : o.components()) {
            Component* c = owned.get();
            if (c->destroyed()) continue;
            if (!r && (r = componentCast<UiRect>(c))) continue;
            if (!label && (label = componentCast<UiLabel>(c))) continue;
            if (!sa) sa = componentCast<UiSafeArea>(c);
        }

        UiBox reference = box;
        if (walk.safe && sa && sa->isActiveAndEnabled()) reference = intersect(box, walk.safeBox);

        // A position that differs from the one the layout last wrote counts as a move. If a tween
        // takes x from 10 to 30, the offset grows by 20 and, in an unchanged parent, the placement
        // comes out at 30 again, so the move lasts. Before the first write there is nothing to
        // compare with, and the position is ignored.
        Vec3 local = t.localPosition();
        UiPlacement p;
        if (r) {
            // Someone moved the transform (a tween, game code): the offset follows.
            if (r->written_ && Vec2(local) != r->writtenLocal_) r->offset += Vec2(local) - r->writtenLocal_;
            p = placeInParent(reference, r->layout());
        } else {
            p = {reference, reference.center(), reference.center()};
        }
        Vec2 pivot = r ? r->pivot : Vec2(0.5f);
        if (label && label->sizeToFit && label->isActiveAndEnabled()) {
            // The width that the anchors gave is the limit for wrapping; a wrapped label keeps
            // that width and takes only the measured height.
            Vec2 fit = label->preferredSize(textMeasurer(), p.box.size.x);
            if (label->wrap) fit.x = p.box.size.x;
            // The pivot point stays put, so the pivot decides which way the box grows: with a
            // pivot y of 1 the top edge stays and further lines extend downwards.
            p.box = boxAroundPivot(p.pivotPoint, pivot, fit);
        }
        if (r) {
            Vec2 fromParent = p.pivotPoint - pivotPoint;
            // Written only when it differs; z is passed through, as the layout works in x and y
            // alone.
            if (!r->written_ || Vec2(local) != fromParent) t.setLocalPosition({fromParent, local.z});
            r->writtenLocal_ = fromParent;
            r->written_ = true;
        }

        // Scale about the pivot, inside the parent's own scaling.
        Vec3 ls = t.localScale();
        Affine a;
        a.scale = affine.scale * Vec2(ls.x, ls.y);
        // Chosen so that the pivot lands where the parent's scaling puts it. With an unscaled
        // parent, a pivot at 100 and a scale of 2, the offset is 100 - 200 = -100, and a box from
        // 50 to 150 is drawn from 0 to 200.
        a.offset = affine.apply(p.pivotPoint) - a.scale * p.pivotPoint;
        UiBox drawn = a.apply(p.box);
        if (r) {
            // This box and layoutBox_ are stored before local scales because placePivotAt works
            // out offsets from them, and offsets are in the parent's unscaled units.
            r->parentBox_ = reference;
            r->layoutBox_ = p.box;
            r->box_ = drawn;
            r->anchorPoint_ = p.anchorPoint;
            r->pivotPoint_ = p.pivotPoint;
            r->laidOut_ = true;
            r->canvas_ = Ref<UiCanvas>(walk.canvas);
            if (walk.screen) {
                Vec2 topLeft = walk.canvas->canvasToScreen({drawn.min.x, drawn.max().y});
                r->screenBox_ = {topLeft, drawn.size * walk.unit};
            }
        }
        // Emitted before its children, so they come later in both the layer and the hit list and
        // lie on top.
        emit(o, drawn, a, walk);
        layoutChildren(o, p.box, p.pivotPoint, a, walk);
    }
}

// ---- drawing and hits --------------------------------------------------------

void UiSystem::emit(Object& object, const UiBox& drawn, const Affine& affine, Walk& walk) {
    const float u = walk.unit;
    // The top edge comes from the box's max y, since the axis turns over. On a screen 1920 high at
    // 0.5 pixels per unit, a box from y = 100 to 300 starts at 1920 - 150 = 1770 and is 100 high.
    UiDrawRect rect = walk.screen ? UiDrawRect{drawn.min.x * u, walk.screenHeight - drawn.max().y * u,
                                               drawn.size.x * u, drawn.size.y * u}
                                  : UiDrawRect{drawn.min.x, -drawn.max().y, drawn.size.x, drawn.size.y};
    UiBox screenBox{{rect.x, rect.y}, {rect.width, rect.height}};
    // A corner has one radius for both axes, so it follows the smaller scale: with scales 2 and
    // 0.5 at one pixel per unit, a radius of 20 becomes 10.
    const float lengthScale = std::min(std::abs(affine.scale.x), std::abs(affine.scale.y)) * u;
    // Only images and sprites test this. Hits are recorded regardless, but a hit box of size 0
    // contains no point.
    const bool visible = rect.width > 0 && rect.height > 0;

    // The UI types are final: each test below is a comparison, not a dynamic_cast.
    for (const auto& owned : object.components()) {
        Component* c = owned.get();
        if (!c->isActiveAndEnabled()) continue;
        if (auto* image = componentCast<UiImage>(c)) {
            if (walk.layer && visible && image->color.a > 0) {
                UiDrawQuad q;
                q.rect = rect;
                q.color = image->color;
                q.sprite = image->sprite;
                q.shape = image->shape;
                q.cornerRadius = std::max(0.0f, image->cornerRadius) * lengthScale;
                q.fill = image->fillMethod;
                q.fillAmount = image->clampedFill();
                q.fillOrigin = image->fillOrigin;
                q.fillClockwise = image->fillClockwise;
                walk.layer->items.emplace_back(std::move(q));
            }
            // Separate from the drawing test above: an image with zero alpha still blocks, and
            // blockers are recorded when only laying out.
            if (image->blocksPointers && walk.screen)
                hits_.push_back({Ref<Component>(c), HitKind::Blocker, screenBox, walk.canvas});
        } else if (auto* sprite = componentCast<UiSprite>(c)) {
            if (walk.layer && visible && sprite->color.a > 0) {
                UiDrawQuad q;
                q.rect = rect;
                q.color = sprite->color;
                q.sprite = sprite->sprite;
                walk.layer->items.emplace_back(std::move(q));
            }
        } else if (auto* label = componentCast<UiLabel>(c)) {
            if (walk.layer && !label->text.empty() && label->color.a > 0) {
                UiDrawText text;
                text.rect = rect;
                text.text = label->text;
                // In canvas units after the local scales: the box and the size shrink together.
                float size = std::max(0.0f, label->fontSize) * std::abs(affine.scale.y);
                // Larger text is for what the screen shows; a label that sizes its own box is
                // left at its size, so the box it takes still holds it.
                if (walk.screen && !label->sizeToFit) size *= textScale_;
                if (label->shrinkToFit && !label->sizeToFit) {
                    if (label->fitText_ != label->text || label->fitFor_ != size ||
                        label->fitBox_ != drawn.size) {
                        label->fitText_ = label->text;
                        label->fitFor_ = size;
                        label->fitBox_ = drawn.size;
                        label->fitSize_ =
                            fitFontSize(textMeasurer(), label->text, size, drawn.size, label->wrap);
                    }
                    size = label->fitSize_;
                }
                label->drawnSize_ = size;
                // The fitting above is done in canvas units and u comes in only here: a label
                // drawn at 36 units with 0.5 pixels per unit gets 18 pixels.
                text.fontSize = size * u;
                text.color = label->color;
                text.align = label->align;
                text.vAlign = label->vAlign;
                text.wrap = label->wrap;
                text.outlineColor = label->outlineColor;
                text.outlineWidth = std::max(0.0f, label->outlineWidth) * std::abs(affine.scale.y) * u;
                walk.layer->items.emplace_back(std::move(text));
            }
        } else if (componentCast<UiButton>(c)) {
            // interactable is not looked at, so a locked button still takes the pointer from
            // whatever lies under it; pointerDown is what then ignores the press.
            if (walk.screen) hits_.push_back({Ref<Component>(c), HitKind::Button, screenBox, walk.canvas});
        } else if (auto* joystick = componentCast<UiJoystick>(c)) {
            if (walk.screen) {
                hits_.push_back({Ref<Component>(c), HitKind::Joystick, screenBox, walk.canvas});
                // Kept in a list of their own because processInput hands the direction keys to
                // each joystick, whether or not a pointer touches it.
                joysticks_.emplace_back(*joystick);
            }
        }
    }
}

void UiSystem::emitWorldSprite(UiSprite& sprite, UiDrawList& out) {
    if (!(sprite.color.a > 0)) return;
    // Each loose sprite needs its own layer, since the transform belongs to the layer and not to
    // the quad.
    UiDrawLayer& layer = out.layers.emplace_back();
    layer.world = true;
    layer.transform = worldLayerTransform(sprite.transform(), sprite.faceCamera);
    UiDrawQuad q;
    Vec2 size = glm::max(sprite.worldSize, Vec2(0));
    q.rect = {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
    q.color = sprite.color;
    q.sprite = sprite.sprite;
    layer.items.emplace_back(std::move(q));
}

// Builds the matrix from layer units to the world. When facing the camera, and once a camera
// rotation is known, that rotation replaces the object's own while its position and scale stay.
Mat4 UiSystem::worldLayerTransform(const Transform& t, bool faceCamera, float heightUnits) const {
    // Layer units run x right and y down; the object's frame has y up.
    Mat4 m = !faceCamera || !cameraRotation_
                 ? t.localToWorld() * kFlipY
                 : glm::scale(glm::translate(Mat4(1), t.position()) * glm::mat4_cast(*cameraRotation_),
                              t.lossyScale()) *
                       kFlipY;
    // A sign in the world never grows past a share of the screen's height, however near the
    // camera comes (a price board right under a tour's camera covered most of the view).
    if (heightUnits > 0 && projector_ && screen_.y > 0) {
        const Vec3 centre = t.position();
        // Height is measured along the camera's up axis even for a sign with a rotation of its
        // own, so a tilted sign is judged as if it faced the camera.
        const Vec3 up = cameraRotation_ ? *cameraRotation_ * kUp : kUp;
        const float worldHeight = heightUnits * std::abs(t.lossyScale().y);
        const std::optional<Vec3> a = projector_(centre - up * (worldHeight * 0.5f));
        const std::optional<Vec3> b = projector_(centre + up * (worldHeight * 0.5f));
        // If either end cannot be projected there is no height to compare, and the matrix stays
        // uncapped.
        if (a && b) {
            const float seen = glm::length(Vec2(*b) - Vec2(*a));
            const float cap = kWorldSignShare * screen_.y;
            if (std::isfinite(seen) && seen > cap) {
                // A sign seen 600 pixels high under a cap of 300 gets k = 0.5. Read from the
                // right, the product moves the centre to the origin, shrinks, and moves it back,
                // so the sign stays in place.
                const float k = cap / seen;
                m = glm::translate(Mat4(1), centre) * glm::scale(Mat4(1), Vec3(k)) *
                    glm::translate(Mat4(1), -centre) * m;
            }
        }
    }
    return m;
}

// Liveness is checked again here because a target can be switched off or destroyed after the
// layout that recorded it. The result points into hits_ and is valid only until the next layout
// clears that list.
const UiSystem::Hit* UiSystem::hitAt(Vec2 p) const {
    auto live = [](const Hit& h) { return h.target && h.target->isActiveAndEnabled(); };
    // The joystick only gets what nothing else on screen takes.
    for (auto it = hits_.rbegin(); it != hits_.rend(); ++it)
        if (it->kind != HitKind::Joystick && it->screenBox.contains(p) && live(*it)) return &*it;
    for (auto it = hits_.rbegin(); it != hits_.rend(); ++it)
        if (it->kind == HitKind::Joystick && it->screenBox.contains(p) && live(*it)) return &*it;
    return nullptr;
}

// Answers from the last layout and does not renew a stale one.
Component* UiSystem::hitTest(Vec2 screenPoint) const {
    const Hit* h = hitAt(screenPoint);
    return h ? h->target.get() : nullptr;
}

// ---- events ------------------------------------------------------------------

void UiSystem::processInput() {
    // A picture drawn at the end of the previous frame was laid out after all of that frame's
    // game code, and it is what the player touched: unless the UI heard of a change since (a
    // canvas came or went, the screen changed), its layout serves this frame's events. Where
    // nothing is drawn (the headless game), every frame lays out here.
    if (stale_ || !drawnFrame_ || *drawnFrame_ + 1 != engine_.time().frameCount) layout();
    for (const InputEvent& e : input_.events()) {
        if (const auto* p = std::get_if<PointerEvent>(&e)) handle(*p);
        // Repeats are left out, so holding a shortcut key down clicks once.
        if (const auto* k = std::get_if<KeyEvent>(&e); k && k->down && !k->repeat && k->key != Key::Unknown)
            pressShortcut(k->key);
    }

    auto held = [this](Key a, Key b) { return input_.keyHeld(a) || input_.keyHeld(b); };
    Vec2 keys = keyAxes(held(Key::Left, Key::A), held(Key::Right, Key::D), held(Key::Up, Key::W),
                        held(Key::Down, Key::S));
    // The events just handled may have changed the UI; joysticks_ must be current before the key
    // axes are handed out.
    if (stale_) layout();
    for (auto& j : joysticks_)
        if (j && j->isActiveAndEnabled()) j->setKeyAxes(keys);
}

void UiSystem::handle(const PointerEvent& event) {
    // The capture this pointer already has, if any. endCapture erases from captures_, so the
    // iterator must not be used after that call.
    auto held = std::find_if(captures_.begin(), captures_.end(),
                             [&](const Capture& c) { return c.pointer == event.id; });
    switch (event.phase) {
    case PointerPhase::Down: {
        // A second press of a pointer still held means its release was lost: end the first.
        if (held != captures_.end())
            endCapture(static_cast<std::size_t>(held - captures_.begin()),
                       {event.id, PointerPhase::Cancel, event.position});
        // Checked after the cancel above, which may itself have set stale_.
        if (stale_) layout();
        const Hit* hit = hitAt(event.position);
        if (!hit) return;
        // Copied out before any listener runs, because a layout started from a listener would
        // clear hits_ and leave hit dangling. Blockers are captured too, though they receive no
        // calls.
        Capture capture{event.id, hit->target, hit->kind, hit->canvas};
        captures_.push_back(capture);
        if (capture.kind == HitKind::Button) {
            static_cast<UiButton&>(*capture.target).pointerDown(event.id);
            // Press listeners may have moved, hidden or opened anything, so the next hit test
            // needs a new layout.
            stale_ = true;
        } else if (capture.kind == HitKind::Joystick && capture.canvas) {
            static_cast<UiJoystick&>(*capture.target)
                .pointerDown(event.id, capture.canvas->screenToCanvas(event.position));
        }
        break;
    }
    case PointerPhase::Move:
        // Only a joystick follows moves; for a button, what counts is where the pointer is let go.
        // Target and canvas are checked because either may have gone since the press.
        if (held != captures_.end() && held->kind == HitKind::Joystick && held->target && held->canvas)
            static_cast<UiJoystick&>(*held->target)
                .pointerMove(event.id, held->canvas->screenToCanvas(event.position));
        break;
    case PointerPhase::Up:
    case PointerPhase::Cancel:
        if (held != captures_.end()) endCapture(static_cast<std::size_t>(held - captures_.begin()), event);
        break;
    }
}

void UiSystem::pressShortcut(Key key) {
    if (stale_) layout();
    for (auto it = hits_.rbegin(); it != hits_.rend(); ++it) {
        if (it->kind != HitKind::Button || !it->target || !it->target->isActiveAndEnabled()) continue;
        auto& button = static_cast<UiButton&>(*it->target);
        if (button.shortcut != key) continue;
        // Asks who would take a touch at the button's centre: a box at (100, 100) of size (80, 40)
        // is tested at (140, 120). A covered button does not end the search, so a lower one with
        // the same key can still be clicked.
        const Hit* top = hitAt(it->screenBox.center());
        if (!top || top->target.get() != &button) continue;
        button.click();
        stale_ = true;
        // One key press clicks one button. Leaving here also matters because the iterator may be
        // invalid once the listeners have run.
        return;
    }
}

void UiSystem::endCapture(std::size_t index, const PointerEvent& event) {
    // Copied and erased before the component is told, so listeners run with the pointer already
    // free and cannot end the same capture twice.
    Capture capture = captures_[index];
    captures_.erase(captures_.begin() + static_cast<std::ptrdiff_t>(index));
    Component* target = capture.target.get();
    // The component was destroyed while held; the capture is gone and there is nobody to tell.
    if (!target) return;
    if (capture.kind == HitKind::Button) {
        auto& button = static_cast<UiButton&>(*target);
        if (event.phase == PointerPhase::Up) {
            if (stale_) layout();
            const Hit* over = hitAt(event.position);
            // Inside means that the button itself is the topmost hit. If a panel has opened over
            // it since the press, the release is still reported but no click follows.
            button.pointerUp(event.id, over && over->target.get() == target);
        } else {
            button.pointerCancel(event.id);
        }
        // Needed after a cancel as well, since that also runs the release listeners.
        stale_ = true;
    } else if (capture.kind == HitKind::Joystick) {
        static_cast<UiJoystick&>(*target).pointerUp(event.id);
    }
}

} // namespace eng
