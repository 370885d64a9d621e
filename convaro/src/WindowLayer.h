// The window layer of the convertor program: the status dialog, and under it
// the GUI libraries, their fonts and the window bus. It is built as a module
// of its own that the program loads only when a run needs a window: to show
// its progress, or to tell a parent window where the result file is. A
// hidden run converts without it and so starts without loading the GUI.
#pragma once

#include "ConvaroApp.h"

#include <memory>
#include <string>

// What the module hands the program: the status dialog over the GUI it has
// started.
class CConvaroWindowLayer {
public:
    virtual ~CConvaroWindowLayer() = default;
    virtual CConvaroStatus& Status() = 0;
    // Tells the window named by the request where the result file is.
    virtual void NotifyParent(LONG window, const std::string& resultPath) = 0;
};

// The module's one entry: starts the GUI and makes the status dialog. The
// caller owns the layer.
extern "C" CConvaroWindowLayer* KqConvaroMakeWindowLayer();
using ConvaroMakeWindowLayer = CConvaroWindowLayer* (*)();

// The status of a run: plain (no window) for a hidden run that names no
// window to tell, else the dialog of the window layer, loaded when the
// request has been read.
class CLazyConvaroStatus : public CConvaroStatus {
public:
    // module: the window layer's file name, looked up beside the program's
    // libraries.
    explicit CLazyConvaroStatus(std::string module);
    ~CLazyConvaroStatus() override;

    HWND Open(const ConversionRequest& request) override;
    void JobDone(int result) override;
    void Run(const CGKQCVDocument& document, const std::function<bool()>& jobEnded) override;
    void NotifyParent(LONG window, const std::string& resultPath);

    // Whether the run needs the window layer.
    static bool NeedsWindow(const ConversionRequest& request);
    bool WindowLoaded() const { return m_layer != nullptr; }

private:
    std::string m_module;
    std::unique_ptr<CConvaroWindowLayer> m_layer;
};
