// The message catalogue: loading a 50,000-key UTF-16LE catalogue file and
// looking keys up, against the floor of any loader (reading the same bytes
// and decoding them to the ANSI code page in one piece, with no parsing) and
// against the same keys and texts in an std::unordered_map.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "zel/message/MMSGParser.h"
#include "zel/platform/codepage.h"

namespace {

constexpr int kKeys = 50000;

std::string KeyName(int i) { return "ZEL_MSG_" + std::to_string(i); }

// Writes the catalogue once per run: a BOM, a comment every 100 lines, and
// key = "text" lines with texts of 20 to 80 characters, some with line breaks.
const std::string& CatalogPath() {
    static const std::string path = [] {
        const std::string p = (std::filesystem::temp_directory_path() / "zel-bench-catalog.ini").string();
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> len(20, 80);
        std::u16string text = u"\xFEFF";
        for (int i = 0; i < kKeys; ++i) {
            if (i % 100 == 0) text += u"; section\r\n";
            const std::string key = KeyName(i);
            text += std::u16string(key.begin(), key.end()) + u" = \"";
            const int n = len(rng);
            for (int c = 0; c < n; ++c) text += static_cast<char16_t>(c % 17 == 16 ? u' ' : u'a' + (i + c) % 26);
            if (i % 10 == 0) text += u"\\nsecond line";
            text += u"\"\r\n";
        }
        FILE* f = std::fopen(p.c_str(), "wb");
        if (!f) std::abort();
        for (char16_t c : text) {
            const unsigned char b[2] = {static_cast<unsigned char>(c & 0xFF), static_cast<unsigned char>(c >> 8)};
            std::fwrite(b, 1, 2, f);
        }
        std::fclose(f);
        return p;
    }();
    return path;
}

void BM_ReadAndDecodeOnly(benchmark::State& state) {
    const std::string& path = CatalogPath();
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "rb");
        std::string bytes;
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
        std::fclose(f);
        std::u16string wide(bytes.size() / 2 - 1, u'\0');
        std::memcpy(wide.data(), bytes.data() + 2, wide.size() * 2);
        std::string narrow;
        zel::platform::WideToMultiByte(zel::platform::CP_ACP, wide, narrow);
        benchmark::DoNotOptimize(narrow.data());
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_ReadAndDecodeOnly)->Unit(benchmark::kMillisecond);

void BM_CatalogLoad(benchmark::State& state) {
    const std::string& path = CatalogPath();
    for (auto _ : state) {
        zel::lib::MMSGParser parser;
        parser.AddPath(path.c_str());
        parser.Load();
        if (parser.GetMessageTable().size() != static_cast<size_t>(kKeys)) state.SkipWithError("keys missing");
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_CatalogLoad)->Unit(benchmark::kMillisecond);

// The keys looked up: 4096 present keys in random order, or as many missing ones.
std::vector<std::string> LookupKeys(bool present) {
    std::vector<std::string> keys;
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> pick(0, kKeys - 1);
    for (int i = 0; i < 4096; ++i) keys.push_back(present ? KeyName(pick(rng)) : "MISSING_" + std::to_string(i));
    return keys;
}

void BM_CatalogLookup(benchmark::State& state) {
    zel::lib::MMSGParser parser;
    parser.AddPath(CatalogPath().c_str());
    parser.Load();
    const std::vector<std::string> keys = LookupKeys(state.range(0) != 0);
    size_t i = 0;
    for (auto _ : state) {
        zel::CString text = parser.GetValue(keys[i++ & 4095].c_str());
        benchmark::DoNotOptimize(text.GetString());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CatalogLookup)->Arg(1)->Arg(0)->ArgNames({"present"});

// Peer of BM_CatalogLookup: the same keys and texts in an std::unordered_map,
// a find and a copy of the text found.
void BM_UnorderedMapLookup(benchmark::State& state) {
    std::unordered_map<std::string, std::string> table;
    {
        zel::lib::MMSGParser parser;
        parser.AddPath(CatalogPath().c_str());
        parser.Load();
        for (const auto& [key, text] : parser.GetMessageTable()) table.emplace(key.str(), text.str());
    }
    const std::vector<std::string> keys = LookupKeys(state.range(0) != 0);
    size_t i = 0;
    for (auto _ : state) {
        auto it = table.find(keys[i++ & 4095]);
        std::string text = it != table.end() ? it->second : std::string();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UnorderedMapLookup)->Arg(1)->Arg(0)->ArgNames({"present"});

}  // namespace
