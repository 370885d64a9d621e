// The conversion request: an INI file with one section, KQDataFileConversion,
// that names the data file, what to convert and where the output goes.
#pragma once

#include "platform/WinTypes.h"

#include <string>

// Output kinds, also the kind argument of the conversion library.
enum ConversionKind { kKindText = 0, kKindLotus = 1, kKindExcel = 2 };

// Exit codes of the convertor besides the data file's own access results.
enum ConvertJobResult {
    kJobOk = 0,
    kJobOutputError = 5,
    kJobNoMemory = 7,
    kJobNoOutput = 8,
    kJobBadRequest = 19,
    kJobNoChannel = 20,
};

constexpr int kPathLimit = 260;     // text keys: 259 bytes and the NUL
constexpr int kCommentLimit = 1024; // ResultComment
constexpr int kAllChannels = 99999;

struct ConversionRequest {
    std::string inputPath;
    std::string outputPath;
    std::string displaySettingPath; // empty: none
    std::string resultPath;         // empty: none
    int kind = kKindText;
    bool byChannel = true;
    int firstGroup = 1, lastGroup = 50;
    int firstChannel = 0, lastChannel = kAllChannels; // raw channel numbers
    int unit = -1, fifo = -1;
    int firstRecord = -1, lastRecord = -1;
    int step = 1;
    bool transpose = false, showProgress = false, overwrite = false, deleteRequest = false;
    std::string packageName, packageVersion, softwareName, softwareVersion;
    LONG parentWindow = -1;
    bool hasComment = false;
    std::string resultComment;
};

// The extension of an output kind, dot included (".wj2" for LOTUS in the
// Japanese build).
const char* KindExtension(int kind);

// Reads and checks the request file. 0, or kJobBadRequest for a request that
// is refused (nothing is touched then).
int ReadParameterFile(const char* requestPath, ConversionRequest& request);

// True when both paths name one existing file (same device and inode).
bool SameFile(const std::string& a, const std::string& b);
