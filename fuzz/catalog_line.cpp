// Message catalogue files: any bytes decode, split into pieces of at most
// 1023 units and parse; an entry always has a whole, non-empty key and a
// non-empty text.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "zel/message/catalog_format.h"
#include "zel/platform/codepage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace zl = zel::lib;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    zl::CatalogTextReader reader;
    reader.Assign(zl::DecodeCatalogBytes(bytes));
    std::u16string piece;
    bool continuation = false;
    while (reader.ReadPiece(piece, &continuation)) {
        if (piece.empty() || piece.size() > zl::kCatalogPieceLength) std::abort();
        for (unsigned cp : {zel::platform::CP_UTF8, 949u, 1252u}) {
            zel::CString key, value;
            if (zl::ParseCatalogLine(piece, key, value, cp) != zl::CatalogLineKind::Entry) continue;
            if (key.IsEmpty() || value.IsEmpty()) std::abort();
            const char first = key[0], last = key[key.GetLength() - 1];
            if (first == ' ' || first == '\t' || last == ' ' || last == '\t' || key.Find('=') >= 0) std::abort();
        }
    }
    return 0;
}
