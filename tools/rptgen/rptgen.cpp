// rptgen: writes report and manual-sample text files.
//   rptgen report <file> [options]   a report file (.rpz)
//   rptgen manual <file> [options]   a manual-sample file (.mnz)
// Options:
//   --channels N      channels (default 8)
//   --blocks N        report blocks (default 24)
//   --kinds K,K,...   data kinds, used in turn: Hourly, Daily, Weekly,
//                     Monthly, Free (default Hourly)
//   --values V,V,...  value lines of every block: Ave, Max, Min, Sum, Inst,
//                     Count (default Ave,Max,Min)
//   --lines N         manual-sample data lines (default 100)
//   --model TEXT      the model line's value (default KQ400)
// The file is replaced whole: written beside its name, then renamed.
#include "platform/Paths.h"
#include "platform/SafeFile.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The defaults apply when an option is not given. blocks, kinds and values affect report files
// alone, and lines affects manual-sample files alone; setting the others is accepted and has no
// effect.
struct Options {
    bool report = true;
    std::string path;
    int channels = 8;
    int blocks = 24;
    int lines = 100;
    std::vector<std::string> kinds{"Hourly"};
    std::vector<std::string> values{"Ave", "Max", "Min"};
    std::string model = "KQ400";
};

constexpr long kMaxCount = 1000000;
constexpr time_t kStart = 1767225600; // 2026-01-01 00:00:00 UTC

void Usage() {
    std::fprintf(stderr,
                 "usage: rptgen report|manual <file> [--channels N] [--blocks N] [--kinds K,...]\n"
                 "              [--values V,...] [--lines N] [--model TEXT]\n");
}

// The terminator is handled like a comma, so the last item is stored by the same code as the rest.
// Empty items are dropped: "Ave,,Max" gives two items, and "," gives an empty list, which
// ParseOptions rejects.
std::vector<std::string> SplitList(const char* text) {
    std::vector<std::string> out;
    std::string item;
    for (const char* p = text;; ++p) {
        if (*p == ',' || *p == '\0') {
            if (!item.empty()) out.push_back(item);
            item.clear();
            if (!*p) break;
        } else {
            item += *p;
        }
    }
    return out;
}

bool OneOf(const std::string& word, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (word == w) return true;
    return false;
}

// Accepts a whole decimal number from low to kMaxCount and leaves out unchanged otherwise. errno
// is cleared first because strtol sets it on overflow but does not reset it on success. An end
// equal to text means no digits, and a character left at end rejects input such as "12x". The
// limit keeps the cast to int exact.
bool ParseCount(const char* text, long low, int& out) {
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text, &end, 10);
    if (errno || end == text || *end || value < low || value > kMaxCount) return false;
    out = static_cast<int>(value);
    return true;
}

// Returns false at the first bad argument, by which time o may be partly filled, so the caller
// must not use it then. Option names and values come in pairs, and when an option is repeated the
// last one wins.
bool ParseOptions(int argc, char** argv, Options& o) {
    if (argc < 3) return false;
    std::string kind = argv[1];
    if (kind != "report" && kind != "manual") return false;
    o.report = kind == "report";
    o.path = kq::PathFromNative(argv[2]);
    for (int i = 3; i < argc; i += 2) {
        std::string name = argv[i];
        if (i + 1 >= argc) return false;
        const char* value = argv[i + 1];
        if (name == "--channels") {
            if (!ParseCount(value, 1, o.channels)) return false;
        } else if (name == "--blocks") {
            if (!ParseCount(value, 0, o.blocks)) return false;
        } else if (name == "--lines") {
            if (!ParseCount(value, 0, o.lines)) return false;
        } else if (name == "--kinds") {
            o.kinds = SplitList(value);
            if (o.kinds.empty()) return false;
            for (const std::string& k : o.kinds)
                if (!OneOf(k, {"Hourly", "Daily", "Weekly", "Monthly", "Free"})) return false;
        } else if (name == "--values") {
            o.values = SplitList(value);
            if (o.values.empty()) return false;
            for (const std::string& v : o.values)
                if (!OneOf(v, {"Ave", "Max", "Min", "Sum", "Inst", "Count"})) return false;
        } else if (name == "--model") {
            // Fields are separated by tabs and lines end with CR LF, so one of these characters in
            // the model name would split its line.
            if (std::strpbrk(value, "\t\r\n")) return false;
            o.model = value;
        } else {
            return false;
        }
    }
    return true;
}

std::string TimeText(time_t t, bool millis) {
    char text[40];
    std::tm tm{};
    gmtime_r(&t, &tm);
    std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &tm);
    // The times passed in are whole seconds, so the millisecond part is a constant.
    return millis ? std::string(text) + ".000" : text;
}

// A smooth value for channel c at step n.
std::string Value(int c, long n, double scale) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", scale * (20.0 + 5.0 * std::sin(0.3 * n + c)));
    return text;
}

// The line keyword, TAB, then one field per channel.
template <typename Field> std::string ChannelLine(const char* keyword, int channels, Field field) {
    std::string line = keyword;
    for (int c = 0; c < channels; ++c)
        line += "\t" + field(c);
    return line + "\r\n";
}

// Both kinds of file share this header and differ just in its title line. The channel lines fix
// the column order that the body's lines follow, so both must use the same channel count.
std::string Header(const Options& o) {
    std::string h = "TOVK\r\n";
    h += std::string(o.report ? "Report Data" : "Manual Sample Data") + "\tV01.00.00\r\n";
    h += "Model\t" + o.model + "\r\nLanguage Code\tUS-ASCII\r\n";
    h += "File Status\tComplete\r\nSerial No.\t12345678\r\nUnit No.\t1\r\n";
    h += "Start Time\t" + TimeText(kStart, false) + "\r\n";
    h += ChannelLine("Ch", o.channels, [](int c) { return std::to_string(1001 + c); });
    h += ChannelLine("Tag", o.channels, [](int c) { return "TAG" + std::to_string(c + 1); });
    h += ChannelLine("Unit", o.channels, [](int c) { return std::string(c % 2 ? "kPa" : "degC"); });
    return h;
}

// Maximum above the average, minimum below it, a sum of a day's hours.
double ValueScale(const std::string& value) {
    if (value == "Max") return 1.1;
    if (value == "Min") return 0.9;
    if (value == "Sum") return 24.0;
    return 1.0;
}

// Months are a fixed 30 days, so monthly blocks do not follow calendar months. Free, the remaining
// kind, advances by 600 seconds.
long KindSeconds(const std::string& kind) {
    if (kind == "Hourly") return 3600;
    if (kind == "Daily") return 86400;
    if (kind == "Weekly") return 7 * 86400;
    if (kind == "Monthly") return 30 * 86400;
    return 600;
}

// write may take just part of the data, so the loop continues from the bytes already written. An
// interrupted call is repeated; a result of 0 counts as failure, since retrying it could loop
// forever.
bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Writes the header and then one line or block at a time, so memory use does not grow with the
// number of lines or blocks. The first failed write ends it with false, leaving main to discard
// the partial file.
bool WriteBody(int fd, const Options& o) {
    if (!WriteAll(fd, Header(o))) return false;
    if (!o.report) {
        for (long n = 0; n < o.lines; ++n) {
            // Manual samples are one second apart, starting at the header's start time.
            std::string line = TimeText(kStart + n, true);
            for (int c = 0; c < o.channels; ++c)
                line += "\t" + Value(c, n, 1.0);
            if (!WriteAll(fd, line + "\r\n")) return false;
        }
        return true;
    }
    time_t t = kStart;
    for (long b = 0; b < o.blocks; ++b) {
        // Kinds are used in rotation while the clock runs on across them. With Hourly,Daily the
        // first block is stamped 2026-01-01 01:00:00 and the second, a day later, 2026-01-02
        // 01:00:00. The period is added before the stamp is written, so a block carries the time
        // at its end.
        const std::string& kind = o.kinds[static_cast<size_t>(b) % o.kinds.size()];
        t += KindSeconds(kind);
        std::string block = "Data Type\t" + kind + "\r\nTime\t" + TimeText(t, false) + "\r\n";
        block += ChannelLine("Status", o.channels, [](int) { return std::string("OK"); });
        for (const std::string& v : o.values)
            block += ChannelLine(v.c_str(), o.channels, [&](int c) {
                // Count is a fixed number of samples and not a measured value, so it bypasses the
                // scaling.
                return v == "Count" ? std::string("60") : Value(c, b, ValueScale(v));
            });
        if (!WriteAll(fd, block)) return false;
    }
    return true;
}
} // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ParseOptions(argc, argv, o)) {
        Usage();
        return 2;
    }
    int fd = -1;
    // The temporary file sits in the target's folder so that it can be renamed into place, which
    // needs both names on one file system.
    const std::string temp = kq::CreateTemporaryBeside(o.path, kq::kTemporaryInfix, &fd);
    if (temp.empty()) {
        std::fprintf(stderr, "rptgen: cannot create a file beside %s\n", argv[2]);
        return 1;
    }
    bool written = WriteBody(fd, o);
    // close stands first in the expression so that it also runs after a failed write. Its own
    // result counts too, because some file systems report a write error only when the file is
    // closed.
    written = ::close(fd) == 0 && written;
    // The target name is replaced only after a complete write and a clean close. If either fails,
    // or the commit does, the temporary file is discarded and exit status 1 is returned.
    if (!written || !kq::CommitTemporary(temp, o.path, true)) {
        kq::DiscardTemporary(temp);
        std::fprintf(stderr, "rptgen: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
