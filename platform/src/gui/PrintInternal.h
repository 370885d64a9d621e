// Where a print job goes, shared by the print loop and the output files.
#pragma once

#include <QRect>

#include <memory>
#include <optional>
#include <string>

class QPrinter;

namespace kq {

// Sets a printer up as a job's output: a PDF at the resolution PDFs are
// printed at, else the default printer at its own resolution.
void SetUpPrinter(QPrinter& printer, bool pdf);

// A printer's page in its device units: the resolution, the paper and the
// printable area (the context's origin is the printable area's corner).
struct PrinterPage {
    int dpi = 96;
    QRect paper, page;
    static PrinterPage Of(const QPrinter& printer);
    // The device capability a printer context answers from its page (the
    // sizes, resolution, offsets and technology); none for the others.
    std::optional<int> Caps(int index) const;
};

// The output of one job. A PDF is written to a temporary beside its target
// and takes the target's name only when the job is complete.
struct PrintOutput {
    std::string folder;    // file-system path, ending with '/'; empty: the printer
    std::string name;      // the target's name in the folder
    bool numbered = false; // never replaces a file: "name (2).pdf" and so on
};

// The named PDF file (SetPrintToFile, $KQ_PRINT_TO_PDF), else the default
// printer, else a PDF named after the document's title (code-page bytes)
// in the user's documents folder, or in the cache folder without one.
PrintOutput ChoosePrintOutput(const std::string& title);
// A new, empty temporary beside the target, created exclusively; "" when
// it cannot be made.
std::string CreatePrintTemporary(const PrintOutput& out);
// Removes a temporary of a job that did not finish.
void DiscardPrintTemporary(const std::string& temp);
// Flushes the finished temporary and gives it its name: over the named
// file, or the first free numbered name. The path it took, or "" (the
// temporary removed) on failure.
std::string PlacePrintedFile(const std::string& temp, const PrintOutput& out);

} // namespace kq

class CView;

namespace kq {

// The box shown while a job prints: the document's name, the page being
// printed and a Cancel button that stops the job after that page. It is
// painted on the screen before the first page and after every change, and
// between pages it takes the clicks and keys meant for it (and only those:
// the program's other windows get no input and its posted messages and
// timers wait until the job has ended).
class PrintingBox {
public:
    PrintingBox();
    ~PrintingBox();
    PrintingBox(const PrintingBox&) = delete;
    PrintingBox& operator=(const PrintingBox&) = delete;

    // Shows the box over the view's top-level window, naming the document
    // (code-page title). False, and no box, without a window system.
    bool Open(CView* view, const std::string& title);
    // "Page n", on the screen when this returns.
    void ShowPage(unsigned page);
    // Takes what the user did in the box since the last call (a Cancel
    // click); true once the job is cancelled.
    bool Poll();
    bool Cancelled() const;
    void Close();

private:
    struct Window;
    std::unique_ptr<Window> m_window;
};

} // namespace kq
