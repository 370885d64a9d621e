// The conversion request between the viewer and the file convertor: an INI
// file with one section that names the data file, what to convert and where
// the output goes, and the convertor's exit codes that answer it.
#pragma once

namespace kqreq {
constexpr const char* kSection = "KQDataFileConversion";

// Keys of the section.
constexpr const char* kInputFile = "InputFile";
constexpr const char* kOutputFile = "OutputFile";
constexpr const char* kDisplaySettingFile = "DisplaySettingFile";
constexpr const char* kResultFile = "ResultFile";
constexpr const char* kConversionType = "ConversionType";
constexpr const char* kGroupOrChannel = "GroupOrChannel";
constexpr const char* kStartGroupNo = "StartGroupNO";
constexpr const char* kEndGroupNo = "EndGroupNO";
constexpr const char* kStartChannelNo = "StartChannelNO";
constexpr const char* kEndChannelNo = "EndChannelNO";
constexpr const char* kUnitNo = "UnitNO";
constexpr const char* kFifoNo = "FIFONO";
constexpr const char* kStartDataNo = "StartDataNO";
constexpr const char* kEndDataNo = "EndDataNO";
constexpr const char* kStep = "Step";
constexpr const char* kTransposition = "Transposition";
constexpr const char* kShowProgress = "ShowProgress";
constexpr const char* kOverwrite = "Overwrite";
constexpr const char* kDeleteCondition = "DeleteCondition";
constexpr const char* kPackageName = "PackageName";
constexpr const char* kPackageVersion = "PackageVersion";
constexpr const char* kSoftwareName = "SoftwareName";
constexpr const char* kSoftwareVersion = "SoftwareVersion";
constexpr const char* kParentHwnd = "ParentHWND";
constexpr const char* kResultComment = "ResultComment";

// Values (compared without regard to case).
constexpr const char* kNone = "NONE";     // a key that names nothing
constexpr const char* kNoInfo = "NOINFO"; // an empty identification text
constexpr const char* kYes = "YES";
constexpr const char* kAscii = "ASCII";
constexpr const char* kLotus = "LOTUS";
constexpr const char* kExcel = "EXCEL";
constexpr const char* kChannel = "CHANNEL";
constexpr const char* kGroup = "GROUP";

// Text values: at most 259 bytes (a path and its NUL); the comment: 1023.
constexpr int kPathLimit = 260;
constexpr int kCommentLimit = 1024;
// The channel range's "to the highest channel".
constexpr int kAllChannels = 99999;
} // namespace kqreq

// Exit codes of the convertor besides the data file's own access results.
enum ConvertJobResult {
    kJobOk = 0,
    kJobOutputError = 5,
    kJobNoMemory = 7,
    kJobNoOutput = 8,
    kJobBadRequest = 19,
    kJobNoChannel = 20,
};
