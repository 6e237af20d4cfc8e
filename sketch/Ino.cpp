#include "Ino.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace norv {
namespace sketch {
namespace {

const size_t npos = std::string::npos;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Letters, digits, '_' and the bytes of UTF-8 sequences, which identifiers may hold.
bool isWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The prefixes that turn a following quote into a (raw) string or character literal.
bool isLiteralPrefix(const std::string& word) {
    static const std::set<std::string> prefixes = {"L",  "u",  "U",  "u8", "R",
                                                   "LR", "uR", "UR", "u8R"};
    return prefixes.count(word) != 0;
}

// A preprocessor directive: where it stands, and its text on one line without comments.
struct Directive {
    size_t hash;       // offset of the '#'
    size_t lineStart;  // offset of the line it begins on
    std::string name;  // "ifdef", "endif", ...
    std::string text;
};

// The sketch text in two views of the same length, newlines kept so offsets and lines agree.
struct Views {
    std::string code;  // comments, literals and directives blanked: what the scan reads
    std::string decl;  // comments and directives blanked, literals kept: what prototypes copy
    std::vector<Directive> directives;
};

// Joins a text's runs of white space into single spaces and trims it.
std::string oneLine(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (!isSpace(c)) {
            out += c;
        } else if (!out.empty() && out.back() != ' ') {
            out += ' ';
        }
    }
    if (!out.empty() && out.back() == ' ') {
        out.pop_back();
    }
    return out;
}

// Splits the text into the two views in one pass over comments, literals and directives.
class Lexer {
  public:
    explicit Lexer(const std::string& text) : s(text), n(text.size()) {
        v.code = text;
        v.decl = text;
    }

    Views run() {
        bool lineStart = true;  // nothing but white space since the line began
        size_t lineBegin = 0;
        size_t i = 0;
        while (i < n) {
            const char c = s[i];
            if (c == '\n') {
                lineStart = true;
                lineBegin = ++i;
            } else if (isSpace(c)) {
                ++i;
            } else if (lineStart && c == '#') {
                i = directive(i, lineBegin);
            } else if (c == '/' && at(i + 1) == '/') {
                i = blank(i, lineCommentEnd(i), true);
            } else if (c == '/' && at(i + 1) == '*') {
                // A comment counts as a space, so a '#' after it can still begin a directive.
                const size_t end = blockCommentEnd(i);
                const size_t newline = s.rfind('\n', end - 1);
                if (newline != npos && newline > i) {
                    lineStart = true;
                    lineBegin = newline + 1;
                }
                i = blank(i, end, true);
            } else if (c == '"' || c == '\'') {
                lineStart = false;
                i = blank(i, literalEnd(i), false);
            } else if (isDigit(c) || (c == '.' && isDigit(at(i + 1)))) {
                lineStart = false;
                i = numberEnd(i);
            } else if (isWordChar(c)) {
                lineStart = false;
                size_t end = i;
                while (end < n && isWordChar(s[end])) {
                    ++end;
                }
                const std::string word = s.substr(i, end - i);
                if ((at(end) == '"' || at(end) == '\'') && isLiteralPrefix(word)) {
                    const bool raw = word.back() == 'R' && at(end) == '"';
                    end = raw ? rawStringEnd(end) : literalEnd(end);
                    blank(i, end, false);
                }
                i = end;
            } else {
                lineStart = false;
                ++i;
            }
        }
        return v;
    }

  private:
    char at(size_t i) const { return i < n ? s[i] : '\0'; }

    // The length of a backslash-newline at i, which joins two lines, or 0.
    size_t splice(size_t i) const {
        if (at(i) != '\\') {
            return 0;
        }
        if (at(i + 1) == '\n') {
            return 2;
        }
        return at(i + 1) == '\r' && at(i + 2) == '\n' ? 3 : 0;
    }

    // Blanks [from, to) in the code view, and in the declaration view too when asked.
    size_t blank(size_t from, size_t to, bool alsoDecl) {
        for (size_t k = from; k < to; ++k) {
            if (s[k] != '\n') {
                v.code[k] = ' ';
                if (alsoDecl) {
                    v.decl[k] = ' ';
                }
            }
        }
        return to;
    }

    // The newline that ends a // comment, past any spliced lines.
    size_t lineCommentEnd(size_t i) const {
        while (i < n && s[i] != '\n') {
            const size_t joined = splice(i);
            i += joined != 0 ? joined : 1;
        }
        return i;
    }

    size_t blockCommentEnd(size_t i) const {
        const size_t end = s.find("*/", i + 2);
        return end == npos ? n : end + 2;
    }

    // Past the closing quote; an unterminated literal ends with its line.
    size_t literalEnd(size_t i) const {
        const char quote = s[i];
        for (size_t k = i + 1; k < n; ++k) {
            if (s[k] == '\\') {
                ++k;
            } else if (s[k] == quote) {
                return k + 1;
            } else if (s[k] == '\n') {
                return k;
            }
        }
        return n;
    }

    // R"delim( ... )delim", with i at the quote.
    size_t rawStringEnd(size_t i) const {
        const size_t open = s.find('(', i + 1);
        if (open == npos || open - i > 17) {
            return literalEnd(i);
        }
        const std::string close = ")" + s.substr(i + 1, open - i - 1) + "\"";
        const size_t end = s.find(close, open + 1);
        return end == npos ? n : end + close.size();
    }

    // A number, digit separators and exponent signs included, so 1'000 opens no literal.
    size_t numberEnd(size_t i) const {
        size_t k = i + 1;
        while (k < n) {
            const char c = s[k];
            const char before = s[k - 1];
            const bool exponent = (c == '+' || c == '-') && (before == 'e' || before == 'E' ||
                                                             before == 'p' || before == 'P');
            if (isWordChar(c) || c == '.' || exponent || (c == '\'' && isWordChar(at(k + 1)))) {
                ++k;
            } else {
                break;
            }
        }
        return k;
    }

    // A directive runs to the first newline that is not spliced or inside a comment.
    size_t directive(size_t i, size_t lineBegin) {
        std::string text = "#";
        size_t k = i + 1;
        while (k < n && s[k] != '\n') {
            const size_t joined = splice(k);
            if (joined != 0) {
                k += joined;
                text += ' ';
            } else if (s[k] == '/' && at(k + 1) == '/') {
                k = lineCommentEnd(k);
            } else if (s[k] == '/' && at(k + 1) == '*') {
                k = blockCommentEnd(k);
                text += ' ';
            } else if (s[k] == '"' || s[k] == '\'') {
                const size_t end = literalEnd(k);
                text.append(s, k, end - k);
                k = end;
            } else {
                text += s[k++];
            }
        }
        blank(i, k, true);
        Directive d{i, lineBegin, "", oneLine(text)};
        size_t word = 1;
        while (word < d.text.size() && d.text[word] == ' ') {
            ++word;
        }
        while (word < d.text.size() && isWordChar(d.text[word])) {
            d.name += d.text[word++];
        }
        v.directives.push_back(d);
        return k;
    }

    const std::string& s;
    const size_t n;
    Views v;
};

struct Token {
    size_t pos;
    std::string text;
};

bool isIdentifier(const std::string& token) {
    return !token.empty() && isWordChar(token[0]) && !isDigit(token[0]);
}

std::vector<Token> tokenize(const std::string& code, size_t from, size_t to) {
    std::vector<Token> tokens;
    size_t i = from;
    while (i < to) {
        if (isSpace(code[i])) {
            ++i;
            continue;
        }
        size_t end = i + 1;
        if (isWordChar(code[i])) {
            while (end < to && isWordChar(code[end])) {
                ++end;
            }
        } else if (end < to) {
            const std::string pair = code.substr(i, 2);
            if (pair == "::" || pair == "->" || pair == "&&") {
                end = i + 2;
            }
        }
        tokens.push_back({i, code.substr(i, end - i)});
        i = end;
    }
    return tokens;
}

// Where a balanced group that opens at tokens[k] closes, or tokens.size().
size_t closing(const std::vector<Token>& tokens, size_t k) {
    const std::string open = tokens[k].text;
    const std::string close = open == "(" ? ")" : open == "[" ? "]" : ">";
    int depth = 0;
    for (; k < tokens.size(); ++k) {
        if (tokens[k].text == open) {
            ++depth;
        } else if (tokens[k].text == close && --depth == 0) {
            return k;
        }
    }
    return tokens.size();
}

// A top-level declaration or definition, as far as prototypes need to know it.
struct Head {
    enum Kind { Other, Declaration, Definition } kind = Other;
    bool prototype = false;  // a definition that gets one
    std::string name;
    size_t start = 0;  // its first character
};

// Reads the text of a top-level statement that ends at a ';' (body false) or opens a block
// (body true). A function is the first identifier followed by a parameter list outside
// brackets and template arguments; after the list only qualifiers, attributes and a trailing
// return type may follow. Templates, operators, qualified names (members defined outside their
// class) and parameters with default values are definitions without a prototype.
Head classify(const std::string& code, size_t from, size_t to, bool body) {
    static const std::set<std::string> notNames = {
        "__attribute__", "__declspec", "alignas", "alignof",    "decltype",     "noexcept",
        "throw",         "sizeof",     "typeof",  "__typeof__", "static_assert"};
    static const std::set<std::string> qualifiers = {
        "const", "volatile", "noexcept", "throw", "__attribute__", "&", "&&", "override", "final"};
    Head head;
    const std::vector<Token> t = tokenize(code, from, to);
    if (t.empty()) {
        return head;
    }
    head.start = t[0].pos;
    const Head::Kind found = body ? Head::Definition : Head::Declaration;
    size_t k = 0;
    const bool isTemplate = t[0].text == "template";
    if (isTemplate && t.size() > 1 && t[1].text == "<") {
        k = closing(t, 1) + 1;
    }
    for (const Token& token : t) {
        // A '#' here is no directive (those are masked): the text is not a signature.
        if (token.text == "typedef" || token.text == "using" || token.text == "#") {
            return head;
        }
        if (token.text == "operator") {
            head.kind = found;
            return head;
        }
    }
    int paren = 0;
    int bracket = 0;
    int angle = 0;
    size_t name = npos;
    for (; k + 1 < t.size(); ++k) {
        const std::string& x = t[k].text;
        if (paren == 0 && bracket == 0 && angle == 0) {
            if (x == "=" || x == ",") {
                return head;
            }
            if (t[k + 1].text == "(" && isIdentifier(x) && notNames.count(x) == 0) {
                name = k;
                break;
            }
        }
        paren += x == "(" ? 1 : x == ")" ? -1 : 0;
        bracket += x == "[" ? 1 : x == "]" ? -1 : 0;
        if (paren == 0 && bracket == 0) {
            angle += x == "<" ? 1 : x == ">" && angle > 0 ? -1 : 0;
        }
    }
    if (name == npos) {
        return head;
    }
    const size_t close = closing(t, name + 1);
    if (close == t.size()) {
        return head;
    }
    head.name = t[name].text;
    const bool qualified = name > 0 && (t[name - 1].text == "::" || t[name - 1].text == "~");
    if (!body) {
        head.kind = qualified ? Head::Other : Head::Declaration;
        return head;
    }
    for (size_t r = close + 1; r < t.size(); ++r) {
        const std::string& x = t[r].text;
        if (x == "->") {
            break;
        }
        if (qualifiers.count(x) != 0) {
            if (r + 1 < t.size() && t[r + 1].text == "(") {
                r = closing(t, r + 1);
            }
        } else if (x == "[" && r + 1 < t.size() && t[r + 1].text == "[") {
            r = closing(t, r);
        } else {
            return head;
        }
    }
    head.kind = Head::Definition;
    const bool defaults = code.find('=', t[name + 1].pos) < t[close].pos;
    head.prototype = !isTemplate && !qualified && !defaults;
    return head;
}

// An open #if group: where its first directive stands, and its directives so far.
struct Group {
    // cppcheck-suppress unusedStructMember ; read through open.front() in find()
    size_t lineStart;
    std::vector<std::string> directives;
};

struct Function {
    std::string name;
    std::string prototype;  // the declaration as written, on one line, with its ';'
    size_t start;
    size_t end;  // where its body opens
    std::vector<Group> conditions;
};

// The part of a top-level statement that declareTypes reads.
enum class Part {
    Statement,    // a whole statement, up to its ';'
    BlockHead,    // the text before a '{' at the top level
    TypedefTail,  // what follows the braces of a typedef: every name there is a type
};

// Records the type names a statement declares (struct, class, union, enum, typedef, using) at
// the statement's first character, unless an earlier statement declared them.
void declareTypes(const std::string& code, size_t from, size_t to, Part part,
                  std::map<std::string, size_t>& types) {
    std::vector<Token> t = tokenize(code, from, to);
    if (!t.empty() && t[0].text == "template" && t.size() > 1 && t[1].text == "<") {
        t.erase(t.begin(), t.begin() + static_cast<long>(std::min(closing(t, 1) + 1, t.size())));
    }
    if (t.empty()) {
        return;
    }
    const auto declare = [&](size_t k) {
        if (k < t.size() && isIdentifier(t[k].text)) {
            types.emplace(t[k].text, t[0].pos);
        }
    };
    if (part == Part::TypedefTail) {
        for (size_t k = 0; k < t.size(); ++k) {
            declare(k);
        }
        return;
    }
    const bool isTypedef = t[0].text == "typedef";
    size_t k = isTypedef ? 1 : 0;
    const std::string kind = k < t.size() ? t[k].text : "";
    if (kind == "struct" || kind == "class" || kind == "union" || kind == "enum") {
        ++k;
        if (kind == "enum" && k < t.size() && (t[k].text == "class" || t[k].text == "struct")) {
            ++k;
        }
        declare(k);
    }
    if (part == Part::BlockHead) {
        return;
    }
    if (t[0].text == "using" && t.size() > 2 && t[2].text == "=") {
        declare(1);
    }
    if (isTypedef) {
        // typedef long Name; typedef void (*Name)(int); typedef int Name[4];
        size_t name = t.size() - 1;
        for (size_t i = 1; i + 1 < t.size(); ++i) {
            if (t[i].text == "(" && (t[i + 1].text == "*" || t[i + 1].text == "&")) {
                name = i + 2;
                break;
            }
            if (t[i].text == "[") {
                name = i - 1;
                break;
            }
        }
        declare(name);
    }
}

// Where prototypes go, and which.
struct Place {
    size_t at = npos;
    std::vector<Function> functions;  // the definitions that get a prototype here
};

struct Found {
    Place early;  // before the first statement that no #if surrounds
    Place late;   // before the first definition that no #if surrounds
};

void follow(std::vector<Group>& open, const Directive& d) {
    if (d.name == "if" || d.name == "ifdef" || d.name == "ifndef") {
        open.push_back({d.lineStart, {d.text}});
    } else if (open.empty()) {
        return;
    } else if (d.name == "elif" || d.name == "else" || d.name == "elifdef" ||
               d.name == "elifndef") {
        open.back().directives.push_back(d.text);
    } else if (d.name == "endif") {
        open.pop_back();
    }
}

// A function's prototype, inside its conditions; `line` goes just before the declaration.
std::string block(const Function& f, const std::string& line = "") {
    std::string out;
    for (const Group& group : f.conditions) {
        for (const std::string& d : group.directives) {
            out += d + "\n";
        }
    }
    out += line + f.prototype;
    for (size_t k = 0; k < f.conditions.size(); ++k) {
        out += "\n#endif";
    }
    return out;
}

// Walks the top level of the code view. The prototypes go near the top, as the board's tools
// put them: before the first statement that no #if surrounds, so that a global object above
// the first definition may take a handler's address. A prototype that would name something the
// sketch only declares below that point goes where everything above the first definition is in
// scope instead, before that definition: those of functions whose signature names a type the
// sketch declares in between, and all of them when an #include, a #define, a namespace or a
// using stands in between. A sketch whose every definition is conditional gets that second
// place before the group of its first one. A function the sketch declares itself gets none:
// its own declaration may say more (static, defaults).
Found find(const Views& v) {
    Found found;
    std::set<std::string> declared;
    std::map<std::string, size_t> types;
    bool typedefBlock = false;  // the block that just closed began a typedef
    std::vector<Group> open;
    size_t firstConditional = npos;
    size_t directive = 0;
    int depth = 0;
    int paren = 0;
    size_t statement = 0;
    bool statementBegun = false;  // the current statement has code
    std::vector<Function> functions;
    // Whether what stands between the first statement and the first definition may declare
    // names a prototype above it would miss.
    bool between = false;
    const auto inBetween = [&] { return found.early.at != npos && found.late.at == npos; };
    const auto scopeStatement = [&](size_t to) {
        std::vector<Token> first = tokenize(v.code, statement, to);
        if (inBetween() && !first.empty() &&
            (first[0].text == "using" || first[0].text == "namespace")) {
            between = true;
        }
        return first;
    };
    for (size_t i = 0; i < v.code.size(); ++i) {
        for (; directive < v.directives.size() && v.directives[directive].hash < i; ++directive) {
            const Directive& d = v.directives[directive];
            if (inBetween() && (d.name == "include" || d.name == "define")) {
                between = true;
            }
            follow(open, d);
        }
        const char c = v.code[i];
        if (depth == 0 && !statementBegun && !isSpace(c)) {
            statementBegun = true;
            if (open.empty() && found.early.at == npos) {
                found.early.at = i;
            }
        }
        if (depth > 0) {
            depth += c == '{' ? 1 : c == '}' ? -1 : 0;
            if (depth == 0 && paren == 0) {
                statement = i + 1;
                statementBegun = false;
            }
        } else if (c == '(' || c == '[') {
            ++paren;
        } else if ((c == ')' || c == ']') && paren > 0) {
            --paren;
        } else if (c == ';' && paren == 0) {
            scopeStatement(i);
            const Head head = classify(v.code, statement, i, false);
            if (head.kind == Head::Declaration) {
                declared.insert(head.name);
            }
            declareTypes(v.code, statement, i, typedefBlock ? Part::TypedefTail : Part::Statement,
                         types);
            typedefBlock = false;
            statement = i + 1;
            statementBegun = false;
        } else if (c == '{') {
            if (paren == 0) {
                declareTypes(v.code, statement, i, Part::BlockHead, types);
                const std::vector<Token> first = scopeStatement(i);
                typedefBlock = !first.empty() && first[0].text == "typedef";
            }
            const Head head = paren == 0 ? classify(v.code, statement, i, true) : Head{};
            if (head.kind == Head::Definition && open.empty() && found.late.at == npos) {
                found.late.at = head.start;
            } else if (head.kind == Head::Definition && !open.empty() && firstConditional == npos) {
                firstConditional = open.front().lineStart;
            }
            if (head.prototype) {
                const std::string text = v.decl.substr(head.start, i - head.start);
                functions.push_back({head.name, oneLine(text) + ";", head.start, i, open});
            }
            depth = 1;
        }
    }
    if (found.late.at == npos) {
        found.late.at = firstConditional;
    }
    if (found.early.at == npos || found.early.at > found.late.at || between) {
        found.early.at = found.late.at;
    }
    // A prototype may only name types declared above it.
    const auto typesAbove = [&](const Function& f, size_t at) {
        for (const Token& token : tokenize(v.code, f.start, f.end)) {
            const auto type = types.find(token.text);
            if (type != types.end() && type->second >= at) {
                return false;
            }
        }
        return true;
    };
    std::set<std::string> seen;
    for (const Function& f : functions) {
        if (declared.count(f.name) != 0 || !seen.insert(block(f)).second) {
            continue;
        }
        if (typesAbove(f, found.early.at)) {
            found.early.functions.push_back(f);
        } else if (typesAbove(f, found.late.at)) {
            found.late.functions.push_back(f);
        }
    }
    return found;
}

}  // namespace

std::vector<std::string> prototypes(const std::string& text) {
    std::vector<std::string> out;
    const Found found = find(Lexer(text).run());
    for (const Place* place : {&found.early, &found.late}) {
        for (const Function& f : place->functions) {
            out.push_back(block(f));
        }
    }
    return out;
}

std::string toCpp(const std::vector<Source>& files) {
    // The files are scanned as one text, each ending with a newline, as they are compiled.
    std::string joined;
    std::vector<size_t> begins;
    for (const Source& file : files) {
        begins.push_back(joined.size());
        const bool bom = file.text.compare(0, 3, "\xEF\xBB\xBF") == 0;
        joined.append(file.text, bom ? 3 : 0, npos);
        if (joined.size() > begins.back() && joined.back() != '\n') {
            joined += '\n';
        }
    }
    begins.push_back(joined.size());
    const Found found = find(Lexer(joined).run());

    // #line for the file and line that hold an offset.
    const auto line = [&](size_t pos) {
        size_t k = files.size() - 1;
        while (k > 0 && begins[k] > pos) {
            --k;
        }
        const std::string before = joined.substr(begins[k], pos - begins[k]);
        std::string path;
        for (const char c : files[k].path) {
            path += c == '\n' ? std::string("\\n") : std::string(c == '"' || c == '\\', '\\') + c;
        }
        const size_t number =
            1 + static_cast<size_t>(std::count(before.begin(), before.end(), '\n'));
        return "#line " + std::to_string(number) + " \"" + path + "\"\n";
    };

    // The places in text order; when both are one, the early prototypes come first.
    std::vector<const Place*> places;
    for (const Place* place : {&found.early, &found.late}) {
        if (place->at != npos && !place->functions.empty()) {
            places.push_back(place);
        }
    }

    std::string out = "#include <Arduino.h>\n";
    for (size_t k = 0; k < files.size(); ++k) {
        const size_t begin = begins[k];
        const size_t end = begins[k + 1];
        out += line(begin);
        size_t from = begin;
        for (const Place* place : places) {
            const size_t at = place->at;
            if (at < from || at >= end) {
                continue;
            }
            out.append(joined, from, at - from);
            // The rest of the sketch keeps its line and column.
            const size_t newline = joined.rfind('\n', at);
            const size_t column = at - (newline == npos || newline < begin ? begin : newline + 1);
            if (column > 0 && (out.empty() || out.back() != '\n')) {
                out += '\n';
            }
            for (const Function& f : place->functions) {
                out += block(f, line(f.start)) + "\n";
            }
            out += line(at) + std::string(column, ' ');
            from = at;
        }
        out.append(joined, from, end - from);
    }
    return out;
}

}  // namespace sketch
}  // namespace norv
