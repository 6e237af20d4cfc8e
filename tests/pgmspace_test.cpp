// Program memory as plain memory: reads of PROGMEM data, the _P string functions, and F()
// strings through Print.
#include "pgmspace.h"

#include <gtest/gtest.h>

#include <string>

#include "capture.h"
#include "devices.h"

namespace {

const char kGreeting[] PROGMEM = "hello";
const uint16_t kWords[] PROGMEM = {0x1234, 0xBEEF};
const uint32_t kDwords[] PROGMEM = {0xDEADBEEF};
const float kFloats[] PROGMEM = {-2.5f};
// The entries are pointers, the first to kGreeting itself, so reaching the text takes two steps:
// read the pointer, then the characters.
const char* const kTable[] PROGMEM = {kGreeting, "other"};

TEST(Pgmspace, ReadsTheValuesInPlace) {
    EXPECT_EQ(pgm_read_byte(&kGreeting[1]), 'e');
    EXPECT_EQ(pgm_read_byte_near(kGreeting + 4), 'o');
    EXPECT_EQ(pgm_read_word(&kWords[1]), 0xBEEF);
    EXPECT_EQ(pgm_read_word_near(kWords), 0x1234);
    EXPECT_EQ(pgm_read_dword(kDwords), 0xDEADBEEFu);
    EXPECT_EQ(pgm_read_float(kFloats), -2.5f);
    EXPECT_EQ(static_cast<const char*>(pgm_read_ptr(&kTable[1])), kTable[1]);
    EXPECT_STREQ(static_cast<const char*>(pgm_read_ptr(&kTable[0])), "hello");
}

TEST(Pgmspace, ReadsAtUnalignedAddresses) {
    // Offsets 1 and 3 are odd, so if the array starts at an even address neither read is aligned.
    const unsigned char bytes[] PROGMEM = {0, 0x78, 0x56, 0x34, 0x12, 0};
    uint32_t expected;
    // memcpy works at any alignment and keeps the host's byte order, so the expected value is
    // 0x12345678 on a little-endian host and needs no fixed constant.
    memcpy(&expected, bytes + 1, sizeof expected);
    EXPECT_EQ(pgm_read_dword(bytes + 1), expected);
    uint16_t expectedWord;
    memcpy(&expectedWord, bytes + 3, sizeof expectedWord);
    EXPECT_EQ(pgm_read_word(bytes + 3), expectedWord);
}

TEST(Pgmspace, StringFunctions) {
    char buf[16] = {};
    EXPECT_EQ(strlen_P(PSTR("four")), 4u);
    EXPECT_EQ(strnlen_P(kGreeting, 3), 3u);
    EXPECT_EQ(strcpy_P(buf, kGreeting), buf);
    EXPECT_STREQ(buf, "hello");
    strcat_P(buf, PSTR("!"));
    EXPECT_STREQ(buf, "hello!");
    // The limit of 4 exceeds the one-character source, so the copy ends at the terminator.
    strncat_P(buf, PSTR("a"), 4);
    EXPECT_STREQ(buf, "hello!a");
    // strncpy fills the rest of the buffer with zeros, which clears the old text.
    strncpy_P(buf, PSTR("xy"), sizeof buf);
    EXPECT_STREQ(buf, "xy");
    // Three bytes are copied without a terminator, so the check below gives the length itself.
    EXPECT_EQ(memcpy_P(buf, kGreeting, 3), buf);
    EXPECT_EQ(std::string(buf, 3), "hel");
    EXPECT_EQ(strcmp_P("hello", kGreeting), 0);
    // The first difference is at index 3, where 'p' is greater than 'l'.
    EXPECT_GT(strncmp_P("help", kGreeting, 4), 0);
    EXPECT_EQ(strcasecmp_P("HELLO", kGreeting), 0);
    EXPECT_EQ(memcmp_P("hel", kGreeting, 3), 0);
    const char* hay = "say hello";
    EXPECT_EQ(strstr_P(hay, kGreeting), hay + 4);
    // The result counts the characters without the terminator: 1 + 1 + 5 = 7.
    EXPECT_EQ(snprintf_P(buf, sizeof buf, PSTR("%d-%s"), 7, kGreeting), 7);
    EXPECT_STREQ(buf, "7-hello");
}

TEST(Pgmspace, FlashStringsPrintAsText) {
    Recorder out;
    EXPECT_EQ(out.print(F("abc")), 3u);
    // Two characters plus the line ending \r\n make 4.
    EXPECT_EQ(out.println(F("de")), 4u);
    EXPECT_EQ(out.print(FPSTR(kGreeting)), 5u);
    EXPECT_EQ(out.print(static_cast<const __FlashStringHelper*>(nullptr)), 0u);
    EXPECT_EQ(out.text(), "abcde\r\nhello");

    Refuser refuser;
    EXPECT_EQ(refuser.println(F("xy")), 0u);
    // Two characters and two line-ending bytes: a refused byte does not keep the later ones from
    // being tried.
    EXPECT_EQ(refuser.attempts, 4);

    StdoutCapture capture;
    // 14 characters plus \r\n make 16.
    EXPECT_EQ(Serial.println(F("on the console")), 16u);
    EXPECT_EQ(capture.text(), "on the console\r\n");
}

}  // namespace
