// char_codes.cpp - conversions between code page 932, UTF-8 and UTF-16.
//
// A conversion runs straight from the source text into the destination, a
// character at a time, and stops at the first character that does not fit:
// it holds no copy of the text, and a text far longer than its room costs
// only the room. UTF-8 and UTF-16 are transcoded here through code points;
// code page 932 goes through iconv in small pieces, except for its ASCII
// range, which it shares with UTF-8 byte for byte. Text from a file is made
// printable here too (KitMakePrintableText), by the same UTF-8 reading.
#include "model_services.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <string>

namespace {

constexpr char32_t kReplacement = U'?';
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// One iconv descriptor each way, opened on first use and kept for the
// thread: opening one costs more than converting a name.
struct Cp932Converters {
    iconv_t toCodePoints = kNoConverter;     // code page 932 -> UTF-32LE
    iconv_t fromCodePoints = kNoConverter;   // UTF-32LE -> code page 932
    ~Cp932Converters() {
        for (iconv_t cd : {toCodePoints, fromCodePoints})
            if (cd != kNoConverter) iconv_close(cd);
    }
};
thread_local Cp932Converters t_cp932;

// The descriptor in slot, opened or reset to its initial state; kNoConverter
// when iconv does not know the code page.
iconv_t Converter(iconv_t& slot, const char* to, const char* from) {
    if (slot == kNoConverter) slot = iconv_open(to, from);
    else iconv(slot, nullptr, nullptr, nullptr, nullptr);
    return slot;
}

// Destinations: a fixed room that takes code points in one encoding. Put
// takes one character and returns false once it does not fit. PutAscii
// copies the run of characters below 0x80 (the same in every encoding here)
// at text, as far as the room goes, and returns how many it took. Finish
// adds the terminator (which always needs its room) and returns the bytes
// written with it, or -1.

// The run of units 1-0x7F at text copied to out, at most limit of them.
template <typename Unit, typename Out> size_t CopyAscii(const Unit* text, Out* out, size_t limit) {
    size_t count = 0;
    for (; count < limit; ++count) {
        const Unit unit = text[count];
        if (unit == 0 || unit >= 0x80) break;
        out[count] = Out(unit);
    }
    return count;
}

// A fixed room of Unit-sized code units that always keeps the terminator's.
template <typename Unit> class Room {
public:
    Room(void* dest, size_t bytes) : out_(static_cast<Unit*>(dest)), room_(bytes / sizeof(Unit)) {}
    template <typename Source> size_t PutAscii(const Source* text) {
        const size_t count = CopyAscii(text, out_ + used_, room_ - used_ > 1 ? room_ - used_ - 1 : 0);
        used_ += count;
        return count;
    }
    int Finish() {
        if (used_ >= room_) return -1;
        out_[used_++] = 0;
        const size_t bytes = used_ * sizeof(Unit);
        return bytes > size_t(INT32_MAX) ? -1 : int(bytes);
    }

protected:
    bool Fits(size_t units) const { return room_ - used_ >= units + 1; }

    Unit* out_;
    size_t room_, used_ = 0;
};

class Utf16Sink : public Room<char16_t> {
public:
    using Room::Room;
    bool Put(char32_t c) {
        const size_t units = c < 0x10000 ? 1 : 2;
        if (!Fits(units)) return false;
        if (units == 1) {
            out_[used_++] = char16_t(c);
        } else {
            out_[used_++] = char16_t(0xD800 + ((c - 0x10000) >> 10));
            out_[used_++] = char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
        return true;
    }
};

class Utf8Sink : public Room<char> {
public:
    using Room::Room;
    bool Put(char32_t c) {
        const size_t bytes = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        if (!Fits(bytes)) return false;
        if (bytes == 1) {
            out_[used_++] = char(c);
            return true;
        }
        static const unsigned char kLead[5] = {0, 0, 0xC0, 0xE0, 0xF0};
        out_[used_++] = char(kLead[bytes] | (c >> (6 * (bytes - 1))));
        for (size_t i = bytes - 1; i > 0; --i) out_[used_++] = char(0x80 | ((c >> (6 * (i - 1))) & 0x3F));
        return true;
    }
};

// ASCII goes straight in; other characters wait in a small piece that iconv
// converts when it is full or ASCII follows. A character code page 932
// lacks becomes '?'. Once a piece does not fit, the sink stays full: the
// text that follows must not go on after a cut-off run, so every later
// character, ASCII included, is refused and the conversion gives -1.
class Cp932Sink : public Room<char> {
public:
    using Room::Room;
    bool Put(char32_t c) {
        if (full_) return false;
        if (c < 0x80) {
            if (pending_ != 0 && !Flush()) return false;
            if (!Fits(1)) return false;
            out_[used_++] = char(c);
            return true;
        }
        if (pending_ == kPiece && !Flush()) return false;
        piece_[pending_++] = c;
        return true;
    }
    template <typename Unit> size_t PutAscii(const Unit* text) {
        if (full_ || text[0] == 0 || text[0] >= 0x80 || (pending_ != 0 && !Flush())) return 0;
        return Room::PutAscii(text);
    }
    int Finish() {
        if (full_ || (pending_ != 0 && !Flush())) return -1;
        return Room::Finish();
    }

private:
    bool Flush() {
        full_ = !ConvertPiece();
        return !full_;
    }
    bool ConvertPiece() {
        if (used_ >= room_) return false;   // not even the terminator's room
        const iconv_t cd = Converter(t_cp932.fromCodePoints, "CP932", "UTF-32LE");
        if (cd == kNoConverter) return false;
        char* in = reinterpret_cast<char*>(piece_);
        size_t inLeft = pending_ * sizeof(char32_t);
        pending_ = 0;
        char* out = out_ + used_;
        size_t outLeft = room_ - used_ - 1;   // the terminator's room
        bool fits = true;
        while (inLeft > 0) {
            if (iconv(cd, &in, &inLeft, &out, &outLeft) != size_t(-1)) break;
            if (errno == E2BIG || outLeft == 0) {
                fits = false;
                break;
            }
            *out++ = char(kReplacement);   // a character the code page lacks
            --outLeft;
            in += sizeof(char32_t);
            inLeft -= sizeof(char32_t);
        }
        used_ = size_t(out - out_);
        return fits;
    }

    static constexpr size_t kPiece = 256;
    char32_t piece_[kPiece];
    size_t pending_ = 0;
    bool full_ = false;
};

// Sources: each hands the code points of a NUL-terminated text to a sink
// until the terminator or the first that does not fit (false).

// A byte that does not start a well-formed sequence becomes '?' and
// decoding goes on at the next byte. Never reads past the terminator.
template <typename Sink> bool PutUtf8(const char* text, Sink& sink) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        if (const size_t ascii = sink.PutAscii(p)) {
            p += ascii;
            continue;
        }
        char32_t c = 0;
        const int length = ReadUtf8Character(p, 4, c);   // stops at the terminator
        if (!sink.Put(length > 0 ? c : kReplacement)) return false;
        p += length > 0 ? length : 1;
    }
    return true;
}

// A surrogate without its partner becomes '?'.
template <typename Sink> bool PutUtf16(const char16_t* text, Sink& sink) {
    for (size_t i = 0; text[i]; ++i) {
        if (const size_t ascii = sink.PutAscii(text + i)) {
            i += ascii - 1;
            continue;
        }
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;
        }
        if (!sink.Put(c)) return false;
    }
    return true;
}

// ASCII as it stands; from any other byte on, pieces of the text through
// iconv, as if it read the whole text at once: a character cut at a
// piece's end waits for the next piece. A byte iconv cannot read becomes
// '?' and decoding goes on at the next byte.
template <typename Sink> bool PutCp932(const char* text, Sink& sink) {
    const iconv_t cd = Converter(t_cp932.toCodePoints, "UTF-32LE", "CP932");
    if (cd == kNoConverter) return false;
    constexpr size_t kPiece = 1024;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        if (const size_t ascii = sink.PutAscii(p)) {
            p += ascii;
            continue;
        }
        if (*p < 0x80) {   // no room left for it
            if (!sink.Put(*p)) return false;
            ++p;
            continue;
        }
        const size_t length = strnlen(reinterpret_cast<const char*>(p), kPiece);
        const bool cut = p[length] != 0;
        char* in = reinterpret_cast<char*>(const_cast<unsigned char*>(p));
        size_t inLeft = length;
        while (inLeft > 0) {
            char32_t made[256];
            char* out = reinterpret_cast<char*>(made);
            size_t outLeft = sizeof made;
            const bool stopped = iconv(cd, &in, &inLeft, &out, &outLeft) == size_t(-1);
            const int error = errno;
            for (size_t i = 0; i < (sizeof made - outLeft) / sizeof(char32_t); ++i)
                if (!sink.Put(made[i])) return false;
            if (!stopped) break;
            if (error == E2BIG) continue;
            if (error == EINVAL && cut) break;   // the rest of the character comes with the next piece
            if (!sink.Put(kReplacement)) return false;
            ++in;
            --inLeft;
        }
        p = reinterpret_cast<const unsigned char*>(in);
    }
    return true;
}

template <typename Sink> int Convert(const void* src, int srcCodePage, Sink sink) {
    bool fits;
    switch (srcCodePage) {
    case CODE_PAGE_CP932: fits = PutCp932(static_cast<const char*>(src), sink); break;
    case CODE_PAGE_UTF8: fits = PutUtf8(static_cast<const char*>(src), sink); break;
    case CODE_PAGE_UTF16: fits = PutUtf16(static_cast<const char16_t*>(src), sink); break;
    default: return -1;
    }
    return fits ? sink.Finish() : -1;
}

}  // namespace

int ConvertCharCode(const void* src, int srcCodePage, void* dest, size_t destBytes, int destCodePage) {
    if (!src || !dest) return -1;
    switch (destCodePage) {
    case CODE_PAGE_UTF16: return Convert(src, srcCodePage, Utf16Sink(dest, destBytes));
    case CODE_PAGE_UTF8: return Convert(src, srcCodePage, Utf8Sink(dest, destBytes));
    case CODE_PAGE_CP932: return Convert(src, srcCodePage, Cp932Sink(dest, destBytes));
    default: return -1;
    }
}

int ReadUtf8Character(const unsigned char* text, size_t left, char32_t& c) {
    if (left == 0) return 0;
    const unsigned char b = text[0];
    if (b < 0x80) {
        c = b;
        return 1;
    }
    const int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : 0;
    if (extra == 0) return 0;
    char32_t code = extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    for (int i = 1; i <= extra; ++i) {
        if (size_t(i) >= left || (text[i] & 0xC0) != 0x80) return 0;
        code = (code << 6) | (text[i] & 0x3F);
    }
    static const char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    c = code;
    return extra + 1;
}

bool IsControlCharacter(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

std::string KitMakePrintableText(std::string_view text, size_t maxBytes) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        char32_t c = 0;
        const int length = ReadUtf8Character(bytes + at, text.size() - at, c);
        const size_t taken = length > 0 ? size_t(length) : 1;
        if (at + taken > maxBytes) break;   // a character is shown whole or not at all
        if (length > 0 && !IsControlCharacter(c) && c != '\\' && c != '"') {
            out.append(text.data() + at, taken);
        } else {
            for (size_t i = 0; i < taken; ++i) {
                static const char kHex[] = "0123456789ABCDEF";
                const unsigned char byte = bytes[at + i];
                out += {'\\', 'x', kHex[byte >> 4], kHex[byte & 15]};
            }
        }
        at += taken;
    }
    if (at < text.size()) out += "...";
    return out;
}

std::string ConvertWideToUtf8(const char16_t* text) {
    std::string out;
    if (!text) return out;
    size_t units = 0;
    while (text[units]) ++units;
    out.resize(units * 3 + 1);   // a unit gives at most three bytes, a surrogate pair four
    const int bytes = ConvertCharCode(text, CODE_PAGE_UTF16, out.data(), out.size(), CODE_PAGE_UTF8);
    out.resize(bytes > 0 ? size_t(bytes) - 1 : 0);
    return out;
}
