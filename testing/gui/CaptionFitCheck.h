// The fit check of gadget captions: every gadget of a root is drawn once on
// a memory context, and every caption it draws through the gadget text path
// (DrawTextInRect, tab captions) is measured in the font it ends up drawn in
// against its box. A caption that no size of its font fits is an offender,
// listed by program, language, screen, gadget id, kind and text. Data texts
// (cells, list columns) end in dots by design and are not measured.
// Header only: the tests that use it link the gadget library.
#pragma once

#include "gadget/GHelpers.h"
#include "gadget/GPrimitive.h"
#include "gadget/GRoot.h"

#include "platform/GdiDC.h"
#include "platform/Text.h"

#include <algorithm>
#include <string>
#include <vector>

namespace kqtest {

class CaptionFitCheck {
public:
    CaptionFitCheck(std::string program, std::string language)
        : m_program(std::move(program)), m_language(std::move(language)) {}

    // Draws every shown gadget of the tree under `root` and notes the
    // captions that do not fit their boxes.
    void CheckScreen(const std::string& screen, CGPrimitive* root) {
        if (!root) return;
        // The root's own back buffer: the context the screen is drawn on.
        CGRoot* owner = root->GetRoot();
        CDC* dc = owner ? owner->GetBackContext() : nullptr;
        if (!dc) return;
        const int saved = dc->SaveDC();
        CGPrimitive* drawing = nullptr;
        SetWholeTextWatcher([&](const char* text, int room, int width) {
            ++m_measured;
            if (width <= room || !drawing) return;
            const GClassRecord* kind = drawing->GetClassRecord();
            m_offenders.push_back(m_program + " " + m_language + " screen " + screen + " gadget " +
                                  std::to_string(drawing->GetId()) + " (" +
                                  (kind ? kind->name : "?") + ") \"" + kq::ToUtf8(text) +
                                  "\": needs " + std::to_string(width) + " of " +
                                  std::to_string(room) + " px");
        });
        DrawEach(dc, root, drawing);
        SetWholeTextWatcher(nullptr);
        dc->RestoreDC(saved);
    }

    // How many captions were measured, so that a check that measured
    // nothing is seen to have checked nothing.
    int Measured() const { return m_measured; }

    // The offenders, one line each, sorted.
    std::string Report() const {
        std::vector<std::string> lines = m_offenders;
        std::sort(lines.begin(), lines.end());
        lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
        std::string list;
        for (const std::string& line : lines)
            list += line + "\n";
        return list;
    }
    bool Clean() const { return m_offenders.empty(); }

private:
    static void DrawEach(CDC* dc, CGPrimitive* node, CGPrimitive*& drawing) {
        if (!(node->GetEffectiveState() & GS_VISIBLE)) return;
        CRect visible;
        node->GetVisibleRect(visible);
        if (visible.IsRectEmpty()) return;
        drawing = node;
        node->Draw(dc);
        drawing = nullptr;
        // The children form a ring.
        for (int i = 0, n = node->GetChildCount(); i < n; ++i)
            if (auto* p = dynamic_cast<CGPrimitive*>(node->GetChild(i))) DrawEach(dc, p, drawing);
    }

    std::string m_program, m_language;
    std::vector<std::string> m_offenders;
    int m_measured = 0;
};

} // namespace kqtest
