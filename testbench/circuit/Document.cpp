/*
 * Turns YAML text into a tree of nodes by walking libyaml's events in order. readDocument() loads
 * the bytes and passes them to parseDocument(), which steps over the stream and document events
 * and has parseNode() build the root by recursion. Both draw from one Events object that holds a
 * single event at a time, so whatever is needed from an event must be taken before the next is
 * asked for. The lookups and checks on Node and Document then work on the finished tree, and a
 * refusal leaves as a FormatError.
 */
#include "circuit/Document.h"

#include <yaml.h>

#include <fstream>
#include <iterator>
#include <memory>

namespace norv::testbench {

namespace {

// parseNode() calls itself once per level, so this also bounds the stack that a file can use up.
const size_t kMaxDepth = 64;

std::string place(const std::string& file, size_t line, size_t column) {
    return file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": ";
}

// The parser and its current event, released whatever happens.
class Events {
  public:
    // Neither string is copied here: libyaml reads on from the text's buffer and file_ is a
    // reference, so both must outlive this object.
    Events(const std::string& text, const std::string& file) : file_(file) {
        yaml_parser_initialize(&parser_);
        yaml_parser_set_input_string(&parser_, reinterpret_cast<const unsigned char*>(text.data()),
                                     text.size());
    }
    ~Events() {
        clear();
        yaml_parser_delete(&parser_);
    }
    // A copy would delete the same parser and event a second time.
    Events(const Events&) = delete;
    Events& operator=(const Events&) = delete;

    // The reference returned is to the one event kept here, and the next call releases and
    // overwrites it.
    const yaml_event_t& next() {
        clear();
        if (yaml_parser_parse(&parser_, &event_) == 0) {
            const yaml_mark_t& m = parser_.problem_mark;
            std::string reason = parser_.problem != nullptr ? parser_.problem : "malformed";
            if (parser_.context != nullptr) {
                reason += " " + std::string(parser_.context);
            }
            // libyaml counts lines and columns from 0, hence the + 1 on both.
            throw FormatError(place(file_, m.line + 1, m.column + 1) + reason);
        }
        // Set only after a successful parse, so clear() never deletes an event that was not
        // filled.
        have_ = true;
        return event_;
    }
    [[noreturn]] void fail(const yaml_event_t& e, const std::string& reason) const {
        throw FormatError(place(file_, e.start_mark.line + 1, e.start_mark.column + 1) + reason);
    }

  private:
    void clear() {
        if (have_) {
            yaml_event_delete(&event_);
            have_ = false;
        }
    }
    const std::string& file_;
    yaml_parser_t parser_{};
    yaml_event_t event_{};
    bool have_ = false;
};

// Builds the node that begins with `first`, taking further events up to the matching end of a list
// or map. A scalar takes none, so the event passed in is still valid afterwards.
Node parseNode(Events& events, const yaml_event_t& first, size_t depth) {
    Node node;
    // Copied before anything else is read: `first` refers to the event inside Events, which next()
    // replaces.
    node.line = first.start_mark.line + 1;
    node.column = first.start_mark.column + 1;
    // The root has depth 0, so a node at depth 64 still passes and one at depth 65 is refused.
    if (depth > kMaxDepth) {
        events.fail(first, "nested deeper than " + std::to_string(kMaxDepth) + " levels");
    }
    switch (first.type) {
        case YAML_ALIAS_EVENT:
            events.fail(first, "anchors and aliases are not supported");
        case YAML_SCALAR_EVENT:
            if (first.data.scalar.anchor != nullptr) {
                events.fail(first, "anchors and aliases are not supported");
            }
            node.kind = Node::Scalar;
            node.text.assign(reinterpret_cast<const char*>(first.data.scalar.value),
                             first.data.scalar.length);
            node.quoted = first.data.scalar.style == YAML_SINGLE_QUOTED_SCALAR_STYLE ||
                          first.data.scalar.style == YAML_DOUBLE_QUOTED_SCALAR_STYLE ||
                          first.data.scalar.style == YAML_LITERAL_SCALAR_STYLE ||
                          first.data.scalar.style == YAML_FOLDED_SCALAR_STYLE;
            // Only a plain scalar can mean nothing: ~ becomes Null, while "~" in quotes stays a
            // Scalar. The text is kept either way, and keys are compared by it.
            if (!node.quoted && (node.text.empty() || node.text == "~" || node.text == "null")) {
                node.kind = Node::Null;
            }
            return node;
        case YAML_SEQUENCE_START_EVENT:
            if (first.data.sequence_start.anchor != nullptr) {
                events.fail(first, "anchors and aliases are not supported");
            }
            node.kind = Node::List;
            for (;;) {
                const yaml_event_t& e = events.next();
                if (e.type == YAML_SEQUENCE_END_EVENT) {
                    return node;
                }
                // The end event of an inner list is consumed by the inner call, so the end seen in
                // this loop is this list's own.
                node.items.push_back(parseNode(events, e, depth + 1));
            }
        case YAML_MAPPING_START_EVENT:
            if (first.data.mapping_start.anchor != nullptr) {
                events.fail(first, "anchors and aliases are not supported");
            }
            node.kind = Node::Map;
            for (;;) {
                const yaml_event_t& e = events.next();
                if (e.type == YAML_MAPPING_END_EVENT) {
                    return node;
                }
                // Lists and maps as keys are refused, since lookup and the duplicate check compare
                // text alone.
                if (e.type != YAML_SCALAR_EVENT) {
                    events.fail(e, "a key must be a plain text");
                }
                // Reading a scalar asks for no further event, so `e` still marks the key's place
                // if the duplicate check below fails.
                Node key = parseNode(events, e, depth + 1);
                for (const Node& k : node.keys) {
                    if (k.text == key.text) {
                        events.fail(e, "the key '" + key.text + "' appears twice");
                    }
                }
                // Key and value are pushed in step: keys[i] belongs to items[i], which is what
                // find() relies on.
                node.keys.push_back(std::move(key));
                node.items.push_back(parseNode(events, events.next(), depth + 1));
            }
        default:
            events.fail(first, "unexpected content");
    }
}

}  // namespace

// The pointer leads into this node's own items and holds only while they are not changed. A list
// or scalar from the parser has no keys and so gives null.
const Node* Node::find(const std::string& key) const {
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].text == key) {
            return &items[i];
        }
    }
    return nullptr;
}

const char* Node::kindName() const {
    switch (kind) {
        case Null:
            return "nothing";
        case Scalar:
            return "a value";
        case List:
            return "a list";
        case Map:
            return "a map";
    }
    return "?";
}

void Document::fail(const Node& at, const std::string& reason) const {
    // Parsed nodes count lines from 1, so 0 marks a node without a place, such as the default root
    // of an empty file.
    if (at.line == 0) {
        throw FormatError(file + ": " + reason);
    }
    throw FormatError(place(file, at.line, at.column) + reason);
}

void Document::expect(const Node& node, Node::Kind kind, const std::string& what) const {
    if (node.kind != kind) {
        // A blank node is made only to borrow kindName() for the kind wanted, as in "x must be a
        // list, not a value".
        Node wanted;
        wanted.kind = kind;
        fail(node, what + " must be " + wanted.kindName() + ", not " + node.kindName());
    }
}

void Document::onlyKeys(const Node& map, const std::vector<std::string>& known,
                        const std::string& what) const {
    // Stops at the first unknown key in the file's order and reports that key's own place. A node
    // without keys passes.
    for (const Node& key : map.keys) {
        bool found = false;
        for (const std::string& k : known) {
            found = found || k == key.text;
        }
        if (!found) {
            std::string list;
            for (const std::string& k : known) {
                list += (list.empty() ? "" : ", ") + k;
            }
            std::string reason = "unknown key '" + key.text + "' in ";
            reason += what;
            reason += " (known: " + list + ")";
            fail(key, reason);
        }
    }
}

Document parseDocument(const std::string& text, const std::string& file) {
    Document doc;
    doc.file = file;
    // Only borrows the text and the name for the length of this call; the tree holds copies.
    Events events(text, file);
    bool inDocument = false;
    bool haveDocument = false;
    for (;;) {
        const yaml_event_t& e = events.next();
        switch (e.type) {
            case YAML_STREAM_END_EVENT:
                // A file without content goes from stream start straight to stream end, so the
                // root is still the default Null node.
                return doc;
            case YAML_DOCUMENT_START_EVENT:
                if (haveDocument) {
                    events.fail(e, "a file holds one document");
                }
                inDocument = true;
                haveDocument = true;
                break;
            case YAML_DOCUMENT_END_EVENT:
                inDocument = false;
                break;
            case YAML_STREAM_START_EVENT:
                break;
            default:
                if (!inDocument) {
                    events.fail(e, "unexpected content");
                }
                // Consumes everything up to the root's own end, so the event that follows is the
                // end of the document.
                doc.root = parseNode(events, e, 0);
                break;
        }
    }
}

Document readDocument(const std::string& path) {
    // Binary mode hands libyaml the bytes as they are stored, without translating line ends.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw FormatError(path + ": cannot read the file");
    }
    // The extra parentheses around the first iterator keep this from being read as the declaration
    // of a function.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return parseDocument(text, path);
}

}  // namespace norv::testbench
