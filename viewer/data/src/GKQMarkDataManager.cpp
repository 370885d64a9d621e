/*
 * Keeps a document's marks as a linked list of children and answers questions about them by time,
 * sample index, group or id. A new mark reuses a released object where there is one, gets its time
 * through the document's clock and receives a fresh id. AddMark places it by the current sort key,
 * whereas AddFileMark does not sort. Queries run through ForEachMark, whose visitor returns false
 * to stop the walk. Changing a key does not move a mark; that takes InsertSorted or SortBy.
 */
#include "GKQMarkDataManager.h"

#include "GKQDocument.h"
#include "GKQGroupData.h"

#include "platform/Text.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

GADGET_IMPLEMENT_CLASS(CGKQMarkDataManager, CGMarkDataManager);

namespace {

// Widened before the multiplication: from 2147484 seconds on, the milliseconds no longer fit in 32
// bits.
LONGLONG ToMs(int seconds, int milliseconds) {
    return static_cast<LONGLONG>(seconds) * 1000 + milliseconds;
}

double ToSeconds(int seconds, int milliseconds) {
    return seconds + milliseconds * 0.001;
}

template <typename T> int Compare(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

CGKQDocument* CGKQMarkDataManager::Document() const {
    return dynamic_cast<CGKQDocument*>(GetParent());
}

// Without a document the clock keeps its own defaults. Marks store the time computed from it, so a
// later change of ratio does not move existing marks.
KQMarkClock CGKQMarkDataManager::GetClock() const {
    KQMarkClock clock;
    if (const CGKQDocument* document = Document()) {
        clock.start = document->m_facts.startTime;
        clock.startPC = document->m_facts.startPCTime;
        clock.ratio = document->m_clockRatio;
    }
    return clock;
}

CGKQMarkData* CGKQMarkDataManager::FindMarkById(int id) const {
    CGKQMarkData* found = nullptr;
    ForEachMark([&](CGKQMarkData* mark) {
        if (mark->GetId() == id) found = mark;
        return found == nullptr;
    });
    return found;
}

// SetRecord gives a reused object the new record's contents. When allocation fails the result is
// null, and neither the count nor the next id moves.
CGKQMarkData* CGKQMarkDataManager::AddFileMark(const KQFileMarkR0100& record) {
    const KQMarkClock clock = GetClock();
    auto* mark = static_cast<CGKQMarkData*>(TakeReleased(GRECORD(CGKQMarkData)));
    if (mark)
        mark->SetRecord(record, clock);
    else
        mark = CheckAlloc(new (std::nothrow) CGKQMarkData(this, 0, record, clock), "AddMark");
    if (!mark) return nullptr;
    // A reused object also gets a new id, so its former id no longer finds it.
    mark->SetId(m_nextId++);
    ++m_count;
    return mark;
}

// Returns 0 when the mark was added and -1 when no object could be had.
int CGKQMarkDataManager::AddMark(int group, int seconds, int milliseconds, const char* text,
                                 int colour, int flags) {
    const KQMarkClock clock = GetClock();
    KQFileMarkR0100 record{};
    record.flags = static_cast<SHORT>(flags);
    record.group = static_cast<SHORT>(group);
    record.colour = colour;
    // The record stores the PC count, which SetRecord converts back to a time. Rounding can shift
    // that result, so the given time is set again below.
    record.pcTime = clock.PCFromTime(KQTime{seconds, milliseconds});

    auto* mark = static_cast<CGKQMarkData*>(TakeReleased(GRECORD(CGKQMarkData)));
    if (mark)
        mark->SetRecord(record, clock);
    else
        mark = CheckAlloc(new (std::nothrow) CGKQMarkData(this, 0, record, clock), "AddMark");
    if (!mark) return -1;
    // The group as given, even one that a 16-bit record field cannot hold.
    mark->m_group = group;
    // Milliseconds outside 0 to 999 are carried into the seconds.
    const LONGLONG ms = ToMs(seconds, milliseconds);
    // Rounds down for negative times too, which keeps the rest within 0 to 999: -1500 ms becomes
    // -2 s and 500 ms.
    const LONGLONG wholeSeconds = ms >= 0 ? ms / 1000 : -((999 - ms) / 1000);
    mark->m_time =
        KQTime{static_cast<LONG>(wholeSeconds), static_cast<LONG>(ms - wholeSeconds * 1000)};
    // Reads at most 16 bytes, so a full field without a terminator is accepted.
    const std::string field = text ? std::string(text, strnlen(text, 16)) : std::string();
    mark->SetMarkText(text ? field.c_str() : nullptr);
    mark->SetId(m_nextId++);
    ++m_count;
    // Comes last because the sort keys, time and text among them, must be final before the mark is
    // placed.
    InsertSorted(mark);
    return 0;
}

// This overload adds nothing and returns null; marks enter by time or by file record.
CGMarkData* CGKQMarkDataManager::AddMark(int, LONGLONG, const char*, int) {
    return nullptr;
}

// Compares in ascending sense whatever the sort direction, which the callers apply. An unknown
// column compares by time.
int CGKQMarkDataManager::CompareKeys(const CGKQMarkData& a, const CGKQMarkData& b,
                                     int column) const {
    switch (column) {
    case kSortText: {
        const int c = lstrcmp(a.GetText(), b.GetText());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case kSortGroup:
        // Sorts by the record's 16-bit group, whereas the group filters use m_group.
        return Compare(a.m_record.group, b.m_record.group);
    case kSortTrigger:
        return Compare(a.IsTrigger(), b.IsTrigger());
    case kSortKind:
        return Compare(a.GetKind(), b.GetKind());
    default:
        return Compare(a.TimeMs(), b.TimeMs());
    }
}

// Expects the list to be ordered already by m_sortColumn and m_sortDirection. The mark is unlinked
// first so that it is not compared with itself.
void CGKQMarkDataManager::InsertSorted(CGKQMarkData* mark) {
    if (!mark) return;
    mark->UnlinkSelf();
    CGCore* first = GetFirstChild();
    if (!first) {
        mark->LinkLast(this);
        return;
    }
    if (m_sortDirection != 0) {
        // Before the first mark whose key is greater: after equal keys.
        CGCore* c = first;
        // The list is a ring: the step after the last mark leads back to the first, which ends the
        // loop.
        do {
            if (CompareKeys(*static_cast<CGKQMarkData*>(c), *mark, m_sortColumn) > 0) {
                if (c == first)
                    mark->LinkFirst(this);
                else
                    mark->InsertBefore(c);
                return;
            }
            c = c->GetNext();
        } while (c != first);
        mark->LinkLast(this);
        return;
    }
    // From the end, after the last mark whose key is greater: before equal
    // keys.
    CGCore* c = GetLastChild();
    // With keys 30, 20, 20, 10 a new 20 passes 10 and both 20s, stops at 30 and goes in right
    // after it.
    for (;;) {
        if (CompareKeys(*static_cast<CGKQMarkData*>(c), *mark, m_sortColumn) > 0) {
            if (c == GetLastChild())
                mark->LinkLast(this);
            else
                mark->InsertAfter(c);
            return;
        }
        // Tested before stepping back, so the walk ends at the front; no key was greater and the
        // new mark becomes the first.
        if (c == first) break;
        c = c->GetPrevious();
    }
    mark->LinkFirst(this);
}

// Widens the span by half a sample of the current pane at both ends, so marks belonging to the end
// samples go too. At 200 ms per sample, 5.000 to 6.000 s erases from 4.900 to 6.100 s, both
// included. Without a current group or valid pane nothing is added.
void CGKQMarkDataManager::EraseMarks(int group, int fromSeconds, int fromMs, int toSeconds,
                                     int toMs) {
    LONGLONG half = 0;
    if (CGKQDocument* document = Document()) {
        if (CGKQGroupData* shown = document->CurrentGroup()) {
            const int p = document->m_currentPane;
            if (p >= 0 && p < CGKQGroupData::kPanes)
                half = static_cast<LONGLONG>(shown->Pane(p)[pane::kInterval]) *
                       shown->Pane(p)[pane::kFactor] / 2;
        }
    }
    const LONGLONG from = ToMs(fromSeconds, fromMs) - half;
    const LONGLONG to = ToMs(toSeconds, toMs) + half;
    // Collected first, because deleting during the walk would change the list being walked.
    std::vector<CGKQMarkData*> doomed;
    ForEachMark([&](CGKQMarkData* mark) {
        const LONGLONG m = mark->TimeMs();
        if (m >= from && m <= to && MarkPassesGroup(mark->m_group, group)) doomed.push_back(mark);
        return true;
    });
    for (CGKQMarkData* mark : doomed)
        DeleteMark(mark);
}

// Fails only for a pane out of range. Without a document or current group the start is 0, and
// index times then count from zero.
bool CGKQMarkDataManager::PaneStartMs(int p, LONGLONG& startMs) const {
    if (p < 0 || p >= CGKQGroupData::kPanes) return false;
    startMs = 0;
    if (CGKQDocument* document = Document())
        if (CGKQGroupData* shown = document->CurrentGroup())
            startMs = ToMs(shown->Pane(p)[pane::kStartSeconds], shown->Pane(p)[pane::kStartMs]);
    return true;
}

// Visits the marks nearest to one sample. The window includes its lower end but not its upper, so
// neighbouring samples never share a mark: with start 0 and interval 5, index 2 takes 8 to 12 ms
// and index 3 takes 13 to 17. Doubling keeps the half of an odd interval. An interval of 0 matches
// nothing.
template <typename Visit>
void CGKQMarkDataManager::ForEachMarkAt(int group, long long index, int interval, int p,
                                        Visit visit) {
    LONGLONG start = 0;
    if (!PaneStartMs(p, start)) return;
    // 2m >= 2t - interval and 2m < 2t + interval, in 128 bits so that no
    // index or interval overflows.
    const __int128 t2 =
        2 * (static_cast<__int128>(start) + static_cast<__int128>(index) * interval);
    ForEachMark([&](CGKQMarkData* mark) {
        if (!MarkPassesGroup(mark->m_group, group)) return true;
        const __int128 m2 = 2 * static_cast<__int128>(mark->TimeMs());
        // A mark outside the window continues the walk; for one inside, the visitor decides.
        return !(m2 >= t2 - interval && m2 < t2 + interval) || visit(mark);
    });
}

int CGKQMarkDataManager::CountMarksAt(int group, long long index, int interval, int p) {
    int count = 0;
    ForEachMarkAt(group, index, interval, p, [&](CGKQMarkData*) {
        ++count;
        return true;
    });
    return count;
}

// Writes at most count colours in list order and stops when the array is full. Entries past the
// returned number are left untouched.
int CGKQMarkDataManager::GetMarksAt(int group, long long index, int count, int* colours,
                                    int interval, int p) {
    if (count <= 0 || !colours) return 0;
    int written = 0;
    ForEachMarkAt(group, index, interval, p, [&](CGKQMarkData* mark) {
        colours[written++] = mark->m_colour;
        return written < count;
    });
    return written;
}

// Where several marks share the sample, the first in list order wins, so the result depends on the
// current sorting.
CGKQMarkData* CGKQMarkDataManager::FindMarkAt(int group, long long index, int interval, int p) {
    CGKQMarkData* found = nullptr;
    ForEachMarkAt(group, index, interval, p, [&](CGKQMarkData* mark) {
        found = mark;
        return false;
    });
    return found;
}

// Both ends count, marks of every group are included, and the span is not widened as in
// EraseMarks.
int CGKQMarkDataManager::CountMarksBetween(int fromSeconds, int fromMs, int toSeconds, int toMs) {
    const double from = ToSeconds(fromSeconds, fromMs);
    const double to = ToSeconds(toSeconds, toMs);
    int count = 0;
    ForEachMark([&](CGKQMarkData* mark) {
        const double m = mark->TimeSeconds();
        if (m >= from && m <= to) ++count;
        return true;
    });
    return count;
}

// Scans the whole list, since it may be sorted by something other than time. The comparison is
// strict, so a mark at the given time is passed over; if none is earlier the given time comes
// back.
KQTime CGKQMarkDataManager::GetPreviousMarkTime(int seconds, int milliseconds, int group) {
    const double given = ToSeconds(seconds, milliseconds);
    const CGKQMarkData* best = nullptr;
    ForEachMark([&](CGKQMarkData* mark) {
        const double m = mark->TimeSeconds();
        if (MarkPassesGroup(mark->m_group, group) && m < given &&
            (!best || m > best->TimeSeconds()))
            best = mark;
        return true;
    });
    return best ? best->m_time : KQTime{seconds, milliseconds};
}

// The mirror of GetPreviousMarkTime: the earliest mark strictly later, or the given time if there
// is none.
KQTime CGKQMarkDataManager::GetNextMarkTime(int seconds, int milliseconds, int group) {
    const double given = ToSeconds(seconds, milliseconds);
    const CGKQMarkData* best = nullptr;
    ForEachMark([&](CGKQMarkData* mark) {
        const double m = mark->TimeSeconds();
        if (MarkPassesGroup(mark->m_group, group) && m > given &&
            (!best || m < best->TimeSeconds()))
            best = mark;
        return true;
    });
    return best ? best->m_time : KQTime{seconds, milliseconds};
}

// Takes the marks out of the list, sorts the pointers and links them back in order. The column
// holds for this call only: m_sortColumn, which InsertSorted follows, is not changed here.
void CGKQMarkDataManager::SortBy(int column) {
    std::vector<CGKQMarkData*> marks;
    for (CGCore* c = GetFirstChild(); c; c = GetFirstChild()) {
        c->UnlinkSelf();
        marks.push_back(static_cast<CGKQMarkData*>(c));
    }
    // A stable sort keeps the list order among equal keys, as repeatedly
    // taking the first smallest (or largest) mark would.
    const bool ascending = m_sortDirection != 0;
    // Equal keys give false in both directions, as std::stable_sort requires; negating the
    // ascending test would break that.
    std::stable_sort(marks.begin(), marks.end(), [&](CGKQMarkData* a, CGKQMarkData* b) {
        const int c = CompareKeys(*a, *b, column);
        return ascending ? c < 0 : c > 0;
    });
    for (CGKQMarkData* mark : marks)
        mark->LinkLast(this);
}

void CGKQMarkDataManager::SortByTime() {
    SortBy(kSortTime);
}
void CGKQMarkDataManager::SortByText() {
    SortBy(kSortText);
}
void CGKQMarkDataManager::SortByGroup() {
    SortBy(kSortGroup);
}
void CGKQMarkDataManager::SortByTrigger() {
    SortBy(kSortTrigger);
}
void CGKQMarkDataManager::SortByKind() {
    SortBy(kSortKind);
}

// Copies edits made on a pane's marks back to the marks with the same id. Ids without a mark are
// skipped, times stay as they are, and nothing is added, deleted or sorted again.
void CGKQMarkDataManager::SyncMarks(const CGPaneMarkList& paneMarks) {
    const int n = paneMarks.CountPaneMarks();
    for (int i = 0; i < n; ++i) {
        const KQPaneMark paneMark = paneMarks.GetPaneMark(i);
        CGKQMarkData* mark = FindMarkById(paneMark.id);
        if (!mark) continue;
        mark->m_group = paneMark.group;
        // Group and colour are held both in the mark and in its record, and both copies must
        // change together. Only the record's group is narrowed to 16 bits.
        mark->m_record.group = static_cast<SHORT>(paneMark.group);
        mark->SetTextField(paneMark.text);
        mark->m_colour = paneMark.colour;
        mark->m_record.colour = paneMark.colour;
        mark->m_record.flags = static_cast<SHORT>(paneMark.flags);
    }
}
