// The page's template, style and script, compiled in from page.html, page.css and page.js.
#ifndef NORV_TESTBENCH_PAGE_ASSETS_H
#define NORV_TESTBENCH_PAGE_ASSETS_H

#include <string>

namespace norv::testbench {

enum class PageAsset { Html, Css, Script };
std::string pageAsset(PageAsset which);

}  // namespace norv::testbench

#endif  // NORV_TESTBENCH_PAGE_ASSETS_H
