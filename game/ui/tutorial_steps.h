#pragma once
// The tutorial's steps by name. A step's number is what the save keeps under
// "activeTutorialIndex" and what each marker in the town carries, so the numbers are fixed:
// the scene's markers and arrow lists refer to them as plain numbers.

namespace game {

struct TutorialStep {
    static constexpr int kFirstMoney = 0;          // the truck's pickups bring the balance to 50
    static constexpr int kExchangeOpens = 1;       // the exchange building is switched on
    static constexpr int kFirstWreck = 2;          // a wreck is pulled onto the truck's stack
    static constexpr int kWreckExchanged = 3;      // the exchange takes a wreck off the truck
    static constexpr int kCashCollected = 4;       // the cash place stands empty
    static constexpr int kUpgradeStationOpens = 5; // the upgrade station is switched on
    static constexpr int kUpgradePanel = 6;        // the upgrade panel is shown
    static constexpr int kFirstUpgrade = 7;        // an upgrade is bought
    // Nothing completes a step past the first upgrade: from here on the tutorial is over.
    static constexpr int kDone = 8;
};

} // namespace game
