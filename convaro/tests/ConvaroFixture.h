// Shared helpers of the convertor tests: a private work folder, request
// files and small data files built from a description.
#pragma once

#include "KqFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using RequestLines = std::vector<std::pair<std::string, std::string>>;

class ConvaroTest : public testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    std::string Path(const std::string& name) const { return m_folder + "/" + name; }
    // Writes [KQDataFileConversion] with the lines, in order.
    std::string WriteRequest(const RequestLines& lines, const std::string& name = "request.ini");
    // Writes a data file; returns its path.
    std::string WriteDataFile(const kqfixture::File& file, const std::string& name = "data.kqd");
    void Touch(const std::string& path, const std::string& text = "old");
    static std::string ReadText(const std::string& path);
    static bool Exists(const std::string& path);
    // Names in the work folder, sorted.
    std::vector<std::string> Files() const;

    std::string m_folder;
};

// One unit with channels 0..channels-1 (int16, 1 decimal) in FIFO 0, with
// `scans` scans of 100 ms from 2026-01-01 00:00:00; channel c of scan k
// holds k * 10 + c. A second FIFO of 500 ms holds `secondScans` scans of
// channel numbers 100 and 101 when above 0.
kqfixture::File SmallFile(int channels, int scans, int secondScans = 0);

// The cells of a tab-separated text file, by row.
std::vector<std::vector<std::string>> ReadCells(const std::string& path);
