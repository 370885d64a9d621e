/*
 * Turns the request file into a checked ConversionRequest, or refuses it with a single result code
 * whatever the fault. Keys are read in turn through Reader, which supplies defaults for missing
 * keys and remembers overlong text. Keywords and number ranges are checked as they are read, while
 * paths are looked up on disk only after all keys have passed. The output path is then resolved to
 * a file and compared with the data file, in that order.
 */
#include "ConversionRequest.h"

#include "platform/Files.h"
#include "platform/Flavour.h"
#include "platform/Paths.h"
#include "platform/Profile.h"

#include <strings.h>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr const char* kSection = "KQDataFileConversion";
// Read buffer larger than any accepted value, so a value that would have
// been cut is seen and refused instead of being used in part.
constexpr DWORD kReadBuffer = 4096;

bool Equal(const std::string& value, const char* word) {
    return strcasecmp(value.c_str(), word) == 0;
}

// Reading goes on after an overlong value. Since refused is never reset, one test near the end of
// ReadParameterFile covers all the text keys.
struct Reader {
    const char* file;
    bool refused = false;

    std::string Text(const char* key, const char* def, size_t limit) {
        std::vector<char> buffer(kReadBuffer);
        DWORD n = GetPrivateProfileString(kSection, key, def, buffer.data(), kReadBuffer, file);
        // n leaves out the NUL, so a limit of 260 accepts 259 bytes and refuses 260. A value cut
        // at the buffer's end still gives 4095, above both limits in use.
        if (n >= limit) refused = true;
        return std::string(buffer.data(), n);
    }
    int Number(const char* key, int def) {
        // The profile call returns an unsigned number; the cast turns a -1 back into a negative
        // value.
        return static_cast<int>(GetPrivateProfileInt(kSection, key, def, file));
    }
    bool Yes(const char* key) { return Equal(Text(key, "NONE", kPathLimit), "YES"); }
    // "NOINFO" and a missing key are an empty text.
    std::string Info(const char* key) {
        std::string value = Text(key, "NOINFO", kPathLimit);
        return Equal(value, "NOINFO") ? std::string() : value;
    }
    // "NONE" and a missing key name nothing.
    std::string OptionalPath(const char* key) {
        std::string value = Text(key, "NONE", kPathLimit);
        return Equal(value, "NONE") ? std::string() : value;
    }
};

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
    // The extension is appended, not exchanged: data.kqd becomes data.kqd.txt for text. The result
    // then passes through the same checks as a path from the request.
    if (r.outputPath.empty()) r.outputPath = r.inputPath + extension;
    DWORD attributes = Attributes(r.outputPath);
    if (attributes == INVALID_FILE_ATTRIBUTES) return HasExtension(r.outputPath, extension);
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        char name[_MAX_FNAME], ext[_MAX_EXT];
        _splitpath(r.inputPath.c_str(), nullptr, nullptr, name, ext);
        std::string folder = r.outputPath;
        if (folder.back() != '/' && folder.back() != '\\') folder += '/';
        r.outputPath = folder + name + ext + extension;
        // Folder and input name can each keep within the limit while the joined path does not, so
        // the length is tested again.
        return r.outputPath.size() < kPathLimit;
    }
    return true;
}

} // namespace

const char* KindExtension(int kind) {
    switch (kind) {
    case kKindLotus:
        return kq::IsJapaneseBuild() ? ".wj2" : ".wrk";
    case kKindExcel:
        return ".xls";
    default:
        return ".txt";
    }
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    // stat follows links, so a link to the data file counts as the same file. A path that stat
    // cannot find, such as an output not yet written, counts as different.
    if (::stat(kq::NativePath(a.c_str()).c_str(), &sa) != 0) return false;
    if (::stat(kq::NativePath(b.c_str()).c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int ReadParameterFile(const char* requestPath, ConversionRequest& r) {
    // Fields are filled as their keys are read, so after a refusal the request may be only partly
    // set and must not be used.
    r = ConversionRequest{};
    if (!requestPath || !*requestPath) return kJobBadRequest;
    Reader in{requestPath};

    r.inputPath = in.Text("InputFile", "NONE", kPathLimit);
    if (r.inputPath.empty() || Equal(r.inputPath, "NONE")) return kJobBadRequest;
    r.displaySettingPath = in.OptionalPath("DisplaySettingFile");
    r.resultPath = in.OptionalPath("ResultFile");

    std::string kind = in.Text("ConversionType", "NONE", kPathLimit);
    // A missing, empty or NONE type means text, but an unknown word is refused rather than
    // replaced by the default.
    if (kind.empty() || Equal(kind, "NONE") || Equal(kind, "ASCII"))
        r.kind = kKindText;
    else if (Equal(kind, "LOTUS"))
        r.kind = kKindLotus;
    else if (Equal(kind, "EXCEL"))
        r.kind = kKindExcel;
    else
        return kJobBadRequest;

    r.outputPath = in.Text("OutputFile", "", kPathLimit);

    std::string selection = in.Text("GroupOrChannel", "NONE", kPathLimit);
    if (selection.empty() || Equal(selection, "NONE") || Equal(selection, "CHANNEL"))
        r.byChannel = true;
    else if (Equal(selection, "GROUP"))
        r.byChannel = false;
    else
        return kJobBadRequest;

    r.firstGroup = in.Number("StartGroupNO", 1);
    r.lastGroup = in.Number("EndGroupNO", 50);
    if (r.firstGroup < 1 || r.lastGroup < r.firstGroup) return kJobBadRequest;

    r.firstChannel = in.Number("StartChannelNO", 0);
    r.lastChannel = in.Number("EndChannelNO", kAllChannels);
    if (r.firstChannel < 0 || r.lastChannel > kAllChannels || r.lastChannel < r.firstChannel)
        return kJobBadRequest;
    // The request counts channels from 1; 0 and 99999 mean "from the lowest"
    // and "to the highest" and stay as they are.
    if (r.firstChannel != 0) --r.firstChannel;
    // The range check above works on the numbers as written. Start 1 and end 8 become raw channels
    // 0 to 7.
    if (r.lastChannel != kAllChannels) --r.lastChannel;

    r.unit = in.Number("UnitNO", -1);
    if (r.unit < -1) return kJobBadRequest;
    // A FIFO is read only for a named unit, and records only for a named FIFO. Otherwise those
    // keys are ignored, even if out of range, and the fields keep -1.
    if (r.unit >= 0) {
        r.fifo = in.Number("FIFONO", -1);
        if (r.fifo < -1 || r.fifo > 3) return kJobBadRequest;
        if (r.fifo >= 0) {
            r.firstRecord = in.Number("StartDataNO", -1);
            r.lastRecord = in.Number("EndDataNO", -1);
            if (r.firstRecord < -1 || r.lastRecord < -1) return kJobBadRequest;
            // -1 leaves an end open ("from the first", "to the last").
            if (r.firstRecord >= 0 && r.lastRecord >= 0 && r.lastRecord < r.firstRecord)
                return kJobBadRequest;
        }
    }

    r.step = in.Number("Step", 1);
    if (r.step < 1) return kJobBadRequest;
    r.transpose = in.Yes("Transposition");
    r.showProgress = in.Yes("ShowProgress");
    r.overwrite = in.Yes("Overwrite");
    r.deleteRequest = in.Yes("DeleteCondition");
    r.packageName = in.Info("PackageName");
    r.packageVersion = in.Info("PackageVersion");
    r.softwareName = in.Info("SoftwareName");
    r.softwareVersion = in.Info("SoftwareVersion");
    r.parentWindow = in.Number("ParentHWND", -1);
    std::string comment = in.Text("ResultComment", "NONE", kCommentLimit);
    r.hasComment = !comment.empty() && !Equal(comment, "NONE");
    if (r.hasComment) r.resultComment = comment;

    // Tested before the paths are looked up, so an overlong one never reaches the file calls
    // below.
    if (in.refused) return kJobBadRequest;
    // Has to come before the comparison: a folder named as output becomes the actual output file
    // only here.
    if (!ResolveOutputPath(r)) return kJobBadRequest;
    // Neither the output nor the result file may be the data file itself.
    if (SameFile(r.outputPath, r.inputPath)) return kJobBadRequest;
    if (!r.resultPath.empty() && SameFile(r.resultPath, r.inputPath)) return kJobBadRequest;
    return kJobOk;
}
