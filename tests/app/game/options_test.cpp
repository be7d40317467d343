/*
 * Checks the command line parser without starting a game. parseOptions returns either filled
 * Options or one error text, and each test first asks which of the two it got. Accepted lines are
 * checked field by field, and refused ones by their message, in full or by the flag it opens with.
 * The later tests walk tables of flags, so a new flag is covered by adding a row.
 */
#include <gtest/gtest.h>

#include "app/game/options.h"

using app::Options;
using app::parseOptions;

TEST(Options, ParsesEveryFlag) {
    auto r = parseOptions({"--headless", "--seconds", "12.5", "--seed", "42", "--save-dir", "/tmp/s",
                           "--fresh", "--screenshot", "shot.png", "--at", "3", "--scene", "2", "--mute"});
    // The text after << is evaluated only when the check fails, and then the variant does hold the
    // error string.
    ASSERT_TRUE(std::holds_alternative<Options>(r)) << std::get<std::string>(r);
    const Options& o = std::get<Options>(r);
    EXPECT_TRUE(o.headless);
    // 12.5 has an exact binary form, so plain equality is enough.
    EXPECT_EQ(o.seconds, 12.5);
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.saveDir, "/tmp/s");
    EXPECT_TRUE(o.fresh);
    EXPECT_EQ(o.screenshot, "shot.png");
    EXPECT_EQ(o.at, 3.0);
    EXPECT_EQ(o.scene, 2);
    EXPECT_TRUE(o.mute);
}

TEST(Options, WrongArgumentsNameTheProblem) {
    // Each row holds one mistake: a missing value, one of the wrong kind, or flags that don't go
    // together. Rows such as "--shots 0" also carry --headless, since without it the complaint
    // could be about the missing partner instead.
    struct Case {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"--seconds"}, "--seconds needs a number of seconds"},
        {{"--seconds", "ten"}, "--seconds: 'ten' is not a number of seconds from 0 to 1e7"},
        {{"--seconds", "-1"}, "--seconds: '-1' is not a number of seconds from 0 to 1e7"},
        {{"--seconds", "nan"}, "--seconds: 'nan' is not a number of seconds from 0 to 1e7"},
        {{"--seed", "-3"}, "--seed: '-3' is not a whole number"},
        {{"--seed", "1.5"}, "--seed: '1.5' is not a whole number"},
        {{"--save-dir"}, "--save-dir needs a folder"},
        {{"--at", "2"}, "--at needs --screenshot"},
        {{"--scene", "town"}, "--scene: 'town' is not a build index"},
        {{"--fly"}, "unknown argument '--fly'"},
        {{"--record"}, "--record needs a file name"},
        {{"--headless", "--shots", "0"}, "--shots: '0' is not a number of seconds above 0, up to 1e7"},
        {{"--headless", "--play-on", "--seconds", "60"}, "--play-on needs --autopilot and --seconds"},
        {{"--headless", "--autopilot", "--play-on"}, "--play-on needs --autopilot and --seconds"},
        {{"--shots", "60"}, "--shots needs --headless"},
        {{"--replay"}, "--replay needs a recorded file"},
        {{"--replay", "a.txt", "--record", "a.txt"}, "--record would overwrite the file --replay reads"},
        {{"--trace-hashes", "--headless"}, "--trace-hashes needs --record or --replay"},
        {{"--screenshot", "s.png", "--at", "30", "--seconds", "10"},
         "--at is past the end of the run (--seconds)"},
    };
    for (const Case& c : cases) {
        auto r = parseOptions(c.args);
        ASSERT_TRUE(std::holds_alternative<std::string>(r)) << c.error;
        EXPECT_EQ(std::get<std::string>(r), c.error);
    }
}

TEST(Options, SafeAreaTakesFourEdgesInPoints) {
    // The edges go clockwise from the top in one argument, so 34.5 in third place is the bottom.
    auto r = parseOptions({"--safe-area", "44,0,34.5,0", "--verbose", "--version"});
    ASSERT_TRUE(std::holds_alternative<Options>(r)) << std::get<std::string>(r);
    const Options& o = std::get<Options>(r);
    ASSERT_TRUE(o.safeArea);
    EXPECT_EQ(o.safeArea->top, 44);
    EXPECT_EQ(o.safeArea->right, 0);
    EXPECT_EQ(o.safeArea->bottom, 34.5f);
    EXPECT_EQ(o.safeArea->left, 0);
    EXPECT_TRUE(o.verbose);
    EXPECT_TRUE(o.version);
    // Too few and too many numbers, a gap, letters, a negative edge, wrong separators, an empty
    // text and a number far too large all get the same answer, which quotes the text as given.
    for (const char* bad :
         {"44,0,34", "44,0,34,0,1", "44,,34,0", "a,b,c,d", "-1,0,0,0", "44;0;34;0", "", "1e9,0,0,0"}) {
        auto e = parseOptions({"--safe-area", bad});
        ASSERT_TRUE(std::holds_alternative<std::string>(e)) << bad;
        EXPECT_EQ(std::get<std::string>(e), "--safe-area: '" + std::string(bad) +
                                                "' is not four numbers of points (top,right,bottom,left)");
    }
    // With no value at all there is nothing to quote, so this message differs from the one above.
    EXPECT_EQ(std::get<std::string>(parseOptions({"--safe-area"})),
              "--safe-area needs four numbers: top,right,bottom,left");
}

// Every flag the parser takes has its line in --help, and every line names a flag it takes.
TEST(Options, HelpHasALineForEveryFlag) {
    const std::string help = app::usage();
    for (const app::FlagHelp& f : app::kFlagHelp) {
        // Cuts the help entry at its first space, leaving the bare flag. An entry without a space
        // is kept whole, because find then returns npos and substr takes everything.
        const std::string flag = std::string(f.flag).substr(0, std::string(f.flag).find(' '));
        EXPECT_NE(help.find("  " + std::string(f.flag)), std::string::npos) << flag;
        auto r = parseOptions({flag});
        // Flags that need a value or a partner may well fail here; only "unknown argument" would
        // mean that the help lists a flag the parser doesn't take.
        if (auto* err = std::get_if<std::string>(&r)) {
            EXPECT_EQ(err->find("unknown argument"), std::string::npos) << *err;
        }
    }
    EXPECT_NE(app::versionText().find("Scrap Town "), std::string::npos);
}

// Every flag that takes a value, given each kind of bad one: missing at the end, missing
// before the next flag, not a number, negative, huge, not finite. Each answer names the
// flag. A flag added to the game gets a row here.
TEST(Options, EveryValueFlagRejectsEveryKindOfBadValue) {
    struct Flag {
        std::string name;
        bool numeric; // numbers only; otherwise any text but an empty one or a flag
    } flags[] = {
        {"--seconds", true},       {"--seed", true},      {"--scene", true},       {"--at", true},
        {"--memory-report", true}, {"--save-dir", false}, {"--screenshot", false}, {"--safe-area", true},
    };
    // Several of these get past a plain strtod: it reads "nan", "inf" and "0x10" and skips the
    // space in " 5". 1e400 is beyond a double, while 1e300 fits one and has to fail on the range.
    const std::vector<std::string> badNumbers = {
        "", "ten", "-1", "1e400", "99999999999999999999999", "nan", "inf", "-inf", "1e300", "0x10", " 5"};
    for (const Flag& f : flags) {
        SCOPED_TRACE(f.name);
        std::vector<std::vector<std::string>> bad = {{f.name}, {f.name, "--headless"}};
        if (f.numeric)
            for (const std::string& v : badNumbers)
                bad.push_back({f.name, v});
        else
            bad.push_back({f.name, ""});
        // Copied rather than referenced, because the --at rows are changed below.
        for (std::vector<std::string> args : bad) {
            // Without a picture to time, --at fails with "--at needs --screenshot", which also
            // opens with the flag's name, so the row would pass without its bad value being looked
            // at.
            if (f.name == "--at") args.insert(args.begin(), {"--screenshot", "s.png"});
            auto r = parseOptions(args);
            ASSERT_TRUE(std::holds_alternative<std::string>(r)) << args.back();
            // Searching backwards from position 0 can match only at the start, so this asks
            // whether the message begins with the flag.
            EXPECT_EQ(std::get<std::string>(r).rfind(f.name, 0), 0u) << std::get<std::string>(r);
        }
    }
}
