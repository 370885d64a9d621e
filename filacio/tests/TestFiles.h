// Shared helpers of the library's tests: a private folder for the files a
// test writes, and comparisons of what the library reads with the fixture
// description the file was built from.
#pragma once

#include "Filacio.h"
#include "KqFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace filacio_test {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "filacio.XXXXXX").string();
        if (mkdtemp(pattern.data())) m_path = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    std::string file(const std::string& name) const { return (m_path / name).string(); }
    std::string write(const std::vector<uint8_t>& bytes, const std::string& name = "f.kqd") const {
        const std::string path = file(name);
        kqfixture::SaveBytes(path, bytes);
        return path;
    }

private:
    std::filesystem::path m_path;
};

// A committed file of tests/data.
inline std::string DataFile(const std::string& name) {
    return std::string(FILACIO_TEST_DATA) + "/" + name;
}

inline const char* OrderName(kqfixture::Order o) {
    return o == kqfixture::Order::Big ? "big-endian" : "little-endian";
}

constexpr kqfixture::Order kOrders[] = {kqfixture::Order::Little, kqfixture::Order::Big};

// Checks every header fact, record block and unit table of an opened file
// against its description.
void ExpectMatches(CFilacio& file, const kqfixture::File& d);

// Samples of one channel as the library hands them out (status, value).
struct Read {
    int status;
    long value;
};
std::vector<Read> Decode(const std::vector<char>& samples, int sampleSize);

} // namespace filacio_test
