/*
 * Turns a scenario document into checked steps and plays them against a sketch on board time. Both
 * readers feed fromDocument, which hands each item to parseStep; a refusal goes through doc.fail
 * at the node concerned. runScenario builds a Run and alternates the sketch's code with
 * Run::watch, while the steps advance in Run::next, called first by begin() and then by events on
 * the bench. The end of a run, good or bad, travels as a thrown Stop that runScenario turns into
 * the result. Events and loop passes share the place in the step list and the position of the last
 * serial match.
 */
#include "circuit/Scenario.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "SerialEvent.h"

namespace norv::testbench {

namespace {

// How often a wait for serial text looks at the port, in board time.
const uint64_t kPollStep = 100;

// A time with its unit, "200ms": us, ms or s.
uint64_t parseTime(const Document& doc, const Node& n, const std::string& what) {
    if (n.kind != Node::Scalar) {
        doc.fail(n, what + " must be a time such as 200ms");
    }
    const std::string& t = n.text;
    // The text splits at the first character that is neither a digit nor a point: "1.5s" gives
    // "1.5" and "s", so 1.5 * 1e6 = 1500000 microseconds. A minus sign ends the scan at once, so
    // "-1s" has no number and is refused.
    size_t digits = 0;
    while (digits < t.size() && ((t[digits] >= '0' && t[digits] <= '9') || t[digits] == '.')) {
        ++digits;
    }
    const std::string unit = t.substr(digits);
    const double scale = unit == "us" ? 1.0 : unit == "ms" ? 1e3 : unit == "s" ? 1e6 : -1.0;
    const std::string number = t.substr(0, digits);
    char* end = nullptr;
    const double v = digits > 0 ? strtod(number.c_str(), &end) : -1.0;
    // end stays null when there were no digits, so it is tested before it is read. In "1.2.3"
    // strtod stops at the second point, which *end then shows. The cap of 1e15 keeps the product
    // well inside what llround can return.
    if (scale < 0 || v < 0 || end == nullptr || *end != '\0' || v * scale > 1e15) {
        doc.fail(n, "'" + t + "' is not a time: a number and its unit, us, ms or s (200ms)");
    }
    return static_cast<uint64_t>(llround(v * scale));
}

// Reads the whole scalar with strtod, so forms such as 1e3 and 0x1F count as numbers too.
double parseNumber(const Document& doc, const Node& n, const std::string& what) {
    if (n.kind != Node::Scalar) {
        doc.fail(n, what + " must be a number");
    }
    char* end = nullptr;
    const double v = strtod(n.text.c_str(), &end);
    // The empty text needs its own test: strtod then leaves end at the terminator, which looks
    // like a complete parse. NaN is the one value unequal to itself, and is refused here.
    if (n.text.empty() || *end != '\0' || !(v == v)) {
        doc.fail(n, what + ": '" + n.text + "' is not a number");
    }
    return v;
}

std::string parseText(const Document& doc, const Node& n, const std::string& what) {
    if (n.kind != Node::Scalar) {
        doc.fail(n, what + " must be a text");
    }
    return n.text;
}

// Looks up a key the step cannot do without. The refusal points at the map, since there is no node
// for a key that is absent. The reference returned points into the document, which has to outlive
// its use.
const Node& required(const Document& doc, const Node& map, const std::string& key,
                     const std::string& step) {
    const Node* n = map.find(key);
    if (n == nullptr) {
        doc.fail(map, step + " needs " + key);
    }
    return *n;
}

// Builds one step from a map with a single key: the key is the step's name, the value its
// parameters. Without a circuit only the form is checked; with one, part ids, controls, pins and
// pictures are looked up as well, so a wrong name is refused before the sketch starts.
Step parseStep(const Document& doc, const Node& item, const Circuit* circuit) {
    doc.expect(item, Node::Map, "a step");
    if (item.keys.size() != 1) {
        doc.fail(item, "a step is one name with its parameters");
    }
    const std::string name = item.keys[0].text;
    const Node& p = item.items[0];
    Step s;
    // The position of the name is kept because Run::where puts it in the message when the step
    // fails during the run, long after the document is gone.
    s.line = item.keys[0].line;
    s.column = item.keys[0].column;
    // Has to run before the keys are looked up: it refuses parameters that are not a map, and keys
    // the step does not know.
    const auto map = [&](const std::vector<std::string>& keys) {
        doc.expect(p, Node::Map, name + "'s parameters");
        doc.onlyKeys(p, keys, name);
    };
    // A parameter given alone or as the one key of a map ("delay: 1s", "delay: {value: 1s}").
    const auto single = [&](const std::string& key) -> const Node& {
        // Anything but a map is the parameter itself, a list included: that is how "write-serial:
        // [1, 2]" reaches the list branch below.
        if (p.kind != Node::Map) {
            return p;
        }
        map({key});
        return required(doc, p, key, name);
    };
    // The part s.part names, checked against the circuit when the scenario has one.
    const auto namedPart = [&](const Node& id) -> const Part* {
        // Reads s.part, so the caller must have filled it first. Null comes back only when there
        // is no circuit to check against; an unknown id is refused instead.
        const Part* part = circuit != nullptr ? circuit->find(s.part) : nullptr;
        if (circuit != nullptr && part == nullptr) {
            doc.fail(id, "no part has the id " + s.part + " in " + circuit->file());
        }
        return part;
    };
    if (name == "delay") {
        s.kind = Step::Delay;
        s.duration = parseTime(doc, single("value"), name);
    } else if (name == "wait-serial") {
        s.kind = Step::WaitSerial;
        const Node& t = single("text");
        s.text = parseText(doc, t, name);
        // An empty text would be found at once wherever the search starts, and the step would wait
        // for nothing.
        if (s.text.empty()) {
            doc.fail(t, "wait-serial needs a text");
        }
    } else if (name == "write-serial") {
        s.kind = Step::WriteSerial;
        const Node& v = single("value");
        if (v.kind == Node::List) {
            for (const Node& b : v.items) {
                const double x = parseNumber(doc, b, "a byte");
                // The range is tested first so that the cast to int sees only values it can hold;
                // the last test then refuses fractions such as 1.5.
                if (x < 0 || x > 255 || x != static_cast<int>(x)) {
                    doc.fail(b, "a byte is 0 to 255");
                }
                // The bytes go into a std::string, which keeps its length apart from its content,
                // so a 0 byte is sent like any other.
                s.text.push_back(static_cast<char>(static_cast<uint8_t>(x)));
            }
        } else {
            s.text = parseText(doc, v, name);
        }
    } else if (name == "set-control" || name == "expect-pin") {
        const bool set = name == "set-control";
        s.kind = set ? Step::SetControl : Step::ExpectPin;
        if (set) {
            map({"part-id", "control", "value"});
        } else {
            map({"part-id", "pin", "value", "expected"});
        }
        const Node& id = required(doc, p, "part-id", name);
        s.part = parseText(doc, id, "part-id");
        const Node* v = p.find("value");
        // For set-control e stays null, so the checks below serve both steps: both keys given is
        // an error, and so is neither.
        const Node* e = set ? nullptr : p.find("expected");
        if (v != nullptr && e != nullptr) {
            doc.fail(*e, "expect-pin takes value or expected, not both");
        }
        if (v == nullptr && e == nullptr) {
            doc.fail(p, name + " needs value" + (set ? "" : " (or expected)"));
        }
        // Either spelling ends up in s.value, so the run does not need to know which one the file
        // used.
        s.value = parseNumber(doc, v != nullptr ? *v : *e, "value");
        const Part* part = namedPart(id);
        if (set) {
            const Node& c = required(doc, p, "control", name);
            s.control = parseText(doc, c, "control");
            if (part != nullptr) {
                // The loop goes through all controls even after a match, because it also collects
                // the names for the message.
                bool known = false;
                std::string list;
                for (const std::string& k : part->controls()) {
                    known = known || k == s.control;
                    list += (list.empty() ? "" : ", ") + k;
                }
                if (!known) {
                    doc.fail(c,
                             s.part + " (" + part->type() + ") has no control " + s.control +
                                 (list.empty() ? " (it has none)" : " (controls: " + list + ")"));
                }
            }
        } else {
            const Node& pin = required(doc, p, "pin", name);
            s.pin = parseText(doc, pin, "pin");
            // A negative number from pin() means the part has no pin of that name.
            if (part != nullptr && part->pin(s.pin) < 0) {
                doc.fail(pin, s.part + " (" + part->type() + ") has no pin " + s.pin +
                                  " (pins: " + part->pinList() + ")");
            }
        }
    } else if (name == "take-screenshot") {
        s.kind = Step::Screenshot;
        map({"part-id", "save-to", "compare-with"});
        const Node& id = required(doc, p, "part-id", name);
        s.part = parseText(doc, id, "part-id");
        // Paths are the scenario file's neighbours, as the circuit's files are.
        const auto beside = [&doc](const std::string& path) {
            // With the scenario at tests/a.yaml, "out.png" becomes tests/out.png whatever the
            // working directory is; an absolute path stays as written.
            const std::filesystem::path f(path);
            return f.is_absolute() ? path
                                   : (std::filesystem::path(doc.file).parent_path() / f).string();
        };
        if (const Node* n = p.find("save-to")) {
            s.saveTo = beside(parseText(doc, *n, "save-to"));
        }
        if (const Node* n = p.find("compare-with")) {
            s.compareWith = beside(parseText(doc, *n, "compare-with"));
        }
        if (s.saveTo.empty() && s.compareWith.empty()) {
            doc.fail(p, "take-screenshot needs save-to, compare-with or both");
        }
        const Part* part = namedPart(id);
        // Checked while loading, so that a part without a picture is refused here and not when the
        // run reaches the step.
        if (part != nullptr && part->picture().empty()) {
            doc.fail(id, s.part + " (" + part->type() +
                             ") has no picture to take: it is no "
                             "display or light");
        }
    } else if (name == "touch" || name == "touch-press" || name == "touch-move" ||
               name == "touch-release") {
        // These names get a message of their own, so that they are not reported as misspelt steps.
        doc.fail(item.keys[0], name + " is not supported: no touch display part is modelled");
    } else {
        doc.fail(item.keys[0], "unknown step " + name +
                                   " (known: delay, wait-serial, write-serial, set-control, "
                                   "expect-pin, take-screenshot)");
    }
    return s;
}

// Checks the top level and then parses the steps in file order. The first refusal ends it, so a
// Scenario is returned only when each of its steps was accepted.
Scenario fromDocument(const Document& doc, const Circuit* circuit) {
    Scenario sc;
    sc.file = doc.file;
    if (doc.root.kind == Node::Null) {
        doc.fail(doc.root, "the file is empty");
    }
    doc.expect(doc.root, Node::Map, "a scenario");
    // version and author are accepted but not read; a missing name leaves sc.name empty.
    doc.onlyKeys(doc.root, {"name", "version", "author", "steps"}, "the scenario");
    if (const Node* n = doc.root.find("name")) {
        sc.name = parseText(doc, *n, "name");
    }
    const Node* steps = doc.root.find("steps");
    if (steps == nullptr) {
        doc.fail(doc.root, "a scenario needs steps");
    }
    doc.expect(*steps, Node::List, "steps");
    for (const Node& item : steps->items) {
        sc.steps.push_back(parseStep(doc, item, circuit));
    }
    return sc;
}

// Ends the run from inside a board call: the steps are done, or one failed.
struct Stop {
    int status;
    std::string message;
};

// Walks back from the end of the text, counting line breaks, to find where the tail begins. A
// break that is the very last character is not counted, since no line follows it. A tail of more
// than 2000 characters is cut to its last 2000 after "...", and an empty one reads "(nothing)".
std::string lastLines(const std::string& text, size_t lines) {
    size_t from = text.size();
    size_t seen = 0;
    while (from > 0 && seen <= lines) {
        --from;
        if (text[from] == '\n' && from + 1 < text.size()) {
            ++seen;
        }
    }
    std::string tail = text.substr(seen > lines ? from + 1 : from);
    if (tail.size() > 2000) {
        tail = "..." + tail.substr(tail.size() - 2000);
    }
    return tail.empty() ? "(nothing)" : tail;
}

// Holds the state of one run. It keeps references to the bench, the circuit, the scenario and the
// options, so all four must outlive it.
class Run {
  public:
    Run(Bench& bench, Circuit& circuit, const Scenario& sc, const ScenarioOptions& o)
        : bench_(bench),
          circuit_(circuit),
          sc_(sc),
          options_(o),
          port_(bench.serial(circuit.serialPort())),
          start_(bench.now()) {}

    // Events still queued on the bench hold a copy of the alive_ pointer; clearing the flag makes
    // them return without touching this object. A copy of a Run would share the flag and silence
    // the original when destroyed, hence no copying.
    ~Run() { *alive_ = false; }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    void begin() {
        // The time-out counts from the bench's time at construction, so a bench that has already
        // run gets the full span. It is queued before the first step because next() can end the
        // run by throwing.
        schedule(start_ + options_.timeout, &Run::timedOut);
        next();
    }

    // Between passes of loop(): the texts the run watches for.
    void watch() {
        // The texts are searched in all of port_.text(), not just after the last match. The fail
        // texts come first, so a run that has printed both a fail text and all the expected ones
        // fails.
        const std::string& text = port_.text();
        for (const std::string& f : options_.failText) {
            if (text.find(f) != std::string::npos) {
                throw Stop{kScenarioFailed, "the text \"" + f + "\" was printed (--fail-text)"};
            }
        }
        if (!options_.expectText.empty()) {
            bool all = true;
            for (const std::string& e : options_.expectText) {
                all = all && text.find(e) != std::string::npos;
            }
            // With steps in the file the expected texts alone do not end the run: the last step
            // has to be done as well. Without steps they are enough.
            if (all && (sc_.steps.empty() || done_)) {
                throw Stop{0, ""};
            }
        }
        if (done_ && options_.expectText.empty()) {
            throw Stop{0, ""};
        }
    }

  private:
    // Events of a run that has ended do nothing: the bench may go on after it.
    void schedule(uint64_t t, void (Run::*fn)()) {
        // The lambda owns its share of the flag, so reading it is valid even after the Run is
        // destroyed; this is used only once the flag has been seen to be true.
        std::shared_ptr<bool> alive = alive_;
        bench_.at(t, [this, alive, fn] {
            if (*alive) {
                (this->*fn)();
            }
        });
    }
    std::string where(const Step& s) const {
        // The number comes from index_, so the step passed in has to be the current one.
        return sc_.file + ":" + std::to_string(s.line) + ":" + std::to_string(s.column) +
               ": step " + std::to_string(index_ + 1) + " (" + s.name() + ")";
    }
    void log(const std::string& line) const {
        if (options_.log) {
            fprintf(stderr, "[%s] %s\n", sc_.name.c_str(), line.c_str());
        }
    }

    // Runs steps from the current one until one has to wait for board time.
    void next() {
        // index_ is the only record of progress, so an event can resume here by calling next()
        // again. Steps that complete at once follow each other with no board time between them.
        while (index_ < sc_.steps.size()) {
            const Step& s = sc_.steps[index_];
            switch (s.kind) {
                case Step::Delay:
                    // Moved on before the wait, since the event comes back to next() and would
                    // otherwise start the same delay again, without end.
                    ++index_;
                    schedule(bench_.now() + s.duration, &Run::next);
                    return;
                case Step::WaitSerial: {
                    // The search starts after the previous match, so text printed during an
                    // earlier delay still counts. With "ready\nready\n" a first wait for "ready"
                    // matches at 0 and sets matched_ to 5; a second one matches at 6 and sets it
                    // to 11.
                    const size_t at = port_.text().find(s.text, matched_);
                    if (at == std::string::npos) {
                        // index_ is left alone, so the next look, kPollStep later, tries this same
                        // step.
                        schedule(bench_.now() + kPollStep, &Run::next);
                        return;
                    }
                    matched_ = at + s.text.size();
                    log("Expected text matched: \"" + s.text + "\"");
                    break;
                }
                case Step::WriteSerial:
                    port_.feed(s.text);
                    break;
                case Step::SetControl:
                    circuit_.part(s.part).setControl(s.control, s.value);
                    break;
                case Step::Screenshot:
                    screenshot(s);
                    break;
                case Step::ExpectPin: {
                    const Part& p = circuit_.part(s.part);
                    const Level& l = p.level(s.pin);
                    // Any value but 0 asks for HIGH: 1 and 5 mean the same here.
                    const bool want = s.value != 0;
                    if (l.high() != want) {
                        const uint64_t since = circuit_.nets().since(p.pin(s.pin));
                        throw Stop{kScenarioFailed,
                                   where(s) + ": " + s.part + ":" + s.pin + " expected " +
                                       (want ? "1 (HIGH)" : "0 (LOW)") + ", but it is " +
                                       (!l.driven  ? "floating (read as 0)"
                                        : l.high() ? "1 (HIGH)"
                                                   : "0 (LOW)") +
                                       " since " + formatTime(since) + " (now " +
                                       formatTime(bench_.now()) + ")"};
                    }
                    break;
                }
            }
            // Reached by the steps that completed at once; a delay or a wait has returned above.
            ++index_;
        }
        if (!done_) {
            done_ = true;
            if (!sc_.steps.empty()) {
                log("Scenario completed successfully");
            }
        }
        // With no expected texts the run ends right here, even in the middle of a loop() pass if
        // an event brought it here. Otherwise it goes on until watch() has seen them.
        if (options_.expectText.empty()) {
            throw Stop{0, ""};
        }
    }

    void screenshot(const Step& s) {
        // One picture serves both uses, so the file saved is exactly what is compared. Saving
        // comes first: when the comparison fails, the new picture is already on disk to look at.
        const Image picture = circuit_.part(s.part).picture();
        std::string error;
        if (!s.saveTo.empty()) {
            if (!writePng(picture, s.saveTo, &error)) {
                throw Stop{kScenarioFailed, where(s) + ": " + error};
            }
            log("Screenshot of " + s.part + " saved to " + s.saveTo);
        }
        if (!s.compareWith.empty()) {
            std::string message;
            if (!compareWithPng(picture, s.compareWith, message)) {
                throw Stop{kScenarioFailed,
                           where(s) + ": the picture of " + s.part + ": " + message};
            }
            log("Screenshot of " + s.part + " matches " + s.compareWith);
        }
    }

    // Called by the event begin() queued. It throws in every case; the branches only choose the
    // words, naming the current step or, once the steps are through, the texts still awaited.
    void timedOut() {
        std::string what = "the time-out of " + formatTime(options_.timeout) + " came";
        if (index_ < sc_.steps.size()) {
            const Step& s = sc_.steps[index_];
            what += " at " + where(s);
            if (s.kind == Step::WaitSerial) {
                what += ", waiting for \"" + s.text + "\"";
            }
        } else if (!options_.expectText.empty()) {
            what += " before every --expect-text was printed";
        }
        // Only what came after the last match is shown, as that is where the awaited text was
        // searched.
        throw Stop{kScenarioTimedOut, what + "; the last serial lines:\n" +
                                          lastLines(port_.text().substr(matched_), 5)};
    }

    Bench& bench_;
    Circuit& circuit_;
    const Scenario& sc_;
    const ScenarioOptions& options_;
    Bench::Port& port_;
    uint64_t start_;
    size_t index_ = 0;
    // Offset in the port's text just past the last match. substr throws when it lies beyond the
    // end, so the port's text must not shrink during a run.
    size_t matched_ = 0;
    // Set once next() has passed the last step; watch() needs it to tell a finished scenario from
    // one still waiting.
    bool done_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace

// Gives back the words parseStep accepts, for messages. There is no default case, so a compiler
// can warn when a new kind is missing here.
const char* Step::name() const {
    switch (kind) {
        case Delay:
            return "delay";
        case WaitSerial:
            return "wait-serial";
        case WriteSerial:
            return "write-serial";
        case SetControl:
            return "set-control";
        case ExpectPin:
            return "expect-pin";
        case Screenshot:
            return "take-screenshot";
    }
    return "?";
}

Scenario readScenario(const std::string& path, const Circuit* circuit) {
    return fromDocument(readDocument(path), circuit);
}

Scenario parseScenario(const std::string& text, const std::string& file, const Circuit* circuit) {
    return fromDocument(parseDocument(text, file), circuit);
}

ScenarioResult runScenario(Bench& bench, Circuit& circuit, const Scenario& scenario,
                           void (*setup)(), void (*loop)(), const ScenarioOptions& options) {
    // Destroyed on return, which disarms the events it left on the bench; the bench can then be
    // used for something else.
    Run run(bench, circuit, scenario, options);
    ScenarioResult result;
    try {
        // Runs before setup(), so the steps up to the first wait take effect before the sketch
        // starts: a set-control at the top gives the state setup() finds. It is inside the try
        // because it can already throw a Stop.
        run.begin();
        bench.run(setup);
        for (;;) {
            run.watch();
            const uint64_t before = bench.now();
            bench.run(loop);
            bench.run(norv::serialEvents);
            // A pass that used no board time would leave the clock where it is, and neither a poll
            // nor the time-out would ever come due. The clock is therefore moved by the idle step,
            // or by 1 if that is 0.
            if (bench.now() == before) {
                bench.advance(bench.idleStep() > 0 ? bench.idleStep() : 1);
            }
        }
    } catch (const Stop& stop) {
        result.status = stop.status;
        result.message = stop.message;
    }
    return result;
}

}  // namespace norv::testbench
