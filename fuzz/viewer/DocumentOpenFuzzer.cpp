// Opens the input as a data file in the viewer's data document: header,
// unit choice (the first unit listed), channels, time bases, groups, mark
// records and the held file, then loads the shown channels of the group the
// open chose, turns a cursor into indexes of every time base, searches,
// sorts and erases the file's marks, and runs the cursor and mark commands.
#include "GKQDocument.h"
#include "GKQMarkDataManager.h"

#include "platform/MessageBox.h"

#include "FuzzInputFile.h"

#include <cstdint>
#include <string>

namespace {

// The input's file; the open's messages are answered at once.
const std::string& InputPath() {
    static const std::string path = [] {
        kq::SetMessageBoxHook([](const kq::MessageBoxRequest&) { return IDOK; });
        return fuzzinput::InputPath("open-fuzz", "input.kqd");
    }();
    return path;
}

// Answers the unit question without a dialog.
class FirstUnitDocument : public CGKQDocument {
public:
    FirstUnitDocument() : CGKQDocument(nullptr) {}
    int ChooseUnit(const std::vector<std::string>& texts) override {
        return texts.empty() ? -1 : 0;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = InputPath();
    fuzzinput::Put(path, data, size);
    FirstUnitDocument doc;
    if (!doc.OpenDocument(path.c_str())) return 0;
    doc.LoadShownChannels(0);
    doc.m_cursorA = doc.m_facts.endTime;
    for (const KQTimeBase& base : doc.m_timeBases)
        doc.CursorAToIndex(base.start.seconds, base.start.milliseconds,
                           static_cast<LONGLONG>(base.interval) * base.factor, base.count);
    // The file's marks: the searches, a sort and an erase around the end.
    if (CGKQMarkDataManager* marks = doc.GetMarkManager()) {
        const KQTime end = doc.m_facts.endTime;
        marks->GetPreviousMarkTime(end.seconds, end.milliseconds, -1);
        marks->CountMarksAt(0, 0, 100, 0);
        marks->m_sortDirection = 0;
        marks->SortByText();
        marks->EraseMarks(0, end.seconds, 0, end.seconds, 999);
    }
    // The data menu's commands: the whole span, the mark searches, the
    // file's marks brought back from their records, and a delete.
    doc.OnSelectAll();
    doc.OnMarkSearchRightA();
    doc.OnMarkSearchLeftB();
    doc.OnResetMark();
    doc.OnDeleteMark();
    return 0;
}
