// One entry of the viewer's channel pick lists: whether it stands for a
// channel of the opened file, and that channel's three label texts.
#pragma once

#include "platform/CString.h"

class CGKQDocument;

class CChannelItem {
public:
    virtual ~CChannelItem() = default;

    // The text of label kind 0 (channel), 1 (tag comment) or 2 (tag number);
    // any other kind leaves text as it was.
    void GetLabel(int kind, CString& text) const;
    int IsPresent() const { return m_present; }

    int m_present = 0;
    CString m_texts[3];
};

// The pick lists' length: a file offers at most this many channels.
constexpr int kChannelItemCapacity = 2000;

// Fills all `capacity` items from the document's channels: item i takes the
// labels of channel i and is present for i below the channel count, the
// rest are empty slots. Channels past the capacity are not offered. Answers
// the number of items in use (0 without a document).
int FillChannelItems(CGKQDocument* document, CChannelItem* items, int capacity);
