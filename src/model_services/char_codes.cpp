// char_codes.cpp - conversions between code page 932, UTF-8 and UTF-16.
//
// Code page 932 goes through the file layer's converters (iconv); UTF-8 and
// UTF-16 are transcoded here through code points, so every pair of code
// pages meets in one place.
#include "model_services.h"
#include "kit_file.h"   // ConvertCp932ToUtf8, ConvertUtf8ToCp932

#include <cstring>
#include <string>

namespace {

constexpr char32_t kReplacement = U'?';

// UTF-8 to code points; a byte that does not start a well-formed sequence
// becomes '?' and decoding goes on at the next byte.
std::u32string DecodeUtf8(const char* text) {
    std::u32string out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        unsigned char b = *p;
        int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        bool ok = extra >= 0;
        for (int i = 1; ok && i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) ok = false;
            else c = (c << 6) | (p[i] & 0x3F);
        }
        static const char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        if (ok && (c < kSmallest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
        if (!ok) {
            out.push_back(kReplacement);
            ++p;
            continue;
        }
        out.push_back(c);
        p += extra + 1;
    }
    return out;
}

std::u32string DecodeUtf16(const char16_t* text) {
    std::u32string out;
    for (size_t i = 0; text[i]; ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;
        }
        out.push_back(c);
    }
    return out;
}

std::string EncodeUtf8(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::u16string EncodeUtf16(const std::u32string& text) {
    std::u16string out;
    for (char32_t c : text) {
        if (c < 0x10000) {
            out.push_back(char16_t(c));
        } else {
            out.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
    }
    return out;
}

bool Decode(const void* src, int codePage, std::u32string& out) {
    switch (codePage) {
    case CODE_PAGE_CP932: out = DecodeUtf8(ConvertCp932ToUtf8(static_cast<const char*>(src)).c_str()); return true;
    case CODE_PAGE_UTF8: out = DecodeUtf8(static_cast<const char*>(src)); return true;
    case CODE_PAGE_UTF16: out = DecodeUtf16(static_cast<const char16_t*>(src)); return true;
    default: return false;
    }
}

}  // namespace

int ConvertCharCode(const void* src, int srcCodePage, void* dest, size_t destBytes, int destCodePage) {
    if (!src || !dest) return -1;
    std::u32string points;
    if (!Decode(src, srcCodePage, points)) return -1;
    if (destCodePage == CODE_PAGE_UTF16) {
        std::u16string wide = EncodeUtf16(points);
        size_t bytes = (wide.size() + 1) * sizeof(char16_t);
        if (bytes > destBytes || bytes > size_t(INT32_MAX)) return -1;
        std::memcpy(dest, wide.c_str(), bytes);
        return int(bytes);
    }
    std::string narrow;
    if (destCodePage == CODE_PAGE_UTF8) narrow = EncodeUtf8(points);
    else if (destCodePage == CODE_PAGE_CP932) narrow = ConvertUtf8ToCp932(EncodeUtf8(points).c_str());
    else return -1;
    size_t bytes = narrow.size() + 1;
    if (bytes > destBytes || bytes > size_t(INT32_MAX)) return -1;
    std::memcpy(dest, narrow.c_str(), bytes);
    return int(bytes);
}

std::string ConvertWideToUtf8(const char16_t* text) {
    if (!text) return std::string();
    return EncodeUtf8(DecodeUtf16(text));
}
