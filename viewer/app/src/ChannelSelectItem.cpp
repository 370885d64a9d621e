/*
 * Copies the three label texts of each channel into plain items, so that a selection list can be
 * shown without asking the channels again.
 */
#include "ChannelSelectItem.h"

#include "GKQChannel.h"
#include "GKQChannelManager.h"
#include "GKQDocument.h"

#include <algorithm>

void CChannelItem::GetLabel(int kind, CString& text) const {
    if (kind >= 0 && kind < 3) text = m_texts[kind];
}

int FillChannelItems(CGKQDocument* document, CChannelItem* items, int capacity) {
    if (!items || capacity <= 0) return 0;
    CGKQChannelManager* channels = document ? document->GetChannelManager() : nullptr;
    const int count = channels ? std::min(channels->GetChildCount(), capacity) : 0;
    // Runs to the capacity, not the count, so that items left from an earlier document are emptied
    // and marked absent.
    for (int i = 0; i < capacity; ++i) {
        CChannelItem& item = items[i];
        CGKQChannel* channel = i < count ? channels->ChannelAt(i) : nullptr;
        item.m_present = channel ? 1 : 0;
        for (int kind = 0; kind < 3; ++kind) {
            item.m_texts[kind].Empty();
            if (channel) channel->GetLabel(kind, item.m_texts[kind]);
        }
    }
    return count;
}
