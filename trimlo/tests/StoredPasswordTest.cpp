// The stored form of the start-up password: what is written, what is read
// back, and the cut of an entry to its stored length.
#include "StoredPassword.h"

#include "platform/Flavour.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A cheap work factor: these tests look at the form, not at its cost.
constexpr uint32_t kFastIterations = 1000;

TEST(StoredPassword, IsASaltedHashThatMatchesOnlyItsEntry) {
    std::string first, second;
    ASSERT_TRUE(MakeStoredPassword("Secret-1", first, kFastIterations));
    ASSERT_TRUE(MakeStoredPassword("Secret-1", second, kFastIterations));
    // A fresh salt each time: equal passwords do not look alike.
    EXPECT_NE(first, second);
    EXPECT_EQ(first.rfind("pbkdf2-sha256$1000$", 0), 0u);
    EXPECT_EQ(first.find("Secret-1"), std::string::npos);

    StoredPasswordForm form;
    ASSERT_TRUE(ParseStoredPassword(first, form));
    EXPECT_EQ(form.iterations, kFastIterations);
    EXPECT_TRUE(StoredPasswordMatches(first, "Secret-1"));
    EXPECT_TRUE(StoredPasswordMatches(second, "Secret-1"));
    for (const char* other : {"", "Secret-2", "secret-1", "Secret-1 "})
        EXPECT_FALSE(StoredPasswordMatches(first, other)) << other;

    // An empty entry is no password at all.
    std::string none = "x";
    ASSERT_TRUE(MakeStoredPassword("", none));
    EXPECT_EQ(none, "");
    EXPECT_FALSE(StoredPasswordMatches("", ""));
}

TEST(StoredPassword, NewPasswordsTakeTheFullWorkFactor) {
    std::string stored;
    ASSERT_TRUE(MakeStoredPassword("pw", stored));
    EXPECT_EQ(stored.rfind("pbkdf2-sha256$600000$", 0), 0u);
    EXPECT_EQ(stored.size(), std::string("pbkdf2-sha256$600000$").size() + 24 + 1 + 44);
}

TEST(StoredPassword, OnlyTheExactFormReads) {
    std::string good;
    ASSERT_TRUE(MakeStoredPassword("pw", good, kFastIterations));
    const size_t saltAt = good.find('$', 15) + 1;
    const size_t hashAt = saltAt + 25;
    auto replaced = [&](size_t at, size_t count, const std::string& with) {
        std::string text = good;
        return text.replace(at, count, with);
    };
    const std::string salt = good.substr(saltAt, 24);
    // The salt's last character before the padding holds four unused low
    // bits: a text with one of them set decodes to the same bytes.
    const std::string alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string looseSalt = salt;
    looseSalt[21] = alphabet[alphabet.find(looseSalt[21]) ^ 1];
    const std::string bad[] = {
        "",
        "secret",                                    // a plain text
        good.substr(0, good.size() - 1),             // truncated hash
        good + "$",                                  // a fifth field
        replaced(0, 13, "pbkdf2-sha1"),              // unknown scheme
        replaced(14, 4, "0"),                        // no work
        replaced(14, 4, "01000"),                    // leading zero
        replaced(14, 4, "10000001"),                 // beyond the limit
        replaced(14, 4, "-100"),                     // signed
        replaced(saltAt, 1, "!"),                    // outside the alphabet
        replaced(saltAt, 24, looseSalt),             // not canonical
        replaced(hashAt + 43, 1, "A"),               // padding lost
        replaced(saltAt, 24, salt.substr(0, 20) + "===="),
    };
    for (const std::string& text : bad) {
        StoredPasswordForm form;
        EXPECT_FALSE(ParseStoredPassword(text, form)) << text;
        EXPECT_FALSE(StoredPasswordMatches(text, "pw")) << text;
    }
    StoredPasswordForm form;
    EXPECT_TRUE(ParseStoredPassword(replaced(14, 4, "10000000"), form));
}

TEST(StoredPassword, EntriesAreCutToThirtyBytesWithoutSplittingACharacter) {
    struct Case {
        kq::BuildFlavour flavour;
        std::string entry;
        std::string cut;
    };
    const std::string a29(29, 'a');
    const Case cases[] = {
        {kq::BuildFlavour::English, std::string(31, 'a'), std::string(30, 'a')},
        {kq::BuildFlavour::English, std::string(30, 'a'), std::string(30, 'a')},
        {kq::BuildFlavour::English, "short", "short"},
        // A double-byte character at bytes 30-31 goes whole.
        {kq::BuildFlavour::Japanese, a29 + "\x82\xA0" + "b", a29},
        {kq::BuildFlavour::Japanese, std::string(28, 'a') + "\x82\xA0" + "b",
         std::string(28, 'a') + "\x82\xA0"},
        // In the English code page the same bytes are single characters.
        {kq::BuildFlavour::English, a29 + "\x82\xA0" + "b", a29 + "\x82"},
    };
    for (const Case& c : cases) {
        kq::SetBuildFlavour(c.flavour);
        CString entry(c.entry.c_str());
        CutPasswordEntry(entry);
        EXPECT_EQ(entry.str(), c.cut) << c.entry;
    }
    kq::SetBuildFlavour(kq::BuildFlavour::English);
}

} // namespace
