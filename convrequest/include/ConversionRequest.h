// The conversion request: an INI file with one section that names the data
// file, what to convert and where the output goes. The viewer writes it, the
// file convertor reads and checks it. Section, keys and exit codes are in
// kqproto/Conversion.h.
#pragma once

#include "Xportal.h"
#include "kqproto/Conversion.h"
#include "platform/WinTypes.h"

#include <string>

struct ConversionRequest {
    std::string inputPath;
    std::string outputPath;
    std::string displaySettingPath; // empty: none
    std::string resultPath;         // empty: none
    int kind = XPORTAL_TEXT;        // XPORTAL_TEXT, XPORTAL_LOTUS or XPORTAL_EXCEL
    bool byChannel = true;
    int firstGroup = 1, lastGroup = 50;
    // Raw channel numbers: one below the request's numbers, except the open
    // ends 0 and kqreq::kAllChannels.
    int firstChannel = 0, lastChannel = kqreq::kAllChannels;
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
// is refused (nothing is touched then). A path too long for its buffer is
// refused; any other text too long for its buffer is cut to it.
int ReadParameterFile(const char* requestPath, ConversionRequest& request);

// The request path of a command line: the first argument after the
// program's name that is not an option (one starting with '-'), with one
// pair of enclosing quotes removed. Empty when there is none.
std::string RequestPathFromArguments(int argc, char** argv);

// Writes the request into requestPath, replacing the file whole through a
// temporary beside it. Every key is written; an empty path or text is
// written as "NONE" (identification texts as "NOINFO"), and the channel
// numbers as the request counts them, so that ReadParameterFile gives the
// request back. Texts too long for their buffers, which the reader would
// refuse or cut, and texts holding a line break are refused here: false,
// and nothing is written. False also when the file cannot be written; the
// old file then stays as it was.
bool WriteParameterFile(const char* requestPath, const ConversionRequest& request);

// True when both paths name one existing file (same device and inode).
bool SameFile(const std::string& a, const std::string& b);
