// A circuit or scenario file as a tree of maps, lists and scalars, read through libyaml (a
// circuit file's JSON is YAML's flow syntax), each node with its line and column, so that every
// refusal names its place as FILE:LINE:COLUMN.
#ifndef NORV_TESTBENCH_CIRCUIT_DOCUMENT_H
#define NORV_TESTBENCH_CIRCUIT_DOCUMENT_H

#include <stddef.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace norv::testbench {

// A refusal of a file: what() is "FILE:LINE:COLUMN: reason" (or "FILE: reason").
class FormatError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct Node {
    enum Kind { Null, Scalar, List, Map };
    Kind kind = Null;
    std::string text;     // a scalar's value
    bool quoted = false;  // a scalar written in quotes (a string, never a number or a flag)
    size_t line = 0;      // from 1
    size_t column = 0;    // from 1
    // A list's items; a map's values, in the file's order, with their keys beside them.
    std::vector<Node> items;
    std::vector<Node> keys;

    // A map's value under `key`, or null.
    const Node* find(const std::string& key) const;
    const char* kindName() const;
};

struct Document {
    std::string file;
    Node root;

    // Throws FormatError at the node's place.
    [[noreturn]] void fail(const Node& at, const std::string& reason) const;
    // The node is of the kind wanted; otherwise refused as "`what` must be a ...".
    void expect(const Node& node, Node::Kind kind, const std::string& what) const;
    // Refuses a map key that is not among `known` (the refusal lists them).
    void onlyKeys(const Node& map, const std::vector<std::string>& known,
                  const std::string& what) const;
};

// Parses text; an empty file gives a Null root. Duplicate keys, anchors and aliases, tags,
// more than one document and nesting deeper than 64 are refused.
Document parseDocument(const std::string& text, const std::string& file);
// Reads and parses a file; one that cannot be read is refused.
Document readDocument(const std::string& path);

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_CIRCUIT_DOCUMENT_H
