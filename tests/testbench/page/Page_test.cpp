// The run's page: self-contained (nothing to fetch), its data the trace's entries column by
// column, text from the run that cannot end its script or its markup, and its pictures inside.
#include "page/Page.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using norv::testbench::Entry;
using norv::testbench::Image;
using norv::testbench::PageOptions;
using norv::testbench::Trace;

// Renders small traces to a string in memory and looks for exact fragments of the HTML and of the
// JSON inside it; the page is not parsed as a whole. The expected fragments include the writer's
// key order and spacing, so a change of format there fails here even if the data are still right.
// Numeric columns are cut out of the text and compared as vectors, mostly against one shared trace
// of four entries.
std::string page(const Trace& trace, const PageOptions& options = {}) {
    std::ostringstream out;
    norv::testbench::writePage(trace, out, options);
    return out.str();
}

// The numbers of one of the data's columns, "t":[...].
std::vector<long long> column(const std::string& html, const std::string& name) {
    // The quotes and bracket in the key keep a short name from matching inside a longer word. The
    // first match is used, and a missing column gives an empty vector, just as an empty one does.
    const std::string key = "\"" + name + "\":[";
    const size_t at = html.find(key);
    std::vector<long long> out;
    if (at == std::string::npos) {
        return out;
    }
    std::istringstream in(html.substr(at + key.size(), html.find(']', at) - at - key.size()));
    std::string field;
    while (std::getline(in, field, ',')) {
        out.push_back(std::stoll(field));
    }
    return out;
}

Trace sample() {
    Trace trace(16);
    trace.add({0, Entry::Digital, 13, 1});
    trace.add({250, Entry::Tx, 0, '<'});
    trace.add({250, Entry::I2cStart, 0x27, 0});
    trace.add({1250, Entry::Pwm, 9, -3});
    return trace;
}

TEST(Page, CarriesTheTraceByColumnsWithTimesAsSteps) {
    const std::string html = page(sample());
    // The entries' times 0, 250, 250 and 1250 become differences from the entry before: 0, 250, 0
    // and 1000.
    EXPECT_EQ(column(html, "t"), (std::vector<long long>{0, 250, 0, 1000}));
    EXPECT_EQ(column(html, "k"),
              (std::vector<long long>{Entry::Digital, Entry::Tx, Entry::I2cStart, Entry::Pwm}));
    EXPECT_EQ(column(html, "w"), (std::vector<long long>{13, 0, 0x27, 9}));
    EXPECT_EQ(column(html, "v"), (std::vector<long long>{1, '<', 0, -3}));
    EXPECT_NE(html.find("\"kinds\":[\"mode\",\"digital\""), std::string::npos);
}

TEST(Page, FetchesNothingAndRunsNoOutsideScript) {
    PageOptions options;
    options.pictures.push_back({500, "LCD at 0x27", Image(4, 2, {1, 2, 3})});
    const std::string html = page(sample(), options);
    // This is a plain substring search over the whole page, so these words must stay out of its
    // script, styles and comments too, not just out of its tags.
    for (const char* outside : {"http:", "https:", "src=", "href=", "@import", "url("}) {
        EXPECT_EQ(html.find(outside), std::string::npos) << outside;
    }
    EXPECT_NE(html.find("default-src 'none'"), std::string::npos) << "the page forbids fetching";
    EXPECT_NE(html.find("\"png\":\"data:image/png;base64,iVBORw0KGgo"), std::string::npos);
    EXPECT_NE(html.find("\"lane\":\"LCD at 0x27\""), std::string::npos);
}

TEST(Page, TextFromTheRunCannotEndTheScriptOrTheMarkup) {
    PageOptions options;
    options.title = "a </script><b>\"run\"</b> & more";
    options.pictures.push_back({0, "</script>", Image(1, 1)});
    const std::string html = page(sample(), options);
    EXPECT_NE(html.find("<title>a &lt;/script&gt;&lt;b&gt;&quot;run&quot;&lt;/b&gt; &amp; more"),
              std::string::npos);
    // An HTML parser ends a script at the closing tag even inside a JSON string, so the brackets
    // must be escaped; a JSON parser still reads back the same text.
    EXPECT_NE(html.find("\"lane\":\"\\u003c/script\\u003e\""), std::string::npos);
    // One script element of data, one of code: no text of the run closes either early.
    size_t closes = 0;
    for (size_t at = html.find("</script>"); at != std::string::npos;
         at = html.find("</script>", at + 1)) {
        ++closes;
    }
    EXPECT_EQ(closes, 2u);
}

TEST(Page, NamesTheCircuitsPartsByTheirIds) {
    Trace trace(8);
    trace.setPartName(3, "led1");
    trace.add({10, Entry::Part, 3, 1});
    trace.add({20, Entry::Part, 3, 0});
    EXPECT_NE(page(trace).find("\"partNames\":{\"3\":\"led1\"}"), std::string::npos);
}

TEST(Page, SaysWhatTheTraceDroppedAndReachesTheEndOfTheRun) {
    // With room for one entry, the one at 5 is kept and the one at 9 is counted as dropped, its
    // time becoming firstDrop. The end comes from the options, far past both.
    Trace trace(1);
    trace.add({5, Entry::Digital, 2, 1});
    trace.add({9, Entry::Digital, 2, 0});
    PageOptions options;
    options.end = 3000000;
    const std::string html = page(trace, options);
    EXPECT_NE(html.find("\"dropped\":1,\"firstDrop\":9,\"end\":3000000"), std::string::npos);
}

}  // namespace
