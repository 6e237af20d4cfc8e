// The .ino converter: which prototypes a sketch gets, and where they go in the unit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Ino.h"

namespace {

// One sketch text and the prototypes expected from it, in the order of the definitions.
struct PrototypeCase {
    const char* name;
    const char* sketch;
    // Each entry is one whole prototype. For a function inside a conditional group, the entry also
    // holds the directives around it, joined by newlines.
    std::vector<std::string> prototypes;
};

void PrintTo(const PrototypeCase& c, std::ostream* os) {
    *os << c.name;
}

// In an #elif or #else branch the prototype repeats the earlier conditions with empty branches, so
// it is compiled exactly when its definition is: trace() needs DEBUG undefined and TRACE defined.
// Comments are dropped from the copied directives and signatures. In the row on types declared
// below, setup() is the first definition and the types come after it, so functions naming them get
// no prototype and only setup() and n() remain. A body that is never closed still yields its
// prototype.
const PrototypeCase kPrototypeCases[] = {
    {"CallBeforeDefinition",
     "void setup() { later(); }\nvoid loop() {}\nvoid later() {}\n",
     {"void setup();", "void loop();", "void later();"}},
    {"StrayHashIsNoSignature", "}#endif\nint() {\n}\nvoid after() {}\n", {"void after();"}},
    {"SignatureOnSeveralLinesWithComments",
     "static unsigned long\nadd(int a, /* the other */ long b) // sum\n{\n    return a + b;\n}\n",
     {"static unsigned long add(int a, long b);"}},
    {"DefinitionsInCommentsAndLiteralsAreText",
     "// void a() {\n/* void b() {} */\nconst char* s = \"void c() {\";\nchar q = '{';\n"
     "const char* r = R\"x(void e() { )x\";\nlong n = 1'000;\nvoid d() {}\n",
     {"void d();"}},
    {"QualifiersAttributesAndReturnTypesAreKept",
     "[[nodiscard]] inline int f() noexcept { return 1; }\nextern \"C\" void g(void) {}\n"
     "auto h() -> int { return 2; }\nconst char* name(int i) { return \"\"; }\n"
     "std::array<int, 2> pair() { return {1, 2}; }\nstatic constexpr int k() { return 3; }\n",
     {"[[nodiscard]] inline int f() noexcept;", "extern \"C\" void g(void);", "auto h() -> int;",
      "const char* name(int i);", "std::array<int, 2> pair();", "static constexpr int k();"}},
    {"TypesBlocksAndInitializersAreNotFunctions",
     "struct S { void m() {} };\nclass C : public S { int f() { return 0; } };\n"
     "enum E { A = 1 };\nnamespace n { void h() {} }\nauto l = [](int x) { return x; };\n"
     "int a[] = {1, 2};\nS s{};\nint v = f({1});\nextern \"C\" { void c() {} }\n",
     {}},
    {"TemplatesDefaultsOperatorsAndMembersGetNone",
     "template <typename T> T twice(T x) { return x + x; }\nvoid dflt(int a = 1) {}\n"
     "bool operator==(S, S) { return true; }\nvoid S::m() {}\nS::S() : x(1) {}\n",
     {}},
    {"FunctionsTheSketchDeclaresGetNone",
     "static void own();\nvoid setup() { own(); }\nvoid own() {}\nint both(int);\n"
     "int both(int n) { return n; }\n",
     {"void setup();"}},
    {"DirectivesAreNotCode",
     "#include \"a//b.h\"\n#define BODY { \\\n    return; }\n#error don't\n  #  pragma once\n"
     "void f() {}\n",
     {"void f();"}},
    {"ConditionalDefinitionsKeepTheirConditions",
     "#ifdef DEBUG\nvoid dump() {}\n#elif defined(TRACE) /* tracing */\nvoid trace() {}\n"
     "#else\nvoid quiet() {}\n#endif\n#if A\n#if B\nvoid ab() {}\n#endif\n#endif\n",
     {"#ifdef DEBUG\nvoid dump();\n#endif",
      "#ifdef DEBUG\n#elif defined(TRACE)\nvoid trace();\n#endif",
      "#ifdef DEBUG\n#elif defined(TRACE)\n#else\nvoid quiet();\n#endif",
      "#if A\n#if B\nvoid ab();\n#endif\n#endif"}},
    {"RepeatedDefinitionsGetOne",
     "#if A\nvoid f() {}\n#endif\n#if A\nvoid f() {}\n#endif\n",
     {"#if A\nvoid f();\n#endif"}},
    {"TypesDeclaredBelowThePrototypesKeepThemOut",
     "void setup() {}\nstruct P { int x; };\nvoid f(P p) {}\ntypedef struct { int y; } Q;\n"
     "void g(Q* q) {}\nusing R = long;\nR h() { return 0; }\nenum class E { A };\n"
     "void k(E e) {}\ntypedef void (*Handler)(int);\nvoid m(Handler h) {}\n"
     "typedef unsigned long Count;\nCount c() { return 0; }\nvoid n(int x) {}\n",
     {"void setup();", "void n(int x);"}},
    {"UnbalancedText", "void f() {\n  if (x) {\n", {"void f();"}},
    {"NoFunctions", "int x = 1;\n", {}},
};

class Prototypes : public testing::TestWithParam<PrototypeCase> {};

// Comparing whole vectors checks order and number too, so an extra, missing or repeated prototype
// fails the row.
TEST_P(Prototypes, AreTheSketchsFunctions) {
    EXPECT_EQ(norv::sketch::prototypes(GetParam().sketch), GetParam().prototypes);
}

// The row's name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Ino, Prototypes, testing::ValuesIn(kPrototypeCases),
                         [](const testing::TestParamInfo<PrototypeCase>& info) {
                             return info.param.name;
                         });

// The files of one sketch and the complete C++ text expected from them.
struct UnitCase {
    const char* name;
    // The order counts: the files are joined as listed, and each carries the name that its #line
    // directives show.
    std::vector<norv::sketch::Source> files;
    // The exact text, including each newline and #line directive, so a change in the converter's
    // layout needs these strings changed as well.
    const char* unit;
};

// Shows only the row's name in a failure message, where the default would dump the vector's and
// pointers' bytes.
void PrintTo(const UnitCase& c, std::ostream* os) {
    *os << c.name;
}

const UnitCase kUnitCases[] = {
    // Near the top, so that a global above the first definition may take a handler's address;
    // past a leading #if group, which no prototype goes into.
    {"PrototypesGoBeforeTheFirstStatement",
     {{"s.ino",
       "#include <Sched.h>\n#ifdef SMALL_BOARD\nconst int led = 13;\n#endif\nTask t(&tick);\n"
       "void setup() {}\nvoid tick() {}\n"}},
     "#include <Arduino.h>\n#line 1 \"s.ino\"\n#include <Sched.h>\n#ifdef SMALL_BOARD\n"
     "const int led = 13;\n#endif\n#line 6 \"s.ino\"\nvoid setup();\n#line 7 \"s.ino\"\n"
     "void tick();\n#line 5 \"s.ino\"\nTask t(&tick);\nvoid setup() {}\nvoid tick() {}\n"},
    // One that names a type the sketch declares goes below it, before the first definition.
    {"PrototypesNamingASketchTypeFollowIt",
     {{"s.ino",
       "#include <Servo.h>\nstruct P { int x; };\n\nvoid setup() { show(P{1}); }\n"
       "void show(P p) { (void)p; }\n"}},
     "#include <Arduino.h>\n#line 1 \"s.ino\"\n#include <Servo.h>\n#line 4 \"s.ino\"\n"
     "void setup();\n#line 2 \"s.ino\"\nstruct P { int x; };\n\n#line 5 \"s.ino\"\n"
     "void show(P p);\n#line 4 \"s.ino\"\nvoid setup() { show(P{1}); }\n"
     "void show(P p) { (void)p; }\n"},
    // What an include, a define, a namespace or a using brings is unknown: all go below it.
    {"IncludeBelowTheFirstStatementTakesThemAlong",
     {{"s.ino", "int a;\n#include <Servo.h>\nvoid move(Servo& s) {}\n"}},
     "#include <Arduino.h>\n#line 1 \"s.ino\"\nint a;\n#include <Servo.h>\n"
     "#line 3 \"s.ino\"\nvoid move(Servo& s);\n#line 3 \"s.ino\"\nvoid move(Servo& s) {}\n"},
    {"UsingBelowTheFirstStatementTakesThemAlong",
     {{"s.ino", "int a;\nusing namespace lib;\nvoid f(Thing t) {}\n"}},
     "#include <Arduino.h>\n#line 1 \"s.ino\"\nint a;\nusing namespace lib;\n"
     "#line 3 \"s.ino\"\nvoid f(Thing t);\n#line 3 \"s.ino\"\nvoid f(Thing t) {}\n"},
    {"MidLineStatementKeepsItsColumn",
     {{"s.ino", "/* n */ void f() {}"}},
     "#include <Arduino.h>\n#line 1 \"s.ino\"\n/* n */ \n#line 1 \"s.ino\"\nvoid f();\n"
     "#line 1 \"s.ino\"\n        void f() {}\n"},
    // The conditional block's include and type stay above the prototypes.
    {"ConditionalFirstDefinitionIsPassed",
     {{"s.ino",
       "#ifdef X\n#include <x.h>\nvoid a(Xt t) {}\n#endif\nvoid setup() { b(); }\n"
       "void b() {}\n"}},
     "#include <Arduino.h>\n#line 1 \"s.ino\"\n#ifdef X\n#include <x.h>\nvoid a(Xt t) {}\n#endif\n"
     "#ifdef X\n#line 3 \"s.ino\"\nvoid a(Xt t);\n#endif\n#line 5 \"s.ino\"\nvoid setup();\n"
     "#line 6 \"s.ino\"\nvoid b();\n#line 5 \"s.ino\"\nvoid setup() { b(); }\nvoid b() {}\n"},
    {"EveryDefinitionConditional",
     {{"s.ino", "#if A\nvoid f() {}\n#endif\n"}},
     "#include <Arduino.h>\n#line 1 \"s.ino\"\n#if A\n#line 2 \"s.ino\"\nvoid f();\n"
     "#endif\n#line 1 \"s.ino\"\n#if A\nvoid f() {}\n#endif\n"},
    {"FilesAreJoinedInOrder",
     {{"a.ino", "\xEF\xBB\xBFvoid setup() { fromB(); }\nvoid loop() {}"},
      {"b.ino", "int shared;\nvoid fromB() {}\n"}},
     "#include <Arduino.h>\n#line 1 \"a.ino\"\n#line 1 \"a.ino\"\nvoid setup();\n"
     "#line 2 \"a.ino\"\nvoid loop();\n#line 2 \"b.ino\"\nvoid fromB();\n#line 1 \"a.ino\"\n"
     "void setup() { fromB(); }\nvoid loop() {}\n#line 1 \"b.ino\"\nint shared;\n"
     "void fromB() {}\n"},
    {"NoFunctionsLeavesTheTextAlone",
     {{"dir \"q\"\\s.ino", "int x;\n"}},
     "#include <Arduino.h>\n#line 1 \"dir \\\"q\\\"\\\\s.ino\"\nint x;\n"},
};

// Has no state of its own; it ties the row type to the tests below, and each row runs as a
// separate test.
class Unit : public testing::TestWithParam<UnitCase> {};

// A sketch without functions also goes through here: it still gets the Arduino include and its
// first #line, with the text after them unchanged.
TEST_P(Unit, IsTheBoardHeaderThenTheSketchWithItsPrototypes) {
    // One string comparison covers where the prototypes go, their line numbers and the untouched
    // sketch text together.
    EXPECT_EQ(norv::sketch::toCpp(GetParam().files), GetParam().unit);
}

// The table is copied into the generator when the tests are registered, so a new row in kUnitCases
// needs no other change.
INSTANTIATE_TEST_SUITE_P(Ino, Unit, testing::ValuesIn(kUnitCases),
                         [](const testing::TestParamInfo<UnitCase>& info) {
                             return info.param.name;
                         });

}  // namespace
