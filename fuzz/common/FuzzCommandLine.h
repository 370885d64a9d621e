// A fuzz input read as a program's command line: words separated by NUL
// bytes (an empty word between two NULs and after a last one), optionally
// after a program name, with argv pointing into them and ending in null.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct FuzzCommandLine {
    std::vector<std::string> words;
    std::vector<char*> argv;

    FuzzCommandLine(const uint8_t* data, size_t size, const char* program = nullptr) {
        if (program) words.emplace_back(program);
        std::string word;
        for (size_t i = 0; i < size; ++i) {
            if (data[i] == 0) {
                words.push_back(word);
                word.clear();
            } else {
                word += static_cast<char>(data[i]);
            }
        }
        words.push_back(word);
        for (std::string& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(words.size()); }
};
