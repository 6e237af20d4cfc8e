/*
 * Feeds literal JSON and YAML texts to one parser, parseDocument, and checks the tree of Nodes it
 * returns: kind, text, quoting, and a line and column counted from 1. Texts to be refused must end
 * in a FormatError, whose message is matched only in part. The last test alone goes through
 * readDocument and a path.
 */
#include "circuit/Document.h"

#include <gtest/gtest.h>

#include <string>

namespace norv::testbench {
namespace {

TEST(Document, ReadsJsonAsYamlFlowWithThePlaceOfEachNode) {
    const Document d = parseDocument(
        "{\n  \"version\": 1,\n  \"parts\": [ { \"id\": \"led1\", \"attrs\": { \"color\": \"red\" "
        "} } ],\n"
        "\t\"escaped\": \"a\\/b\\u00e9\"\n}\n",
        "c.json");
    ASSERT_EQ(d.root.kind, Node::Map);
    const Node* parts = d.root.find("parts");
    ASSERT_NE(parts, nullptr);
    const Node& led = parts->items.at(0);
    EXPECT_EQ(led.find("id")->text, "led1");
    EXPECT_TRUE(led.find("id")->quoted);
    EXPECT_EQ(led.find("attrs")->find("color")->line, 3u);
    EXPECT_EQ(led.find("attrs")->find("color")->column, 50u);
    EXPECT_FALSE(d.root.find("version")->quoted);
    EXPECT_EQ(d.root.find("escaped")->text, "a/b\xc3\xa9");
}

TEST(Document, ReadsTheScenarioForms) {
    const Document d =
        parseDocument("name: x\nsteps:\n  - delay: 30ms\n  - write-serial: [1, 2]\n", "s.yaml");
    const Node& steps = *d.root.find("steps");
    EXPECT_EQ(steps.items[0].find("delay")->text, "30ms");
    EXPECT_EQ(steps.items[1].find("write-serial")->items.size(), 2u);
    // An empty text is no error; it gives a root of kind Null, so a caller has to check the kind
    // before looking for keys.
    EXPECT_EQ(parseDocument("", "empty").root.kind, Node::Null);
}

TEST(Document, RefusesWithFileLineAndColumn) {
    struct Row {
        const char* name;
        std::string text;
        const char* message;
    };
    // The place names the character that cannot follow: in {"a": [1, 2} the brace at column 12
    // comes while the list is still open.
    const Row rows[] = {
        {"unclosed", "{\"a\": [1, 2}", "f:1:12: "},
        {"duplicate key", "{\"a\": 1,\n \"a\": 2}", "f:2:2: the key 'a' appears twice"},
        {"alias", "a: &x 1\nb: *x\n", "anchors and aliases are not supported"},
        {"two documents", "a: 1\n---\nb: 2\n", "f:2:1: a file holds one document"},
        {"deep", std::string(70, '[') + std::string(70, ']'), "nested deeper than 64"},
        {"tab indent", "a:\n\tb: 1\n", "f:2:1: "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            parseDocument(row.text, "f");
            ADD_FAILURE() << "not refused";
        } catch (const FormatError& e) {
            EXPECT_NE(std::string(e.what()).find(row.message), std::string::npos) << e.what();
        }
    }
}

TEST(Document, NamesAFileItCannotRead) {
    EXPECT_THROW(readDocument("/nonexistent/diagram.json"), FormatError);
}

}  // namespace
}  // namespace norv::testbench
