/*
 * Writes a trace as one HTML page that carries its style, script, data and pictures within itself.
 * The stream form of writePage copies the template and puts the matching content in place of each
 * marker, with writeData producing the JSON for the data marker; the path form opens a file, calls
 * the stream form and reports whether the writing succeeded. Output goes straight to the stream in
 * order, so the commas and brackets depend on the sequence of the writes.
 */
#include "page/Page.h"

#include <string.h>

#include <fstream>

#include "Export.h"
#include "page/Assets.h"

namespace norv::testbench {

namespace {

void writeEscapedHtml(std::ostream& out, const std::string& s) {
    for (char c : s) {
        switch (c) {
            case '&':
                out << "&amp;";
                break;
            case '<':
                out << "&lt;";
                break;
            case '>':
                out << "&gt;";
                break;
            case '"':
                out << "&quot;";
                break;
            default:
                out << c;
        }
    }
}

// A JSON string that is also safe inside a <script> element: no '<' survives as itself.
void writeJsonString(std::ostream& out, const std::string& s) {
    static const char kHex[] = "0123456789abcdef";
    out << '"';
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out << '\\' << ch;
        } else if (c < 0x20 || c == '<' || c == '>' || c == '&') {
            out << "\\u00" << kHex[c >> 4] << kHex[c & 15];
        } else {
            out << ch;
        }
    }
    out << '"';
}

void writeBase64(std::ostream& out, const std::string& bytes) {
    static const char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    size_t i = 0;
    // Three bytes become four digits of six bits: 77, 97, 110 ("Man") give 19, 22, 5, 46, which is
    // "TWFu". Adding to i, not subtracting from the size, keeps the unsigned arithmetic from
    // wrapping on short input.
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t v = static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16 |
                           static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8 |
                           static_cast<uint8_t>(bytes[i + 2]);
        out << kDigits[v >> 18] << kDigits[v >> 12 & 63] << kDigits[v >> 6 & 63] << kDigits[v & 63];
    }
    // One or two bytes are left over; zero bits fill the last digit and '=' fills the group up to
    // four, so "M" gives "TQ==" and "Ma" gives "TWE=".
    const size_t rest = bytes.size() - i;
    if (rest > 0) {
        uint32_t v = static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16;
        if (rest == 2) {
            v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8;
        }
        out << kDigits[v >> 18] << kDigits[v >> 12 & 63] << (rest == 2 ? kDigits[v >> 6 & 63] : '=')
            << '=';
    }
}

// The trace by columns, times as steps from the one before: the smallest JSON a browser parses
// in one go.
void writeData(std::ostream& out, const Trace& trace, const PageOptions& options) {
    out << "{\"kinds\":[";
    int last = 0;
    // Finds the highest kind that has a name. Unnamed kinds below it are still written, as "?", so
    // that a kind's number is its index in the list.
    for (int k = 0; k < 256; ++k) {
        if (strcmp(kindName(static_cast<Entry::Kind>(k)), "?") != 0) {
            last = k;
        }
    }
    for (int k = 0; k <= last; ++k) {
        out << (k != 0 ? "," : "");
        writeJsonString(out, kindName(static_cast<Entry::Kind>(k)));
    }
    const auto& entries = trace.entries();
    out << "],\"t\":[";
    uint64_t previous = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        // Entries come in time order; a step back (none is recorded) would show as a zero step.
        const uint64_t t = entries[i].time;
        out << (i != 0 ? "," : "") << (t >= previous ? t - previous : 0);
        // Keeps the latest time reached, so the steps after a step back still add up: 100, 250,
        // 240, 300 are written as 100, 150, 0, 50.
        previous = t >= previous ? t : previous;
    }
    out << "],\"k\":[";
    for (size_t i = 0; i < entries.size(); ++i) {
        // The cast makes the stream print a number; a type one byte wide could go out as a
        // character.
        out << (i != 0 ? "," : "") << static_cast<int>(entries[i].kind);
    }
    out << "],\"w\":[";
    for (size_t i = 0; i < entries.size(); ++i) {
        out << (i != 0 ? "," : "") << static_cast<int>(entries[i].where);
    }
    out << "],\"v\":[";
    for (size_t i = 0; i < entries.size(); ++i) {
        out << (i != 0 ? "," : "") << entries[i].value;
    }
    // The circuit's parts by the ids the circuit file gives them.
    out << "],\"partNames\":{";
    // Each part is named once, however many entries it has, so no key repeats in the object.
    bool named[256] = {};
    bool firstName = true;
    for (const Entry& e : entries) {
        if (e.kind == Entry::Part && !named[e.where]) {
            named[e.where] = true;
            out << (firstName ? "" : ",") << '"' << static_cast<int>(e.where) << "\":";
            writeJsonString(out, trace.partName(e.where));
            firstName = false;
        }
    }
    out << "},\"dropped\":" << trace.dropped() << ",\"firstDrop\":" << trace.firstDrop()
        << ",\"end\":" << options.end << ",\"frames\":[";
    bool first = true;
    for (const PagePicture& p : options.pictures) {
        const std::string png = encodePng(p.picture, true);
        if (png.empty()) {
            continue;
        }
        out << (first ? "" : ",") << "{\"t\":" << p.time << ",\"lane\":";
        // Cleared only when a picture is really written: if the first ones encode to nothing and
        // are skipped, no stray comma leads the list.
        first = false;
        writeJsonString(out, p.lane);
        out << ",\"png\":\"data:image/png;base64,";
        writeBase64(out, png);
        out << "\"}";
    }
    out << "]}";
}

}  // namespace

void writePage(const Trace& trace, std::ostream& out, const PageOptions& options) {
    // The template's markers, each replaced by what it names.
    const std::string html = pageAsset(PageAsset::Html);
    size_t at = 0;
    while (at < html.size()) {
        const size_t marker = html.find('@', at);
        // Without the test, npos + 1 would wrap to 0 and the search would start again at the top
        // of the template.
        const size_t close = marker == std::string::npos ? marker : html.find('@', marker + 1);
        // No complete pair of '@' is left, so the rest is plain text.
        if (close == std::string::npos) {
            out << html.substr(at);
            break;
        }
        out << html.substr(at, marker - at);
        const std::string name = html.substr(marker + 1, close - marker - 1);
        if (name == "TITLE") {
            writeEscapedHtml(out, options.title);
        } else if (name == "CSS") {
            // The inserted text is not searched for markers, since `at` moves through the template
            // alone; an '@media' in the style stays as it is.
            out << pageAsset(PageAsset::Css);
        } else if (name == "JS") {
            out << pageAsset(PageAsset::Script);
        } else if (name == "DATA") {
            writeData(out, trace, options);
        } else {
            // Not a known name: the text goes out up to the second '@', which is then tried as the
            // opening of a marker. In "a@b @CSS@" the "@b " is copied and the style still goes in.
            out << html.substr(marker, close - marker);
            at = close;
            continue;
        }
        at = close + 1;
    }
}

bool writePage(const Trace& trace, const std::string& path, const PageOptions& options,
               std::string* error) {
    std::ofstream out(path, std::ios::binary);
    if (out) {
        writePage(trace, out, options);
        // Pushes buffered bytes out now, so that a failed write shows in the stream's state before
        // the test below, which also catches a file that did not open.
        out.flush();
    }
    if (!out) {
        if (error != nullptr) {
            *error = path + ": cannot be written";
        }
        return false;
    }
    return true;
}

}  // namespace norv::testbench
