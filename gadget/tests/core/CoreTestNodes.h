// Window-free test nodes: a leaf that notes its destruction, and a node
// that takes a gadget document's notifications and names a made-up window.
#pragma once

#include "gadget/GCore.h"
#include "gadget/GNotifyTarget.h"

#include <string>
#include <vector>

namespace gtest_gadget_core {

using Log = std::vector<std::string>;

class Leaf : public CGCore {
    GADGET_DECLARE_CLASS()
public:
    Leaf(CGCore* parent, int id, Log* log = nullptr) : CGCore(parent, id), m_log(log) {}
    ~Leaf() override {
        if (m_log) m_log->push_back(std::to_string(GetId()) + ":gone");
    }
    Log* m_log;
};

class OtherLeaf : public Leaf {
    GADGET_DECLARE_CLASS()
public:
    using Leaf::Leaf;
};

// What a view's root is to the document: a notification target in a window.
class Listener : public CGCore, public CGNotifyTarget {
    GADGET_DECLARE_CLASS()
public:
    Listener(CGCore* parent, int id, Log* log, CWnd* window = nullptr)
        : CGCore(parent, id), m_log(log), m_window(window) {}
    void OnNotify(int code, void*) override {
        m_log->push_back(std::to_string(GetId()) + ":notify" + std::to_string(code));
    }
    CWnd* GetWindow() override { return m_window; }
    Log* m_log;
    CWnd* m_window;
};

class OtherListener : public Listener {
    GADGET_DECLARE_CLASS()
public:
    using Listener::Listener;
};

} // namespace gtest_gadget_core
