// What the viewer decides about a path before it opens it: quotes, length,
// class by extension, and which data files of a folder join the opened one.
#include "ModelFixture.h"
#include "OpenFileRules.h"

#include "KqFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace modeltest;

namespace {

TEST(OpenRules, PathsAsGiven) {
    struct Case {
        std::string given;
        bool taken;
        std::string path;
    };
    // A quote counts as a delimiter only at the start; inside a name it stays part of the path,
    // and text after the closing quote is dropped. The length limit falls between 259 characters,
    // taken, and 260, refused, and quoting does not lift it.
    const Case cases[] = {
        {"\"/d/a b.kqd\"", true, "/d/a b.kqd"},
        {"/d/a b.kqd", true, "/d/a b.kqd"},
        {"\"/d/a b.kqd\" /p", true, "/d/a b.kqd"},
        {"/d/a.kqd\"b.kqd", true, "/d/a.kqd\"b.kqd"},
        {"\"", false, ""},
        {"", false, ""},
        {"/" + std::string(258, 'x'), true, "/" + std::string(258, 'x')},
        {"/" + std::string(259, 'x'), false, ""},
        {"\"/" + std::string(259, 'x') + "\"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        // A value that no case expects, so a taken path passes only if the call really wrote it.
        std::string out = "?";
        EXPECT_EQ(NormaliseOpenPath(c.given.c_str(), out), c.taken);
        if (c.taken) {
            EXPECT_EQ(out, c.path);
        }
    }
}

TEST(OpenRules, ClassByExtension) {
    // Case does not matter in the extension, and it has to follow a dot in the last path
    // component: a bare "kqd" or a dotted folder name does not count.
    const std::pair<const char*, int> cases[] = {
        {"/d/a.kqd", kFileData},    {"/d/a.KQS", kFileData},      {"/d/a.kqc", kFileData},
        {"/d/a.rpz", kFileReport},  {"/d/a.MNZ", kFileManual},    {"/d/a.kqv", kFileNotViewer},
        {"/d/kqd", kFileNotViewer}, {"/d.kqd/a", kFileNotViewer}, {"", kFileNotViewer},
    };
    for (const auto& [path, kind] : cases)
        EXPECT_EQ(ClassifyDataFile(path), kind) << path;
}

// Measurement and unit are the same in each key, so two keys differ only in what the test passes.
// The number fills the low 32 bits and high the upper ones: Key(7, 1, 1, 1) has file number
// 0x100000007. The cast comes before the shift because a 32-bit value cannot be shifted by 32.
RelatedFileKey Key(uint32_t number, uint32_t high, LONG start, LONG end) {
    RelatedFileKey k;
    k.measurement.Data1 = 0x1234;
    k.fileNumber = (static_cast<LONGLONG>(high) << 32) | number;
    k.startCondition = start;
    k.endCondition = end;
    k.unitIdentity = 77;
    return k;
}

TEST(OpenRules, KeysOfOneMeasurement) {
    // Neighbours in a chain: the seventh ends with condition 2 and the eighth starts with 2. The
    // relation holds in both directions, but not between a key and itself.
    const RelatedFileKey seventh = Key(7, 0, 1, 2);
    const RelatedFileKey eighth = Key(8, 0, 2, 1);
    EXPECT_TRUE(KeysAreRelated(seventh, eighth));
    EXPECT_TRUE(KeysAreRelated(eighth, seventh));
    EXPECT_FALSE(KeysAreRelated(seventh, seventh));
    EXPECT_FALSE(KeysAreRelated(Key(7, 0, 1, 1), eighth)) << "seventh ended at its end point";
    EXPECT_FALSE(KeysAreRelated(seventh, Key(9, 0, 2, 1)));
    EXPECT_TRUE(KeysAreRelated(seventh, Key(7, 1, 1, 1))) << "the same number of another run";
    // A following number counts only within the same upper half; here 8 follows 7 but the upper
    // halves are 0 and 1.
    EXPECT_FALSE(KeysAreRelated(seventh, Key(8, 1, 2, 1)));
    RelatedFileKey other = eighth;
    other.measurement.Data1 = 0x9999;
    EXPECT_FALSE(KeysAreRelated(seventh, other));
    // Starts again from the eighth key, so the unit is the only difference and the changed
    // measurement above plays no part.
    other = eighth;
    other.unitIdentity = 78;
    EXPECT_FALSE(KeysAreRelated(seventh, other));
}

TEST(OpenRules, RelatedFilesInTheFolder) {
    const std::string dir = TempPath("related/");
    // Clears what an earlier run left, since an old 8.kqd would make the first check below find a
    // relative. Making x.kqd with its parents also creates the test folder.
    std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "x.kqd'").c_str());
    kqfixture::File seventh = kqfixture::SampleRingFile(kqfixture::Order::Little);
    seventh.creator = 1;
    seventh.processing = 0;
    seventh.fileNumber = 7;
    seventh.endCondition = 2;
    kqfixture::File eighth = seventh;
    eighth.fileNumber = 8;
    eighth.startCondition = 2;
    eighth.endCondition = 1;
    kqfixture::File stranger = eighth;
    // One flipped bit gives another measurement while number and conditions still fit the seventh
    // file, so only the measurement can rule it out.
    stranger.guid[0] ^= 1;
    ASSERT_TRUE(kqfixture::SaveBytes(dir + "7.kqd", kqfixture::Build(seventh)));
    ASSERT_TRUE(kqfixture::SaveBytes(dir + "s.kqd", kqfixture::Build(stranger)));
    // Alone with a stranger and a folder named like a data file.
    EXPECT_FALSE(HasRelatedFiles((dir + "7.kqd").c_str()));
    // Saved only now, so this file alone turns the answer for 7.kqd from no to yes.
    ASSERT_TRUE(kqfixture::SaveBytes(dir + "8.kqd", kqfixture::Build(eighth)));
    EXPECT_TRUE(HasRelatedFiles((dir + "7.kqd").c_str()));
    EXPECT_TRUE(HasRelatedFiles((dir + "8.kqd").c_str()));
    RelatedFileKey key;
    // Fatal on failure, because the three checks below compare against this key.
    ASSERT_EQ(ReadRelatedFileKey((dir + "7.kqd").c_str(), key), 0);
    EXPECT_FALSE(IsRelatedFile(dir, "x.kqd", true, key));
    // The key came from this very file, and a file is not its own relative.
    EXPECT_FALSE(IsRelatedFile(dir, "7.kqd", false, key));
    EXPECT_TRUE(IsRelatedFile(dir, "8.kqd", false, key));
    // A file of PC software has no such key.
    kqfixture::File pc = seventh;
    // Only the creator differs from the seventh file, whose key was read with result 0, so the 16
    // below comes from the creator alone.
    pc.creator = 5;
    ASSERT_TRUE(kqfixture::SaveBytes(dir + "pc.kqd", kqfixture::Build(pc)));
    EXPECT_EQ(ReadRelatedFileKey((dir + "pc.kqd").c_str(), key), 16);
}

} // namespace
