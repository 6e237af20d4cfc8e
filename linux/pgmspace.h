// Program memory as plain memory: the host has one address space, so PROGMEM data is ordinary
// constant data, the pgm_read_ functions read it in place and the _P functions are the C
// library's. F("text") marks a string for Print's flash-string forms.
#ifndef NORV_LINUX_PGMSPACE_H
#define NORV_LINUX_PGMSPACE_H

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <type_traits>

#include "Arduino.h"

#define PROGMEM
#define PGM_P const char*
#define PGM_VOID_P const void*
#define PSTR(s) (s)
// A string for Print's flash-string forms; FPSTR does the same for a PROGMEM string variable.
#define F(s) (reinterpret_cast<const __FlashStringHelper*>(PSTR(s)))
#define FPSTR(p) (reinterpret_cast<const __FlashStringHelper*>(p))

namespace norv::pgm_detail {

// Reads through memcpy, so any address is fine, aligned or not.
template <typename V>
V read(const void* p) {
    V v;
    memcpy(&v, p, sizeof v);
    return v;
}

// A word or double word read from a table of pointers is the whole pointer: board code reads
// string tables as (const char*)pgm_read_word(&table[i]), which a board's pointers fit and a
// host's do not. From any other address it is the Narrow bits there.
template <typename Narrow, typename T>
auto readWord(const T* p) {
    if constexpr (std::is_pointer_v<T>) {
        return read<uintptr_t>(p);
    } else {
        return read<Narrow>(p);
    }
}

}  // namespace norv::pgm_detail

inline uint8_t pgm_read_byte(const void* p) {
    return norv::pgm_detail::read<uint8_t>(p);
}
template <typename T>
auto pgm_read_word(const T* p) {
    return norv::pgm_detail::readWord<uint16_t>(p);
}
template <typename T>
auto pgm_read_dword(const T* p) {
    return norv::pgm_detail::readWord<uint32_t>(p);
}
inline float pgm_read_float(const void* p) {
    return norv::pgm_detail::read<float>(p);
}
// A pointer stored in program memory; the board gives it as void*.
inline void* pgm_read_ptr(const void* p) {
    return norv::pgm_detail::read<void*>(p);
}
// Macros on a board, which code tests before it defines its own.
#ifndef pgm_read_byte
#define pgm_read_byte pgm_read_byte
#endif
#ifndef pgm_read_word
#define pgm_read_word pgm_read_word
#endif
#ifndef pgm_read_dword
#define pgm_read_dword pgm_read_dword
#endif
#ifndef pgm_read_float
#define pgm_read_float pgm_read_float
#endif
#ifndef pgm_read_ptr
#define pgm_read_ptr pgm_read_ptr
#endif
#define pgm_read_byte_near pgm_read_byte
#define pgm_read_word_near pgm_read_word
#define pgm_read_dword_near pgm_read_dword
#define pgm_read_float_near pgm_read_float
#define pgm_read_ptr_near pgm_read_ptr

inline size_t strlen_P(const char* s) {
    return strlen(s);
}
inline size_t strnlen_P(const char* s, size_t n) {
    return strnlen(s, n);
}
inline char* strcpy_P(char* dst, const char* src) {
    // Unbounded, as the board's strcpy_P is: the caller sizes dst.
    return strcpy(dst, src);  // NOLINT(clang-analyzer-security.insecureAPI.strcpy)
}
inline char* strncpy_P(char* dst, const char* src, size_t n) {
    return strncpy(dst, src, n);
}
inline char* strcat_P(char* dst, const char* src) {
    return strcat(dst, src);  // NOLINT(clang-analyzer-security.insecureAPI.strcpy): as strcpy_P
}
inline char* strncat_P(char* dst, const char* src, size_t n) {
    return strncat(dst, src, n);
}
inline int strcmp_P(const char* a, const char* b) {
    return strcmp(a, b);
}
inline int strncmp_P(const char* a, const char* b, size_t n) {
    return strncmp(a, b, n);
}
inline int strcasecmp_P(const char* a, const char* b) {
    return strcasecmp(a, b);
}
inline const char* strstr_P(const char* haystack, const char* needle) {
    return strstr(haystack, needle);
}
inline void* memcpy_P(void* dst, const void* src, size_t n) {
    return memcpy(dst, src, n);
}
inline int memcmp_P(const void* a, const void* b, size_t n) {
    return memcmp(a, b, n);
}
// The formats are ordinary strings too; the C library checks them as usual.
#define sprintf_P sprintf
#define snprintf_P snprintf
#define vsnprintf_P vsnprintf
#define printf_P printf

#endif  // NORV_LINUX_PGMSPACE_H
