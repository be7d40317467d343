#pragma once
// The guide after the tutorial: one short line and the one yellow arrow for the next thing
// worth doing (sell the wrecks, collect the cash, buy the upgrade the balance now pays, pay
// the site it can build, clean the open district, or ram a car), so free play never leaves a
// player wondering what now. Once the player has done a kind of thing a few times the guide
// stops showing it; when they seem stuck (nothing gained or spent for a while) it comes back.
// The lines are the scene's, one catalogue key per kind (game/ui/texts.h), shown by the hint.

#include <array>
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/ref.h"

namespace game {

class Guide final : public eng::Cloneable<Guide, eng::Behaviour> {
public:
    enum class Kind { Sell, Collect, Upgrade, Build, Clean, Ram, None };
    static constexpr int kKinds = 6;
    static constexpr int kFadeAfter = 3;        // times a kind is done before it is no longer shown
    static constexpr double kStuckSeconds = 25; // nothing gained or spent this long: shown again
    static constexpr double kLookEvery = 0.25;  // seconds between looks at the town
    // The count stops here: a player who plays on for hours rams thousands of cars, and a saved
    // count past the range the loader accepts would be reported as damaged at every start.
    static constexpr int kMostCounted = 1000;

    // Entry k: the line for kind k, in the order of Kind.
    std::vector<std::string> lines;

    void start() override;
    void update() override;

    // What the guide shows now: empty while the tutorial leads or nothing needs showing.
    const std::string& line() const { return line_; }
    Kind kind() const { return kind_; }
    const eng::Ref<eng::Object>& target() const { return target_; }
    int timesDone(Kind k) const { return done_[static_cast<int>(k)]; }
    bool seemsStuck() const;

    static std::string keyFor(Kind k);

private:
    struct Pick {
        Kind kind = Kind::None;
        eng::Ref<eng::Object> target;
    };
    // Everything worth doing now, the most pressing first.
    std::vector<Pick> choose() const;
    void noteProgress();
    void point(const eng::Ref<eng::Object>& at);
    void did(Kind k);

    std::string line_;
    Kind kind_ = Kind::None;
    eng::Ref<eng::Object> target_;
    bool pointing_ = false;
    std::array<int, kKinds> done_{};
    std::array<double, kKinds> lastDone_{};
    double now_ = 0;
    double nextLook_ = 0;
    double lastProgress_ = 0;
    // What the town looked like at the last look, to tell what the player just did.
    bool seen_ = false;
    int money_ = 0, cars_ = 0, upgrades_ = 0, paid_ = 0, litter_ = 0;
};

} // namespace game
