// The in-memory model of one opened data file: header facts, units and FIFO
// headers, the channel list, the 50 display groups, the time bases the
// groups' panes use, and the cache that reads channel samples on demand.
// Its MFC document is reached through the gadget document's link.
#pragma once

#include "gadget/GDocument.h"

#include "Filacio.h"

#include <string>
#include <vector>

class CGKQChannel;
class CGKQChannelManager;
class CGKQChannelDataReader;
class CGKQGroupDataManager;
class CGKQGroupData;

// One (unit, FIFO) time base of the opened file; pane n of every group uses
// entry n.
struct KQTimeBase {
    LONG interval = 0; // ms; 0: a free entry
    LONG factor = 0;
    LONG unit = -1;
    LONG fifo = -1;
    LONG count = 0;
    KQTime start{0, 0};
    KQTime end{0, 0};
};

class CGKQDocument : public CGDocument {
    GADGET_DECLARE_CLASS()

public:
    static constexpr int kTimeBases = 4;
    // Reads of more scans than this show the Status dialog.
    static constexpr LONGLONG kProgressScans = 1000000;

    explicit CGKQDocument(CGDocumentLink* document);
    ~CGKQDocument() override;

    void SplitPath(const char* path);
    // Header facts, blocks, units, FIFO headers, rounded times. 1/0.
    int ReadHeader(CFilacio& access);
    void BuildChannelManager(CFilacio& access);
    void CreateChannel(CFilacio& access, int index);
    // The display groups from the file's group block, or made from the kept
    // channels (32 a group) when the file has none. 1/0.
    int LoadGroups(CFilacio& access);
    // The number of scans of that FIFO to show.
    LONG GetFifoDataCount(int unit, int fifo, CFilacio& access);
    virtual int NeedsReadProgress(CGKQChannel** channels, int count);
    // The distinct channels of the current group's slots, in slot order; at
    // most 32.
    void CollectShownChannels(CGKQChannel** list, int* count);
    // mode 1: fixed cache slots; 0: the least-used ones. 1/0.
    int LoadShownChannels(int mode);

    // Whether unit index u has a virtual unit's header.
    bool IsVirtualUnit(int unit) const;
    const KQFileFifoHeaderR0102* FifoHeader(int unit, int fifo) const;

    CGKQChannelManager* GetChannelManager() const { return m_channels; }
    CGKQChannelDataReader* GetReader() const { return m_reader; }
    CGKQGroupDataManager* GetGroupManager() const { return m_groups; }
    CGKQGroupData* CurrentGroup() const;
    const char* GetFullPath() const { return m_fullPath.c_str(); }

    // Path and its parts.
    std::string m_fullPath;
    std::string m_drive, m_folder, m_name, m_extension, m_nameCopy, m_fileName;
    // Header facts, as the data file access object gives them.
    KQFileFacts m_facts{};
    std::vector<char> m_comment;
    KQTime m_roundedStart{0, 0};
    KQTime m_roundedEnd{0, 0};
    std::vector<KQFileConstantR0100> m_constants;
    std::vector<KQFileMathR0100> m_math;
    std::vector<KQFileTimerR0100> m_timers;
    std::vector<LONGLONG> m_refFiles;
    std::vector<KQFileUnitHeaderR0100> m_units;
    KQFileFifoHeaderR0102 m_fifos[21][4];
    int m_chosenUnit = 0;
    KQTimeBase m_timeBases[kTimeBases];
    int m_currentGroup = 0;
    int m_currentPane = 0;
    // Set while a conversion command runs: no read progress then.
    int m_conversionDialog = 0;

private:
    CGKQChannelDataReader* m_reader = nullptr;
    CGKQGroupDataManager* m_groups = nullptr;
    CGKQChannelManager* m_channels = nullptr;
};

// The time of sample index i from (s0, ms0) at interval ms; (0, -1) for i < 0.
KQTime IndexToTime(LONG s0, LONG ms0, LONGLONG i, LONGLONG interval);
