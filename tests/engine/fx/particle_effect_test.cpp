/*
 * Checks particle effects through whole lifetimes on a virtual clock: an effect is set up on a
 * template, cloned into the scene, stepped by fixed amounts, and then judged by its particles and
 * by whether its object still exists. A clone takes the template's settings as they are when it is
 * made, so a test changes the template before it spawns. Times are chosen to fall between events,
 * such as after a burst but before its particles die. Other tests cover the random numbers effects
 * draw, their registration for scene files and events, and the unseen mode, which must keep the
 * same timing as the seen one.
 */
#include <gtest/gtest.h>

#include "engine/fx/fx_service.h"
#include "engine/fx/fx_types.h"
#include "engine/fx/particle_effect.h"
#include "engine/scene/engine.h"
#include "engine/scene/io/scene_file.h"
#include "tests/engine/registry_walk.h"

using namespace eng;

namespace {

struct FxTest : ::testing::Test {
    Engine engine;
    void SetUp() override { registerFxTypes(); }

    // A template like the ones the game clones at a point.
    ParticleEffect& effectTemplate(const std::string& name) {
        // The template itself does not play; its clones do. Each emits 5 particles at time 0 and
        // nothing after, lets them live 0.3 s and ends its emission at 0.5 s, so without looping
        // it is finished after 0.5 s.
        Object& t = engine.scene().createTemplate(name);
        auto& e = t.addComponent<ParticleEffect>();
        e.rateOverTime = 0;
        e.bursts = {{0, 5}};
        e.duration = 0.5f;
        e.startLifetime = {0.3f, 0.3f};
        // A fixed seed gives each clone the same random numbers, which the comparison of seen and
        // unseen effects relies on.
        e.seed = 7;
        return e;
    }
    // Clones the whole object that holds the effect, children included, so composite effects come
    // along complete.
    Object& spawn(const ParticleEffect& tmpl, Vec3 at = Vec3(0)) {
        return engine.scene().instantiate(tmpl.object(), at, kIdentity);
    }
    void run(double seconds, double step = 0.05) {
        // Sums of 0.05 are not exact, so without the small margin a total just short of the end
        // would add a frame. run(0.5) makes 10 frames and run(0.1) makes 2.
        for (double t = 0; t < seconds - 1e-9; t += step) {
            engine.virtualClock()->advance(step);
            engine.frame();
        }
    }
};

} // namespace

TEST_F(FxTest, AFinishedEffectRemovesItsObject) {
    // The Ref turns empty when the object is destroyed, so it can be asked afterwards, where a
    // plain reference would dangle.
    Ref<Object> fx(spawn(effectTemplate("CarHit")));
    run(0.1);
    ASSERT_TRUE(fx);
    EXPECT_EQ(fx->getComponent<ParticleEffect>()->particles().size(), 5u)
        << "the burst went off when it woke";
    run(0.5); // emission over at 0.5 s, the last particle gone at 0.3 s
    EXPECT_FALSE(fx);
}

TEST_F(FxTest, ACopyOfAPlayingEffectStartsWithoutTheOriginalsParticles) {
    Ref<Object> fx(spawn(effectTemplate("CarHit")));
    run(0.1);
    // The original has 5 living particles at this moment. If they were copied, the copy would hold
    // 10 after its own burst.
    Object& copy = engine.scene().instantiate(*fx);
    EXPECT_TRUE(copy.getComponent<ParticleEffect>()->particles().empty());
    run(0.05);
    EXPECT_EQ(copy.getComponent<ParticleEffect>()->particles().size(), 5u) << "its own burst only";
}

TEST_F(FxTest, ALoopingEffectKeepsGoingAndStaysWhenStopped) {
    auto& tmpl = effectTemplate("Smoke");
    tmpl.looping = true;
    Ref<Object> fx(spawn(tmpl));
    run(0.1);
    auto* e = fx->getComponent<ParticleEffect>();
    // Ten more cycles of 0.5 s. The clock then stands 0.1 s into a cycle, when the last cycle's
    // particles have died at 0.3 s and only the new 5 are left.
    run(5.0);
    ASSERT_TRUE(fx);
    EXPECT_TRUE(e->isPlaying());
    EXPECT_EQ(e->particles().size(), 5u) << "the burst goes off again each cycle";
    e->stop();
    // One second is well past the 0.3 s a particle lives, so nothing is left alive, yet a looping
    // effect that was stopped keeps its object.
    run(1.0);
    EXPECT_TRUE(fx);
    EXPECT_FALSE(e->isAlive());
}

TEST_F(FxTest, SceneEffectsPlayedByCodeWaitAndCanBeReplayed) {
    // One that waits to be played is not "finished" before it ever played.
    auto& tmpl = effectTemplate("carInShredder");
    tmpl.playOnAwake = false;
    Ref<Object> waiting(spawn(tmpl));
    // Longer than a whole run of this effect, so counting the time before play() as playing would
    // have removed the object by now.
    run(1.0);
    ASSERT_TRUE(waiting);
    auto* w = waiting->getComponent<ParticleEffect>();
    EXPECT_FALSE(w->isAlive());
    w->play();
    run(1.0);
    EXPECT_FALSE(waiting) << "played once, finished, gone";

    // With destroyWhenFinished off, an effect can be played again and again.
    tmpl.destroyWhenFinished = false;
    Ref<Object> kept(spawn(tmpl));
    auto* k = kept->getComponent<ParticleEffect>();
    // Each round sees a fresh burst at 0.1 s and then waits past the end, so particles left from
    // an earlier round would show as more than 5.
    for (int i = 0; i < 3; ++i) {
        k->play();
        run(0.1);
        EXPECT_EQ(k->particles().size(), 5u);
        run(1.0);
        ASSERT_TRUE(kept);
        EXPECT_FALSE(k->isAlive());
    }
}

TEST_F(FxTest, ACompositeEffectGoesWhenItsLastPartIsDone) {
    auto& root = effectTemplate("CarExplosion");
    // Parented to the template's root, so each clone gets its own copy of the sparks.
    Object& sparks = engine.scene().createObject("sparks", &root.object().transform());
    auto& part = sparks.addComponent<ParticleEffect>();
    part.rateOverTime = 0;
    part.bursts = {{0, 3}};
    part.duration = 0.5f;
    part.startLifetime = {1.5f, 1.5f};
    Ref<Object> fx(spawn(root));
    // The root is finished at 0.5 s but the sparks born at 0 live until 1.5 s. The checks at 1 s
    // and 2 s fall on either side of that.
    run(1.0);
    EXPECT_TRUE(fx) << "the root is done, its sparks are not";
    run(1.0);
    EXPECT_FALSE(fx);
}

TEST_F(FxTest, EmissionFollowsTheSettings) {
    auto& tmpl = effectTemplate("Trail");
    tmpl.bursts = {};
    tmpl.rateOverTime = 20;
    tmpl.duration = 1;
    // Ten seconds outlast the test, so no particle dies and the counts below are purely emission.
    tmpl.startLifetime = {10, 10};
    tmpl.startSpeed = {4, 4};
    tmpl.coneAngle = 0;
    tmpl.gravity = 1;
    tmpl.maxParticles = 15;
    Object& o = spawn(tmpl, {0, 5, 0});
    // The turn comes before the first frame, so even the earliest particles leave along +x.
    o.transform().setEulerAngles({0, 90, 0}); // forward is world +x
    auto* e = o.getComponent<ParticleEffect>();
    run(0.5, 0.05);
    EXPECT_EQ(e->particles().size(), 10u) << "20 per second for half a second";
    run(0.5, 0.05);
    // A full second at 20 per second would give 20 particles; maxParticles stops it at 15.
    EXPECT_EQ(e->particles().size(), 15u) << "capped";
    EXPECT_FALSE(e->isPlaying());
    for (const Particle& p : e->particles()) {
        EXPECT_NEAR(p.velocity.x, 4, 1e-4) << "a cone of 0 shoots straight along the forward";
        EXPECT_NEAR(p.velocity.z, 0, 1e-4);
        // With gravity 1 and no upward start speed, a particle aged 0.5 s falls at 4.905 m/s.
        EXPECT_NEAR(p.velocity.y, -9.81f * p.age, 1e-3);
    }
}

TEST_F(FxTest, InstancesGiveWorldPlacesSizesAndColoursOverLife) {
    auto& tmpl = effectTemplate("Pickup");
    tmpl.bursts = {{0, 1}};
    tmpl.startLifetime = {1, 1};
    tmpl.startSpeed = {0, 0};
    tmpl.startSize = {2, 2};
    tmpl.startColor = {1, 1, 1, 1};
    tmpl.sizeOverLife = {{0, 1}, {1, 0}};
    tmpl.colorOverLife = {{0, {1, 0, 0, 1}}, {1, {1, 0, 0, 0}}};

    // Both spaces run the same steps, and only the expected position differs.
    for (SimulationSpace space : {SimulationSpace::World, SimulationSpace::Local}) {
        tmpl.simulationSpace = space;
        Object& o = spawn(tmpl, {1, 2, 3});
        // The game enlarges some effects right after spawning them; the first burst is big too.
        o.transform().setLocalScale(Vec3(5));
        auto* e = o.getComponent<ParticleEffect>();
        // Steps this effect alone, with no engine frame. At half of its 1 s life the particle has
        // a size factor of 0.5 and an alpha of 0.5.
        e->simulate(0.5f);
        // Moving the object after the particle's birth is what tells the spaces apart: a world
        // particle stays at x = 1, a local one follows to x = 10.
        o.transform().setPosition({10, 2, 3});
        std::vector<ParticleInstance> out;
        e->appendInstances(out);
        ASSERT_EQ(out.size(), 1u);
        Vec3 expected = space == SimulationSpace::World ? Vec3(1, 2, 3) : Vec3(10, 2, 3);
        EXPECT_TRUE(approxEqual(out[0].position, expected)) << "local particles ride with their object";
        // Start size 2, object scale 5 and half the size left over life make 5.
        EXPECT_NEAR(out[0].size, 2 * 5 * 0.5f, 1e-4);
        EXPECT_TRUE(approxEqual(out[0].color, Color{1, 0, 0, 0.5f}));
    }
}

TEST_F(FxTest, SameSeedSameParticlesAndTheGameRandomIsUntouched) {
    // Builds a fresh engine for each call, so nothing carries over between runs. Returns the
    // positions of 40 particles, 20 from each of two clones, and the next number of the engine's
    // own random sequence.
    auto positions = [](std::uint64_t engineSeed) {
        EngineOptions options;
        options.seed = engineSeed;
        Engine e(std::move(options));
        registerFxTypes();
        Object& t = e.scene().createTemplate("Dust");
        auto& fx = t.addComponent<ParticleEffect>();
        fx.bursts = {{0, 20}};
        fx.rateOverTime = 0;
        fx.coneAngle = 60;
        fx.radius = 0.5f;
        fx.startSpeed = {1, 6};
        std::vector<Vec3> out;
        for (int i = 0; i < 2; ++i)
            e.scene().instantiate(t, {0, 0, 0}, kIdentity);
        e.virtualClock()->advance(0.1);
        e.frame();
        for (ParticleEffect* p : e.service<FxService>().effects())
            for (const Particle& q : p->particles())
                out.push_back(q.position);
        std::uint32_t next = e.random().next();
        return std::pair{out, next};
    };
    auto [a, nextA] = positions(3);
    auto [b, nextB] = positions(3);
    ASSERT_EQ(a.size(), 40u);
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i], b[i]);
    EXPECT_NE(a[0], a[20]) << "two clones of one template do not spray alike";
    // The engine's next number equals the first one of a new Random(3), so the effects have drawn
    // none from it. Drawing from it would make the game's course depend on which effects are
    // shown.
    EXPECT_EQ(nextA, Random(3).next()) << "effects draw from their own sequence";
}

TEST(FxTypes, RegisteredForScenesAndEvents) {
    registerFxTypes();
    registerFxTypes();
    EXPECT_EQ(test::unregisteredParts("ParticleEffect"), std::vector<std::string>{});
    Engine engine;
    Object& o = engine.scene().createObject("clean");
    auto& e = o.addComponent<ParticleEffect>();
    e.destroyWhenFinished = false;
    // No frame runs between these calls, so each operation must take effect at once.
    EXPECT_TRUE(invokeOperation(e, "Stop"));
    EXPECT_FALSE(e.isPlaying());
    EXPECT_TRUE(invokeOperation(e, "Play"));
    EXPECT_TRUE(e.isPlaying());
}

TEST(FxTypes, AnEffectTemplateWrittenInASceneFilePlays) {
    registerFxTypes();
    const char* scene =
        R"({ "templates": [ { "id": "hit", "name": "CarHit", "components": [ { "type": "ParticleEffect",
        "fields": { "duration": 0.2, "rateOverTime": 0, "bursts": [ { "time": 0, "count": 4 } ], "seed": 3,
                    "startLifetime": [0.5, 0.5], "colorOverLife": [ { "time": 0, "color": "#ff0000" } ],
                    "simulationSpace": "Local" } } ] } ],
      "objects": [ { "instance": "hit", "name": "Hit" } ] })";
    Engine engine;
    ASSERT_EQ(loadScene(engine.scene(), scene, SceneSettings{}), std::nullopt);
    Ref<Object> hit(engine.scene().find("Hit"));
    ASSERT_TRUE(hit);
    engine.virtualClock()->advance(0.1);
    engine.frame();
    std::vector<ParticleInstance> out;
    hit->getComponent<ParticleEffect>()->appendInstances(out);
    ASSERT_EQ(out.size(), 4u);
    // The only colour key is at time 0, so its colour holds for particles past it, and a colour
    // written without alpha is opaque.
    EXPECT_TRUE(approxEqual(out[0].color, Color{1, 0, 0, 1}));
    // Ten steps bring the clock to 1.1 s, past the 0.2 s of emission and the 0.5 s a particle
    // lives.
    for (int i = 0; i < 10; ++i) {
        engine.virtualClock()->advance(0.1);
        engine.frame();
    }
    EXPECT_FALSE(hit);
}

// Nobody looks at a headless run's particles: unseen, an effect keeps the same particles for
// the same time (drawn from the same numbers) and its object goes on the same frame, it only
// leaves them where they were born.
TEST_F(FxTest, UnseenEffectsLiveAndGoExactlyAsSeenOnes) {
    ParticleEffect& tmpl = effectTemplate("CarExplosion");
    tmpl.rateOverTime = 40;
    tmpl.startLifetime = {0.2f, 0.9f};
    tmpl.startSpeed = {1, 6};
    tmpl.radius = 0.5f;
    tmpl.gravity = 1;
    // Indexed by the unseen flag: 0 holds the seen run and 1 the unseen one.
    std::vector<std::vector<float>> ages[2];
    int goneAt[2] = {-1, -1};
    for (bool unseen : {false, true}) {
        engine.service<FxService>().setUnseen(unseen);
        Ref<Object> fx(spawn(tmpl, Vec3(3, 1, 2)));
        // The effect ends by 1.4 s at the latest, 0.5 s of emission plus a 0.9 s life, or about 28
        // frames. The limit of 60 keeps an effect that never ends from hanging the test.
        for (int frame = 0; frame < 60 && goneAt[unseen] < 0; ++frame) {
            run(0.05);
            if (!fx) {
                goneAt[unseen] = frame;
                break;
            }
            std::vector<float> now;
            for (const Particle& p : fx->getComponent<ParticleEffect>()->particles())
                now.push_back(p.age);
            ages[unseen].push_back(now);
            if (unseen) {
                for (const Particle& p : fx->getComponent<ParticleEffect>()->particles())
                    EXPECT_EQ(p.velocity, Vec3(0));
            }
        }
    }
    engine.service<FxService>().setUnseen(false);
    // Rules out -1, an object that never went, and an effect too short for the comparison to mean
    // anything.
    EXPECT_GT(goneAt[0], 10);
    EXPECT_EQ(goneAt[1], goneAt[0]);
    // Exact equality, frame by frame: a particle born or dying on another frame, or in another
    // order, would show here.
    EXPECT_EQ(ages[1], ages[0]);
}
