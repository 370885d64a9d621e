// Small report and manual-sample files written by the tests themselves.
#pragma once

#include <string>

namespace rptest {
// Writes text as it is (no newline translation) to name inside the test's
// private home folder and answers the full path.
std::string WriteFile(const std::string& name, const std::string& text);
// A path in the private home folder where no file is.
std::string MissingPath(const std::string& name);

// The first two lines of a file of the given type.
inline std::string Head(const std::string& type) {
    return "TOVK\n" + type + "\tV01.00\n";
}
inline std::string ReportHead() {
    return Head("Report Data");
}
inline std::string ManualHead() {
    return Head("Manual Sample Data");
}
} // namespace rptest
