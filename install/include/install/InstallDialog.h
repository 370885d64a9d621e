// The launcher's only window: a 640 x 480 dialog without controls whose
// inside is a gadget tree built from the configuration. Its buttons start
// the set-up programs; the exit button ends it.
#pragma once

#include "install/LauncherSettings.h"

#include "platform/Dialog.h"

#include <memory>
#include <string>

class CGCore;
class CGRoot;

class CInstallDialog : public CDialog {
public:
    explicit CInstallDialog(CWnd* parent = nullptr);
    ~CInstallDialog() override;

    // Starts the command line of a button from the configuration's folder
    // and waits until the program is ready for input. A program that cannot
    // be started is reported in a warning box; the launcher stays open.
    void RunSetupProgram(const std::string& commandLine);

    // What the window shows (null until it is built).
    CGRoot* GetRoot() const { return m_root; }
    const LauncherSettings* GetSettings() const { return m_settings.get(); }
    HICON GetAppIcon() const { return m_hIcon; }

protected:
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnSysCommand(UINT id, LPARAM lParam) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override { return TRUE; }
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnTimer(UINT_PTR id) override;
    void OnCaptureChanged(CWnd* newCapture) override;
    void OnDestroy() override;

private:
    // The gadget tree of the window from the settings.
    void BuildLauncherScreen();
    void FreeScreen();

    std::unique_ptr<LauncherSettings> m_settings;
    CGRoot* m_root = nullptr;
    // Owns the bitmap files the gadgets show.
    CGCore* m_pictures = nullptr;
    // The folder the configuration was read from, where programs start.
    std::string m_folder;
    HICON m_hIcon = nullptr;
};
