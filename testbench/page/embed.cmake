# Turns the page's files into a C++ unit: each file as raw string literals of at most 8000
# characters (a compiler need not take longer ones), joined at run time.
# cmake -DOUT=Assets.cpp -DHTML=page.html -DCSS=page.css -DJS=page.js -P embed.cmake
function(chunks file var)
    file(READ "${file}" text)
    string(FIND "${text}" ")norv\"" bad)
    if(NOT bad EQUAL -1)
        message(FATAL_ERROR "${file} holds the literal's end marker")
    endif()
    string(LENGTH "${text}" length)
    set(out "")
    set(at 0)
    while(at LESS length)
        string(SUBSTRING "${text}" ${at} 8000 piece)
        string(APPEND out "    R\"norv(${piece})norv\",\n")
        math(EXPR at "${at} + 8000")
    endwhile()
    set(${var} "${out}" PARENT_SCOPE)
endfunction()
chunks("${HTML}" html)
chunks("${CSS}" css)
chunks("${JS}" js)
file(WRITE "${OUT}.tmp" "// Generated from the page's files by embed.cmake; edit those instead.
#include \"page/Assets.h\"

namespace norv::testbench {

namespace {

const char* const kHtml[] = {
${html}};
const char* const kCss[] = {
${css}};
const char* const kScript[] = {
${js}};

template <size_t N>
std::string join(const char* const (&pieces)[N]) {
    std::string s;
    for (const char* p : pieces) {
        s += p;
    }
    return s;
}

}  // namespace

std::string pageAsset(PageAsset which) {
    switch (which) {
        case PageAsset::Html:
            return join(kHtml);
        case PageAsset::Css:
            return join(kCss);
        case PageAsset::Script:
            return join(kScript);
    }
    return {};
}

}  // namespace norv::testbench
")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
