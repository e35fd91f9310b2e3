#include "zel/process/output_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using zel::lib::ParseProcessOutput;
using zel::lib::ProcessOutputState;
using Texts = std::vector<std::string>;

// Feeds the pieces one after another the way the ring reader does: what a
// call leaves unconsumed is passed again in front of the next piece, and
// 4,095 unread bytes are a full ring.
Texts Parse(const std::vector<std::string>& pieces, unsigned lastFlags = 0) {
    ProcessOutputState state;
    zel::CStringArray texts;
    std::string pending;
    for (size_t i = 0; i < pieces.size(); ++i) {
        pending += pieces[i];
        for (;;) {
            unsigned flags = (i + 1 == pieces.size() ? lastFlags : 0u) |
                             (pending.size() == 4095 ? unsigned(zel::lib::kParseFull) : 0u);
            int used = ParseProcessOutput(pending.data(), static_cast<int>(pending.size()), state,
                                          flags, texts);
            pending.erase(0, static_cast<size_t>(used));
            if (used == 0 || pending.empty()) break;
        }
    }
    Texts out;
    for (int i = 0; i < texts.GetSize(); ++i) out.push_back(texts[i].str());
    return out;
}

TEST(ProcessOutput, SplitsLinesAndProgressTexts) {
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        Texts texts;
    } cases[] = {
        {"CR LF line keeps its CR", {"abc\r\n"}, {"abc\r"}},
        {"LF line is given the same CR", {"abc\ndef\r\n"}, {"abc\r", "def\r"}},
        {"empty lines", {"\r\n\n"}, {"\r", "\r"}},
        {"unfinished text waits", {"abc"}, {}},
        {"line split across pieces", {"ab", "c\r", "\nd\r\n"}, {"abc\r", "d\r"}},
        {"backspace progress", {"10%\b\b\b20%\b\b\b"}, {"10%", "!Same:20%"}},
        {"progress then its line",
         {"10%\b\b\b20%\b\b\bdone\r\n"},
         {"10%", "!Same:20%", "!Same:done\r"}},
        {"progress then empty line gives nothing",
         {"10%\b\b\b\r\n", "next\r\n"},
         {"10%", "next\r"}},
        {"progress then blank line gives nothing", {"10%\b \t\r\n"}, {"10%"}},
        {"partial erase keeps the head",
         {"Step 1\b2\b3\b"},
         {"Step 1", "!Same:Step 2", "!Same:Step 3"}},
        {"blank progress ends the progress line", {"ab\b \bcd\b"}, {"ab", "!Same:a", "cd"}},
        {"lone CR rewrites the whole line",
         {"Loading 1\rLoading 22\rLoading 3\r\n"},
         {"Loading 1", "!Same:Loading 22", "!Same:Loading 3\r"}},
        {"CR before each progress text", {"\r 5%\r10%\r\n"}, {" 5%", "!Same:10%\r"}},
        {"CR at the end waits for its successor", {"abc\r", "\n"}, {"abc\r"}},
        {"CR at the end then more text is a lone CR", {"abc\r", "x\r\n"}, {"abc", "!Same:x\r"}},
        {"control bytes other than these are text",
         {"a\tb\x01\x7f\xff\r\n"},
         {"a\tb\x01\x7f\xff\r"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Parse(c.pieces), c.texts) << c.name;
}

// The parser remembers how far it searched the unread bytes: whatever the
// split, the texts and their order are those of the output fed whole.
TEST(ProcessOutput, RandomSplitsGiveTheSameTexts) {
    std::mt19937 rng(20261213);
    const char alphabet[] = {'a', 'b', ' ', '\t', '\r', '\n', '\b', '\xff'};
    for (int round = 0; round < 200; ++round) {
        // Up to 3,000 bytes: the ring never fills, so the split alone differs.
        std::string out(std::uniform_int_distribution<size_t>(0, 3000)(rng), 'x');
        // Long runs of text between control bytes exercise the resumed search.
        int textWeight = std::uniform_int_distribution<int>(1, 60)(rng);
        for (char& c : out) {
            int k = std::uniform_int_distribution<int>(0, textWeight + 5)(rng);
            c = k < textWeight ? alphabet[k % 2] : alphabet[2 + (k - textWeight)];
        }
        std::vector<std::string> pieces;
        for (size_t at = 0; at < out.size();) {
            size_t n = std::min(out.size() - at,
                                std::uniform_int_distribution<size_t>(1, round % 2 ? 3 : 300)(rng));
            pieces.push_back(out.substr(at, n));
            at += n;
        }
        for (unsigned last : {0u, unsigned(zel::lib::kParseFinal)})
            ASSERT_EQ(Parse(pieces, last), Parse({out}, last)) << "round " << round;
    }
}

TEST(ProcessOutput, FinalCallHandsOverWhatIsLeft) {
    EXPECT_EQ(Parse({"one\r\ntail"}, zel::lib::kParseFinal), (Texts{"one\r", "tail"}));
    EXPECT_EQ(Parse({"45%\r"}, zel::lib::kParseFinal), (Texts{"45%"}));
    EXPECT_EQ(Parse({"9%\b\b50"}, zel::lib::kParseFinal), (Texts{"9%", "!Same:50"}));
    EXPECT_EQ(Parse({""}, zel::lib::kParseFinal), Texts{});
}

TEST(ProcessOutput, FullBufferWithoutTextEndIsHandedOver) {
    std::string run(4095, 'x');
    EXPECT_EQ(Parse({run, "x\r\n"}), (Texts{run, "x\r"}));
    // A CR at the end may still be half of CR LF: it stays behind, and the
    // line's (empty) rest follows when the LF comes.
    std::string crEnd = std::string(4094, 'y') + "\r";
    EXPECT_EQ(Parse({crEnd, "\n"}), (Texts{std::string(4094, 'y'), "\r"}));
    // Something was consumed: the rest is an ordinary unfinished text.
    EXPECT_EQ(Parse({"a\r\n" + run.substr(3)}), Texts{"a\r"});
    // Not full: nothing is forced out.
    EXPECT_EQ(Parse({run.substr(1)}), Texts{});
}

TEST(ProcessOutput, OneCallHandsOutAtMostABatch) {
    std::string lines;
    for (int i = 0; i < 1500; ++i) lines += "l\r\n";
    for (unsigned flags : {0u, unsigned(zel::lib::kParseWide)}) {
        ProcessOutputState state;
        zel::CStringArray texts;
        int used =
            ParseProcessOutput(lines.data(), static_cast<int>(lines.size()), state, flags, texts);
        int limit = flags ? 1000 : 100;
        EXPECT_EQ(texts.GetSize(), limit);
        EXPECT_EQ(used, limit * 3);
    }
}

TEST(ProcessOutput, EraseCountDoesNotOverflow) {
    ProcessOutputState state;
    state.eraseCount = 0x7fffffff;
    zel::CStringArray texts;
    EXPECT_EQ(ParseProcessOutput("\b\b", 2, state, 0, texts), 2);
    EXPECT_EQ(state.eraseCount, 0x7fffffff);
}

TEST(ProcessOutput, WideModeRoundTripsTexts) {
    // The tests run with LANG=C.UTF-8: valid UTF-8 passes unchanged, a byte
    // that starts no character becomes U+FFFD.
    EXPECT_EQ(Parse({"h\xc3\xa9llo\r\n"}, 0), Texts{"h\xc3\xa9llo\r"});
    ProcessOutputState state;
    zel::CStringArray texts;
    std::string in = "h\xc3\xa9llo\r\nbad\xff\r\n";
    ParseProcessOutput(in.data(), static_cast<int>(in.size()), state, zel::lib::kParseWide, texts);
    ASSERT_EQ(texts.GetSize(), 2);
    EXPECT_EQ(texts[0].str(), "h\xc3\xa9llo\r");
    EXPECT_EQ(texts[1].str(), "bad\xef\xbf\xbd\r");
}

}  // namespace
