// Printing: the print dialog's record, the print job's state that a view
// steers, a printer context on QPrinter and the print and preview loops that
// drive a view's printing callbacks.
//
// Output goes to the PDF file named by $KQ_PRINT_TO_PDF (or SetPrintToFile),
// else to the system's default printer. Without a printer it goes to a PDF
// named after the document's title in the user's documents folder (the
// cache folder when there is none), "title (2).pdf" and so on when the name
// is taken; the frame's status bar (or a message box) says where it went.
// A PDF takes its name only once it is complete.
#pragma once
#include "platform/CString.h"
#include "platform/GdiDC.h"

#include <memory>
#include <string>
#include <vector>

class CView;
class CWnd;
class CPrintDialog;
class QImage;
class QPrinter;

#define PD_ALLPAGES 0x00000000
#define PD_SELECTION 0x00000001
#define PD_PAGENUMS 0x00000002
#define PD_NOSELECTION 0x00000004
#define PD_NOPAGENUMS 0x00000008
#define PD_PRINTSETUP 0x00000040
#define PD_RETURNDC 0x00000100
#define PD_RETURNDEFAULT 0x00000400
#define PD_ENABLEPRINTHOOK 0x00001000
#define PD_USEDEVMODECOPIES 0x00040000
#define PD_HIDEPRINTTOFILE 0x00100000

// The texts of the box shown while a job prints: its caption, the page line
// ("%u" is the page's number) and its button (English when a program's
// string table has none).
#define AFX_IDS_PRINTING_TITLE 0xF1E9
#define AFX_IDS_PRINTPAGENUM 0xF1EA
#define AFX_IDS_PRINTING_CANCEL 0xF1EB

using LPPRINTHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// The print dialog's record. The page numbers are 32-bit here, so that a
// job of more than 65535 pages keeps its range.
struct PRINTDLG {
    DWORD lStructSize = sizeof(PRINTDLG);
    HWND hwndOwner = 0;
    HDC hDC = nullptr;
    DWORD Flags = 0;
    DWORD nFromPage = 1;
    DWORD nToPage = 0xFFFF;
    DWORD nMinPage = 1;
    DWORD nMaxPage = 0xFFFF;
    DWORD nCopies = 1;
    LPARAM lCustData = 0;
    LPPRINTHOOKPROC lpfnPrintHook = nullptr;
};
using LPPRINTDLG = PRINTDLG*;

// A context that draws on the pages of a QPrinter.
class CPrinterDC : public CDC {
public:
    CPrinterDC();
    ~CPrinterDC() override;
    // Opens the printer (the PDF file when pdfPath is not empty; a file
    // system path) and binds the context to its first page; title is the
    // job's name in UTF-8.
    BOOL Open(const std::string& pdfPath, const std::string& title);
    // Ends the current page and starts the next.
    BOOL NewPage();
    // Finishes the document.
    void Close();
    QPrinter* Printer() const { return m_printer.get(); }
    // Resolution, page size and the printable area's offsets of the printer.
    int GetDeviceCaps(int index) const override;

private:
    std::unique_ptr<QPrinter> m_printer;
};

// The state of one print job, shared by the loop and the view.
class CPrintInfo {
public:
    CPrintInfo();
    ~CPrintInfo();
    CPrintInfo(const CPrintInfo&) = delete;
    CPrintInfo& operator=(const CPrintInfo&) = delete;

    void SetMinPage(UINT page);
    void SetMaxPage(UINT page);
    UINT GetMinPage() const;
    UINT GetMaxPage() const;
    // The range chosen in the dialog (all pages: minimum to maximum).
    UINT GetFromPage() const;
    UINT GetToPage() const;
    UINT GetOffsetPage() const { return 0; }

    CPrintDialog* m_pPD;
    BOOL m_bDirect = FALSE;  // print without the dialog
    BOOL m_bPreview = FALSE; // the pages go to the preview
    BOOL m_bContinuePrinting = TRUE;
    // The page being printed; a view may change it in OnPrepareDC or
    // OnPrint to steer the loop: the loop goes on with the page after it and
    // ends after the "to" page.
    UINT m_nCurPage = 1;
    UINT m_nNumPreviewPages = 1;
    LPVOID m_lpUserData = nullptr;
    CRect m_rectDraw;
    CString m_strPageDesc;
};

namespace kq {
// What a view's DoPreparePrinting does: the print dialog unless the job is
// direct or a preview (then the defaults); FALSE when the user cancels.
// The dialog's flags and hook are taken from info->m_pPD->m_pd.
BOOL DoPreparePrinting(CView* view, CPrintInfo* info);
// The print command of a view: OnPreparePrinting, then OnBeginPrinting,
// OnPrepareDC and OnPrint for every page of the range, OnEndPrinting.
// FALSE when nothing was printed (cancelled or the printer failed).
BOOL PrintView(CView* view, BOOL direct = FALSE);
// Renders the pages a preview of the view shows (at most maxPages): each is
// drawn on the printer's page at the printer's resolution, through the same
// calls as the printout, and kept scaled to screen resolution (96 dpi).
std::vector<QImage> RenderPreviewPages(CView* view, UINT maxPages);
// Shows the preview pages of the view in a window of their own. Closing
// that window ends the view's preview (OnEndPrintPreview), as does a
// second preview, which replaces the first.
BOOL PrintPreview(CView* view);
// Whether a preview window is showing.
bool IsPrintPreviewShowing();
// Closes the preview window, which ends its view's preview; false when
// none was showing.
bool ClosePrintPreview();
// Print setup: there is nothing to choose but the output, which the
// default rules decide, so it only confirms.
BOOL PrintSetup(CWnd* parent);
// The box a print job shows while it prints (its document, the page being
// printed and Cancel); 0 while no job shows one. A job shows it when it
// prints on a GUI thread whose message pump runs; Cancel ends the job after
// the page being printed, as a failed job: nothing reaches the printer's
// output and no PDF file is left.
HWND PrintingBoxWindow();
// The PDF file that the next jobs write ("" for the default rules).
void SetPrintToFile(const std::string& path);

// A printer context that draws nowhere and counts the pages a job starts,
// so that jobs of tens of thousands of pages run in tests without writing
// a PDF. It answers the device capabilities of a page of the given size
// at the given resolution (A4 at 300 dpi by default); its drawing calls are
// virtual as in every context, so a test may log the ones it needs.
class CPageCountingDC : public CDC {
public:
    explicit CPageCountingDC(int width = 2480, int height = 3508, int dpi = 300);
    int GetDeviceCaps(int index) const override;
    // Starts the next page (the first one included).
    BOOL StartPage();
    int PagesStarted() const { return m_pages; }

private:
    int m_width, m_height, m_dpi;
    int m_pages = 0;
};
// While a context is set, PrintView prints into it instead of a printer or
// a PDF (null restores the printer). A test seam.
void SetPrintIntoCountingDC(CPageCountingDC* dc);
} // namespace kq
