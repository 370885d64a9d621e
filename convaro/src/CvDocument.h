// The conversion job: opens the data file, selects the channels, plans the
// output files of every unit and FIFO, converts them one by one through the
// conversion library and lists them in the result file.
#pragma once

#include "ConversionRequest.h"
#include "ConvertCall.h"
#include "CvFifo.h"

#include "Filacio.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <ctime>
#include <sys/types.h>
#include <vector>

// Makes one call of the conversion library: ConvertWithXportal by default;
// tests record.
using ConvertFunction = std::function<int(const ConvertCall&)>;

// Tells the window named by ParentHWND where the result file is. The
// window-bus layer supplies the real one; without it nothing is sent.
using ParentNotifier = std::function<void(LONG window, const std::string& resultPath)>;

class CGKQCVDocument {
public:
    CGKQCVDocument();
    ~CGKQCVDocument();
    CGKQCVDocument(const CGKQCVDocument&) = delete;
    CGKQCVDocument& operator=(const CGKQCVDocument&) = delete;

    // Reads the request into the document: 0 or kJobBadRequest.
    int ReadParameterFile(const char* requestPath);

    void SetStatusWindow(HWND window) { m_statusWindow = window; }
    void SetConverter(ConvertFunction converter) { m_convert = std::move(converter); }
    void SetParentNotifier(ParentNotifier notifier) { m_notify = std::move(notifier); }

    // The whole job; its result is the program's exit code.
    int RunJob();

    // The steps of the job, open for tests.
    int PrepareJob();
    int CountOutputFiles();
    int ConvertFifo(const CGKQCVFifo& fifo);
    // The next output path: the request's own path when it is the only file
    // (and, without Overwrite, when nothing is there yet), else the name with
    // ".%04d" of the job's counter before the extension. Empty when the path
    // has no room for the counter.
    std::string MakeOutputFileName();

    ConversionRequest m_request;
    HWND m_statusWindow = 0;
    KQFileFacts m_facts{};
    std::vector<KQFileChannelR0102> m_selected; // sorted by channel number
    std::vector<KQFileGroupR0100> m_groups;     // at least 50 records
    int m_groupCount = 0;
    int m_blockTable[21];
    std::vector<CGKQCVUnit> m_units;
    std::vector<std::unique_ptr<CGKQCVFifo>> m_fifos; // in unit, then FIFO order
    int m_plannedFiles = 1;
    int m_nameCounter = 0;

private:
    void SelectChannelRange(CFilacio& file);
    void SelectGroupChannels(CFilacio& file);
    bool PassesUnitAndFifo(const KQFileChannelR0102& channel) const;
    void SetBlockUnit(int block, int unit);
    void BuildFifos(CFilacio& file, const CGKQCVUnit& unit);
    void AddFifo(CFilacio& file, std::unique_ptr<CGKQCVFifo> fifo);
    int CountGroupChannels(const CGKQCVFifo& fifo, int group) const;
    void CheckDisplaySettingFile();
    void DeleteDisplaySettingFile();
    int ConvertOne(ConvertCall call);
    bool OpenResultFile();
    bool CloseResultFile();
    bool AppendResult(const std::string& line);

    ConvertFunction m_convert;
    ParentNotifier m_notify;
    HANDLE m_input = nullptr;
    FILE* m_result = nullptr;
    std::string m_resultTemp;
    bool m_resultFailed = false;
    // The display-setting file is deleted only when it belongs to this data
    // file, and only while it is still the file that was checked.
    bool m_settingMatched = false;
    dev_t m_settingDevice = 0;
    ino_t m_settingInode = 0;
};
