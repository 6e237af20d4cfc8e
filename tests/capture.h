// Captures what the process writes to standard output, for tests of code that prints, and the
// row of a table of such calls.
#ifndef NORV_TESTS_CAPTURE_H
#define NORV_TESTS_CAPTURE_H

#include <stdio.h>
#include <unistd.h>

#include <functional>
#include <ostream>
#include <string>

class StdoutCapture {
  public:
    StdoutCapture() : file_(tmpfile()) {
        fflush(stdout);
        saved_ = dup(STDOUT_FILENO);
        dup2(fileno(file_), STDOUT_FILENO);
    }
    ~StdoutCapture() {
        release();
        fclose(file_);
    }
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    // Stops capturing and returns everything written since construction.
    std::string text() {
        release();
        std::string out;
        rewind(file_);
        for (int c = fgetc(file_); c != EOF; c = fgetc(file_)) {
            out.push_back(static_cast<char>(c));
        }
        return out;
    }

  private:
    void release() {
        if (saved_ >= 0) {
            fflush(stdout);
            dup2(saved_, STDOUT_FILENO);
            close(saved_);
            saved_ = -1;
        }
    }

    FILE* file_;
    int saved_ = -1;
};

// A call and the text it must print, named for the test's name.
struct LineRow {
    const char* name;
    std::function<void()> call;
    const char* printed;
};

inline void PrintTo(const LineRow& row, std::ostream* os) {
    *os << row.name;
}

#endif  // NORV_TESTS_CAPTURE_H
