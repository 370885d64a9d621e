#include "ConversionRequest.h"

#include "platform/Files.h"
#include "platform/Flavour.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/SafeFile.h"
#include "platform/Text.h"

#include <algorithm>
#include <cerrno>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace kqreq;
// Read buffer larger than any accepted value, so that a path that would
// have been cut is seen and refused instead of being used in part.
constexpr DWORD kReadBuffer = 4096;

bool Equal(const std::string& value, const char* word) {
    return strcasecmp(value.c_str(), word) == 0;
}

struct Reader {
    const char* file;
    bool refused = false;

    std::string Read(const char* key, const char* def) {
        std::vector<char> buffer(kReadBuffer);
        DWORD n = GetPrivateProfileString(kSection, key, def, buffer.data(), kReadBuffer, file);
        return std::string(buffer.data(), n);
    }
    // A path that fills its buffer would name another file: refused.
    std::string Path(const char* key, const char* def) {
        std::string value = Read(key, def);
        if (value.size() >= kPathLimit) refused = true;
        return value;
    }
    // Any other text is cut to what its buffer holds, never inside a
    // double-byte character.
    std::string Text(const char* key, const char* def, size_t limit = kPathLimit) {
        std::string value = Read(key, def);
        if (value.size() >= limit) value.resize(kq::MbcsPrefixLength(value, limit - 1));
        return value;
    }
    int Number(const char* key, int def) {
        return static_cast<int>(GetPrivateProfileInt(kSection, key, def, file));
    }
    bool Yes(const char* key) { return Equal(Text(key, kNone), kYes); }
    // "NOINFO" and a missing key are an empty text.
    std::string Info(const char* key) {
        std::string value = Text(key, kNoInfo);
        return Equal(value, kNoInfo) ? std::string() : value;
    }
    // "NONE" and a missing key name nothing.
    std::string OptionalPath(const char* key) {
        std::string value = Path(key, kNone);
        return Equal(value, kNone) ? std::string() : value;
    }
};

// A request's channel number lowered to the file's numbering: 0 and
// kAllChannels are the open ends and stay; a number below 0 selects from the
// lowest channel as 0 does, and one above kAllChannels to the highest.
int LowerFirstChannel(int number) {
    return number <= 0 ? 0 : number - 1;
}
int LowerLastChannel(int number) {
    if (number >= kAllChannels) return kAllChannels;
    return number <= 0 ? -1 : number - 1;
}

DWORD Attributes(const std::string& path) {
    return GetFileAttributes(path.c_str());
}

bool HasExtension(const std::string& path, const char* extension) {
    char ext[_MAX_EXT];
    _splitpath(path.c_str(), nullptr, nullptr, nullptr, ext);
    return strcasecmp(ext, extension) == 0;
}

// Applies the OutputFile rules: an existing folder receives the input's name
// and the kind's extension, an existing file is used as it is, and a path
// that does not exist must carry the kind's extension.
bool ResolveOutputPath(ConversionRequest& r) {
    const char* extension = KindExtension(r.kind);
    if (r.outputPath.empty()) r.outputPath = r.inputPath + extension;
    DWORD attributes = Attributes(r.outputPath);
    if (attributes == INVALID_FILE_ATTRIBUTES) return HasExtension(r.outputPath, extension);
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        char name[_MAX_FNAME], ext[_MAX_EXT];
        _splitpath(r.inputPath.c_str(), nullptr, nullptr, name, ext);
        std::string folder = r.outputPath;
        if (!kq::EndsWithSeparator(folder)) folder += '/';
        r.outputPath = folder + name + ext + extension;
        return r.outputPath.size() < kPathLimit;
    }
    return true;
}

} // namespace

const char* KindExtension(int kind) {
    switch (kind) {
    case XPORTAL_LOTUS:
        return kq::IsJapaneseBuild() ? ".wj2" : ".wrk";
    case XPORTAL_EXCEL:
        return ".xls";
    default:
        return ".txt";
    }
}

std::string RequestPathFromArguments(int argc, char** argv) {
    for (int i = 1; i < argc && argv[i]; ++i) {
        std::string word = argv[i];
        if (word.size() >= 2 && word.front() == '"' && word.back() == '"')
            word = word.substr(1, word.size() - 2);
        // The program knows no switches: an option such as "-x" is passed
        // over; a leading '/' begins a path.
        if (!word.empty() && word.front() != '-') return word;
    }
    return {};
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    if (::stat(kq::NativePath(a.c_str()).c_str(), &sa) != 0) return false;
    if (::stat(kq::NativePath(b.c_str()).c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int ReadParameterFile(const char* requestPath, ConversionRequest& r) {
    r = ConversionRequest{};
    if (!requestPath || !*requestPath) return kJobBadRequest;
    Reader in{requestPath};

    r.inputPath = in.Path(kInputFile, kNone);
    if (r.inputPath.empty() || Equal(r.inputPath, kNone)) return kJobBadRequest;
    r.displaySettingPath = in.OptionalPath(kDisplaySettingFile);
    r.resultPath = in.OptionalPath(kResultFile);

    std::string kind = in.Text(kConversionType, kNone);
    if (kind.empty() || Equal(kind, kNone) || Equal(kind, kAscii))
        r.kind = XPORTAL_TEXT;
    else if (Equal(kind, kLotus))
        r.kind = XPORTAL_LOTUS;
    else if (Equal(kind, kExcel))
        r.kind = XPORTAL_EXCEL;
    else
        return kJobBadRequest;

    r.outputPath = in.Path(kOutputFile, "");

    std::string selection = in.Text(kGroupOrChannel, kNone);
    if (selection.empty() || Equal(selection, kNone) || Equal(selection, kChannel))
        r.byChannel = true;
    else if (Equal(selection, kGroup))
        r.byChannel = false;
    else
        return kJobBadRequest;

    // Each range is checked only in the selection that uses it.
    r.firstGroup = in.Number(kStartGroupNo, 1);
    r.lastGroup = in.Number(kEndGroupNo, 50);
    if (!r.byChannel) {
        // Groups count from 1; the job indexes the group table from the
        // first one, so a first group below 1 is refused.
        if (r.firstGroup < 1 || r.lastGroup < r.firstGroup) return kJobBadRequest;
    }
    const int firstChannel = in.Number(kStartChannelNo, 0);
    const int lastChannel = in.Number(kEndChannelNo, kAllChannels);
    if (r.byChannel && lastChannel < firstChannel) return kJobBadRequest;
    // The request counts channels from 1.
    r.firstChannel = LowerFirstChannel(firstChannel);
    r.lastChannel = LowerLastChannel(lastChannel);

    // A unit or FIFO that no channel has selects nothing (20); a negative
    // record number leaves that end open.
    r.unit = in.Number(kUnitNo, -1);
    if (r.unit >= 0) {
        r.fifo = in.Number(kFifoNo, -1);
        if (r.fifo >= 0) {
            r.firstRecord = std::max(in.Number(kStartDataNo, -1), -1);
            r.lastRecord = std::max(in.Number(kEndDataNo, -1), -1);
            if (r.firstRecord >= 0 && r.lastRecord >= 0 && r.lastRecord < r.firstRecord)
                return kJobBadRequest;
        }
    }

    // The record chunks step by it: below 1 it would never advance.
    r.step = in.Number(kStep, 1);
    if (r.step < 1) return kJobBadRequest;
    r.transpose = in.Yes(kTransposition);
    r.showProgress = in.Yes(kShowProgress);
    r.overwrite = in.Yes(kOverwrite);
    r.deleteRequest = in.Yes(kDeleteCondition);
    r.packageName = in.Info(kPackageName);
    r.packageVersion = in.Info(kPackageVersion);
    r.softwareName = in.Info(kSoftwareName);
    r.softwareVersion = in.Info(kSoftwareVersion);
    r.parentWindow = in.Number(kParentHwnd, -1);
    // Only "NONE" (or no key) means no comment; an empty one is an empty
    // first line.
    std::string comment = in.Text(kResultComment, kNone, kCommentLimit);
    r.hasComment = !Equal(comment, kNone);
    if (r.hasComment) r.resultComment = comment;

    if (in.refused) return kJobBadRequest;
    if (!ResolveOutputPath(r)) return kJobBadRequest;
    // Neither the output nor the result file may be the data file itself.
    if (SameFile(r.outputPath, r.inputPath)) return kJobBadRequest;
    if (!r.resultPath.empty() && SameFile(r.resultPath, r.inputPath)) return kJobBadRequest;
    return kJobOk;
}

namespace {

// One "key=value" line per key, in the order a reader of the file expects
// them. A value with blanks at either end, or one that is itself enclosed
// in quotes, is written in quotes, since the profile reader removes both.
class RequestText {
public:
    bool Add(const char* key, const std::string& value, size_t limit = kPathLimit) {
        if (value.size() >= limit ||
            value.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
            return m_ok = false;
        const bool quote =
            !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) ||
                               (value.size() >= 2 && value.front() == '"' && value.back() == '"'));
        m_text += key;
        m_text += '=';
        m_text += quote ? '"' + value + '"' : value;
        m_text += "\r\n";
        return true;
    }
    void Add(const char* key, int value) { Add(key, std::to_string(value)); }
    bool Ok() const { return m_ok; }
    const std::string& Text() const { return m_text; }

private:
    static bool IsBlank(char c) { return c == ' ' || c == '\t'; }
    std::string m_text = std::string("[") + kSection + "]\r\n";
    bool m_ok = true;
};

std::string PathOrNone(const std::string& path) {
    return path.empty() ? std::string(kNone) : path;
}
std::string InfoOrNoInfo(const std::string& text) {
    return text.empty() ? std::string(kNoInfo) : text;
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

bool WriteParameterFile(const char* requestPath, const ConversionRequest& r) {
    if (!requestPath || !*requestPath) return false;
    RequestText out;
    out.Add(kInputFile, PathOrNone(r.inputPath));
    out.Add(kOutputFile, r.outputPath);
    out.Add(kDisplaySettingFile, PathOrNone(r.displaySettingPath));
    out.Add(kResultFile, PathOrNone(r.resultPath));
    out.Add(kConversionType, r.kind == XPORTAL_LOTUS   ? kLotus
                             : r.kind == XPORTAL_EXCEL ? kExcel
                                                       : kAscii);
    out.Add(kGroupOrChannel, r.byChannel ? kChannel : kGroup);
    out.Add(kStartGroupNo, r.firstGroup);
    out.Add(kEndGroupNo, r.lastGroup);
    // The reader counts channels down by one except at the open ends.
    out.Add(kStartChannelNo, r.firstChannel == 0 ? 0 : r.firstChannel + 1);
    out.Add(kEndChannelNo, r.lastChannel == kAllChannels ? kAllChannels : r.lastChannel + 1);
    out.Add(kUnitNo, r.unit);
    out.Add(kFifoNo, r.fifo);
    out.Add(kStartDataNo, r.firstRecord);
    out.Add(kEndDataNo, r.lastRecord);
    out.Add(kStep, r.step);
    out.Add(kTransposition, r.transpose ? kYes : "NO");
    out.Add(kShowProgress, r.showProgress ? kYes : "NO");
    out.Add(kOverwrite, r.overwrite ? kYes : "NO");
    out.Add(kDeleteCondition, r.deleteRequest ? kYes : "NO");
    out.Add(kPackageName, InfoOrNoInfo(r.packageName));
    out.Add(kPackageVersion, InfoOrNoInfo(r.packageVersion));
    out.Add(kSoftwareName, InfoOrNoInfo(r.softwareName));
    out.Add(kSoftwareVersion, InfoOrNoInfo(r.softwareVersion));
    out.Add(kParentHwnd, static_cast<int>(r.parentWindow));
    out.Add(kResultComment, r.hasComment ? r.resultComment : std::string(kNone), kCommentLimit);
    if (!out.Ok()) return false;

    int fd = -1;
    const std::string temporary = kq::CreateTemporaryBeside(requestPath, kq::kTemporaryInfix, &fd);
    if (temporary.empty()) return false;
    const bool written = WriteAll(fd, out.Text());
    const bool closed = ::close(fd) == 0;
    if (written && closed && kq::CommitTemporary(temporary, requestPath, true)) return true;
    kq::DiscardTemporary(temporary);
    return false;
}
