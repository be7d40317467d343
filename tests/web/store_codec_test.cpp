// The browser save's entries: every key and value comes back exactly, the entries are
// printable ASCII with no tab or line break (the page hands them over as lines), and a
// damaged entry is recognised as damaged rather than read as some other value.
#include "engine/platform/web/store_codec.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace eng {
namespace {

using namespace std::string_literals;

// The cast matters where plain char is signed: a byte such as 0xc3 would be negative there. An
// empty string passes.
bool printableLine(const std::string& s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) return false;
    return true;
}

TEST(StoreCodec, KeysAndValuesRoundTripThroughPrintableText) {
    // The s suffix keeps the embedded NUL; as a plain literal the key would end at "zero". The
    // \xff\xfe bytes are not valid UTF-8, so keys have to survive as raw bytes.
    const std::string keys[] = {"playerMoneyAmount", "",
                                "with space",        "100%",
                                "zero\0byte"s,       "tab\tline\n",
                                "\xc3\xa9t\xc3\xa9", "broken \xff\xfe utf-8",
                                "scraptown/nested"};
    for (const std::string& key : keys) {
        const std::string stored = storageKeyFor(key);
        EXPECT_TRUE(printableLine(stored)) << stored;
        EXPECT_EQ(keyFromStorageKey(stored), key);
    }
    // 1e-45f rounds to the smallest subnormal float and 3.4028235e38f is the largest finite one.
    // "i:5" is a string that looks like an encoded integer, and a literal %41 must not come back
    // as "A".
    const StoreValue values[] = {std::int32_t{0},
                                 std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max(),
                                 0.1f,
                                 -0.0f,
                                 1e-45f,
                                 3.4028235e38f,
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(),
                                 std::string(),
                                 "i:5"s,
                                 "line\nbreak\t%41 \x01\0"s};
    for (const StoreValue& value : values) {
        const std::string text = encodeStoreValue(value);
        EXPECT_TRUE(printableLine(text)) << text;
        auto back = decodeStoreValue(text);
        ASSERT_TRUE(back) << text;
        EXPECT_EQ(kindOf(*back), kindOf(value)) << text;
        // -0.0f == 0.0f, so the equality check below would miss a lost sign.
        if (kindOf(value) == StoreKind::Float) {
            EXPECT_EQ(std::signbit(std::get<float>(*back)), std::signbit(std::get<float>(value))) << text;
        }
        EXPECT_EQ(*back, value) << text;
    }
    // NaN never equals itself, so it can't join the table above.
    auto nan = decodeStoreValue(encodeStoreValue(std::numeric_limits<float>::quiet_NaN()));
    ASSERT_TRUE(nan);
    EXPECT_TRUE(std::isnan(std::get<float>(*nan)));
}

TEST(StoreCodec, DamagedEntriesAreNotValues) {
    // 99999999999 exceeds the int32 maximum of 2147483647, and 1e999 must be refused, not read as
    // infinity. The word "infinity" is refused too, although infinite values round-trip above, so
    // the encoder has to write them differently.
    for (const char* text :
         {"", "i", "i:", "x:1", "i1", "i:12a", "i: 12", "i:+1", "i:99999999999", "i:1.5", "f:", "f:0x10",
          "f:1e999", "f:infinity", "f:1,5", "f:.", "s:%4", "s:%zz", "s:50%"})
        EXPECT_FALSE(decodeStoreValue(text)) << '"' << text << '"';
    EXPECT_FALSE(keyFromStorageKey("otherapp/playerMoneyAmount"));
    // g is not a hex digit, so the escape is malformed.
    EXPECT_FALSE(keyFromStorageKey("scraptown/%g0"));
}

} // namespace
} // namespace eng
