/*
 * Puts a walking character on a small slab and checks how the stick, the ground and the animation
 * parameters answer one another. The fixture builds the HUD, camera, slab, character and animator
 * by hand; the tests push the stick or call the animation methods directly, step frames, then read
 * position, flags and animator values back. Idle variants and footstep puffs are checked without
 * the stick.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/anim/animator.h"
#include "engine/camera/camera_brain.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/volume.h"
#include "engine/ui/joystick.h"
#include "game/character/player_animations.h"
#include "game/character/player_movement.h"
#include "game/ui/in_game_panel.h"
#include "game/ui/ui_controller.h"
#include "tests/game/game_fixture.h"

namespace game::test {
namespace {

// The slab carries this layer and PlayerMovement's groundLayer mask is made from it; if the two
// differed, the mask would leave the slab out.
constexpr int kGround = 8;

// A character on a 20 x 20 slab, the joystick, and a camera looking along the world's
// forward; the character's probe sits 0.6 ahead of it, reaching into the slab.
struct OnFootScene : ::testing::Test, GameFixture {
    OnFootScene() : GameFixture(50) {}

    eng::UiJoystick* stick = nullptr;
    eng::Object* character = nullptr;
    PlayerMovement* movement = nullptr;
    PlayerAnimations* animations = nullptr;
    eng::Animator* animator = nullptr;

    eng::Object& make(const std::string& name, eng::Object* parent = nullptr,
                      eng::Vec3 local = eng::Vec3(0)) {
        eng::Object& o = scene().createObject(name, parent ? &parent->transform() : nullptr);
        o.transform().setLocalPosition(local);
        return o;
    }

    void SetUp() override {
        eng::Object& hud = make("HUD");
        stick = &hud.addComponent<eng::UiJoystick>();
        InGamePanel& panel = hud.addComponent<InGamePanel>();
        panel.joystick = eng::Ref<eng::UiJoystick>(stick);
        hud.addComponent<UIController>().inGamePanel = eng::Ref<InGamePanel>(&panel);
        make("Camera", nullptr, eng::Vec3(0, 5, -10)).addComponent<eng::CameraBrain>();

        eng::Object& ground = make("Ground", nullptr, eng::Vec3(0, -0.5f, 0));
        ground.setLayer(kGround);
        // One unit thick and centred at y -0.5, so the top lies at y 0 and the edges at 10 and
        // -10. GroundCheck, 1 below the character's origin at y 1, starts level with that top.
        ground.addComponent<eng::BoxVolume>().setSize(eng::Vec3(20, 1, 20));

        character = &make("Character", nullptr, eng::Vec3(0, 1, 0));
        eng::CharacterMover& mover = character->addComponent<eng::CharacterMover>();
        mover.setRadius(0.3f);
        mover.setHeight(2);
        movement = &character->addComponent<PlayerMovement>();
        movement->characterController = eng::Ref<eng::CharacterMover>(&mover);
        movement->groundLayer = eng::LayerMask::of(kGround);
        eng::Object& probe = make("ForwardChecker", character, eng::Vec3(0, -1, 0.6f));
        probe.transform().setLocalScale(eng::Vec3(0.2f, 0.3f, 0.2f));
        movement->forwardChecker = eng::Ref<eng::Object>(&probe);
        movement->groundCheck = eng::Ref<eng::Object>(&make("GroundCheck", character, eng::Vec3(0, -1, 0)));

        eng::Object& model = make("Model", character);
        animator = &model.addComponent<eng::Animator>();
        eng::AnimatorController controller;
        controller.parameters.push_back({"speed", eng::AnimParamType::Float});
        controller.parameters.push_back({"IdleIndex", eng::AnimParamType::Float});
        controller.parameters.push_back({"GoIdle", eng::AnimParamType::Trigger});
        animator->setController(controller);
        animations = &character->addComponent<PlayerAnimations>();
        animations->playerAnimator = eng::Ref<eng::Animator>(animator);
    }

    void frames(int n) { runner.stepFrames(n); }
    // Counts on frames of 0.02 s. Adding 0.5 before the cast rounds to the nearest frame, since a
    // quotient just under a whole number would otherwise lose one; 0.5 s gives 25 frames.
    void seconds(double s) { frames(static_cast<int>(s / 0.02 + 0.5)); }
    eng::Vec3 at() const { return character->transform().position(); }
};

TEST_F(OnFootScene, OneIdleVariantIsDrawnPerRestAndExactlyPointOneChangesNothing) {
    struct Step {
        float speed;
        bool again;
        bool draws;
    };
    const Step steps[] = {
        {0, false, true},                            // the first rest draws
        {0, false, false},                           // and only once
        {0.1f, false, false},                        // the boundary neither ends the rest nor draws
        {0.05f, false, false}, {0.5f, false, false}, // walking ends the rest
        {0.05f, false, true},  {0, true, true},      // asked to draw again
    };
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(i++);
        // The variants are 0 to 3, so an index still at -1 after the call means nothing was drawn.
        // The rest carries over from one step to the next, so the table's order matters.
        animator->setFloat("IdleIndex", -1);
        animations->StartMoveAnim(s.speed, s.again);
        EXPECT_FLOAT_EQ(animator->getFloat("speed"), s.speed);
        EXPECT_EQ(animator->getFloat("IdleIndex") != -1, s.draws);
    }
    std::set<float> variants;
    // Asks for a new draw each time; if the four variants are equally likely, missing one in 200
    // draws is next to impossible.
    for (int k = 0; k < 200; ++k) {
        animations->StartMoveAnim(0, true);
        variants.insert(animator->getFloat("IdleIndex"));
    }
    EXPECT_EQ(variants, (std::set<float>{0, 1, 2, 3}));
    animations->GoIdle();
    EXPECT_TRUE(animator->isTriggerSet("GoIdle"));
}

TEST_F(OnFootScene, TheCharacterStandsAtRestWalksWithTheStickAndStopsAtTheEdge) {
    seconds(1); // settles onto the slab
    EXPECT_TRUE(movement->isGrounded);
    EXPECT_FALSE(movement->moving);
    EXPECT_FLOAT_EQ(animator->getFloat("speed"), 0);
    const float restY = at().y;

    // Stays pushed until the end of the test, so the later halt comes from the edge and not from
    // letting go.
    stick->setKeyAxes(eng::Vec2(1, 0)); // right on screen: world right here
    seconds(0.5);
    EXPECT_TRUE(movement->moving);
    EXPECT_FLOAT_EQ(animator->getFloat("speed"), 1);
    EXPECT_GT(at().x, 1.5f);
    EXPECT_NEAR(at().y, restY, 0.05f);
    EXPECT_GT(glm::dot(character->transform().forward(), eng::kRight), 0.9f); // turned toward it

    // More than 1.5 units in the first half second means over 3 a second, so five seconds are
    // ample for the 10 units to the edge. The probe, 0.6 ahead, passes the edge before the
    // character's centre does, hence a halt short of x 10.
    seconds(5); // on to the slab's edge
    EXPECT_FALSE(movement->moving);
    EXPECT_LT(at().x, 10);
    EXPECT_FLOAT_EQ(animator->getFloat("speed"), 1); // the animator keeps its last values
    const float stoppedX = at().x;
    seconds(0.5);
    EXPECT_NEAR(at().x, stoppedX, 1e-3f);
}

TEST_F(OnFootScene, FootstepsPuffOnlyForTheTwoFeetOfThePlayer) {
    AnimationEventController& feet = character->addComponent<AnimationEventController>();
    feet.player = true;
    eng::Object& puff = scene().createTemplate("Puff");
    feet.leftLegParticle = eng::Ref<eng::Object>(&puff);
    feet.rightLegParticle = eng::Ref<eng::Object>(&puff);
    feet.leftLeg = eng::Ref<eng::Object>(&make("LeftLeg", character, eng::Vec3(-0.2f, -1, 0)));
    feet.rightLeg = eng::Ref<eng::Object>(&make("RightLeg", character, eng::Vec3(0.2f, -1, 0)));
    auto puffs = [&] {
        std::vector<eng::Object*> out;
        // Puffs are looked for among the roots, as they do not hang under the feet. The template
        // shares their name prefix and is left out by address.
        for (const eng::Transform* root : scene().roots())
            if (&root->object() != &puff && root->object().name().starts_with("Puff") &&
                root->object().activeSelf())
                out.push_back(&root->object());
        return out;
    };
    frames(1);

    // Index 1 puffs at the left foot and 2 at the right, while 0 and 3 give nothing, so four calls
    // leave two puffs.
    for (const int index : {0, 3, 1, 2})
        feet.PlayParticle(index);
    const std::vector<eng::Object*> shown = puffs();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NEAR(shown[0]->transform().position().x, -0.2f, 1e-4f); // where the left foot was
    EXPECT_NEAR(shown[1]->transform().position().x, 0.2f, 1e-4f);
    seconds(0.5);
    EXPECT_TRUE(puffs().empty());

    feet.player = false;
    // The same two indexes that puffed above; no frame is needed before the check, as those puffs
    // were there straight after the calls.
    feet.PlayParticle(1);
    feet.PlayParticle(2);
    EXPECT_TRUE(puffs().empty());
}

} // namespace
} // namespace game::test
