#pragma once
// The towns, in the order they are played. Each lives in a scene of its own and keeps its
// progress (its sites, its level, its finish) under save keys of its own: the first town's
// keys are the ones it always had, a later town's begin with its prefix, so no two towns ever
// share a key and a save from before there were towns resumes in the first one unchanged.
// What the player owns goes with them from town to town: the money, the truck's upgrades,
// the tutorial done and the settings keep their one key each.
//
// "currentTown" in the save says which town the game starts in; travelling saves it first,
// so a restart resumes where the player went.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace eng {
class Engine;
}

namespace game {

struct Town {
    int number = 1;             // 1, 2, ... in the order played; reported with the finish
    int sceneIndex = 1;         // build index of its scene
    const char* name = "";      // in English, for the log and the autopilot's milestones
    const char* nameKey = "";   // as the player reads it: a key of the language catalogues
    const char* keyPrefix = ""; // of its own save keys
};

// Every text about towns a player reads: keys of the language catalogues (content/lang/).
namespace towntext {
inline constexpr const char* kFirstTownName = "town.first";
inline constexpr const char* kHarbourName = "town.harbour";
inline constexpr const char* kNextTown = "finish.nextTown"; // the finish card's button
inline constexpr const char* kTownRow = "settings.town";    // the settings' row: "Town: Harbour"
inline constexpr const char* kTravel = "settings.travel";   // the row's button
inline constexpr const char* kBestSweep =
    "district.bestTime"; // a district swept quicker than ever; then the time
} // namespace towntext

inline constexpr const char* kCurrentTownKey = "currentTown";

std::span<const Town> towns();
const Town* townNumbered(int number);
// The town whose scene is being played (the first one when no town is loaded).
const Town& currentTown();
// `key` as the current town keeps it; as `town` keeps it.
std::string townKey(std::string_view key);
std::string townKey(const Town& town, std::string_view key);

// Read from the save: whether `town` is finished, how many towns are, the town the game
// starts in (a saved number that names no town is said in the log and starts the first).
bool townFinished(const Town& town);
int townsFinished();
const Town& savedTown();
// The town after `town`, if there is one and its scene is in the build.
const Town* nextTown(const Town& town, const eng::Engine& engine);
// A later town opens once the one before it is finished; the first is always open.
bool canTravelTo(const Town& town, const eng::Engine& engine);
// Saves the choice (synced, so a restart resumes there) and loads the town's scene at the end
// of the frame. False, and nothing changed, when the town is not open or not in the build.
bool travelTo(const Town& town, eng::Engine& engine);

} // namespace game
