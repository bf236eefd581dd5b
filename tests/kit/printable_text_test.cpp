// Text from a file as a terminal line shows it: whatever a model, a table or
// a path holds, the line drives nothing and stays one line, while readable
// text (Japanese included) stays as it is.
#include <gtest/gtest.h>

#include <string>

#include "kit_file.h"

namespace {

TEST(MakePrintableText, EscapesWhatATerminalWouldActOn) {
    const size_t all = std::string_view::npos;
    const struct {
        const char* what;
        std::string text;
        size_t maxBytes;
        std::string shown;
    } cases[] = {
        {"plain ASCII", "data/model/Player/Player.mv1", all, "data/model/Player/Player.mv1"},
        {"a title set and the screen cleared", "\x1B]2;owned\x07\x1B[2J\x1B[31mred", all,
         "\\x1B]2;owned\\x07\\x1B[2J\\x1B[31mred"},
        {"line ends, a tab and a zero byte", std::string("a\nb\rc\td\0e", 9), all, "a\\x0Ab\\x0Dc\\x09d\\x00e"},
        {"DEL", "x\x7Fy", all, "x\\x7Fy"},
        {"C1 controls as UTF-8: CSI and NEL, not the no-break space after them", "\xC2\x9B" "1m\xC2\x85\xC2\xA0",
         all, "\\xC2\\x9B1m\\xC2\\x85\xC2\xA0"},
        {"a lone CSI byte", "a\x9B" "2J", all, "a\\x9B2J"},
        {"a cut sequence", "\xE3\x81" "A", all, "\\xE3\\x81A"},
        {"overlong forms and a surrogate", "\xC0\xAF\xE0\x80\xAF\xED\xA0\x80", all,
         "\\xC0\\xAF\\xE0\\x80\\xAF\\xED\\xA0\\x80"},
        {"Shift-JIS", "\x82\xA0\x83\x7B", all, "\\x82\\xA0\\x83{"},
        {"Japanese and an emoji in UTF-8", "\xE3\x83\x9C\xE3\x82\xB9.mv1 \xF0\x9F\x98\x80", all,
         "\xE3\x83\x9C\xE3\x82\xB9.mv1 \xF0\x9F\x98\x80"},
        {"a backslash and a quote, so the text reads back one way", "a\\x41\"b", all, "a\\x5Cx41\\x22b"},
        {"cut at the limit, counted in the text's bytes", "\x1B" "bcdef", 3, "\\x1Bbc..."},
        {"never inside a character", "ab\xE3\x83\x9C", 4, "ab..."},
        {"a character that ends at the limit is whole", "ab\xE3\x83\x9C", 5, "ab\xE3\x83\x9C"},
        {"empty", "", all, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(MakePrintableText(c.text, c.maxBytes), c.shown) << c.what;
}

}  // namespace
