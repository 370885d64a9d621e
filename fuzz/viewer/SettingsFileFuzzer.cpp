// Reads the input as a display-setting file (.kqv) and as a template
// (default.kqt) beside a small data file and applies them to a document
// opened on it, then saves the settings again. Input starting with 'P' is a
// list of 8-byte patches (offset, value, both 32-bit little-endian) over a
// valid file of the document, with the identity of its data file, so that
// the checks of the body's values are reached with a small corpus; any
// other input is the file's bytes as they are.
#include "GKQDocument.h"
#include "GKQMarkDataManager.h"
#include "ViewerFrameServices.h"

#include "FixtureWriter.h"
#include "KqFixture.h"

#include "platform/MessageBox.h"

#include "FuzzInputFile.h"
#include "RingFifoFile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The run's folder: the data file, its settings, the template and the base
// files; the helper removes it when the process ends.
const std::string& Folder() {
    return fuzzinput::Folder("settings-fuzz");
}

class QuietServices : public CViewerFrameServices {
public:
    int ShowMessage(int, const char*) override { return 1; }
    CStatusDisplay* GetStatusDisplay() override { return nullptr; }
    void ShowStatusText(const char*) override {}
};

class TemplateInUse : public CViewerSettings {
public:
    std::string GetTemplateFileUse() override { return "1"; }
    std::string GetConversionFolder() override { return Folder() + "/"; }
};

// Four channels in one ring FIFO of 30 scans, with a mark.
kqfixture::File SmallFile() {
    kqfixture::File f = fuzzfiles::RingFifoFile(4, 30, [](int s) -> std::vector<kqfixture::Sample> {
        return {{0, s}, {0, -s}, {0, 2 * s}, {0, 3}};
    });
    f.guid[3] = 9;
    f.fileNumber = 77;
    f.endTime[1] = 900;
    kqfixture::Mark mark;
    mark.flags = 1;
    mark.pcTime = f.startPC + 1000;
    mark.text = "m";
    f.marks = {mark};
    return f;
}

std::vector<char> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::vector<char>& bytes) {
    fuzzinput::Put(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

struct State {
    CGKQDocument* doc = nullptr;
    std::string path;
    std::vector<char> baseSetting;
    std::vector<char> baseTemplate;
};

State& Setup() {
    static State state = [] {
        static QuietServices services;
        SetViewerFrameServices(&services);
        static TemplateInUse settings;
        SetViewerSettings(&settings);
        kq::SetMessageBoxHook([](const kq::MessageBoxRequest&) { return IDOK; });
        State s;
        s.path = Folder() + "/run.kqd";
        DWORD error = 0;
        if (kqfixture::WriteThroughFilacio(SmallFile(), s.path, &error) != 0) std::abort();
        s.doc = new CGKQDocument(nullptr);
        if (!s.doc->LoadDataFile(s.path.c_str())) std::abort();
        s.doc->m_windowLayout.count = 2;
        s.doc->m_windowLayout.kinds[1] = 2;
        if (!s.doc->SaveDisplaySettings((Folder() + "/base").c_str())) std::abort();
        s.baseSetting = ReadAll(Folder() + "/base.kqv");
        s.doc->OnSaveTemplate();
        s.baseTemplate = ReadAll(Folder() + "/default.kqt");
        if (s.baseSetting.empty() || s.baseTemplate.empty()) std::abort();
        return s;
    }();
    return state;
}

// The base file with the input's patches applied.
std::vector<char> Patched(std::vector<char> base, const uint8_t* data, size_t size) {
    for (size_t i = 1; i + 8 <= size; i += 8) {
        uint32_t offset, value;
        std::memcpy(&offset, data + i, 4);
        std::memcpy(&value, data + i + 4, 4);
        if (base.empty()) break;
        offset %= static_cast<uint32_t>(base.size());
        const size_t n = std::min<size_t>(4, base.size() - offset);
        std::memcpy(base.data() + offset, &value, n);
    }
    return base;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    State& s = Setup();
    const bool patches = size > 0 && data[0] == 'P';
    const std::string kqv = s.path + ".kqv";
    const std::string kqt = Folder() + "/default.kqt";

    // As the file's own settings.
    std::vector<char> bytes = patches ? Patched(s.baseSetting, data, size)
                                      : std::vector<char>(data, data + size);
    WriteAll(kqv, bytes);
    s.doc->LoadDisplaySettings(s.path.c_str());
    s.doc->SaveDisplaySettings(s.path.c_str());

    // As the template of a file without settings.
    unlink(kqv.c_str());
    bytes = patches ? Patched(s.baseTemplate, data, size) : std::vector<char>(data, data + size);
    WriteAll(kqt, bytes);
    s.doc->LoadDisplaySettings(s.path.c_str());
    s.doc->OnSaveTemplate();
    if (CGKQMarkDataManager* marks = s.doc->GetMarkManager()) marks->ReleaseChildren();
    return 0;
}
