// The data document's conversion to text, LOTUS or EXCEL: the Conversion
// Details dialog, the checks before the request, the request file and the
// display-setting file in the conversion folder, and the file convertor run
// as a child process whose exit code is the result.
#include "ConversionDetailsDialog.h"
#include "GKQChannel.h"
#include "GKQDocument.h"
#include "ViewerAppResource.h"
#include "ViewerFrameServices.h"
#include "ViewerMessageRows.h"

#include "kqproto/Conversion.h"

#include "platform/Files.h"
#include "platform/Flavour.h"
#include "platform/Process.h"
#include "platform/Profile.h"
#include "platform/Resources.h"
#include "platform/Time.h"

#include <algorithm>

namespace {
// Indexed by the conversion kind: 0 is text, 1 LOTUS and 2 EXCEL. The order must match the kind
// tests in OnConvert.
constexpr const char* kKindNames[3] = {kqreq::kAscii, kqreq::kLotus, kqreq::kExcel};
// The longest output path the convertor takes with its terminator in 260
// bytes.
constexpr size_t kMaxOutputPath = 259;
// Sheet limits that OnConvert compares with the whole sheet, heading rows and leading columns
// included, before it asks whether to go on.
constexpr LONGLONG kSheetColumns = 256;
constexpr LONGLONG kExcelRows = 65536;
constexpr LONGLONG kLotusRows = 8192;
constexpr DWORD kPollMs = 50;

std::string Number(LONGLONG value) { return std::to_string(value); }

// The runner used unless another is set. It blocks until the child has ended and returns its exit
// code, or -1 when the path cannot be quoted, the start fails or the code cannot be read.
class ProcessRunner : public CConvertorRunner {
public:
    int Run(const std::string& requestPath) override {
        // The quoting makes a path with blanks reach the convertor as one argument. The command
        // line is a non-const string because CreateProcess takes a writable buffer.
        std::string quoted;
        if (!kq::QuoteCommandArgument(requestPath, &quoted)) return -1;
        std::string commandLine = std::string(ConvertorProgramName()) + " " + quoted;
        STARTUPINFO startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        if (!CreateProcess(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                           nullptr, &startup, &info))
            return -1;
        // The wait must last until the child ends, because WriteConversionRequest deletes the
        // request files as soon as Run returns.
        DWORD code = STILL_ACTIVE;
        while (GetExitCodeProcess(info.hProcess, &code) && code == STILL_ACTIVE)
            Sleep(kPollMs);
        // CreateProcess hands over both handles, so both are closed here; closing them does not
        // affect the child.
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
        // A failed read of a process that did not end reports a failure.
        return code == STILL_ACTIVE ? -1 : static_cast<int>(code);
    }
};

// Not owned. Null selects the process runner in ConvertorRunner.
CConvertorRunner* g_runner = nullptr;

// Removes the files a request left when the convertor did not take them.
void RemoveIfPresent(const std::string& path) {
    // An empty path stands for a file that was never made. The result of DeleteFile is ignored, so
    // a file the convertor has already deleted is no failure.
    if (!path.empty()) DeleteFile(path.c_str());
}
} // namespace

const char* ConvertorProgramName() {
    return kq::IsJapaneseBuild() ? "ConvaroJ.EXE" : "ConvaroE.EXE";
}

// Returns the runner set before, so that a caller can put it back; null restores the process
// runner. Only the pointer is kept, so the runner must outlive its use here.
CConvertorRunner* SetConvertorRunner(CConvertorRunner* runner) {
    CConvertorRunner* previous = g_runner;
    g_runner = runner;
    return previous;
}

CConvertorRunner& ConvertorRunner() {
    static ProcessRunner fallback;
    return g_runner ? *g_runner : fallback;
}

// A request value occupies one line, so a line break inside a path would end it early. Only the
// first and last characters are tested for blanks and quotes: "it's.txt" passes, while "list.txt'"
// is refused.
bool IsRequestSafePath(const std::string& path) {
    if (path.empty()) return false;
    if (path.find_first_of("\r\n") != std::string::npos) return false;
    // The request reader strips surrounding blanks and one pair of quotes.
    auto edge = [](char c) { return c == ' ' || c == '\t' || c == '"' || c == '\''; };
    return !edge(path.front()) && !edge(path.back());
}

// Builds the request as key and value pairs without touching a file; WriteConversionRequest writes
// them in this order. Mode 1 describes a channel range taken from the entries, any other mode a
// group range.
std::vector<std::pair<std::string, std::string>>
ConversionRequestKeys(const KQConversionRequest& request, const std::string& inputPath,
                      const std::string& displaySettingPath) {
    std::vector<std::pair<std::string, std::string>> keys;
    keys.emplace_back(kqreq::kInputFile, inputPath);
    keys.emplace_back(kqreq::kOutputFile, request.outputPath);
    keys.emplace_back(kqreq::kDisplaySettingFile, displaySettingPath);
    // A kind outside 0 to 2 falls back to text, which keeps the index inside kKindNames.
    keys.emplace_back(kqreq::kConversionType,
                      kKindNames[request.kind >= 0 && request.kind <= 2 ? request.kind : 0]);
    if (request.mode == 1) {
        // Only the first and last entries reach the request, so their order in the list decides
        // the range. Numbers count from 0 here and from 1 in the request: entries numbered 2003 to
        // 2009 give 2004 and 2010. An empty list gives 1 for both.
        const int first = request.entries.empty() ? 0 : request.entries.front()->GetNumber();
        const int last = request.entries.empty() ? 0 : request.entries.back()->GetNumber();
        keys.emplace_back(kqreq::kGroupOrChannel, kqreq::kChannel);
        keys.emplace_back(kqreq::kStartChannelNo, Number(first + 1));
        keys.emplace_back(kqreq::kEndChannelNo, Number(last + 1));
    } else {
        keys.emplace_back(kqreq::kGroupOrChannel, kqreq::kGroup);
        keys.emplace_back(kqreq::kStartGroupNo, Number(request.firstGroup));
        keys.emplace_back(kqreq::kEndGroupNo, Number(request.lastGroup));
    }
    keys.emplace_back(kqreq::kUnitNo, Number(request.unit));
    keys.emplace_back(kqreq::kFifoNo, Number(request.fifo));
    keys.emplace_back(kqreq::kStartDataNo, Number(request.start));
    keys.emplace_back(kqreq::kEndDataNo, Number(request.end));
    keys.emplace_back(kqreq::kStep, Number(request.step));
    keys.emplace_back(kqreq::kTransposition, request.transposition ? kqreq::kYes : "NO");
    keys.emplace_back(kqreq::kShowProgress, kqreq::kYes);
    keys.emplace_back(kqreq::kOverwrite, "NO");
    keys.emplace_back(kqreq::kDeleteCondition, kqreq::kYes);
    keys.emplace_back(kqreq::kPackageName, kq::LoadStringText(IDS_PRODUCT_NAME));
    keys.emplace_back(kqreq::kPackageVersion, kq::LoadStringText(IDS_PRODUCT_VERSION));
    keys.emplace_back(kqreq::kSoftwareName, kq::LoadStringText(IDS_PROGRAM_NAME));
    keys.emplace_back(kqreq::kSoftwareVersion, kq::LoadStringText(IDS_PROGRAM_VERSION));
    return keys;
}

// Returns an empty string on failure. On success the file already exists and is empty, so the
// caller must remove it on every way out.
std::string CGKQDocument::MakeTempFileName() {
    const std::string folder = ViewerSettings().GetConversionFolder();
    if (folder.empty()) return std::string();
    char name[MAX_PATH] = {};
    // Unique 0: the file is created exclusively, so no other process can
    // have placed a file or link under that name.
    if (GetTempFileName(folder.c_str(), "cta", 0, name) == 0) return std::string();
    return name;
}

int CGKQDocument::RunFileConvertor(const std::string& requestPath) {
    return ConvertorRunner().Run(requestPath);
}

// Returns the convertor's result, or -1 when the request could not be written. The display-setting
// file is made first because its path is one of the request's values.
int CGKQDocument::WriteConversionRequest(const KQConversionRequest& request) {
    const std::string displaySettings = SaveConversionDisplaySettings();
    const std::string requestPath = MakeTempFileName();
    if (requestPath.empty()) {
        RemoveIfPresent(displaySettings);
        return -1;
    }
    for (const auto& [key, value] : ConversionRequestKeys(request, m_fullPath, displaySettings)) {
        // Each call adds one key to the request's section. A single failed key gives up the job,
        // since the convertor would otherwise run on an incomplete request.
        if (!WritePrivateProfileString(kqreq::kSection, key.c_str(), value.c_str(),
                                       requestPath.c_str())) {
            RemoveIfPresent(requestPath);
            RemoveIfPresent(displaySettings);
            return -1;
        }
    }
    const int result = RunFileConvertor(requestPath);
    // The convertor deletes both files of a job it ran; what is left after a
    // refused request or a failed start is removed here.
    RemoveIfPresent(requestPath);
    RemoveIfPresent(displaySettings);
    return result;
}

// Each pass handles one confirmed dialog. Only a declined size question brings the dialog back; an
// error message, a finished conversion or Cancel ends the command.
void CGKQDocument::OnConvert(int kind) {
    CConversionDialogHost& host = ConversionDialogHost();
    // CollectEntries receives a bare pointer and no size, so the buffer is given room for the
    // dialog's maximum beforehand.
    std::vector<CGChannel*> entries(CConversionDetailsDialog::kMaxEntries);
    while (host.DoConversionDetailsDialog(this, kind) == IDOK) {
        CConversionDetailsDialog* dialog = host.ConversionDialog();
        if (!dialog) break;
        // Normalize comes before the entries and fields are read, so the request is built from the
        // values it leaves.
        dialog->Normalize();
        m_conversionDialog = 1;
        int count = 0;
        dialog->CollectEntries(&count, entries.data());
        // No channel, or a time base without records, leaves nothing to
        // convert.
        if (count <= 0 || dialog->m_timeBase.count <= 0) {
            ViewerFrameServices().ShowMessage(kMsgChannelDataMissing, nullptr);
            break;
        }
        KQConversionRequest request;
        request.outputPath = dialog->m_outputPath.str();
        if (request.outputPath.size() > kMaxOutputPath) {
            ViewerFrameServices().ShowMessage(kMsgPathTooLong, nullptr);
            break;
        }
        // A path that one request value cannot carry unchanged would reach
        // the convertor as another path.
        if (!IsRequestSafePath(request.outputPath) || !IsRequestSafePath(m_fullPath)) {
            ViewerFrameServices().ShowMessage(kMsgCantWriteFile, nullptr);
            break;
        }
        request.kind = kind;
        request.mode = dialog->m_mode;
        request.firstGroup = dialog->m_firstGroup;
        request.lastGroup = dialog->m_lastGroup;
        request.fifo = dialog->m_timeBase.fifo;
        request.start = dialog->m_start;
        request.end = dialog->m_end;
        // The step is kept at 1 or more because the record count below divides by it.
        request.step = std::max(1, dialog->m_step);
        request.transposition = dialog->m_transposition;
        request.entries.assign(entries.begin(), entries.begin() + count);
        // The thousands of a channel number are its unit: 2003 belongs to unit 2. The count check
        // above guarantees that the first entry is filled.
        request.unit = entries[0]->GetNumber() / 1000;

        if (kind == 1 || kind == 2) {
            // Both ends of the range count: start 0, end 999 and step 10 give 999 / 10 + 1 = 100
            // records. Widening before the subtraction keeps a large range from overflowing an
            // int.
            const LONGLONG records =
                (static_cast<LONGLONG>(request.end) - request.start) / request.step + 1;
            LONGLONG columns, rows;
            // Transposition puts the records across the columns. For 300 records of 10 channels
            // that makes 304 columns, over the limit of 256, while the normal layout needs 14
            // columns and 326 rows.
            if (request.transposition) {
                columns = records + 4;
                rows = count + 26;
            } else {
                columns = std::max<LONGLONG>(count + 4, 5);
                rows = records + 26;
            }
            const LONGLONG rowLimit = kind == 2 ? kExcelRows : kLotusRows;
            // A sheet that exactly reaches a limit passes without a question: untransposed, 8166
            // records make 8192 LOTUS rows, and one more record asks. Yes goes on with the full
            // request; nothing is shortened.
            if (columns > kSheetColumns || rows > rowLimit) {
                const int row = kind == 2 ? kMsgExcelLimit : kMsgLotusLimit;
                if (ViewerFrameServices().ShowMessage(row, nullptr) != IDYES) {
                    m_conversionDialog = 0;
                    continue;
                }
            }
        }
        // A failed start, an unwritten request and a non-zero exit code all show the same message.
        if (WriteConversionRequest(request) != 0)
            ViewerFrameServices().ShowMessage(kMsgCantWriteFile, nullptr);
        break;
    }
    // Every break above arrives here, so the flag cannot stay set after the command.
    m_conversionDialog = 0;
}
